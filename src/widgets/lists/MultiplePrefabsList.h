// The multi-template list: each item's row template is chosen by a script
// function, rows are measured from their children with top, bottom and
// between-children paddings, and rows are recycled only within one template.
// It reports pulls at the list's start, offers range inserts and removals,
// row size-change and hide events, and an optional tap-to-stop control.
// An item whose template index has no template gets an empty placeholder of
// the default item size (logged once per holder asked for). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/ui/Layout.h"
#include "widgets/lists/ContentSizeList.h"

namespace TesselFrameWork::Vexa {

// Settings for the templates and spacing. The paddings default to 0, and a row then measures just
// the sum of its children's heights.
class MultiplePrefabsParams : public Com::Carrowin::Vexa::Core::BaseParams {
  public:
    // The position in this vector is the template index that models and holders store as
    // prefabIndex. Reordering the vector therefore changes which template a stored index means,
    // and an index outside it gets a placeholder row.
    std::vector<Engine::Ref<Engine::RectTransform>> prefabItems;
    bool freezeContentEndEdgeOnCountChange = false;
    // Gap between neighbouring children, counted once less than there are children. Three children
    // of 40 with a gap of 10, and 5 at the top and bottom, give 3 x 40 + 2 x 10 + 5 + 5 = 150.
    float peddingHeight = 0;
    float peddingButtom = 0;
    float peddingTop = 0;
    // Also hides the templates.
    void InitIfNeeded(Com::Carrowin::Vexa::Core::IVexa& adapter) override;
};

// Per-item state, kept apart from the row that shows the item, because a row is recycled and would
// carry its flags to another item.
class MultiplePrefabsModel {
  public:
    // Starts true, like the flag below, so a new item counts as unmeasured until something clears
    // it.
    bool HasPendingSizeChange = true;
    bool HasPendingHeightChange = true;
    int prefabIndex = 0;
};

class MultiplePrefabsHodler : public BaseItemViewsHolder {
  public:
    // Must name the template the root was copied from. If the two disagreed, the recycling check
    // would let this row show an item meant for another set of children.
    int prefabIndex = 0;
    Engine::Ref<Engine::UI::ContentSizeFitter> contentSizeFitter;
    // A stand-in for an item whose template index has no template: no root.
    bool placeholder = false;

    void CollectViews() override;
    void MarkForRebuild() override;
    // Compares template indexes for equality, not sizes: a row from template 1 is refused for an
    // item of template 0 even when both are equally high.
    bool CanPresentModelType(int modelType) const { return modelType == prefabIndex; }
    // Over the root's active direct children with a positive horizontal scale:
    // their heights + (n - 1) x pedding + bottom + top.
    float GetHeight(float pedding, float pendding_bottom, float pendding_top) const;
    void MarkForTotalHeightRebuild(float pedding, float pendding_bottom, float pendding_top,
                                   bool isHandleChangeSize);
    void DisableFitter();
};

// Declared early because the command refers to the entry, while the entry's base class takes the
// command as a template argument.
class MultiplePrefabsEntry;

class MultiplePrefabsModified
    : public Com::Carrowin::Vexa::Core::Vexa<MultiplePrefabsParams, MultiplePrefabsHodler> {
  public:
    using Holder = std::shared_ptr<MultiplePrefabsHodler>;
    using DragCallback = std::function<void(Engine::Vector2, double)>;
    // The protected hooks receive a holder by reference, but these callbacks take a shared
    // pointer. It has to be the pointer that already owns the row; a new shared_ptr made from the
    // address would be a second owner and delete the row twice.
    std::function<void(Holder)> onCreateViewsHolder;
    std::function<void(Holder, std::shared_ptr<MultiplePrefabsModel>)> onUpdateViewsHolder;
    std::function<void(Holder)> onHideViewHodler;
    std::function<void(Holder)> onItemIndexChangedDueInsertOrRemove;
    std::function<void(Holder)> onItemSizeChangeHodler;
    std::shared_ptr<Com::Carrowin::Vexa::Util::SimpleDataHelper<MultiplePrefabsModel>> Data;
    std::function<void(double, double)> onTopPullProgressCallback;
    std::function<void()> onTopPullCallback;
    std::function<void(double, double)> onScrolledCallback;
    DragCallback onBeginDragEvent;
    DragCallback onDragEvent;
    DragCallback onEndDragEvent;
    bool unlockInertia = false;
    int _IndexOfCurrentlyExpandedItem = -1;

    // Hands out the live settings, not a copy, so a caller's edits change this list directly.
    MultiplePrefabsParams& GetParas() { return _Params; }
    void RefrushVexa();
    void SetDragAndScrollEnabled(bool active) { _Params.SetDragAndScrollEnabled(active); }
    void Init() override;
    // Default arguments of a virtual method are taken from the caller's static type. Those here
    // have to match the base's, or the same short call would act differently through a base
    // pointer.
    void ChangeItemsCount(Com::Carrowin::Vexa::Core::ItemCountChangeMode mode, int count, int index = -1,
                          bool contentPanelEndEdgeStationary = false, bool keepVelocity = false) override;
    bool HandleSizeChangeRequest(Engine::RectTransform* rowRoot, float newSize);
    bool HandleHeightChangeRequest(Engine::RectTransform* rowRoot);
    void ScrollToGroup(int groupIndex, float normalizedOffsetFromViewportStart = 0,
                       float normalizedPositionOfItemPivotToUse = 0);
    void OnExpandedStateChanged(Engine::RectTransform*, bool) {}
    void UpdateAllActiveItem();
    void LockOrUnlock(bool locked);
    void SetLockDic(int type);
    void InitPullAction(std::function<void(double, double)> pullProgressCallback = nullptr,
                        std::function<void()> pullCallback = nullptr);
    void InitDragAction(DragCallback begin = nullptr, DragCallback drag = nullptr,
                        DragCallback end = nullptr);

    void OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& eventData) override;

