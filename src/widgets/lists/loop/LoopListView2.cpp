/*
 * Keeps alive only the rows near the viewport of a finite or endless scrolling list. Each frame
 * moves any pending snap first, then runs a pass that recycles far rows, asks the provider for
 * near ones and places them by the sizes measured so far. A finite list's sizes live in the
 * descriptor, an endless list's in a map around an anchor item. The provider and the callbacks may
 * re-enter the view, so recycling all rows or starting a pass raises generation_, and code that
 * called out compares it before going on. Passes do nothing until InitListView has run.
 */
#include "widgets/lists/loop/LoopListView2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/log/Logger.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace Quillmere {

using Engine::RectTransform;
using Engine::Vector2;
using Engine::Vector3;

namespace {

void LogError(const std::string& text) {
    Engine::Logger::Instance().Error(text);
}

}  // namespace

// The cast runs on each call. It gives null when the row's transform is not a rectangle; RowSize
// then reports 0 and Place leaves the row alone.
RectTransform* LoopListViewItem2::CachedRectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

// ---- Life cycle ------------------------------------------------------------------------

void LoopListView2::Start() {
    if (OnListViewStart)
        OnListViewStart(this);
}

void LoopListView2::OnDestroy() {
    // A pass still on the stack, whose callback destroyed the view, sees the changed number and
    // stops.
    ++generation_;
    pools_.DestroyIdle();
}

float LoopListView2::ViewPortSize() const {
    return IsVertList() ? ViewPortHeight() : ViewPortWidth();
}

// ---- Pools -------------------------------------------------------------------------------

const ItemPrefabConfData* LoopListView2::GetItemPrefabConfDataByIndex(int index) const {
    for (const ItemPrefabConfData& conf : mItemPrefabDataList) {
        if (!conf.mItemPrefab) {
            LogError("A item prefab is null ");
            continue;
        }
        // The first configuration with this index wins, as it does among the pools in ByIndex.
        if (conf.mIndex == index)
            return &conf;
    }
    return nullptr;
}

// An unknown index or name arrives here as a null pool and gives a null row. The parent is set at
// once, so the provider can already use it while filling the row.
LoopListViewItem2* LoopListView2::TakeFrom(LoopItemPools<LoopListViewItem2>::Pool* pool) {
    LoopListViewItem2* item = pool ? pools_.TakePlaced(*pool, ContainerTrans()) : nullptr;
    if (item)
        item->mParentListView = this;
    return item;
}

LoopListViewItem2* LoopListView2::NewListViewItem(int index) {
    return TakeFrom(pools_.ByIndex(index));
}

LoopListViewItem2* LoopListView2::NewListViewItem(const std::string& prefabName) {
    return TakeFrom(pools_.ByName(prefabName));
}

void LoopListView2::Recycle(LoopListViewItem2* item) {
    if (!item)
        return;
    // The row is inactive and back in its pool before the callback runs. Idle rows are taken from
    // the back, so a callback that asks for the same template can be handed this very row.
    pools_.Give(item);
    if (mOnRecycleItem)
        mOnRecycleItem(item);
}

// ---- Initialisation ------------------------------------------------------------------------

void LoopListView2::InitListView(int itemTotalCount, ItemProvider provider,
                                 const LoopListViewInitParam* param,
                                 std::function<void(LoopListViewItem2*)> onRecycleItem) {
    if (param)
        param_ = *param;
    // Only logged; set-up goes on. The gap between the two distances stops rows flickering: with
    // 200 for new and 300 for recycle, a row comes in 200 before the viewport and leaves past 300.
    // With 200 and 100, a row ending 150 before it would be asked for and recycled again on the
    // next pass.
    if (param_.mDistanceForRecycle0 <= param_.mDistanceForNew0)
        LogError("mDistanceForRecycle0 should be bigger than mDistanceForNew0");
    if (param_.mDistanceForRecycle1 <= param_.mDistanceForNew1)
        LogError("mDistanceForRecycle1 should be bigger than mDistanceForNew1");
    snap_.Clear();
    // The old rows leave through the old recycle callback, which is replaced only further down.
    // That callback may destroy the view, hence the check after it.
    RecycleShown();
    if (!IsAlive())
        return;
    sizes_ = std::make_unique<Com::Carrowin::Vexa::Core::ItemsDescriptor>(param_.mItemDefaultWithPaddingSize);
    // Pools: one per configuration; the pools of an earlier initialisation stay.
    for (const ItemPrefabConfData& conf : mItemPrefabDataList)
        pools_.Add(
            {conf.mItemPrefab.Get(), conf.mIndex, conf.mPadding, conf.mStartPosOffset, conf.mInitCreateCount},
            ContainerTrans());
    provider_ = std::move(provider);
    mOnRecycleItem = std::move(onRecycleItem);
    // Must be set before SetListItemCount, which returns at once on a view that is not initialised
    // and would leave the list without its first rows.
    mListViewInited = true;
    SetScrollOffset(0);
    SetListItemCount(itemTotalCount, true);
}

