// The loop-list package's staggered grid view: items of their own lengths in
// a fixed number of groups (columns of a vertical list, rows of a horizontal
// one); each item joins the group that ends first when it is laid out, so the
// groups fill evenly. Items are laid out in index order as the viewport needs
// them: the fill callback is asked for the next item while the shortest group
// ends within the new-item distance beyond the viewport, and its measured
// length is kept. Laid-out items away from the viewport by more than the
// recycle distances go back to their template's pool and are asked for again
// when they come back. Each frame, only while initialised and under a canvas;
// a frame costs the items near the viewport (each group is searched by
// position), and a jump measures the items on its way without keeping their
// rows. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/binding/AnyValue.h"
#include "platform/ui/EventSystem.h"
#include "widgets/lists/loop/LoopItemPool.h"
#include "widgets/lists/loop/LoopViewBase.h"

namespace Quillmere {

class LoopStaggeredGridView;

struct StaggeredGridItemPrefabConfData {
    Engine::Ref<Engine::GameObject> mItemPrefab;
    float mPadding = 0;
    int mInitCreateCount = 0;
};

struct StaggeredGridViewInitParam {
    float mDistanceForRecycle0 = 300;
    float mDistanceForNew0 = 200;
    float mDistanceForRecycle1 = 300;
    float mDistanceForNew1 = 200;
    float mItemDefaultWithPaddingSize = 20;
};

// How the groups lie across the list: their count, the width (height) of an
// item, the paddings before the first and after the last group, and
// optionally each group's own offset from the start.
struct GridViewLayoutParam {
    int mColumnOrRowCount = 0;
    float mItemWidthOrHeight = 0;
    float mPadding1 = 0;
    float mPadding2 = 0;
    std::vector<float> mCustomColumnOrRowOffsetArray;
};

// An item's group and its place in the group.
struct ItemIndexData {
    int mGroupIndex = -1;
    int mIndexInGroup = -1;
};

// One group: the items laid out in it, in order.
struct StaggeredGridItemGroup {
    int mGroupIndex = 0;
    std::vector<int> mItemIndices;
    int ItemCount() const { return static_cast<int>(mItemIndices.size()); }
    // The item at `indexInGroup`, -1 outside the group.
    int GetItemIndex(int indexInGroup) const {
        return indexInGroup >= 0 && indexInGroup < ItemCount()
                   ? mItemIndices[static_cast<size_t>(indexInGroup)]
                   : -1;
    }
};

class LoopStaggeredGridViewItem : public Engine::Component {
  public:
    Engine::RectTransform* CachedRectTransform() const;
    LoopStaggeredGridView* ParentListView() const { return mParentListView.Get(); }
    // Edges in the container's space and lengths along the list's axis.
    float TopY() const;
    float BottomY() const;
    float LeftX() const;
    float RightX() const;
    float ItemSize() const;
    float ItemSizeWithPadding() const { return ItemSize() + mPadding + mExtraPadding; }

