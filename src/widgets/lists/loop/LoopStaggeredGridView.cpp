/*
 * Lays items of differing lengths into parallel columns or rows, each new item going to the group
 * that ends first, and keeps rows just for the items near the viewport. Lengths and places stay in
 * placed_, in item order, after a row is recycled; groups_ lists the item indexes per group and
 * shown_ maps indexes to live rows. InitListView comes first, then Update runs a pass each frame
 * that recycles far rows, restores near ones and lays out further items. The provider is script
 * code that may change the grid, so generation_ tells a running pass that its plan is stale.
 */
#include "widgets/lists/loop/LoopStaggeredGridView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/time/Time.h"
#include "widgets/lists/vexa/ItemsDescriptor.h"

namespace Quillmere {

using Engine::RectTransform;

// ---- Items ---------------------------------------------------------------------------------

RectTransform* LoopStaggeredGridViewItem::CachedRectTransform() const {
    // Null when the transform is not a RectTransform; the edge and size getters below then return
    // 0.
    return dynamic_cast<RectTransform*>(transform());
}

// The rect is relative to the item's own position, so the two are added: at y = -200 with a rect
// from -80 to 0, the top is -200 and the bottom -280.
float LoopStaggeredGridViewItem::TopY() const {
    RectTransform* rt = CachedRectTransform();
    return rt ? rt->LocalPosition().y + rt->rect().yMax() : 0;
}

float LoopStaggeredGridViewItem::BottomY() const {
    RectTransform* rt = CachedRectTransform();
    return rt ? rt->LocalPosition().y + rt->rect().yMin() : 0;
}

float LoopStaggeredGridViewItem::LeftX() const {
    RectTransform* rt = CachedRectTransform();
    return rt ? rt->LocalPosition().x + rt->rect().xMin() : 0;
}

float LoopStaggeredGridViewItem::RightX() const {
    RectTransform* rt = CachedRectTransform();
    return rt ? rt->LocalPosition().x + rt->rect().xMax() : 0;
}

float LoopStaggeredGridViewItem::ItemSize() const {
    RectTransform* rt = CachedRectTransform();
    LoopStaggeredGridView* view = ParentListView();
    if (!rt)
        return 0;
    // The bare length without padding, unlike MeasuredSize, which the layout uses. An item without
    // a parent view is measured as in a vertical list.
    return !view || view->IsVertList() ? rt->rect().height : rt->rect().width;
}

// ---- Set-up --------------------------------------------------------------------------------

void LoopStaggeredGridView::InitListView(int itemTotalCount, const GridViewLayoutParam& layout,
                                         ItemProvider provider, const StaggeredGridViewInitParam* param) {
    // Without a param the settings already in param_ stay in force.
    if (param)
        param_ = *param;
    // Index 0 is the side before the viewport and 1 the side after it. If new were 300 and recycle
    // 200, an item 250 away would be recycled and provided again in every pass. The error is
    // logged and set-up goes on.
    if (param_.mDistanceForRecycle0 <= param_.mDistanceForNew0)
        Engine::Logger::Instance().Error("mDistanceForRecycle0 should be bigger than mDistanceForNew0");
    if (param_.mDistanceForRecycle1 <= param_.mDistanceForNew1)
        Engine::Logger::Instance().Error("mDistanceForRecycle1 should be bigger than mDistanceForNew1");
    for (const StaggeredGridItemPrefabConfData& conf : mItemPrefabDataList)
        pools_.Add({conf.mItemPrefab.Get(), 0, conf.mPadding, 0, conf.mInitCreateCount}, ContainerTrans());
    provider_ = std::move(provider);
    // Set before the reset below, whose layout pass returns at once while the grid isn't
    // initialised.
    inited_ = true;
    ResetGridViewLayoutParam(itemTotalCount, layout);
}

// Starts over with a new group count: kept lengths are dropped, the scroll position returns to the
// start, and the closing pass lays out the first items.
void LoopStaggeredGridView::ResetGridViewLayoutParam(int itemTotalCount, const GridViewLayoutParam& layout) {
    layout_ = layout;
    if (layout_.mColumnOrRowCount <= 0)
        Engine::Logger::Instance().Error("GridViewLayoutParam mColumnOrRowCount should be bigger than 0");
    // Recycled before placed_ is cleared, because each key in shown_ must have its entry in
    // placed_. This also ends any pass that is still running.
    RecycleAllItem();
    placed_.clear();
    groups_.clear();
    // A count of zero or less leaves no groups, and LayOutNext then refuses to place anything.
    // That keeps placed_ empty whenever groups_ is, which ShortestGroup's callers depend on.
    for (int g = 0; g < std::max(0, layout_.mColumnOrRowCount); ++g)
        groups_.push_back({g, {}});
    itemTotalCount_ = std::max(0, itemTotalCount);
    SetScrollOffset(0);
    if (QuillmereRect* rect = scrollRect_.Get())
        rect->StopMovement();
    UpdateContentSize();
    UpdateListViewWithDefault();
}

const StaggeredGridItemPrefabConfData* LoopStaggeredGridView::GetItemPrefabConfData(
    const std::string& prefabName) const {
    return FindPrefabConf(mItemPrefabDataList, prefabName);
}

// Meant to be called from the provider, which returns the row it gets here. The parent is set at
// once so that the provider can already measure the row with ItemSize.
LoopStaggeredGridViewItem* LoopStaggeredGridView::NewListViewItem(const std::string& prefabName) {
    LoopStaggeredGridViewItem* item = pools_.TakeNamed(prefabName, ContainerTrans());
    if (item)
        item->mParentListView = this;
    return item;
}

void LoopStaggeredGridView::OnDestroy() {
    // Makes a pass that is still on the stack see itself as disturbed.
    ++generation_;
    pools_.DestroyIdle();
}

// ---- Counts --------------------------------------------------------------------------------

void LoopStaggeredGridView::SetListItemCount(int itemCount, bool resetPos) {
    if (!inited_)
        return;
    itemCount = std::max(0, itemCount);
    // Setting the same count again leaves the shown rows untouched unless a reset is asked for.
    if (itemCount == itemTotalCount_ && !resetPos)
        return;
    itemTotalCount_ = itemCount;
    RecycleAllItem();
    // Kept lengths survive a count change as far as they still apply. With 50 items laid out, a
    // count of 20 cuts the records to 20, while a count of 80 keeps all 50. After a cut the groups
    // still list removed indexes, so they are rebuilt.
    if (static_cast<int>(placed_.size()) > itemTotalCount_) {
        placed_.resize(static_cast<size_t>(itemTotalCount_));
        Relayout();
    }
    if (resetPos) {
        SetScrollOffset(0);
        if (QuillmereRect* rect = scrollRect_.Get())
            rect->StopMovement();
    }
    UpdateContentSize();
    UpdateListViewWithDefault();
}

// Asks the provider for the rows again but keeps the recorded lengths and places. Where content
// changes an item's length, RefreshAllShownItem measures again.
void LoopStaggeredGridView::ResetListView(bool resetPos) {
    RecycleAllItem();
    if (resetPos)
        SetScrollOffset(0);
    UpdateListViewWithDefault();
}

// ---- Layout --------------------------------------------------------------------------------

float LoopStaggeredGridView::GroupOffset(int group) const {
    // A custom offset wins for each group the array covers; the remaining groups fall back to even
    // spacing.
    if (group >= 0 && group < static_cast<int>(layout_.mCustomColumnOrRowOffsetArray.size()))
        return layout_.mCustomColumnOrRowOffsetArray[static_cast<size_t>(group)];
    const int n = std::max(1, layout_.mColumnOrRowCount);
    const float across = IsVertList() ? ViewPortWidth() : ViewPortHeight();
    // The spare width is shared between the groups. With 600 across, paddings of 10 and three
    // columns of 180, 40 is spare, the gap is 20 and the offsets are 10, 210 and 410. A single
    // group has no gap.
    const float spare = across - layout_.mPadding1 - layout_.mPadding2 - n * layout_.mItemWidthOrHeight;
    const float gap = n > 1 ? spare / (n - 1) : 0;
    return layout_.mPadding1 + group * (layout_.mItemWidthOrHeight + gap);
}

// The last item reaches furthest because items in a group follow one another, so no sum is needed.
// The group index isn't checked here.
double LoopStaggeredGridView::GroupEnd(int group) const {
    const StaggeredGridItemGroup& g = groups_[static_cast<size_t>(group)];
    if (g.mItemIndices.empty())
        return 0;
    const Placed& last = placed_[static_cast<size_t>(g.mItemIndices.back())];
    return last.start + last.size;
}

// The strict comparison gives ties to the lowest index, so the first items fill the groups in
// order. With no groups it still returns 0, so callers check for that first.
int LoopStaggeredGridView::ShortestGroup() const {
    int best = 0;
    for (int g = 1; g < static_cast<int>(groups_.size()); ++g)
        if (GroupEnd(g) < GroupEnd(best))
            best = g;
    return best;
}

// The item's length including both paddings: a height of 90 with a padding of 10 counts as 100. A
// missing rect or a sum that is zero, negative or not finite falls back to the default length.
float LoopStaggeredGridView::MeasuredSize(LoopStaggeredGridViewItem* item) {
    using Com::Carrowin::Vexa::Core::ItemsDescriptor;
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    float size = param_.mItemDefaultWithPaddingSize;
    if (rt) {
        const float own =
            (IsVertList() ? rt->rect().height : rt->rect().width) + item->mPadding + item->mExtraPadding;
        if (std::isfinite(own) && own > 0)
            size = own;
    }
    // A length below the minimum counts as the minimum, so the groups always grow.
    if (!(size >= ItemsDescriptor::kMinItemSize)) {
        // Warned once per grid, since a short template would otherwise log for every item.
        if (!warnedShort_) {
            warnedShort_ = true;
            Engine::Logger::Instance().Warning("a staggered grid item's length of " + std::to_string(size) +
                                               " is below the minimum and counts as " +
                                               std::to_string(ItemsDescriptor::kMinItemSize));
        }
        size = static_cast<float>(ItemsDescriptor::kMinItemSize);
    }
    return size;
}

// Lays the laid-out items into their groups again from their kept lengths.
void LoopStaggeredGridView::Relayout() {
    // Places may change, so a pass that worked out its items from the old ones has to stop.
    ++generation_;
    for (StaggeredGridItemGroup& g : groups_)
        g.mItemIndices.clear();
    // Repeats LayOutNext's rule in item order. With two groups and lengths 100, 60, 50 and 30,
    // items 0 and 3 land in group 0 and items 1 and 2 in group 1. If item 1 grows to 120, item 2
    // moves to group 0, so one changed length can shift later items across groups.
    for (size_t i = 0; i < placed_.size(); ++i) {
        Placed& p = placed_[i];
        p.group = ShortestGroup();
        // Read before the index is appended; afterwards the group's end would already be this
        // item's own.
        p.start = GroupEnd(p.group);
        StaggeredGridItemGroup& g = groups_[static_cast<size_t>(p.group)];
        p.indexInGroup = g.ItemCount();
        g.mItemIndices.push_back(static_cast<int>(i));
    }
}

// Asks for the next item, measures it and appends it to the shortest group. False means that
// nothing was added, whether the items or groups ran out, the provider gave no row, or a callback
// changed the grid; the calling loops stop on it.
bool LoopStaggeredGridView::LayOutNext(bool keepRow) {
    const int index = CurMaxCreatedItemIndexCount();
    if (groups_.empty() || index >= itemTotalCount_)
        return false;
    const uint64_t generation = generation_;
    LoopStaggeredGridViewItem* item = Provide(index);
    if (!IsAlive())
        return false;
    if (generation_ != generation || CurMaxCreatedItemIndexCount() != index) {
        // The provider laid the grid out anew: this item's place is no longer the next.
        Recycle(item);
        return false;
    }
    // The item stays not laid out and is asked for again in a later pass. Later items wait for it,
    // because placed_ has no gaps.
    if (!item)
        return false;
    Placed p;
    p.group = ShortestGroup();
    p.start = GroupEnd(p.group);
    p.size = MeasuredSize(item);
    StaggeredGridItemGroup& g = groups_[static_cast<size_t>(p.group)];
    p.indexInGroup = g.ItemCount();
    g.mItemIndices.push_back(index);
    placed_.push_back(p);
    if (keepRow) {
        // Comes after the record is appended, as Place reads the item's position from placed_.
        shown_[index] = item;
        Place(item);
    } else {
        // Measured only: the row serves the next item asked for.
        Recycle(item);
    }
    return true;
}

void LoopStaggeredGridView::Place(LoopStaggeredGridViewItem* item) {
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    // An item without a record in placed_ has no position yet and stays where it is.
    if (!rt || item->mItemIndex < 0 || item->mItemIndex >= CurMaxCreatedItemIndexCount())
        return;
    const Placed& p = placed_[static_cast<size_t>(item->mItemIndex)];
    item->mItemIndexInGroup = p.indexInGroup;
    const float along = static_cast<float>(p.start);
    const float across = GroupOffset(p.group) + item->mStartPosOffset;
    // Anchor and pivot share the corner where the list begins, so distances count from that edge
    // and just the signs differ. With start 300 and cross offset 210, TopToBottom gives (210,
    // -300) and RightToLeft gives (-300, -210).
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom:
            rt->SetAnchorMin({0, 1});
            rt->SetAnchorMax({0, 1});
            rt->SetPivot({0, 1});
            rt->SetAnchoredPosition({across, -along});
            break;
        case ListItemArrangeType::BottomToTop:
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({0, 0});
            rt->SetPivot({0, 0});
            rt->SetAnchoredPosition({across, along});
            break;
        case ListItemArrangeType::LeftToRight:
            rt->SetAnchorMin({0, 1});
            rt->SetAnchorMax({0, 1});
            rt->SetPivot({0, 1});
            rt->SetAnchoredPosition({along, -across});
            break;
        case ListItemArrangeType::RightToLeft:
            rt->SetAnchorMin({1, 1});
            rt->SetAnchorMax({1, 1});
            rt->SetPivot({1, 1});
            rt->SetAnchoredPosition({-along, -across});
            break;
    }
}

