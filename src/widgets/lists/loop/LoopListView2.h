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
// A count below 0 makes an endless list: every index from 0 up (and below 0
// too without scroll-bar support) is asked for, the rows placed from the
// first shown one, and the container always reaches one viewport beyond the
// last shown row (an Unrestricted scroll rectangle lets it move backwards
// past 0). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/loop/LoopItemPool.h"
#include "widgets/lists/loop/LoopViewBase.h"
#include "widgets/lists/vexa/ItemsDescriptor.h"

namespace Quillmere {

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

class LoopListView2 : public LoopViewBase,
                      public Engine::EventSystems::IBeginDragHandler,
                      public Engine::EventSystems::IEndDragHandler,
                      public Engine::EventSystems::IDragHandler {
  public:
    using ItemProvider = std::function<LoopListViewItem2*(LoopListView2*, int)>;
    using DragAction = std::function<void(Engine::EventSystems::PointerEventData*)>;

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
    std::function<void(LoopListView2*, LoopListViewItem2*)> mOnSnapItemFinished;
    std::function<void(LoopListView2*, LoopListViewItem2*)> mOnSnapNearestChanged;
    // The fastest a snap moves (units per second); <= 0: no limit.
    float mSnapMoveDefaultMaxAbsVec = -1;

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
    // Every shown row back to its pool, then the rows asked for again from item
    // `firstItemIndex`, which takes the place of the first shown row (nothing
    // when no row is shown): after items were added or removed before the
    // shown ones, the view stays where it was.
    void RefreshAllShownItemWithFirstIndex(int firstItemIndex);
    // The same with item `firstItemIndex` placed at `pos` (the container's
    // local space, as the rows' local positions).
    void RefreshAllShownItemWithFirstIndexAndPos(int firstItemIndex, Engine::Vector3 pos);
    // The template of that name changed: its pool's parked rows are destroyed,
    // the pool takes the template of the configuration of that name, and the
    // shown rows are made again where they were. Nothing for an unknown name.
    void OnItemPrefabChanged(const std::string& prefabName);
    void RefreshItemByItemIndex(int itemIndex);
    // Item `itemIndex` at `offset` units from the viewport's start.
    void MovePanelToItemIndex(int itemIndex, float offset);
    void UpdateContentSize();
    void UpdateAllShownItemsPos();
    float ViewPortSize() const;
    bool IsVertList() const { return IsVertical(mArrangeType); }
    // How far the list has scrolled from its start (0: the first item at the viewport's start).
    float ScrollOffset() const { return OffsetAlong(mArrangeType); }
    void SetScrollOffset(float offset) { SetOffsetAlong(mArrangeType, offset); }

    // --- snapping ---
    int CurSnapNearestItemIndex() const { return curSnapNearestItemIndex_; }
    // Clamped into 0..count-1 (with items); stops the scroll rectangle's movement first.
    void SetSnapTargetItemIndex(int itemIndex, float moveMaxAbsVec = -1);
    void ClearSnapData() { snap_.Clear(); }
    // The container at the target now, the snap finished.
    void FinishSnapImmediately();
    // After a finished snap, the next slow frame checks for a snap again.
    void ForceSnapUpdateCheck();
    void UpdateAllShownItemSnapData() { UpdateNearest(); }
    const SnapData& CurSnapData() const { return snap_; }

    void OnBeginDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& data) override;

    // One show-and-recycle pass now.
    void UpdateListView();
    // The same with these distances from now on.
    void UpdateListView(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                        float distanceForNew1);
    // Every shown row back to its pool (the position back at the start with `resetPos`), then a pass.
    void ResetListView(bool resetPos = true);
    // The shown row whose item index is nearest; null when none is shown.
    LoopListViewItem2* GetShownItemNearestItemIndex(int itemIndex) const;
    // The shown row's size measured again; the rows after it move.
    void OnItemSizeChanged(int itemIndex);
    // The most rows one pass asks for (the rest come in the next frames).
    static constexpr int kMaxNewRowsPerPass = 4096;
    // `action` for each shown row (on a copy of the shown list).
    void DoActionForEachShownItem(const std::function<void(LoopListViewItem2*)>& action);
    const std::vector<Engine::Ref<LoopListViewItem2>>& ShownItems() const { return shown_; }

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    LoopListViewItem2* TakeFrom(LoopItemPools<LoopListViewItem2>::Pool* pool);
    void Recycle(LoopListViewItem2* item);
    // Every shown row back to its pool.
    void RecycleShown();
    // An endless list places items from `itemIndex` at its default-size start from now on.
    void AnchorAt(int itemIndex);
    LoopListViewItem2* Provide(int itemIndex);
    float RowSize(LoopListViewItem2* item) const;
    void Place(LoopListViewItem2* item, double start);
    // The start along the axis of a row whose local position is `pos`.
    double StartAtLocal(Engine::Vector3 pos) const;
    // Every shown row back to its pool, then rows from item `first`, whose
    // start comes `fromViewStart` units after the viewport's start.
    void ShowAgainFrom(int first, double fromViewStart);
    bool Endless() const { return mItemTotalCount < 0; }
    bool HasItems() const { return mItemTotalCount != 0; }
    // The lowest item index the list asks for (below 0 only for an endless list without scroll bar support).
    int MinIndex() const { return Endless() && !mSupportScrollBar ? std::numeric_limits<int>::min() : 0; }
    double DefaultSize() const;
    double SizeAt(int itemIndex) const;
    void SetSizeAt(int itemIndex, double size);
    double StartOf(int itemIndex) const;
    double Total() const;
    int ItemAt(double offset) const;
    int ClampIndex(int itemIndex) const;
    double ClampOffset(double offset) const;
    double SnapOffsetOf(int target) const;
    void Reanchor();
    // Rows destroyed by script code leave the shown list.
    void DropGoneRows();
    // The rows the viewport and the new-item distances hold at the minimum row length.
    int MaxNewRowsPerPass() const;
    void UpdateSnap(float dt);
    void SnapFinished(int target);
    void UpdateNearest();

    LoopListViewInitParam param_;
    ItemProvider provider_;
    std::function<void(LoopListViewItem2*)> mOnRecycleItem;
    LoopItemPools<LoopListViewItem2> pools_;
    std::vector<Engine::Ref<LoopListViewItem2>> shown_;
    std::unique_ptr<Com::Carrowin::Vexa::Core::ItemsDescriptor> sizes_;
    SnapData snap_;
    float snapVelocity_ = 0;
    int curSnapNearestItemIndex_ = -1;
    int mItemTotalCount = 0;  // -1: endless
    std::map<int, double> endlessSizes_;
    int anchorIndex_ = 0;
    double anchorStart_ = 0;
    bool mListViewInited = false;
};

}  // namespace Quillmere
