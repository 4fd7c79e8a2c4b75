/*
 * Shows a large grid with item objects only for the cells that reach into the viewport: a provider
 * supplies them from pools and they go back when they scroll out. InitGridView comes first;
 * setting changes then pass through UpdateAllGridSetting, which recomputes the geometry and ends
 * in UpdateGridViewContent, the pass that Update also runs. Geometry is worked out as positive
 * distances from the corner where item 0 lies, and converted to anchored positions at the edges.
 * Providers may call back into the grid, so a pass compares generation_ with its own copy after
 * each provider call and stops if it has been overtaken.
 */
#include "widgets/lists/loop/LoopGridView.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/time/Time.h"

namespace Quillmere {

using Engine::RectTransform;
using Engine::Vector2;

// Null when the object carries a plain transform; Place then leaves the item where it is.
RectTransform* LoopGridViewItem::CachedRectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

// ---- Set-up -------------------------------------------------------------------------------

void LoopGridView::InitGridView(int itemTotalCount, ItemProvider provider,
                                const LoopGridViewSettingParam* setting, const LoopGridViewInitParam* init) {
    // Each setting is optional: one that is absent keeps the value the component already has.
    if (setting) {
        if (setting->mItemSize)
            mItemSize = *setting->mItemSize;
        if (setting->mItemPadding)
            mItemPadding = *setting->mItemPadding;
        if (setting->mPadding)
            mPadding = *setting->mPadding;
        if (setting->mGridFixedType)
            mGridFixedType = *setting->mGridFixedType;
        if (setting->mFixedRowOrColumnCount)
            mFixedRowOrColumnCount = *setting->mFixedRowOrColumnCount;
    }
    if (init)
        param_ = *init;
    // Old items go back before the pools are extended, and the provider and inited_ are set before
    // the count, because SetListItemCount returns at once on a grid that is not initialised.
    ClearSnapData();
    RecycleAllItem();
    for (const GridViewItemPrefabConfData& conf : mItemPrefabDataList)
        pools_.Add({conf.mItemPrefab.Get(), 0, 0, 0, conf.mInitCreateCount}, ContainerTrans());
    provider_ = std::move(provider);
    inited_ = true;
    SetListItemCount(itemTotalCount, true);
}

const GridViewItemPrefabConfData* LoopGridView::GetItemPrefabConfData(const std::string& prefabName) const {
    return FindPrefabConf(mItemPrefabDataList, prefabName);
}

// Gives the provider an item from the pool of that template name, already linked to this grid.
// Null comes back when the pools supply none.
LoopGridViewItem* LoopGridView::NewListViewItem(const std::string& prefabName) {
    LoopGridViewItem* item = pools_.TakeNamed(prefabName, ContainerTrans());
    if (item)
        item->mParentGridView = this;
    return item;
}

void LoopGridView::OnDestroy() {
    // A pass that is still waiting in a provider call sees the changed number and does not go on
    // filling. Only idle pool items are destroyed here.
    ++generation_;
    pools_.DestroyIdle();
}

// ---- Settings -----------------------------------------------------------------------------

bool LoopGridView::FromLeft() const {
    return mArrangeType == GridItemArrangeType::TopLeftToBottomRight ||
           mArrangeType == GridItemArrangeType::BottomLeftToTopRight;
}

bool LoopGridView::FromTop() const {
    return mArrangeType == GridItemArrangeType::TopLeftToBottomRight ||
           mArrangeType == GridItemArrangeType::TopRightToBottomLeft;
}

void LoopGridView::UpdateColumnRowCount() {
    // At least 1, which keeps the division below valid. The other direction is rounded up: 10
    // items in 3 columns give (10 + 2) / 3 = 4 rows, the last holding one item. With no items it
    // is 0.
    const int fixed = std::max(1, mFixedRowOrColumnCount);
    const int groups = itemTotalCount_ > 0 ? (itemTotalCount_ + fixed - 1) / fixed : 0;
    if (mGridFixedType == GridFixedType::ColumnCountFixed) {
        columnCount_ = fixed;
        rowCount_ = groups;
    } else {
        rowCount_ = fixed;
        columnCount_ = groups;
    }
}

void LoopGridView::UpdateItemSize() {
    // An axis that is not positive is taken from the first template that has a RectTransform. A
    // set size of 100 x 0 with an 80 x 60 template gives 100 x 60. Later templates are not
    // consulted, even if that one has no size either.
    itemSize_ = mItemSize;
    if (itemSize_.x > 0 && itemSize_.y > 0)
        return;
    for (const GridViewItemPrefabConfData& conf : mItemPrefabDataList) {
        Engine::GameObject* prefab = conf.mItemPrefab.Get();
        auto* rt = prefab ? dynamic_cast<RectTransform*>(prefab->transform()) : nullptr;
        if (!rt)
            continue;
        const Engine::Rect r = rt->rect();
        if (itemSize_.x <= 0)
            itemSize_.x = r.width;
        if (itemSize_.y <= 0)
            itemSize_.y = r.height;
        break;
    }
}

void LoopGridView::UpdateStartEndPadding() {
    // "Start" is the side where item 0 lies. For TopRightToBottomLeft that is the right and top
    // padding, so the later formulas need no case for the direction.
    start_ = {FromLeft() ? mPadding.left : mPadding.right, FromTop() ? mPadding.top : mPadding.bottom};
    end_ = {FromLeft() ? mPadding.right : mPadding.left, FromTop() ? mPadding.bottom : mPadding.top};
}

void LoopGridView::UpdateContentSize() {
    RectTransform* c = ContainerTrans();
    if (!c)
        return;
    // n cells have n - 1 gaps: 4 rows of 50 with gap 10 and padding 5 at both ends take 10 + 200 +
    // 30 = 240. Zero cells leave just the padding, without a negative gap.
    auto length = [](int n, float size, float gap, float a, float b) {
        return n > 0 ? a + b + n * size + (n - 1) * gap : a + b;
    };
    c->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                 length(columnCount_, itemSize_.x, mItemPadding.x, start_.x, end_.x));
    c->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                 length(rowCount_, itemSize_.y, mItemPadding.y, start_.y, end_.y));
}