// The longest group decides, since the groups end at different places.
float LoopStaggeredGridView::GetContentSize() const {
    double most = 0;
    for (int g = 0; g < static_cast<int>(groups_.size()); ++g)
        most = std::max(most, GroupEnd(g));
    return static_cast<float>(most);
}

void LoopStaggeredGridView::UpdateContentSize() {
    RectTransform* c = ContainerTrans();
    if (!c)
        return;
    // Items not laid out yet count at the default length, spread over the groups.
    const int left = itemTotalCount_ - CurMaxCreatedItemIndexCount();
    const int n = std::max(1, static_cast<int>(groups_.size()));
    // An estimate that gets replaced by real lengths as items are laid out. With 7 items left, 3
    // groups and a default of 100, 7 / 3 rounds up to 3, which adds 300.
    const double rest =
        left > 0 ? std::ceil(static_cast<double>(left) / n) * param_.mItemDefaultWithPaddingSize : 0;
    c->SetSizeWithCurrentAnchors(
        IsVertList() ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal,
        static_cast<float>(GetContentSize() + rest));
}

void LoopStaggeredGridView::UpdateAllGroupShownItemsPos() {
    // Comes first, because Place and the content size both read the places it writes.
    Relayout();
    for (auto& [index, row] : shown_)
        Place(row.Get());
    UpdateContentSize();
}