  protected:
    void OnFirstStart() override;
    // Only the item index comes in, so the template has to be found through the item before a row
    // can be made.
    std::shared_ptr<MultiplePrefabsHodler> CreateTypedViewsHolder(int itemIndex) override;
    void OnTypedViewsHolderCreated(MultiplePrefabsHodler& vh) override;
    void UpdateTypedViewsHolder(MultiplePrefabsHodler& vh) override;
    bool IsRecyclable(BaseItemViewsHolder& vh, int indexOfItemThatWillBecomeVisible,
                      double sizeOfItemThatWillBecomeVisible) override;
    void HideViewsHolder(BaseItemViewsHolder& vh) override;
    void OnItemSizeChanged(BaseItemViewsHolder& vh) override;
    void OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex, bool wasInsert,
                                             int removeOrInsertIndex) override;
    void OnItemHeightChangedPreTwinPass(BaseItemViewsHolder& vh) override;
    void RebuildLayoutDueToScrollViewSizeChange() override;

  private:
    void SetInertia(bool on) { _Params.effects.inertia = on; }
    void Scrolled();
};

class MultiplePrefabsCommand : public ContentSizeCommand {
  public:
    using RowFill = std::function<void(int, int, Engine::Transform*)>;
    Engine::Ref<MultiplePrefabsModified> multipleModified;
    Engine::Ref<MultiplePrefabsEntry> multipleEntry;
    RowFill updateViewsHolderAction;
    RowFill itemSizeChangedAction;
    bool isClickStopScroll = false;

    void Start() override;
    void InitCommand(MultiplePrefabsModified* modified, MultiplePrefabsEntry* entry);
    void InitMultipleVexa(int num, RowFill updateAction);
    void UpdateViewsHolder(const std::shared_ptr<MultiplePrefabsHodler>& vh,
                           const std::shared_ptr<MultiplePrefabsModel>& model);
    void OnItemSizeChanged(const std::shared_ptr<MultiplePrefabsHodler>& vh);
    void SetItemSizeChangedAction(RowFill action) { itemSizeChangedAction = std::move(action); }
    void OnInsertItemsRequest(int index, int count);
    void OnRemoveItemsRequest(int index, int count);
    void RefreshOneItem(Engine::RectTransform* rowRoot);
    void UpdateAllActiveItem();
    void ChangeItemCountToSpecified(int num) { RequestChangeItemCountToSpecified(num); }
    double GetAllActiveItemHeight() override;
    void ScrollToGroup(int itemIndex = 0, float durationTime = 0.1f,
                       float normalizedOffsetFromViewportStart = 0,
                       float normalizedPositionOfItemPivotToUse = 0,
                       std::function<void()> callback = nullptr) override;
    double GetNormalizedPosition();
    void SetNormalizedPosition(double value = 0);
    double GetItemSizeCumulative(int itemIndex);
    double ContentSize();

    MultiplePrefabsModified* Multiple() const;
};

// Binds the command type to its adapter type through BaseEntry. The using lines are needed because
// an override hides the base's other overloads of the same name, and callers would lose them.
class MultiplePrefabsEntry : public BaseEntry<MultiplePrefabsCommand, MultiplePrefabsModified> {
  public:
    using GetPrefabIndexFunc = std::function<int(int)>;
    // Takes an item index and returns a position in prefabItems. With two templates and a function
    // that returns index % 2, item 5 gets 1, the second template.
    GetPrefabIndexFunc getPrefabIndexFunc;

    using BaseEntry::OnAddItemRequested;
    using BaseEntry::OnItemCountChangeRequested;
    using BaseEntry::OnRemoveItemRequested;
    std::shared_ptr<MultiplePrefabsModel> CreateMultipleModel(int index);
    // Takes a start and a count, so a block of items can go in as one request; OnAddItemRequested
    // below has no count.
    void OnInsertItemsRequest(MultiplePrefabsModified* adapter, int index, int count);
    void OnRemoveItemsRequest(MultiplePrefabsModified* adapter, int index, int count);
    void OnAllAdaptersInitialized() override;
    void OnAddItemRequested(MultiplePrefabsModified* adapter, int index) override;
    void OnRemoveItemRequested(MultiplePrefabsModified* adapter, int index) override;
    void OnItemCountChangeRequested(MultiplePrefabsModified* adapter, int count) override;
};

// A tap on a moving list stops it.
class CtrlVexaStopScroll : public Engine::Behaviour, public Engine::EventSystems::IPointerDownHandler {
  public:
    Engine::Ref<MultiplePrefabsModified> multipleModified;
    // Until this has run the reference is empty and a tap has no list to stop.
    void Init(MultiplePrefabsModified* modified) { multipleModified = modified; }
    // Called for the press itself, not for the release, so it comes before a click is complete.
    void OnPointerDown(Engine::EventSystems::PointerEventData& eventData) override;
};

}  // namespace TesselFrameWork::Vexa
