// The loop-list package's list view: a recycling list that keeps alive only
// the rows near its viewport, takes them from one pool per row template
// (addressed by name and by index) and places them one after another along
// its axis inside the container (the scroll rectangle's content). Sizes of
// rows not yet shown are the default size; a shown row's size (its
// rectangle's height in a vertical list, width in a horizontal one, plus its
// template's padding) is kept for its item.
//
// Each frame, only while initialised and under a canvas: a pending snap moves
// the container, then rows beyond the recycle distances go back to their
// pools and rows within the new-item distances are asked of the provider.
// Counts below 0 (endless lists) are read as 0 here. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/loop/QuillmereRect.h"
#include "widgets/lists/vexa/ItemsDescriptor.h"

namespace Quillmere {

enum class ListItemArrangeType { TopToBottom = 0, BottomToTop = 1, LeftToRight = 2, RightToLeft = 3 };
enum class ItemCornerEnum { LeftBottom = 0, LeftTop = 1, RightTop = 2, RightBottom = 3 };
enum class SnapStatus { NoTargetSet = 0, TargetHasSet = 1, SnapMoving = 2, SnapMoveFinish = 3 };

class LoopListView2;

// The component on every row.
class LoopListViewItem2 : public Engine::Component {
  public:
    int ItemIndex() const { return mItemIndex; }
    void SetItemIndex(int index) { mItemIndex = index; }
    int ItemId() const { return mItemId; }
    LoopListView2* ParentListView() const { return mParentListView.Get(); }
    const std::string& ItemPrefabName() const { return mItemPrefabName; }
    int ItemPrefabIndex() const { return mItemPrefabIndex; }
    Engine::RectTransform* CachedRectTransform() const;