// ---- Geometry ------------------------------------------------------------------------------

// An endless list keeps the sizes measured near its shown rows and places
// items from an anchor item (the first shown row) whose start it remembers;
// items never measured have the default size.
double LoopListView2::DefaultSize() const {
    // The descriptor holds the default at its minimum.
    return sizes_ ? sizes_->defaultSize() : param_.mItemDefaultWithPaddingSize;
}

double LoopListView2::SizeAt(int itemIndex) const {
    // A finite list has no sizes before initialisation and answers 0; an endless one falls back to
    // the default size for an item it has not measured.
    if (!Endless())
        return sizes_ ? sizes_->SizeOf(itemIndex) : 0;
    auto it = endlessSizes_.find(itemIndex);
    return it == endlessSizes_.end() ? DefaultSize() : it->second;
}

void LoopListView2::SetSizeAt(int itemIndex, double size) {
    if (!sizes_ || !std::isfinite(size))
        return;
    // Raised to the minimum before the comparison, so a row shorter than the minimum does not
    // count as changed each time it is measured. Differences up to 0.0001 are ignored.
    size = sizes_->AtLeastMinimum(size);
    if (std::fabs(size - SizeAt(itemIndex)) <= 1e-4)
        return;
    if (Endless())
        endlessSizes_[itemIndex] = size;
    else
        sizes_->SetSize(itemIndex, size);
}

double LoopListView2::StartOf(int itemIndex) const {
    if (!Endless())
        return sizes_ ? sizes_->SumBefore(itemIndex) : 0;
    // Starts as if each item between the anchor and this one had the default size, then adds the
    // measured differences. With default 100, anchor 5 at 500 and item 6 measured at 150, item 8
    // starts at 500 + 300 + 50 = 850. Backwards the sign flips: with item 4 at 120, item 3 starts
    // at 500 - 200 - 20 = 280. The upper end is excluded, since an item's own size does not move
    // its start.
    const double def = DefaultSize();
    double start = anchorStart_ + (static_cast<double>(itemIndex) - anchorIndex_) * def;
    const int lo = std::min(itemIndex, anchorIndex_);
    const int hi = std::max(itemIndex, anchorIndex_);
    const double sign = itemIndex >= anchorIndex_ ? 1 : -1;
    for (auto it = endlessSizes_.lower_bound(lo); it != endlessSizes_.end() && it->first < hi; ++it)
        start += sign * (it->second - def);
    return start;
}

double LoopListView2::Total() const {
    if (!Endless())
        return sizes_ ? sizes_->Total() : 0;
    // One viewport beyond the last shown row, so the list can always move on.
    const double end = shown_.empty() || !shown_.back() ? 0 : StartOf(shown_.back()->mItemIndex + 1);
    // An endless list whose shown rows end before 0 still gets one viewport of content.
    return std::max(0.0, end) + ViewPortSize();
}

int LoopListView2::ClampIndex(int itemIndex) const {
    // An empty list gives 0, which is no valid item, so callers check HasItems as well. An endless
    // list reaches below 0 only without a scroll bar.
    if (!Endless())
        return std::clamp(itemIndex, 0, std::max(0, mItemTotalCount - 1));
    return mSupportScrollBar ? std::max(0, itemIndex) : itemIndex;
}

double LoopListView2::ClampOffset(double offset) const {
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow: content of 300 in a viewport of 500 gives the range 0 to 0, not 0 to -200.
    if (!Endless())
        return std::clamp(offset, 0.0, std::max(0.0, Total() - ViewPortSize()));
    return mSupportScrollBar ? std::max(0.0, offset) : offset;
}

int LoopListView2::ItemAt(double offset) const {
    if (!sizes_ || !HasItems())
        return -1;
    if (!Endless())
        return std::clamp(sizes_->IndexAtOffset(std::max(0.0, offset), 0), 0, mItemTotalCount - 1);
    const double def = DefaultSize();
    // With default 100, anchor 5 at 500 and item 6 measured at 150, offset 830 gives 5 +
    // floor(3.3) = 8. Item 8 really starts at 850, so one step back finds item 7, which covers 750
    // to 850. The clamp keeps the conversion to int in range, and each correction is limited to
    // 1000 steps.
    const double guess = anchorIndex_ + std::floor((offset - anchorStart_) / def);
    int index = static_cast<int>(std::clamp(guess, -1e9, 1e9));
    // The estimate ignores the measured sizes; a few steps correct it.
    for (int step = 0; step < 1000 && StartOf(index) > offset; ++step)
        --index;
    for (int step = 0; step < 1000 && StartOf(index + 1) <= offset; ++step)
        ++index;
    return ClampIndex(index);
}