// ---- Items ----------------------------------------------------------------------------------

LoopStaggeredGridViewItem* LoopStaggeredGridView::Provide(int itemIndex) {
    // The one place where the provider is called. It can run any script code, so callers take
    // generation_ beforehand and check IsAlive and the generation before they use the row.
    if (!provider_ || itemIndex < 0 || itemIndex >= itemTotalCount_)
        return nullptr;
    LoopStaggeredGridViewItem* item =
        ProvideOnLoan(pools_, itemIndex, [&] { return provider_(this, itemIndex); });
    // The provider runs script code: a row it destroyed is no row.
    if (!item || !item->IsAlive())
        return nullptr;
    // Written after the provider returns, so a reused row loses the index of its former item;
    // Place looks the row up by this value.
    item->mItemIndex = itemIndex;
    item->mParentListView = this;
    item->mItemCreatedCheckFrameCount = Engine::Time::FrameCount();
    return item;
}

// The row is just deferred here; ClearAllTmpRecycledItem releases the deferred rows, usually at
// the end of a pass.
void LoopStaggeredGridView::Recycle(LoopStaggeredGridViewItem* item) {
    pools_.Defer(item);
}

void LoopStaggeredGridView::RecycleItemTmp(LoopStaggeredGridViewItem* item) {
    if (!item)
        return;
    // Removed from shown_ as well, so that no later pass places or recycles a row that was already
    // given back.
    std::erase_if(shown_, [item](const auto& entry) { return entry.second.Get() == item; });
    Recycle(item);
}

