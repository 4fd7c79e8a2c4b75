// The loop-list package's grid view: equal cells in rows and columns (a fixed
// number of columns, scrolling vertically, or of rows, scrolling
// horizontally), laid out from one corner of the container with the view's
// padding and the gaps between cells. Only the cells inside the viewport are
// alive: each frame, while initialised and under a canvas, cells that left the
// viewport go back to their template's pool and the script's fill callback is
// asked for the cells that came in (item index, row and column). Snapping
// moves the container by SmoothDamp until a cell's corner meets the
// viewport's. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/binding/AnyValue.h"
#include "platform/math/Vector3.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/LayoutMath.h"
#include "widgets/lists/loop/LoopItemPool.h"
#include "widgets/lists/loop/LoopViewBase.h"

namespace Quillmere {

enum class GridItemArrangeType {
    TopLeftToBottomRight = 0,
    BottomLeftToTopRight = 1,
    TopRightToBottomLeft = 2,
    BottomRightToTopLeft = 3
};
enum class GridFixedType { ColumnCountFixed = 0, RowCountFixed = 1 };

struct RowColumnPair {
    int mRow = 0;
    int mColumn = 0;
    friend bool operator==(const RowColumnPair&, const RowColumnPair&) = default;
};

struct GridViewItemPrefabConfData {
    Engine::Ref<Engine::GameObject> mItemPrefab;
    int mInitCreateCount = 0;
};

// Settings an initialisation may replace; each one left empty keeps the view's.
struct LoopGridViewSettingParam {
    std::optional<Engine::Vector2> mItemSize;
    std::optional<Engine::Vector2> mItemPadding;
    std::optional<Engine::RectOffset> mPadding;
    std::optional<GridFixedType> mGridFixedType;
    std::optional<int> mFixedRowOrColumnCount;
};

struct LoopGridViewInitParam {
    float mSmoothDumpRate = 0.4f;
    float mSnapFinishThreshold = 1.5f;
    float mSnapVecThreshold = 30;
};

class LoopGridView;

class LoopGridViewItem : public Engine::Component {
  public:
    Engine::RectTransform* CachedRectTransform() const;
    LoopGridView* ParentGridView() const { return mParentGridView.Get(); }