void LoopListView2::Reanchor() {
    if (!Endless() || shown_.empty() || !shown_.front() || !shown_.back())
        return;
    const int front = shown_.front()->mItemIndex;
    const int back = shown_.back()->mItemIndex;
    // StartOf still counts from the old anchor here, so the start must be read before the index
    // changes. The sizes between the old anchor and the first row are needed for it too, which is
    // why they are erased only afterwards.
    anchorStart_ = StartOf(front);
    anchorIndex_ = front;
    // Sizes far from the shown rows are forgotten (they no longer place anything).
    constexpr int kKept = 64;
    // With rows 100 to 110 shown, the sizes of items 36 to 174 stay.
    endlessSizes_.erase(endlessSizes_.begin(), endlessSizes_.lower_bound(front - kKept));
    endlessSizes_.erase(endlessSizes_.upper_bound(back + kKept), endlessSizes_.end());
}

float LoopListView2::RowSize(LoopListViewItem2* item) const {
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    if (!rt)
        return 0;
    const Engine::Rect r = rt->rect();
    // The padding counts as part of the row, so the next row starts after the gap. Callers take a
    // result of 0 or less as not measured and keep the size they had.
    return (IsVertList() ? r.height : r.width) + item->mPadding;
}

void LoopListView2::Place(LoopListViewItem2* item, double start) {
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    if (!rt)
        return;
    // Rows hang from the container's start corner.
    const float s = static_cast<float>(start);
    // Used with the axis's own sign: it moves the rows of a vertical list to the right and those
    // of a horizontal list up, so a negative value brings the latter down from the top edge.
    const float across = item->mStartPosOffset;
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom:
            // Anchor and pivot share one corner, so the anchored position is the distance between
            // the row's corner and the container's, whatever the template had set. The y axis
            // points up, hence the minus sign for rows going down.
            rt->SetAnchorMin({0, 1});
            rt->SetAnchorMax({0, 1});
            rt->SetPivot({0, 1});
            rt->SetAnchoredPosition({across, -s});
            break;
        case ListItemArrangeType::BottomToTop:
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({0, 0});
            rt->SetPivot({0, 0});
            rt->SetAnchoredPosition({across, s});
            break;
        case ListItemArrangeType::LeftToRight:
            rt->SetAnchorMin({0, 1});
            rt->SetAnchorMax({0, 1});
            rt->SetPivot({0, 1});
            rt->SetAnchoredPosition({s, across});
            break;
        case ListItemArrangeType::RightToLeft:
            rt->SetAnchorMin({1, 1});
            rt->SetAnchorMax({1, 1});
            rt->SetPivot({1, 1});
            rt->SetAnchoredPosition({-s, across});
            break;
    }
}

void LoopListView2::UpdateContentSize() {
    RectTransform* c = ContainerTrans();
    if (!c)
        return;
    const float length = static_cast<float>(Total());
    c->SetSizeWithCurrentAnchors(
        IsVertList() ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, length);
    // Content shorter than the viewport cannot be dragged. An endless list stays draggable,
    // because its total is at least one viewport.
    if (mAdaptiveScroll)
        if (QuillmereRect* rect = scrollRect_.Get())
            rect->enableDrag = length >= ViewPortSize();
}

void LoopListView2::UpdateAllShownItemsPos() {
    for (auto& row : shown_)
        if (LoopListViewItem2* item = row.Get())
            Place(item, StartOf(item->mItemIndex));
}

// ---- Counts ---------------------------------------------------------------------------------

void LoopListView2::SetListItemCount(int itemCount, bool resetPos) {
    if (!mListViewInited)
        return;
    // A count below 0 is an endless list.
    mItemTotalCount = itemCount < 0 ? -1 : itemCount;
    // The sizes belong to the old items. The anchor returns to item 0 at offset 0, so an endless
    // list starts out as if all its items had the default size.
    endlessSizes_.clear();
    anchorIndex_ = 0;
    anchorStart_ = 0;
    RecycleShown();
    if (!IsAlive())
        return;
    // An endless list gives the descriptor no items; it still supplies the default and minimum
    // sizes. A finite list's descriptor must have the new count before the pass asks it for
    // starts.
    sizes_->Reset(std::max(0, mItemTotalCount));
    if (resetPos)
        SetScrollOffset(0);
    // Needed apart from the pass, which sets the content size only when a row came or went: with a
    // count of 0 no row comes, and the old length would stay.
    UpdateContentSize();
    UpdateListView();
}