    int mItemIndex = -1;
    int mItemId = -1;
    Engine::Ref<LoopListView2> mParentListView;
    bool mIsInitHandlerCalled = false;
    std::string mItemPrefabName;
    int mItemPrefabIndex = -1;
    float mPadding = 0;
    float mDistanceWithViewPortSnapCenter = 0;
    int mItemCreatedCheckFrameCount = 0;
    float mStartPosOffset = 0;
    // The scripts' own data of the row.
    std::shared_ptr<void> UserObjectData;
    int UserIntData1 = 0;
    int UserIntData2 = 0;
    std::string UserStringData1;
    std::string UserStringData2;
};

struct ItemPrefabConfData {
    Engine::Ref<Engine::GameObject> mItemPrefab;
    int mIndex = 0;
    float mPadding = 0;
    int mInitCreateCount = 0;
    float mStartPosOffset = 0;
};

struct LoopListViewInitParam {
    float mDistanceForRecycle0 = 300;
    float mDistanceForNew0 = 200;
    float mDistanceForRecycle1 = 300;
    float mDistanceForNew1 = 200;
    float mSmoothDumpRate = 0.3f;
    float mSnapFinishThreshold = 0.01f;
    float mSnapVecThreshold = 145;
    float mItemDefaultWithPaddingSize = 20;
    static LoopListViewInitParam CopyDefaultInitParam() { return {}; }
};

struct SnapData {
    SnapStatus mSnapStatus = SnapStatus::NoTargetSet;
    int mSnapTargetIndex = 0;
    float mTargetSnapVal = 0;
    float mCurSnapVal = 0;
    bool mIsForceSnapTo = false;
    bool mIsTempTarget = false;
    int mTempTargetIndex = -1;
    float mMoveMaxAbsVec = -1;
    void Clear() { *this = SnapData{}; }
};

class LoopListView2 : public Engine::Component,
                      public Engine::EventSystems::IBeginDragHandler,
                      public Engine::EventSystems::IEndDragHandler,
                      public Engine::EventSystems::IDragHandler {
  public:
    using ItemProvider = std::function<LoopListViewItem2*(LoopListView2*, int)>;
    using DragAction = std::function<void(Engine::EventSystems::PointerEventData&)>;

    // --- settings (layouts) ---
    std::vector<ItemPrefabConfData> mItemPrefabDataList;
    ListItemArrangeType mArrangeType = ListItemArrangeType::TopToBottom;
    bool mSupportScrollBar = true;
    bool mItemSnapEnable = false;
    // Along the axis, 0 the start (top, left) and 1 the end of the viewport and of a row.
    float mViewPortSnapPivot = 0;
    float mItemSnapPivot = 0;
    std::function<void(LoopListView2*)> OnListViewStart;
    bool mAdaptiveScroll = false;
    DragAction mOnBeginDragAction;
    DragAction mOnDragingAction;
    DragAction mOnEndDragAction;

    // --- set-up ---
    // Initialises (again): parameters, snap data, item sizes, pools, provider
    // and recycle callback; the position back at the start; `count` items.
    void InitListView(int itemTotalCount, ItemProvider provider, const LoopListViewInitParam* param = nullptr,
                      std::function<void(LoopListViewItem2*)> onRecycleItem = nullptr);
    bool ListViewInited() const { return mListViewInited; }
    const LoopListViewInitParam& InitParam() const { return param_; }

    // --- rows ---
    // A row from the pool of template index `index` under the container; null when no pool has it.
    LoopListViewItem2* NewListViewItem(int index);
    LoopListViewItem2* NewListViewItem(const std::string& prefabName);
    // The first configuration of that index (those without a template are logged and skipped).
    const ItemPrefabConfData* GetItemPrefabConfDataByIndex(int index) const;
    int ShownItemCount() const { return static_cast<int>(shown_.size()); }
    LoopListViewItem2* GetShownItemByIndex(int shownIndex) const;
    LoopListViewItem2* GetShownItemByItemIndex(int itemIndex) const;
    int GetIndexInShownItemList(const LoopListViewItem2* item) const;
    Engine::Vector3 GetItemCornerPosInViewPort(LoopListViewItem2* item,
                                               ItemCornerEnum corner = ItemCornerEnum::LeftBottom) const;

    // --- counts and positions ---
    int ItemTotalCount() const { return mItemTotalCount; }
    void SetListItemCount(int itemCount, bool resetPos = true);
    void RefreshAllShownItem();
    void RefreshItemByItemIndex(int itemIndex);
    // Item `itemIndex` at `offset` units from the viewport's start.
    void MovePanelToItemIndex(int itemIndex, float offset);
    void UpdateContentSize();
    void UpdateAllShownItemsPos();
    float ViewPortSize() const;
    bool IsVertList() const {
        return mArrangeType == ListItemArrangeType::TopToBottom ||
               mArrangeType == ListItemArrangeType::BottomToTop;
    }
    Engine::RectTransform* ContainerTrans() const;
    QuillmereRect* ScrollRect() const { return scrollRect_.Get(); }
    Engine::Canvas* ParentCanvas() const { return mParentCanvas.Get(); }
    // How far the list has scrolled from its start (0: the first item at the viewport's start).
    float ScrollOffset() const;
    void SetScrollOffset(float offset);

    // --- snapping ---
    int CurSnapNearestItemIndex() const { return curSnapNearestItemIndex_; }
    // Clamped into 0..count-1 (with items); stops the scroll rectangle's movement first.
    void SetSnapTargetItemIndex(int itemIndex, float moveMaxAbsVec = -1);
    void ClearSnapData() { snap_.Clear(); }
    const SnapData& CurSnapData() const { return snap_; }
    bool IsDraging() const { return dragging_; }

    void OnBeginDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& data) override;

    // One show-and-recycle pass now.
    void UpdateListView();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    struct Pool {
        std::string name;
        int index = 0;
        Engine::Ref<Engine::GameObject> prefab;
        float padding = 0;
        float startPosOffset = 0;
        std::vector<Engine::Ref<LoopListViewItem2>> idle;
    };
    Pool* PoolByName(const std::string& name);
    LoopListViewItem2* TakeFrom(Pool& pool);
    void Recycle(LoopListViewItem2* item);
    LoopListViewItem2* Provide(int itemIndex);
    float RowSize(LoopListViewItem2* item) const;
    void Place(LoopListViewItem2* item, double start);
    double StartOf(int itemIndex) const;
    double Total() const;
    int ItemAt(double offset) const;
    void UpdateSnap(float dt);
    void UpdateNearest();
    void FindCanvas();

    LoopListViewInitParam param_;
    ItemProvider provider_;
    std::function<void(LoopListViewItem2*)> mOnRecycleItem;
    std::vector<std::unique_ptr<Pool>> pools_;
    std::vector<Engine::Ref<LoopListViewItem2>> shown_;
    std::unique_ptr<Com::Carrowin::Vexa::Core::ItemsDescriptor> sizes_;
    Engine::Ref<QuillmereRect> scrollRect_;
    Engine::Ref<Engine::Canvas> mParentCanvas;
    SnapData snap_;
    float snapVelocity_ = 0;
    int curSnapNearestItemIndex_ = -1;
    int mItemTotalCount = 0;
    int lastItemId_ = 0;
    bool mListViewInited = false;
    bool dragging_ = false;
};

}  // namespace Quillmere