void LoopStaggeredGridView::ClearAllTmpRecycledItem() {
    pools_.ReleaseDeferred();
}

// Empties the screen but keeps placed_, so the next pass can put rows back without measuring. The
// generation step ends a pass that is running further up the stack.
void LoopStaggeredGridView::RecycleAllItem() {
    ++generation_;
    for (auto& [index, row] : shown_)
        Recycle(row.Get());
    shown_.clear();
    ClearAllTmpRecycledItem();
}

StaggeredGridItemGroup* LoopStaggeredGridView::GetItemGroupByIndex(int index) {
    return index >= 0 && index < static_cast<int>(groups_.size()) ? &groups_[static_cast<size_t>(index)]
                                                                  : nullptr;
}

std::optional<ItemIndexData> LoopStaggeredGridView::GetItemIndexData(int itemIndex) const {
    // Just laid-out items belong to a group, so a valid index further down the list gives no
    // result yet.
    if (itemIndex < 0 || itemIndex >= CurMaxCreatedItemIndexCount())
        return std::nullopt;
    const Placed& p = placed_[static_cast<size_t>(itemIndex)];
    return ItemIndexData{p.group, p.indexInGroup};
}

LoopStaggeredGridViewItem* LoopStaggeredGridView::GetShownItemByItemIndex(int itemIndex) const {
    auto it = shown_.find(itemIndex);
    // Null both for an item without a row and for one whose row was destroyed.
    return it == shown_.end() ? nullptr : it->second.Get();
}