LoopListViewItem2* LoopListView2::Provide(int itemIndex) {
    if (!provider_)
        return nullptr;
    // The row is asked for on loan, so others the provider took but did not return go back to
    // their pools. The result is not in shown_ yet: the caller must insert it or recycle it.
    LoopListViewItem2* item = ProvideOnLoan(pools_, itemIndex, [&] { return provider_(this, itemIndex); });
    // The provider runs script code: a row it destroyed is no row.
    if (!item || !item->IsAlive() || !IsAlive())
        return nullptr;
    item->mItemIndex = itemIndex;
    item->mItemCreatedCheckFrameCount = Engine::Time::FrameCount();
    item->mParentListView = this;
    // Measured before the row is placed, so the starts of the items after it already use its real
    // length. A size of 0 leaves the known or default size in force.
    const float size = RowSize(item);
    if (size > 0)
        SetSizeAt(itemIndex, size);
    return item;
}

void LoopListView2::RefreshAllShownItem() {
    // The indices are copied first because each refresh removes a row from shown_, puts another in
    // and may run script code in between.
    std::vector<int> indices;
    for (const auto& row : shown_)
        if (LoopListViewItem2* item = row.Get())
            indices.push_back(item->mItemIndex);
    const uint64_t generation = generation_;
    for (int index : indices) {
        RefreshItemByItemIndex(index);
        // A callback that laid the list out anew has shown every row already.
        if (!IsAlive() || generation_ != generation)
            return;
    }
}

void LoopListView2::RecycleShown() {
    ++generation_;
    // The rows are moved out before any callback runs, so a callback sees an empty list and rows
    // it shows itself are not recycled by this loop. References held here read null for rows that
    // a callback destroyed.
    const std::vector<Engine::Ref<LoopListViewItem2>> rows = std::move(shown_);
    shown_.clear();
    for (const auto& row : rows) {
        Recycle(row.Get());
        if (!IsAlive())
            return;
    }
}

void LoopListView2::AnchorAt(int itemIndex) {
    if (!Endless())
        return;
    // The item becomes the anchor: nothing between is measured.
    endlessSizes_.clear();
    anchorIndex_ = itemIndex;
    // With a default of 100, item 20 starts at 2000. This changes what the scroll offset means, so
    // callers set the offset again from StartOf right afterwards.
    anchorStart_ = static_cast<double>(itemIndex) * DefaultSize();
}

// The reverse of Place: turns a point in the container's local space into a distance from its
// start edge. With the top edge at y 0, a point at y -250 in a top-to-bottom list gives 250.
double LoopListView2::StartAtLocal(Vector3 pos) const {
    RectTransform* c = ContainerTrans();
    if (!c)
        return 0;
    // Rows hang from the container's start corner (Place).
    const Engine::Rect r = c->rect();
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom:
            return r.yMax() - pos.y;
        case ListItemArrangeType::BottomToTop:
            return pos.y - r.yMin();
        case ListItemArrangeType::LeftToRight:
            return pos.x - r.xMin();
        case ListItemArrangeType::RightToLeft:
            return r.xMax() - pos.x;
    }
    return 0;
}

void LoopListView2::ShowAgainFrom(int first, double fromViewStart) {
    RecycleShown();
    if (!IsAlive())
        return;
    // Clamped only after recycling, since the recycle callback may have changed the count.
    // Anchoring must then come before StartOf, so that the offset and the row starts agree.
    first = ClampIndex(first);
    AnchorAt(first);
    // Not clamped: a view placed beyond its edge springs back as after a drag.
    const double offset = StartOf(first) - fromViewStart;
    SetScrollOffset(static_cast<float>(Endless() ? ClampOffset(offset) : offset));
    UpdateContentSize();
    UpdateListView();
}

void LoopListView2::RefreshAllShownItemWithFirstIndex(int firstItemIndex) {
    if (!mListViewInited || !HasItems() || shown_.empty() || !shown_.front())
        return;
    // The new first item takes the old one's place relative to the viewport. The distance is
    // worked out before the call, while the old row is still shown and the old anchor holds.
    ShowAgainFrom(firstItemIndex, StartOf(shown_.front()->mItemIndex) - ScrollOffset());
}

void LoopListView2::RefreshAllShownItemWithFirstIndexAndPos(int firstItemIndex, Vector3 pos) {
    if (!mListViewInited || !HasItems())
        return;
    ShowAgainFrom(firstItemIndex, StartAtLocal(pos) - ScrollOffset());
}

void LoopListView2::OnItemPrefabChanged(const std::string& prefabName) {
    auto* pool = pools_.ByName(prefabName);
    if (!pool)
        return;
    const bool anyShown = !shown_.empty() && shown_.front();
    // The first item and its distance from the viewport's start are noted now, because recycling
    // empties shown_.
    const int first = anyShown ? shown_.front()->mItemIndex : 0;
    const double at = anyShown ? StartOf(first) - ScrollOffset() : 0;
    // The rows of the old template go back first, so none of them survives.
    RecycleShown();
    if (!IsAlive())
        return;
    // The template is found by name, so a replacement must carry the same name in the
    // configuration list. Otherwise the pool keeps its own template and only its parked rows are
    // destroyed.
    const ItemPrefabConfData* conf = FindPrefabConf(mItemPrefabDataList, prefabName);
    pools_.Renew(*pool, conf ? conf->mItemPrefab.Get() : nullptr);
    if (mListViewInited && HasItems() && anyShown)
        ShowAgainFrom(first, at);
    else
        UpdateListView();
}