// The order matters: the content size needs the counts, cell size and padding computed before it.
// The scroll offset is then brought inside the new content before the visible range is derived
// from it.
void LoopGridView::UpdateAllGridSetting() {
    UpdateColumnRowCount();
    UpdateItemSize();
    UpdateStartEndPadding();
    UpdateContentSize();
    for (auto& [index, row] : shown_)
        if (LoopGridViewItem* item = row.Get()) {
            // An index can land in another row or column once the counts change, so shown items
            // are renumbered and moved without asking the provider again.
            const RowColumnPair rc = GetRowColumnByItemIndex(index);
            item->mRow = rc.mRow;
            item->mColumn = rc.mColumn;
            Place(item);
        }
    VaildAndSetContainerPos();
    UpdateGridViewContent();
}

void LoopGridView::SetGridFixedGroupCount(GridFixedType type, int count) {
    mGridFixedType = type;
    mFixedRowOrColumnCount = count;
    // Items are dropped, not just moved, so that the provider is asked again with the new row and
    // column. Size and padding changes keep the shown items.
    RecycleAllItem();
    UpdateAllGridSetting();
}

void LoopGridView::SetItemSize(Vector2 size) {
    mItemSize = size;
    UpdateAllGridSetting();
}

void LoopGridView::SetItemPadding(Vector2 padding) {
    mItemPadding = padding;
    UpdateAllGridSetting();
}

void LoopGridView::SetPadding(const Engine::RectOffset& padding) {
    mPadding = padding;
    UpdateAllGridSetting();
}

void LoopGridView::SetListItemCount(int itemCount, bool resetPos) {
    if (!inited_)
        return;
    // A negative count is treated as 0. The shown items are recycled even when the count is
    // unchanged, so this call also refills the visible cells. Without resetPos the offset is kept
    // as far as the new content allows.
    itemTotalCount_ = std::max(0, itemCount);
    RecycleAllItem();
    if (resetPos) {
        SetScrollOffset({0, 0});
        // Otherwise speed left from an earlier scroll would carry the grid away from its start
        // again.
        if (QuillmereRect* rect = scrollRect_.Get())
            rect->StopMovement();
    }
    UpdateAllGridSetting();
}