int LoopStaggeredGridView::ShownItemCount() const {
    // Destroyed rows count until the next pass removes their entries.
    return static_cast<int>(shown_.size());
}

LoopStaggeredGridViewItem* LoopStaggeredGridView::GetNewItemByGroupAndIndex(int groupIndex,
                                                                            int indexInGroup) {
    StaggeredGridItemGroup* group = GetItemGroupByIndex(groupIndex);
    const int index = group ? group->GetItemIndex(indexInGroup) : -1;
    if (index < 0)
        return nullptr;
    // An item has at most one row in shown_, so an existing one is returned without asking the
    // provider.
    if (LoopStaggeredGridViewItem* shown = GetShownItemByItemIndex(index))
        return shown;
    const uint64_t generation = generation_;
    LoopStaggeredGridViewItem* item = Provide(index);
    if (!IsAlive())
        return nullptr;
    // The provider may have changed the grid or shown this very item itself. The new row is then
    // surplus and goes back, and the caller gets whatever is shown now.
    if (generation_ != generation || GetShownItemByItemIndex(index)) {
        Recycle(item);
        ClearAllTmpRecycledItem();
        return GetShownItemByItemIndex(index);
    }
    if (item) {
        shown_[index] = item;
        Place(item);
    }
    return item;
}

float LoopStaggeredGridView::GetItemAbsPosByItemIndex(int itemIndex) const {
    // -1 marks an item not laid out yet. Other results are distances from the start of the
    // content, independent of scrolling.
    if (itemIndex < 0 || itemIndex >= CurMaxCreatedItemIndexCount())
        return -1;
    return static_cast<float>(placed_[static_cast<size_t>(itemIndex)].start);
}

void LoopStaggeredGridView::RefreshItemByItemIndex(int itemIndex) {
    auto it = shown_.find(itemIndex);
    if (it == shown_.end())
        return;
    // The old row leaves shown_ before the provider runs, so a lookup from script code doesn't
    // find it.
    Recycle(it->second.Get());
    shown_.erase(it);
    const uint64_t generation = generation_;
    LoopStaggeredGridViewItem* fresh = Provide(itemIndex);
    if (!IsAlive())
        return;
    if (generation_ != generation || itemIndex >= CurMaxCreatedItemIndexCount()) {
        Recycle(fresh);
        ClearAllTmpRecycledItem();
        return;
    }
    if (fresh)
        shown_[itemIndex] = fresh;
    ClearAllTmpRecycledItem();
    // Measures the new row and moves it and its neighbours into place. If the provider gave no
    // row, this returns early and the old length is kept.
    OnItemSizeChanged(itemIndex);
}