void LoopListView2::RefreshItemByItemIndex(int itemIndex) {
    auto at =
        std::find_if(shown_.begin(), shown_.end(), [itemIndex](const Engine::Ref<LoopListViewItem2>& r) {
            return r.Get() && r->mItemIndex == itemIndex;
        });
    if (at == shown_.end())
        return;
    LoopListViewItem2* old = at->Get();
    // Removed before recycling, so the callback does not find a parked row among the shown ones,
    // and no iterator is held while script code may change the list.
    shown_.erase(at);
    const uint64_t generation = generation_;
    Recycle(old);
    if (!IsAlive() || generation_ != generation)
        return;
    LoopListViewItem2* fresh = Provide(itemIndex);
    if (!IsAlive())
        return;
    // The searches below read each row without a null check, so rows destroyed by the provider
    // must be gone first.
    DropGoneRows();
    const bool taken = std::any_of(shown_.begin(), shown_.end(),
                                   [itemIndex](const auto& r) { return r->mItemIndex == itemIndex; });
    if (generation_ != generation || taken) {
        // A callback laid the list out anew (or showed the item itself): the row is not needed.
        Recycle(fresh);
        return;
    }
    // When the provider gives no row, the item is left out. Passes ask only before the first and
    // after the last shown row, so a gap in the middle is not filled by the next one.
    if (fresh) {
        // Shown rows stay in item order.
        auto place = std::find_if(shown_.begin(), shown_.end(),
                                  [itemIndex](const auto& r) { return r->mItemIndex > itemIndex; });
        shown_.emplace(place, fresh);
    }
    UpdateContentSize();
    UpdateAllShownItemsPos();
}

void LoopListView2::DropGoneRows() {
    // A reference to a destroyed row reads null. Code that reads the front or back row directly
    // relies on this having run after the last callback.
    std::erase_if(shown_, [](const Engine::Ref<LoopListViewItem2>& r) { return !r.Get(); });
}

void LoopListView2::MovePanelToItemIndex(int itemIndex, float offset) {
    if (!std::isfinite(offset))
        throw std::invalid_argument("LoopListView2.MovePanelToItemIndex needs a finite offset");
    if (!mListViewInited || !HasItems())
        return;
    QuillmereRect* rect = scrollRect_.Get();
    // Inertia left over from a drag would carry the list away from the item, and a pending snap
    // would pull it to its own target on the next update.
    if (rect)
        rect->StopMovement();
    snap_.Clear();
    itemIndex = ClampIndex(itemIndex);
    AnchorAt(itemIndex);
    // A positive offset leaves the item that far after the viewport's start: item start 2000 and
    // offset 50 scroll to 1950. In a finite list the clamp can stop the last items short of that
    // place.
    SetScrollOffset(static_cast<float>(ClampOffset(StartOf(itemIndex) - offset)));
    // No old row is kept: the pass then starts from the item at the new offset, and in an endless
    // list the old rows were placed from the previous anchor.
    RecycleShown();
    if (IsAlive())
        UpdateListView();
}

// ---- Shown rows -------------------------------------------------------------------------------

LoopListViewItem2* LoopListView2::GetShownItemByIndex(int shownIndex) const {
    if (shownIndex < 0 || shownIndex >= static_cast<int>(shown_.size()))
        return nullptr;
    return shown_[static_cast<size_t>(shownIndex)].Get();
}

LoopListViewItem2* LoopListView2::GetShownItemByItemIndex(int itemIndex) const {
    for (const auto& row : shown_)
        if (LoopListViewItem2* item = row.Get(); item && item->mItemIndex == itemIndex)
            return item;
    return nullptr;
}

int LoopListView2::GetIndexInShownItemList(const LoopListViewItem2* item) const {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (item && shown_[i].Get() == item)
            return static_cast<int>(i);
    return -1;
}

Vector3 LoopListView2::GetItemCornerPosInViewPort(LoopListViewItem2* item, ItemCornerEnum corner) const {
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    QuillmereRect* rect = scrollRect_.Get();
    if (!rt || !rect)
        return Vector3::Zero();
    // Without a viewport of its own, the scroll rectangle itself serves as the space the corner is
    // given in.
    RectTransform* view =
        rect->viewport() ? rect->viewport() : dynamic_cast<RectTransform*>(rect->transform());
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    // World corners run bottom left, top left, top right, bottom right: the corner enumeration's order.
    return view ? view->InverseTransformPoint(corners[static_cast<int>(corner)])
                : corners[static_cast<int>(corner)];
}