// ---- Geometry ------------------------------------------------------------------------------

int LoopGridView::GetItemIndexByRowColumn(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount_ || column >= columnCount_)
        return -1;
    // Cells are numbered along rows when the column count is fixed and down columns otherwise. The
    // 64-bit product avoids overflow before the comparison. With 10 items in 3 columns, row 3
    // column 0 is item 9, while row 3 column 2 would be 11 and answers -1.
    const long long index = mGridFixedType == GridFixedType::ColumnCountFixed
                                ? static_cast<long long>(row) * columnCount_ + column
                                : static_cast<long long>(column) * rowCount_ + row;
    return index < itemTotalCount_ ? static_cast<int>(index) : -1;
}

// The inverse of GetItemIndexByRowColumn, but without a check against the item count. Index 7 is
// row 2, column 1 with 3 fixed columns, and row 1, column 2 with 3 fixed rows. The minimum of 1
// avoids dividing by zero on an empty grid.
RowColumnPair LoopGridView::GetRowColumnByItemIndex(int itemIndex) const {
    if (itemIndex < 0)
        return {-1, -1};
    if (mGridFixedType == GridFixedType::ColumnCountFixed) {
        const int columns = std::max(1, columnCount_);
        return {itemIndex / columns, itemIndex % columns};
    }
    const int rows = std::max(1, rowCount_);
    return {itemIndex % rows, itemIndex / rows};
}

// Distance from the start corner, positive in both axes: with padding 5, width 50 and gap 10,
// column 2 begins at 5 + 2 * 60 = 125.
Vector2 LoopGridView::GetItemAbsPos(int row, int column) const {
    return {start_.x + column * (itemSize_.x + mItemPadding.x),
            start_.y + row * (itemSize_.y + mItemPadding.y)};
}

Vector2 LoopGridView::GetItemPos(int row, int column) const {
    const Vector2 abs = GetItemAbsPos(row, column);
    // Anchored y grows upwards, so rows counted from the top get negative y; columns counted from
    // the right get negative x.
    return {FromLeft() ? abs.x : -abs.x, FromTop() ? -abs.y : abs.y};
}

Vector2 LoopGridView::ScrollOffset() const {
    RectTransform* c = ContainerTrans();
    if (!c)
        return {0, 0};
    const Vector2 p = c->anchoredPosition();
    // The container moves against the scroll direction: from the left, an x of -120 means scrolled
    // by 120. SetScrollOffset applies the same signs in reverse, so the two must change together.
    return {FromLeft() ? -p.x : p.x, FromTop() ? p.y : -p.y};
}

void LoopGridView::SetScrollOffset(Vector2 offset) {
    RectTransform* c = ContainerTrans();
    // An offset that is NaN or infinite is dropped and the container keeps its last position.
    if (!c || !std::isfinite(offset.x) || !std::isfinite(offset.y))
        return;
    c->SetAnchoredPosition({FromLeft() ? -offset.x : offset.x, FromTop() ? offset.y : -offset.y});
}

Vector2 LoopGridView::MaxOffset() const {
    RectTransform* c = ContainerTrans();
    if (!c)
        return {0, 0};
    const Engine::Rect r = c->rect();
    // Content smaller than the viewport cannot scroll, hence 0. This also keeps the upper limit in
    // Clamped from falling below its lower one, which std::clamp requires.
    return {std::max(0.0f, r.width - ViewPortWidth()), std::max(0.0f, r.height - ViewPortHeight())};
}

Vector2 LoopGridView::Clamped(Vector2 offset) const {
    const Vector2 most = MaxOffset();
    return {std::clamp(offset.x, 0.0f, most.x), std::clamp(offset.y, 0.0f, most.y)};
}