void LoopStaggeredGridView::RefreshAllShownItem() {
    // The indexes are copied first because RecycleAllItem empties shown_.
    std::vector<int> indices;
    for (const auto& [index, row] : shown_)
        indices.push_back(index);
    RecycleAllItem();
    // Taken after RecycleAllItem, which raises the counter itself; taken earlier, the loop would
    // stop at its first item.
    const uint64_t generation = generation_;
    for (int index : indices) {
        LoopStaggeredGridViewItem* item = Provide(index);
        if (!IsAlive())
            return;
        if (generation_ != generation) {
            // A callback laid the grid out anew: its rows stand.
            Recycle(item);
            ClearAllTmpRecycledItem();
            return;
        }
        if (item && index < CurMaxCreatedItemIndexCount()) {
            shown_[index] = item;
            // Just the length is stored here. The places follow once for all rows after the loop,
            // instead of one full relayout per item.
            placed_[static_cast<size_t>(index)].size = MeasuredSize(item);
        } else {
            Recycle(item);
        }
    }
    ClearAllTmpRecycledItem();
    UpdateAllGroupShownItemsPos();
}

// To be called after a shown row has changed its length. Every laid-out item is placed again, so
// for many changed rows RefreshAllShownItem does less work.
void LoopStaggeredGridView::OnItemSizeChanged(int itemIndex) {
    LoopStaggeredGridViewItem* item = GetShownItemByItemIndex(itemIndex);
    if (!item || itemIndex >= CurMaxCreatedItemIndexCount())
        return;
    placed_[static_cast<size_t>(itemIndex)].size = MeasuredSize(item);
    UpdateAllGroupShownItemsPos();
}

// ---- Passes ---------------------------------------------------------------------------------

void LoopStaggeredGridView::MovePanelToItemIndex(int itemIndex, float offset) {
    if (!std::isfinite(offset))
        throw std::invalid_argument("LoopStaggeredGridView.MovePanelToItemIndex needs a finite offset");
    if (!inited_ || itemTotalCount_ <= 0 || groups_.empty())
        return;
    if (QuillmereRect* rect = scrollRect_.Get())
        rect->StopMovement();
    // Out-of-range targets go to the nearest end: with 100 items, -5 becomes 0 and 500 becomes 99.
    itemIndex = std::clamp(itemIndex, 0, itemTotalCount_ - 1);
    // Lay out up to the item: each item on the way is measured and its row
    // given back at once, so one row per template serves the whole jump.
    const size_t wanted = static_cast<size_t>(itemIndex) + 1;
    // Room for the whole jump is made at once. For 100 items in 3 groups each list reserves 34;
    // uneven groups may still grow beyond that.
    if (placed_.capacity() < wanted) {
        placed_.reserve(wanted);
        for (StaggeredGridItemGroup& g : groups_)
            g.mItemIndices.reserve(wanted / groups_.size() + 1);
    }
    while (CurMaxCreatedItemIndexCount() <= itemIndex && LayOutNext(false)) {
    }
    if (!IsAlive())
        return;
    // The rows belong to the old position; the pass at the end provides those for the new one.
    RecycleAllItem();
    // Needed before the clamp below, which reads the container's length.
    UpdateContentSize();
    // Not reached if the provider stopped giving rows on the way; the scroll position then stays
    // as it was.
    if (itemIndex < CurMaxCreatedItemIndexCount()) {
        RectTransform* c = ContainerTrans();
        const float length = c ? (IsVertList() ? c->rect().height : c->rect().width) : 0;
        // Keeps the jump from running past the end. With a start of 2000, an offset of 50, a
        // length of 2300 and a viewport of 600, the wanted 1950 is cut to 1700.
        const double most = std::max(0.0, static_cast<double>(length) - ViewPortSize());
        SetScrollOffset(static_cast<float>(
            std::clamp(placed_[static_cast<size_t>(itemIndex)].start - offset, 0.0, most)));
    }
    UpdateListViewWithDefault();
}

void LoopStaggeredGridView::UpdateListViewWithDefault() {
    UpdateListView(param_.mDistanceForRecycle0, param_.mDistanceForRecycle1, param_.mDistanceForNew0,
                   param_.mDistanceForNew1);
}