int LoopListView2::MaxNewRowsPerPass() const {
    // The rows the viewport and the new-item distances can hold at the minimum length.
    const double reach = std::max(0.0, static_cast<double>(ViewPortSize())) +
                         std::max(0.0, static_cast<double>(param_.mDistanceForNew0)) +
                         std::max(0.0, static_cast<double>(param_.mDistanceForNew1));
    // Sizes are stored at the minimum or above, so this is enough to fill the reach in one pass. A
    // viewport of 1000 with 200 on either side has a reach of 1400. Negative distances count as 0.
    const double rows = std::ceil(reach / Com::Carrowin::Vexa::Core::ItemsDescriptor::kMinItemSize) + 2;
    return static_cast<int>(std::clamp(rows, 2.0, static_cast<double>(kMaxNewRowsPerPass)));
}

void LoopListView2::UpdateListView() {
    if (!UnderCanvas() || !mListViewInited || !sizes_)
        return;
    // Kept alive while script code runs, whatever it destroys.
    const auto self = weak_from_this().lock();
    // Callbacks (the provider, the recycle callback) may change the list: a
    // pass that finds it laid out anew, or destroyed, after one ends there.
    const uint64_t generation = ++generation_;
    auto undisturbed = [&] { return IsAlive() && generation_ == generation; };
    DropGoneRows();
    const double s = ScrollOffset();
    const double v = ViewPortSize();
    bool changed = false;
    // Recycle rows beyond the recycle distances.
    while (!shown_.empty()) {
        LoopListViewItem2* front = shown_.front().Get();
        // A row goes once its end lies before the recycle line: with offset 1000 and distance 300,
        // a row ending at 690 leaves and one ending at 700 stays. After a long jump this can empty
        // the list, which is then filled from the item at the offset.
        if (StartOf(front->mItemIndex + 1) >= s - param_.mDistanceForRecycle0)
            break;
        shown_.erase(shown_.begin());
        changed = true;
        Recycle(front);
        if (!undisturbed())
            return;
        DropGoneRows();
    }
    while (!shown_.empty()) {
        LoopListViewItem2* back = shown_.back().Get();
        if (StartOf(back->mItemIndex) <= s + v + param_.mDistanceForRecycle1)
            break;
        shown_.pop_back();
        changed = true;
        Recycle(back);
        if (!undisturbed())
            return;
        DropGoneRows();
    }
    // A row asked for, kept when the list is as it was; false ends the pass.
    int budget = MaxNewRowsPerPass();
    // A false result stops the asking in both directions for this pass. That includes a provider
    // with no row to give, which is asked again in the next pass.
    auto ask = [&](int index, bool atFront) {
        LoopListViewItem2* item = Provide(index);
        if (!IsAlive())
            return false;
        if (generation_ != generation) {
            Recycle(item);
            return false;
        }
        if (!item)
            return false;
        Engine::Ref<LoopListViewItem2> row(item);
        DropGoneRows();
        if (!row)
            return false;
        if (atFront)
            shown_.emplace(shown_.begin(), item);
        else
            shown_.emplace_back(item);
        changed = true;
        // The budget covers the first row and both directions together; what it leaves out comes
        // in later passes.
        return --budget > 0;
    };
    bool going = true;
    if (HasItems()) {
        if (shown_.empty()) {
            const int at = ItemAt(s);
            if (Endless()) {
                // The first row becomes the anchor, so measuring its neighbours does not move it.
                anchorStart_ = StartOf(at);
                anchorIndex_ = at;
            }
            going = ask(at, false);
        }
        // Rows before the first and after the last, within the new-item distances.
        while (going && !shown_.empty()) {
            const int front = shown_.front()->mItemIndex;
            // The first row's start is the end of the item before it, so that item is wanted while
            // its end lies after the new-item line. The start is worked out anew each round, with
            // the row just measured included.
            if (front <= MinIndex() || StartOf(front) <= s - param_.mDistanceForNew0)
                break;
            going = ask(front - 1, true);
        }
        while (going && !shown_.empty()) {
            const int back = shown_.back()->mItemIndex;
            // The check for the largest int stands before back + 1, which would overflow in an
            // endless list.
            if ((!Endless() && back >= mItemTotalCount - 1) || back == std::numeric_limits<int>::max() ||
                StartOf(back + 1) >= s + v + param_.mDistanceForNew1)
                break;
            going = ask(back + 1, false);
        }
    }
    if (!IsAlive() || generation_ != generation)
        return;
    // Reanchoring comes first, as the content size and the places are worked out from the anchor.
    // With no row added or removed, none of the three is needed.
    if (changed) {
        Reanchor();
        UpdateContentSize();
        UpdateAllShownItemsPos();
    }
    // Runs even when no row changed, since scrolling alone changes the distances. It stands last
    // because it may call script code.
    UpdateNearest();
}