void LoopGridView::VaildAndSetContainerPos() {
    const Vector2 now = ScrollOffset();
    const Vector2 inside = Clamped(now);
    // Writes only on a difference, so a position already in range is left alone.
    if (!(now == inside))
        SetScrollOffset(inside);
}

void LoopGridView::MovePanelToItemByRowColumn(int row, int column, float offsetX, float offsetY) {
    if (!inited_ || itemTotalCount_ <= 0)
        return;
    if (QuillmereRect* rect = scrollRect_.Get())
        rect->StopMovement();
    // A target left in place would make UpdateSnap pull the container back on a following frame.
    ClearSnapData();
    row = std::clamp(row, 0, std::max(0, rowCount_ - 1));
    column = std::clamp(column, 0, std::max(0, columnCount_ - 1));
    // The offset leaves room before the cell: with offsetY 20 the row stands 20 units in from the
    // starting edge, unless the end of the content prevents it.
    SetScrollOffset(Clamped(GetItemAbsPos(row, column) - Vector2{offsetX, offsetY}));
    UpdateGridViewContent();
}

void LoopGridView::MovePanelToItemByIndex(int itemIndex, float offsetX, float offsetY) {
    if (!inited_ || itemTotalCount_ <= 0)
        return;
    const RowColumnPair rc = GetRowColumnByItemIndex(std::clamp(itemIndex, 0, itemTotalCount_ - 1));
    MovePanelToItemByRowColumn(rc.mRow, rc.mColumn, offsetX, offsetY);
}

// ---- Cells ---------------------------------------------------------------------------------

void LoopGridView::Place(LoopGridViewItem* item) {
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    if (!rt)
        return;
    // Anchors and pivot all sit in the start corner, so the anchored position is simply the
    // distance between corners and does not depend on the container's size. They are set before
    // the position because they define what it is measured from.
    const Vector2 corner{FromLeft() ? 0.0f : 1.0f, FromTop() ? 1.0f : 0.0f};
    rt->SetAnchorMin(corner);
    rt->SetAnchorMax(corner);
    rt->SetPivot(corner);
    rt->SetAnchoredPosition(GetItemPos(item->mRow, item->mColumn));
}

// Gets one filled and placed item, or null when the cell does not exist, no provider is set or the
// provider returned nothing usable. The caller has to check generation_ and then either enter the
// item in shown_ or recycle it.
LoopGridViewItem* LoopGridView::Provide(int row, int column) {
    const int index = GetItemIndexByRowColumn(row, column);
    if (index < 0 || !provider_)
        return nullptr;
    LoopGridViewItem* item =
        ProvideOnLoan(pools_, index, [&] { return provider_(this, index, row, column); });
    // The provider runs script code: a row it destroyed is no row.
    if (!item || !item->IsAlive())
        return nullptr;
    // Written after the provider returns, so the provider must take index, row and column from its
    // arguments, not from the item.
    item->mItemIndex = index;
    item->mRow = row;
    item->mColumn = column;
    item->mParentGridView = this;
    item->mItemCreatedCheckFrameCount = Engine::Time::FrameCount();
    Place(item);
    return item;
}

// Only defers the return; the item goes back to its pool when the pass ends with
// ClearAllTmpRecycledItem.
void LoopGridView::Recycle(LoopGridViewItem* item) {
    pools_.Defer(item);
}

void LoopGridView::ClearAllTmpRecycledItem() {
    pools_.ReleaseDeferred();
}

void LoopGridView::RecycleAllItem() {
    // Marks any pass still in progress as overtaken. This is how a provider that calls
    // SetListItemCount ends the loop that called it.
    ++generation_;
    for (auto& [index, row] : shown_)
        Recycle(row.Get());
    shown_.clear();
    ClearAllTmpRecycledItem();
}

LoopGridViewItem* LoopGridView::GetShownItemByItemIndex(int itemIndex) const {
    auto it = shown_.find(itemIndex);
    // Null both for an index that is not shown and for a shown item that has since been destroyed.
    return it == shown_.end() ? nullptr : it->second.Get();
}