// One pass: drop far rows, bring back laid-out items that came near, then lay out new ones until
// each group reaches past the viewport. Content length changes just when new items were added.
void LoopStaggeredGridView::UpdateListView(float distanceForRecycle0, float distanceForRecycle1,
                                           float distanceForNew0, float distanceForNew1) {
    if (!inited_ || !UnderCanvas())
        return;
    // Kept alive while script code runs, whatever it destroys.
    const auto self = weak_from_this().lock();
    ++updateCheckCount_;
    // The provider may lay the grid out anew (or destroy it): the pass ends there.
    const uint64_t generation = ++generation_;
    auto undisturbed = [&] { return IsAlive() && generation_ == generation; };
    // Entries of destroyed rows go first, so their items count as not shown and can be provided
    // again below.
    std::erase_if(shown_, [](const auto& entry) { return !entry.second.Get(); });
    const double s = ScrollOffset();
    const double v = ViewPortSize();
    // Shown items far beyond the viewport go back; laid-out ones near it come back.
    for (auto it = shown_.begin(); it != shown_.end();) {
        const Placed& p = placed_[static_cast<size_t>(it->first)];
        // With an offset of 1000, a viewport of 600 and recycle distances of 300, rows stay while
        // they end at 700 or later and start at 1900 or earlier.
        if (p.start + p.size < s - distanceForRecycle0 || p.start > s + v + distanceForRecycle1) {
            Recycle(it->second.Get());
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    // Within a group the items follow one another, so the ones reaching into
    // the new-item distances are found by a search of each group.
    const double from = s - distanceForNew0;
    const double to = s + v + distanceForNew1;
    std::vector<int> wanted;
    for (const StaggeredGridItemGroup& g : groups_) {
        // The binary search needs ends that rise within a group, which the minimum length in
        // MeasuredSize ensures.
        auto it = std::partition_point(g.mItemIndices.begin(), g.mItemIndices.end(), [&](int i) {
            const Placed& p = placed_[static_cast<size_t>(i)];
            return p.start + p.size < from;
        });
        for (; it != g.mItemIndices.end() && placed_[static_cast<size_t>(*it)].start <= to; ++it)
            if (!shown_.count(*it))
                wanted.push_back(*it);
    }
    // Collected group by group, but provided in item order.
    std::sort(wanted.begin(), wanted.end());
    for (int i : wanted) {
        LoopStaggeredGridViewItem* item = Provide(i);
        // After a disturbance the remaining indexes may no longer fit placed_, so the row just
        // received goes back and the rest is dropped. A destroyed grid isn't touched at all.
        if (!undisturbed()) {
            if (IsAlive()) {
                Recycle(item);
                ClearAllTmpRecycledItem();
            }
            return;
        }
        if (item) {
            shown_[i] = item;
            Place(item);
        }
    }
    // New items while the shortest group ends inside the new-item distance.
    const size_t before = placed_.size();
    // Once the shortest group reaches the limit, all of them do. Every new item adds at least the
    // minimum length, so the loop ends even if rows measure nothing.
    while (!groups_.empty() && GroupEnd(ShortestGroup()) < to && LayOutNext(true)) {
    }
    if (!undisturbed())
        return;
    ClearAllTmpRecycledItem();
    // Restored rows bring no new lengths, so the content is resized just when items were laid out
    // for the first time.
    if (placed_.size() != before)
        UpdateContentSize();
}

// Runs each frame, because scrolling moves the content without telling the grid; a pass with
// nothing to change asks the provider for no rows.
void LoopStaggeredGridView::Update() {
    if (!inited_ || !UnderCanvas())
        return;
    UpdateListViewWithDefault();
}

// ---- Drags ----------------------------------------------------------------------------------

void LoopStaggeredGridView::OnBeginDrag(Engine::EventSystems::PointerEventData& data) {
    // Other buttons are ignored in all three handlers, so a right-button drag can't end a
    // left-button one.
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    dragging_ = true;
    if (mOnBeginDragAction)
        mOnBeginDragAction();
}

void LoopStaggeredGridView::OnDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    if (mOnDragingAction)
        mOnDragingAction();
}

void LoopStaggeredGridView::OnEndDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    // Cleared before the action runs, so the callback already finds the grid at rest.
    dragging_ = false;
    if (mOnEndDragAction)
        mOnEndDragAction();
}

}  // namespace Quillmere