// ---- Snapping ----------------------------------------------------------------------------------

void LoopListView2::UpdateNearest() {
    const double s = ScrollOffset();
    // With offset 1000, viewport 600 and both pivots 0.5, the viewport's point is 1300. A row at
    // 1200 of size 100 has its point at 1250, so its distance is 50, positive because it lies
    // before the viewport's point. On a tie the earlier row wins.
    const double point = s + ViewPortSize() * mViewPortSnapPivot;
    double best = std::numeric_limits<double>::infinity();
    const int before = curSnapNearestItemIndex_;
    curSnapNearestItemIndex_ = -1;
    for (const auto& row : shown_) {
        LoopListViewItem2* item = row.Get();
        if (!item)
            continue;
        const double at = StartOf(item->mItemIndex) + SizeAt(item->mItemIndex) * mItemSnapPivot;
        item->mDistanceWithViewPortSnapCenter = static_cast<float>(point - at);
        if (std::fabs(point - at) < best) {
            best = std::fabs(point - at);
            curSnapNearestItemIndex_ = item->mItemIndex;
        }
    }
    // The index is stored before the callback runs. A change to no row at all is not reported.
    if (curSnapNearestItemIndex_ != before && curSnapNearestItemIndex_ >= 0 && mOnSnapNearestChanged)
        mOnSnapNearestChanged(this, GetShownItemByItemIndex(curSnapNearestItemIndex_));
}

void LoopListView2::SetSnapTargetItemIndex(int itemIndex, float moveMaxAbsVec) {
    // An endless list's index is kept as given here and clamped when the snap moves.
    if (mItemTotalCount > 0)
        itemIndex = std::clamp(itemIndex, 0, mItemTotalCount - 1);
    if (QuillmereRect* rect = scrollRect_.Get())
        rect->StopMovement();
    snap_.mSnapTargetIndex = itemIndex;
    snap_.mSnapStatus = SnapStatus::TargetHasSet;
    snap_.mIsForceSnapTo = true;
    snap_.mMoveMaxAbsVec = moveMaxAbsVec;
    // The damping starts from rest, not from the speed of an earlier snap.
    snapVelocity_ = 0;
}

void LoopListView2::UpdateSnap(float dt) {
    QuillmereRect* rect = scrollRect_.Get();
    // A target set during a drag waits here until the drag ends.
    if (dragging_ || !HasItems())
        return;
    // Item snapping of a slow list.
    if (mItemSnapEnable && snap_.mSnapStatus == SnapStatus::NoTargetSet && curSnapNearestItemIndex_ >= 0 &&
        rect) {
        const Vector2 v = rect->velocity();
        // Only a list with no target starts by itself. After a finished snap the status is
        // different, so the list does not snap again until something re-arms it.
        if (std::fabs(IsVertList() ? v.y : v.x) < param_.mSnapVecThreshold)
            SetSnapTargetItemIndex(curSnapNearestItemIndex_, mSnapMoveDefaultMaxAbsVec);
    }
    if (snap_.mSnapStatus != SnapStatus::TargetHasSet && snap_.mSnapStatus != SnapStatus::SnapMoving)
        return;
    const int target = ClampIndex(snap_.mSnapTargetIndex);
    // Worked out again each frame, because rows measured on the way change the target's start.
    const double wanted = SnapOffsetOf(target);
    float now = ScrollOffset();
    // A limit of 0 or less means no speed limit.
    const float maxSpeed = snap_.mMoveMaxAbsVec > 0 ? snap_.mMoveMaxAbsVec : Engine::Mathf::kInfinity;
    now = Engine::Mathf::SmoothDamp(now, static_cast<float>(wanted), snapVelocity_, param_.mSmoothDumpRate,
                                    maxSpeed, dt);
    snap_.mSnapStatus = SnapStatus::SnapMoving;
    snap_.mTargetSnapVal = static_cast<float>(wanted);
    snap_.mCurSnapVal = now;
    // SmoothDamp slows down as it nears the target, so the rest is jumped once it is below the
    // threshold: with 0.1, a list at 499.95 heading for 500 is put at exactly 500.
    const bool done = std::fabs(now - wanted) < param_.mSnapFinishThreshold || (dt <= 0 && now == wanted);
    if (done) {
        now = static_cast<float>(wanted);
        snap_.mSnapStatus = SnapStatus::SnapMoveFinish;
    }
    SetScrollOffset(now);
    if (rect)
        rect->StopMovement();
    if (done)
        SnapFinished(target);
}