LoopGridViewItem* LoopGridView::GetShownItemByRowColumn(int row, int column) const {
    const int index = GetItemIndexByRowColumn(row, column);
    return index < 0 ? nullptr : GetShownItemByItemIndex(index);
}

void LoopGridView::RefreshItemByItemIndex(int itemIndex) {
    auto it = shown_.find(itemIndex);
    if (it == shown_.end())
        return;
    Recycle(it->second.Get());
    // The entry is removed before the provider runs, so a nested call does not find the recycled
    // item under this index.
    shown_.erase(it);
    const RowColumnPair rc = GetRowColumnByItemIndex(itemIndex);
    const uint64_t generation = generation_;
    LoopGridViewItem* fresh = Provide(rc.mRow, rc.mColumn);
    if (!IsAlive())
        return;
    // An overtaken item goes back to the pools instead of replacing what the nested layout
    // entered.
    if (generation_ != generation || shown_.count(itemIndex))
        Recycle(fresh);  // the provider laid the grid out anew
    else if (fresh)
        shown_[itemIndex] = fresh;
    ClearAllTmpRecycledItem();
    LinkShown();
}

void LoopGridView::RefreshItemByRowColumn(int row, int column) {
    const int index = GetItemIndexByRowColumn(row, column);
    if (index >= 0)
        RefreshItemByItemIndex(index);
}

void LoopGridView::RefreshAllShownItem() {
    // The indices are copied because RecycleAllItem empties the map.
    std::vector<int> indices;
    for (const auto& [index, row] : shown_)
        indices.push_back(index);
    RecycleAllItem();
    // Read after RecycleAllItem, which raises the number itself; read earlier, the first
    // comparison would end the loop.
    const uint64_t generation = generation_;
    for (int index : indices) {
        const RowColumnPair rc = GetRowColumnByItemIndex(index);
        LoopGridViewItem* item = Provide(rc.mRow, rc.mColumn);
        if (!IsAlive())
            return;
        if (generation_ != generation) {
            // The provider laid the grid out anew: its cells stand.
            Recycle(item);
            break;
        }
        if (item)
            shown_[index] = item;
    }
    ClearAllTmpRecycledItem();
    LinkShown();
}

// Rebuilds the neighbour links from scratch, since a former neighbour may have been recycled.
// Destroyed items are stepped over, the first item gets no predecessor and the last no successor.
void LoopGridView::LinkShown() {
    LoopGridViewItem* prev = nullptr;
    for (auto& [index, row] : shown_) {
        LoopGridViewItem* item = row.Get();
        if (!item)
            continue;
        item->mPrevItem = prev;
        item->mNextItem = nullptr;
        if (prev)
            prev->mNextItem = item;
        prev = item;
    }
}