    Engine::Binding::AnyValue UserObjectData;
    int UserIntData1 = 0;
    int UserIntData2 = 0;
    std::string UserStringData1;
    std::string UserStringData2;
    float mDistanceWithViewPortSnapCenter = 0;
    float mStartPosOffset = 0;
    int mItemCreatedCheckFrameCount = 0;
    float mPadding = 0;
    float mExtraPadding = 0;
    std::string mItemPrefabName;
    int mItemIndexInGroup = -1;
    int mItemIndex = -1;
    int mItemId = -1;
    bool mIsInitHandlerCalled = false;
    Engine::Ref<LoopStaggeredGridView> mParentListView;
};

class LoopStaggeredGridView : public LoopViewBase,
                              public Engine::EventSystems::IBeginDragHandler,
                              public Engine::EventSystems::IEndDragHandler,
                              public Engine::EventSystems::IDragHandler {
  public:
    using ItemProvider = std::function<LoopStaggeredGridViewItem*(LoopStaggeredGridView*, int itemIndex)>;

    // --- settings (layouts) ---
    std::vector<StaggeredGridItemPrefabConfData> mItemPrefabDataList;
    ListItemArrangeType mArrangeType = ListItemArrangeType::TopToBottom;
    std::function<void()> mOnBeginDragAction;
    std::function<void()> mOnDragingAction;
    std::function<void()> mOnEndDragAction;

    // --- set-up ---
    void InitListView(int itemTotalCount, const GridViewLayoutParam& layout, ItemProvider provider,
                      const StaggeredGridViewInitParam* param = nullptr);
    // The layout anew: every item laid out again from the first.
    void ResetGridViewLayoutParam(int itemTotalCount, const GridViewLayoutParam& layout);
    bool IsInited() const { return inited_; }
    const GridViewLayoutParam& LayoutParam() const { return layout_; }
    const StaggeredGridItemPrefabConfData* GetItemPrefabConfData(const std::string& prefabName) const;
    LoopStaggeredGridViewItem* NewListViewItem(const std::string& prefabName);

    // --- counts ---
    int ItemTotalCount() const { return itemTotalCount_; }
    void SetListItemCount(int itemCount, bool resetPos = true);
    void ResetListView(bool resetPos = true);
    bool IsVertList() const { return IsVertical(mArrangeType); }
    float ViewPortSize() const { return IsVertList() ? ViewPortHeight() : ViewPortWidth(); }
    // How many items have been laid out (asked of the fill callback at least once).
    int CurMaxCreatedItemIndexCount() const { return static_cast<int>(placed_.size()); }
    int ListUpdateCheckFrameCount() const { return updateCheckCount_; }

    // --- items ---
    StaggeredGridItemGroup* GetItemGroupByIndex(int index);
    // Null for an item not laid out yet.
    std::optional<ItemIndexData> GetItemIndexData(int itemIndex) const;
    LoopStaggeredGridViewItem* GetShownItemByItemIndex(int itemIndex) const;
    int ShownItemCount() const;
    // The item at that place of that group (asked of the fill callback when not shown); null when none.
    LoopStaggeredGridViewItem* GetNewItemByGroupAndIndex(int groupIndex, int indexInGroup);
    // The item's start along the axis from the content's start; -1 when not laid out.
    float GetItemAbsPosByItemIndex(int itemIndex) const;
    void RefreshAllShownItem();
    void RefreshItemByItemIndex(int itemIndex);
    // The shown item's length measured again; the items after it move.
    void OnItemSizeChanged(int itemIndex);
    void RecycleAllItem();
    void RecycleItemTmp(LoopStaggeredGridViewItem* item);
    void ClearAllTmpRecycledItem();
    void UpdateAllGroupShownItemsPos();

    // --- position and passes ---
    // Item `itemIndex` at `offset` units from the viewport's start (laid out up to it first).
    void MovePanelToItemIndex(int itemIndex, float offset);
    void UpdateListViewWithDefault();
    void UpdateListView(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                        float distanceForNew1);
    float GetContentSize() const;
    void UpdateContentSize();
    float ScrollOffset() const { return OffsetAlong(mArrangeType); }
    void SetScrollOffset(float offset) { SetOffsetAlong(mArrangeType, offset); }

    void OnBeginDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& data) override;

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    struct Placed {
        int group = 0;
        int indexInGroup = 0;
        double start = 0;
        float size = 0;
    };
    LoopStaggeredGridViewItem* Provide(int itemIndex);
    // Lays out the next item (asking for it and measuring it); its row is
    // shown when `keepRow`, else given back at once. False when none can be.
    bool LayOutNext(bool keepRow);
    void Relayout();
    float GroupOffset(int group) const;
    double GroupEnd(int group) const;
    int ShortestGroup() const;
    void Place(LoopStaggeredGridViewItem* item);
    void Recycle(LoopStaggeredGridViewItem* item);
    // The item's length along the axis with its paddings, at least the minimum row length.
    float MeasuredSize(LoopStaggeredGridViewItem* item);

    StaggeredGridViewInitParam param_;
    GridViewLayoutParam layout_;
    ItemProvider provider_;
    LoopItemPools<LoopStaggeredGridViewItem> pools_;
    std::vector<Placed> placed_;
    std::vector<StaggeredGridItemGroup> groups_;
    std::map<int, Engine::Ref<LoopStaggeredGridViewItem>> shown_;  // by item index
    int itemTotalCount_ = 0;
    int updateCheckCount_ = 0;
    bool inited_ = false;
    bool warnedShort_ = false;
};

}  // namespace Quillmere