double LoopListView2::SnapOffsetOf(int target) const {
    // The offset at which the item's snap point meets the viewport's, the reverse of the distance
    // in UpdateNearest: 1200 + 50 - 300 = 950 for a row at 1200 of size 100 in a viewport of 600
    // with pivots 0.5. Near the ends of the list the clamp wins and the points may not meet.
    return ClampOffset(StartOf(target) + SizeAt(target) * mItemSnapPivot -
                       ViewPortSize() * mViewPortSnapPivot);
}

void LoopListView2::SnapFinished(int target) {
    // The pass comes first so the target's row can be shown by the time the callback gets it. The
    // callback receives null when it is not.
    UpdateListView();
    if (mOnSnapItemFinished)
        mOnSnapItemFinished(this, GetShownItemByItemIndex(target));
}

void LoopListView2::FinishSnapImmediately() {
    if (snap_.mSnapStatus != SnapStatus::TargetHasSet && snap_.mSnapStatus != SnapStatus::SnapMoving)
        return;
    if (!HasItems())
        return;
    const int target = ClampIndex(snap_.mSnapTargetIndex);
    SetScrollOffset(static_cast<float>(SnapOffsetOf(target)));
    // Set before SnapFinished, so a new target chosen in its callback is not overwritten.
    snap_.mSnapStatus = SnapStatus::SnapMoveFinish;
    snapVelocity_ = 0;
    if (QuillmereRect* rect = scrollRect_.Get())
        rect->StopMovement();
    SnapFinished(target);
}

void LoopListView2::ForceSnapUpdateCheck() {
    // Only a finished snap is re-armed; one still moving keeps its target.
    if (snap_.mSnapStatus == SnapStatus::SnapMoveFinish)
        snap_.mSnapStatus = SnapStatus::NoTargetSet;
}

void LoopListView2::ResetListView(bool resetPos) {
    if (!mListViewInited)
        return;
    // Count and measured sizes stay, unlike in SetListItemCount; only the rows are asked for
    // again.
    RecycleShown();
    if (resetPos)
        SetScrollOffset(0);
    UpdateListView();
}

void LoopListView2::UpdateListView(float distanceForRecycle0, float distanceForRecycle1,
                                   float distanceForNew0, float distanceForNew1) {
    // The distances are stored, so they also hold for the later passes from Update.
    param_.mDistanceForRecycle0 = distanceForRecycle0;
    param_.mDistanceForRecycle1 = distanceForRecycle1;
    param_.mDistanceForNew0 = distanceForNew0;
    param_.mDistanceForNew1 = distanceForNew1;
    UpdateListView();
}

LoopListViewItem2* LoopListView2::GetShownItemNearestItemIndex(int itemIndex) const {
    LoopListViewItem2* best = nullptr;
    for (const auto& row : shown_) {
        LoopListViewItem2* item = row.Get();
        if (item &&
            (!best || std::abs(item->mItemIndex - itemIndex) < std::abs(best->mItemIndex - itemIndex)))
            best = item;
    }
    return best;
}

void LoopListView2::OnItemSizeChanged(int itemIndex) {
    LoopListViewItem2* item = GetShownItemByItemIndex(itemIndex);
    if (!item || !sizes_)
        return;
    const float size = RowSize(item);
    if (size > 0)
        SetSizeAt(itemIndex, size);
    // A new length moves the rows after this one, so all shown rows are placed again. Rows that
    // now fall inside or outside the distances are handled by the next pass.
    UpdateContentSize();
    UpdateAllShownItemsPos();
}

void LoopListView2::DoActionForEachShownItem(const std::function<void(LoopListViewItem2*)>& action) {
    if (!action)
        return;
    // A copy: the action may change the shown rows.
    const std::vector<Engine::Ref<LoopListViewItem2>> rows = shown_;
    for (const auto& row : rows)
        if (LoopListViewItem2* item = row.Get())
            action(item);
}

void LoopListView2::Update() {
    if (!UnderCanvas() || !mListViewInited)
        return;
    // Snapping moves the list first, so the pass shows the rows for the new offset in the same
    // frame. Unscaled time keeps it moving while the game's time scale is 0.
    UpdateSnap(Engine::Time::UnscaledDeltaTime());
    UpdateListView();
}

// ---- Drags -------------------------------------------------------------------------------------

void LoopListView2::OnBeginDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    // While this is set UpdateSnap does nothing, so snapping does not pull against the pointer.
    // Buttons other than the left one do not touch it.
    dragging_ = true;
    snap_.Clear();
    if (mOnBeginDragAction)
        mOnBeginDragAction(&data);
}

void LoopListView2::OnDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    if (mOnDragingAction)
        mOnDragingAction(&data);
}

void LoopListView2::OnEndDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    // Cleared before the callback; a target set there starts moving in the next Update.
    dragging_ = false;
    if (mOnEndDragAction)
        mOnEndDragAction(&data);
    // The forced snap check: a slow list snaps to its nearest row unless a target is set.
    UpdateNearest();
}

}  // namespace Quillmere