void LoopGridView::UpdateGridViewContent() {
    if (!inited_ || !UnderCanvas())
        return;
    // Kept alive while script code runs, whatever it destroys.
    const auto self = weak_from_this().lock();
    // The provider may lay the grid out anew (or destroy it): the pass ends there.
    const uint64_t generation = ++generation_;
    // Entries whose item was destroyed go first, because the loop further down uses the item
    // without a null test.
    std::erase_if(shown_, [](const auto& entry) { return !entry.second.Get(); });
    // At least 1, so that a zero cell size does not divide by zero in the range calculation.
    const Vector2 stride{std::max(1.0f, itemSize_.x + mItemPadding.x),
                         std::max(1.0f, itemSize_.y + mItemPadding.y)};
    const Vector2 at = ScrollOffset();
    // The rows and columns that reach into the viewport.
    auto range = [](float offset, float start, float view, float step, int count) {
        // An empty range with its last before its first, so the fill loops do not run.
        if (count <= 0)
            return std::pair{0, -1};
        // A cell that only touches the viewport's edge is outside.
        const double first = std::floor((offset - start) / step);
        // With offset 60, view 120, step 60 and no padding, first is 1 and last is ceil(180 / 60)
        // - 1 = 2; row 3 merely touches the edge.
        const double last = std::ceil((offset + view - start) / step) - 1;
        // Limited while still double, so a huge value cannot overflow the int conversion. A grid
        // pulled beyond its ends still keeps its nearest row: offset -200 in the same example
        // gives 0 to 0.
        return std::pair{static_cast<int>(std::clamp(first, 0.0, count - 1.0)),
                         static_cast<int>(std::clamp(last, 0.0, count - 1.0))};
    };
    const auto [r0, r1] = range(at.y, start_.y, ViewPortHeight(), stride.y, rowCount_);
    const auto [c0, c1] = range(at.x, start_.x, ViewPortWidth(), stride.x, columnCount_);
    bool changed = false;
    for (auto it = shown_.begin(); it != shown_.end();) {
        LoopGridViewItem* item = it->second.Get();
        // Rows and columns are compared rather than indices, as the visible block is generally not
        // one run of indices.
        if (item->mRow < r0 || item->mRow > r1 || item->mColumn < c0 || item->mColumn > c1 ||
            item->mItemIndex >= itemTotalCount_) {
            Recycle(item);
            it = shown_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column) {
            const int index = GetItemIndexByRowColumn(row, column);
            // Cells already shown are not provided again, and gaps in a short last group have
            // index -1. A cell for which the provider gave nothing is not recorded, so the next
            // pass asks for it again.
            if (index < 0 || shown_.count(index))
                continue;
            LoopGridViewItem* item = Provide(row, column);
            if (!IsAlive())
                return;
            if (generation_ != generation) {
                // The nested layout has already filled the map, so this item is returned and the
                // rest of the pass is abandoned.
                Recycle(item);
                ClearAllTmpRecycledItem();
                return;
            }
            if (item) {
                shown_[index] = item;
                changed = true;
            }
        }
    ClearAllTmpRecycledItem();
    if (changed)
        LinkShown();
    UpdateNearest();
}

// ---- Snapping ------------------------------------------------------------------------------

void LoopGridView::UpdateNearest() {
    if (itemTotalCount_ <= 0)
        return;
    const Vector2 at = ScrollOffset();
    const Vector2 stride{itemSize_.x + mItemPadding.x, itemSize_.y + mItemPadding.y};
    auto nearest = [](float offset, float start, float step, int count) {
        if (count <= 0)
            return 0;
        // Rounds to the cell whose start is closest: offset 95 with step 60 gives 1.58, so cell 2.
        const double n = step > 0 ? std::round((offset - start) / step) : 0;
        return static_cast<int>(std::clamp(n, 0.0, count - 1.0));
    };
    RowColumnPair rc{nearest(at.y, start_.y, stride.y, rowCount_),
                     nearest(at.x, start_.x, stride.x, columnCount_)};
    // The last row or column may be short: the nearest existing cell.
    while (GetItemIndexByRowColumn(rc.mRow, rc.mColumn) < 0 && (rc.mRow > 0 || rc.mColumn > 0)) {
        // Steps back along the short group only: with 10 items in 3 columns, row 3 column 2 moves
        // over column 1 to column 0, which is item 9.
        if (mGridFixedType == GridFixedType::ColumnCountFixed && rc.mColumn > 0)
            --rc.mColumn;
        else if (mGridFixedType == GridFixedType::RowCountFixed && rc.mRow > 0)
            --rc.mRow;
        else
            break;
    }
    if (rc == nearest_)
        return;
    // Stored before the callback, so the callback reads the new cell and a nested pass that finds
    // the same cell does not report it twice.
    nearest_ = rc;
    if (mOnSnapNearestChanged)
        mOnSnapNearestChanged(this);
}

// Sets the target only; the movement happens in UpdateSnap. With no items the numbers are kept as
// given, and UpdateSnap does not act on them until there are some.
void LoopGridView::SetSnapTargetItemRowColumn(int row, int column) {
    if (itemTotalCount_ > 0) {
        row = std::clamp(row, 0, std::max(0, rowCount_ - 1));
        column = std::clamp(column, 0, std::max(0, columnCount_ - 1));
    }
    if (QuillmereRect* rect = scrollRect_.Get())
        rect->StopMovement();
    snapTarget_ = RowColumnPair{row, column};
    snapVelocity_ = {0, 0};
}

void LoopGridView::ClearSnapData() {
    snapTarget_.reset();
    snapVelocity_ = {0, 0};
}

void LoopGridView::EndSnap() {
    // Requires a target. It is copied because ClearSnapData resets the original, and the callback
    // below still needs it.
    const RowColumnPair target = *snapTarget_;
    SetScrollOffset(Clamped(GetItemAbsPos(target.mRow, target.mColumn)));
    ClearSnapData();
    // Automatic snapping rests until OnEndDrag arms it again; otherwise the resting grid would
    // pick a new target at once.
    snapArmed_ = false;
    // Filled at the final position first, so that the callback can be given the target's item. It
    // is still null if the provider supplied none.
    UpdateGridViewContent();
    if (mOnSnapItemFinished)
        mOnSnapItemFinished(this, GetShownItemByRowColumn(target.mRow, target.mColumn));
}

void LoopGridView::FinishSnapImmediately() {
    if (snapTarget_)
        EndSnap();
}

void LoopGridView::UpdateSnap(float dt) {
    if (dragging_ || itemTotalCount_ <= 0)
        return;
    QuillmereRect* rect = scrollRect_.Get();
    // After a drag, the nearest cell becomes the target once the speed on both axes is below the
    // threshold. A target set by a caller is followed even when mItemSnapEnable is off.
    if (mItemSnapEnable && snapArmed_ && !snapTarget_ && rect && nearest_.mRow >= 0) {
        const Vector2 v = rect->velocity();
        if (std::fabs(v.x) < param_.mSnapVecThreshold && std::fabs(v.y) < param_.mSnapVecThreshold)
            SetSnapTargetItemRowColumn(nearest_.mRow, nearest_.mColumn);
    }
    if (!snapTarget_)
        return;
    // Limited to the reachable range: a cell near the end may not be able to reach the start edge,
    // and the distance to it would then stay above the finish threshold.
    const Vector2 wanted = Clamped(GetItemAbsPos(snapTarget_->mRow, snapTarget_->mColumn));
    Vector2 now = ScrollOffset();
    now.x = Engine::Mathf::SmoothDamp(now.x, wanted.x, snapVelocity_.x, param_.mSmoothDumpRate,
                                      Engine::Mathf::kInfinity, dt);
    now.y = Engine::Mathf::SmoothDamp(now.y, wanted.y, snapVelocity_.y, param_.mSmoothDumpRate,
                                      Engine::Mathf::kInfinity, dt);
    // The scroll rect's own speed is cancelled on each step so that it does not work against the
    // damping.
    if (rect)
        rect->StopMovement();
    if (std::fabs(now.x - wanted.x) < param_.mSnapFinishThreshold &&
        std::fabs(now.y - wanted.y) < param_.mSnapFinishThreshold) {
        EndSnap();
        return;
    }
    SetScrollOffset(now);
}

void LoopGridView::Update() {
    if (!inited_ || !UnderCanvas())
        return;
    // Unscaled time lets a snap go on while the game's time scale is 0. It runs before the content
    // pass, so cells are filled for the position reached in this frame.
    UpdateSnap(Engine::Time::UnscaledDeltaTime());
    UpdateGridViewContent();
}

// ---- Drags -----------------------------------------------------------------------------------

void LoopGridView::OnBeginDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    // While this is set UpdateSnap does nothing, so the finger and the snap do not compete. The
    // old target is dropped, not resumed after the drag.
    dragging_ = true;
    ClearSnapData();
    if (mOnBeginDragAction)
        mOnBeginDragAction(&data);
}

void LoopGridView::OnDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    if (mOnDragingAction)
        mOnDragingAction(&data);
}

void LoopGridView::OnEndDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    dragging_ = false;
    // Only arms the snap; UpdateSnap waits until the movement left from the drag has slowed down.
    snapArmed_ = true;
    if (mOnEndDragAction)
        mOnEndDragAction(&data);
}

}  // namespace Quillmere