    Engine::Binding::AnyValue UserObjectData;
    int UserIntData1 = 0;
    int UserIntData2 = 0;
    std::string UserStringData1;
    std::string UserStringData2;
    int mItemCreatedCheckFrameCount = 0;
    std::string mItemPrefabName;
    int mRow = -1;
    int mColumn = -1;
    int mItemIndex = -1;
    int mItemId = -1;
    bool mIsInitHandlerCalled = false;
    Engine::Ref<LoopGridView> mParentGridView;
    // The shown cells before and after this one in item order.
    Engine::Ref<LoopGridViewItem> mPrevItem;
    Engine::Ref<LoopGridViewItem> mNextItem;
};

class LoopGridView : public LoopViewBase,
                     public Engine::EventSystems::IBeginDragHandler,
                     public Engine::EventSystems::IEndDragHandler,
                     public Engine::EventSystems::IDragHandler {
  public:
    using ItemProvider = std::function<LoopGridViewItem*(LoopGridView*, int itemIndex, int row, int column)>;
    using DragAction = std::function<void(Engine::EventSystems::PointerEventData*)>;

    // --- settings (layouts) ---
    std::vector<GridViewItemPrefabConfData> mItemPrefabDataList;
    GridItemArrangeType mArrangeType = GridItemArrangeType::TopLeftToBottomRight;
    GridFixedType mGridFixedType = GridFixedType::ColumnCountFixed;
    int mFixedRowOrColumnCount = 1;
    // A zero part takes the first template's size.
    Engine::Vector2 mItemSize;
    Engine::Vector2 mItemPadding;
    Engine::RectOffset mPadding;
    bool mItemSnapEnable = false;
    DragAction mOnBeginDragAction;
    DragAction mOnDragingAction;
    DragAction mOnEndDragAction;
    std::function<void(LoopGridView*, LoopGridViewItem*)> mOnSnapItemFinished;
    std::function<void(LoopGridView*)> mOnSnapNearestChanged;

    // --- set-up ---
    void InitGridView(int itemTotalCount, ItemProvider provider,
                      const LoopGridViewSettingParam* setting = nullptr,
                      const LoopGridViewInitParam* init = nullptr);
    bool IsInited() const { return inited_; }
    const GridViewItemPrefabConfData* GetItemPrefabConfData(const std::string& prefabName) const;
    // A cell of that template under the container (a cell recycled in this pass first); null when none.
    LoopGridViewItem* NewListViewItem(const std::string& prefabName);

    // --- counts and settings ---
    int ItemTotalCount() const { return itemTotalCount_; }
    void SetListItemCount(int itemCount, bool resetPos = true);
    int RowCount() const { return rowCount_; }
    int ColumnCount() const { return columnCount_; }
    void SetGridFixedGroupCount(GridFixedType type, int count);
    void SetItemSize(Engine::Vector2 size);
    void SetItemPadding(Engine::Vector2 padding);
    void SetPadding(const Engine::RectOffset& padding);
    Engine::Vector2 ItemSize() const { return itemSize_; }
    Engine::Vector2 ItemSizeWithPadding() const { return itemSize_ + mItemPadding; }
    // Counts, cell size, paddings and content size again; the shown cells placed anew.
    void UpdateAllGridSetting();
    void UpdateColumnRowCount();
    void UpdateItemSize();
    void UpdateStartEndPadding();
    void UpdateContentSize();

    // --- cells ---
    // -1 outside the grid.
    int GetItemIndexByRowColumn(int row, int column) const;
    RowColumnPair GetRowColumnByItemIndex(int itemIndex) const;
    // The cell's corner from the content's start corner (positive distances).
    Engine::Vector2 GetItemAbsPos(int row, int column) const;
    // The cell's anchored position in the container.
    Engine::Vector2 GetItemPos(int row, int column) const;
    LoopGridViewItem* GetShownItemByItemIndex(int itemIndex) const;
    LoopGridViewItem* GetShownItemByRowColumn(int row, int column) const;
    int ShownItemCount() const { return static_cast<int>(shown_.size()); }
    void RefreshItemByItemIndex(int itemIndex);
    void RefreshItemByRowColumn(int row, int column);
    void RefreshAllShownItem();
    void RecycleAllItem();
    // The cells recycled during a pass go back to their pools.
    void ClearAllTmpRecycledItem();
    // One show-and-recycle pass now.
    void UpdateGridViewContent();

    // --- position ---
    void MovePanelToItemByIndex(int itemIndex, float offsetX = 0, float offsetY = 0);
    void MovePanelToItemByRowColumn(int row, int column, float offsetX = 0, float offsetY = 0);
    // The container back inside its bounds.
    void VaildAndSetContainerPos();
    void ForceToCheckContentPos() { VaildAndSetContainerPos(); }
    // How far the container has moved from its start on each axis.
    Engine::Vector2 ScrollOffset() const;
    void SetScrollOffset(Engine::Vector2 offset);

    // --- snapping ---
    void SetSnapTargetItemRowColumn(int row, int column);
    void ClearSnapData();
    void ForceSnapUpdateCheck() { snapArmed_ = true; }
    void FinishSnapImmediately();
    RowColumnPair CurSnapNearestItemRowColumn() const { return nearest_; }
    bool HasSnapTarget() const { return snapTarget_.has_value(); }

    void OnBeginDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& data) override;

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    bool FromLeft() const;
    bool FromTop() const;
    Engine::Vector2 MaxOffset() const;
    Engine::Vector2 Clamped(Engine::Vector2 offset) const;
    LoopGridViewItem* Provide(int row, int column);
    void Recycle(LoopGridViewItem* item);
    void Place(LoopGridViewItem* item);
    void LinkShown();
    void UpdateNearest();
    void UpdateSnap(float dt);
    void EndSnap();

    LoopGridViewInitParam param_;
    ItemProvider provider_;
    LoopItemPools<LoopGridViewItem> pools_;
    std::map<int, Engine::Ref<LoopGridViewItem>> shown_;
    int itemTotalCount_ = 0;
    int rowCount_ = 0;
    int columnCount_ = 0;
    Engine::Vector2 itemSize_;
    Engine::Vector2 start_;  // the paddings at the start corner
    Engine::Vector2 end_;    // and at the opposite one
    std::optional<RowColumnPair> snapTarget_;
    Engine::Vector2 snapVelocity_;
    RowColumnPair nearest_{-1, -1};
    bool snapArmed_ = false;
    bool inited_ = false;
};

}  // namespace Quillmere
