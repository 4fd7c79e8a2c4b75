/*
 * Fills and moves a single-template list. A fill starts in the adapter, which gets the item's
 * model from LazyData and calls onUpdateViewsHolder; InitVexa points that callback at the command,
 * which passes the item index and row transform to the script. The entry answers requests to add,
 * remove or recount items by editing LazyData. Init has to run before rows are filled, because it
 * makes LazyData. Drag events may be passed to a linked list, and wheel events to a parent scroll
 * view once this list stands at an end.
 */
#include "widgets/lists/NormalList.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"

namespace TesselFrameWork::Vexa {

using Engine::EventSystems::PointerEventData;

// --- NormalModified ---------------------------------------------------------

void NormalModified::OnFirstStart() {
    if (!IsInitialized())
        SetEnabled(false);
}

void NormalModified::Init() {
    // Made before the base Init, so that a row filled during it finds its models. The helper keeps
    // a bare this and must not outlive the adapter.
    LazyData = std::make_shared<Com::Carrowin::Vexa::Util::LazyDataHelper<NormalItemModel>>(
        this, [this](int index) { return CreateNormalItemModel(index); });
    VexaCore::Init();
}

std::shared_ptr<NormalModified::NormalItemModel> NormalModified::CreateNormalItemModel(int) {
    return std::make_shared<NormalItemModel>();
}

std::shared_ptr<BaseItemViewsHolder> NormalModified::CreateTypedViewsHolder(int itemIndex) {
    auto vh = std::make_shared<BaseItemViewsHolder>();
    vh->Init(_Params.itemPrefab.Get(), itemIndex, true, true);
    return vh;
}

void NormalModified::OnTypedViewsHolderCreated(BaseItemViewsHolder& vh) {
    if (onCreateViewsHolder)
        onCreateViewsHolder(SharedHolder(&vh));
}

void NormalModified::UpdateTypedViewsHolder(BaseItemViewsHolder& vh) {
    auto model = LazyData->GetOrCreate(vh.ItemIndex());
    if (onUpdateViewsHolder)
        onUpdateViewsHolder(SharedHolder(&vh), model);
}

void NormalModified::OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex,
                                                         bool wasInsert, int index) {
    Vexa::OnItemIndexChangedDueInsertOrRemove(vh, oldIndex, wasInsert, index);
    if (onItemIndexChangedDueInsertOrRemove)
        onItemIndexChangedDueInsertOrRemove(SharedHolder(&vh));
    // Comes after the callback, so layout changes the script makes in the row are part of the
    // rebuild and the size pass that follows.
    vh.MarkForRebuild();
    ScheduleComputeVisibilityTwinPass(false);
}

bool NormalModified::HandleSizeChangeRequest(Engine::RectTransform* rowRoot, float newSize) {
    return HandleSizeChangeRequest(GetItemViewsHolderIfVisible(rowRoot), newSize);
}

bool NormalModified::HandleSizeChangeRequest(BaseItemViewsHolder* holder, float newSize) {
    if (!holder)
        return false;
    // Checked after the holder: a NaN for a row that isn't visible returns false, while one for a
    // visible row throws before it can reach the layout.
    if (!std::isfinite(newSize))
        throw std::invalid_argument("NormalModified.HandleSizeChangeRequest: the size must be finite");
    RequestChangeItemSizeAndUpdateLayout(holder, newSize, false, true);
    return true;
}

void NormalModified::RefreshViewHolderByIndex(int index) {
    BaseItemViewsHolder* vh = GetItemViewsHolderIfVisible(index);
    if (vh && vh->root && onUpdateViewsHolder)
        onUpdateViewsHolder(SharedHolder(vh), LazyData->GetOrCreate(index));
}

void NormalModified::RefreshVexa() {
    // A copy of the shared pointers: a callback may insert or remove items, and the copy keeps the
    // loop's holders valid while it does.
    const auto snapshot = *GetVisibleItems();
    for (const auto& vh : snapshot) {
        // A callback that changed the list has shown its rows anew.
        if (!IsAlive() || !IsShown(vh.get()))
            continue;
        if (vh->root && onUpdateViewsHolder)
            onUpdateViewsHolder(vh, LazyData->GetOrCreate(vh->ItemIndex()));
    }
}

void NormalModified::ScrollToGroup(int groupIndex, float offset, float pivot) {
    ScrollTo(groupIndex, offset, pivot);
}

void NormalModified::ScrollToPage(int index) {
    // Puts the item's middle at the viewport's middle, with a duration of 0.7. With a 300 wide
    // viewport and a 100 wide item, the item starts at 150 - 50 = 100.
    SmoothScrollTo(index, 0.7f, 0.5f, 0.5f, nullptr, false);
}

bool NormalModified::HandsOver() {
    // A horizontal list gives way when the pointer moves more up or down than sideways: X 0.2 and
    // Y -0.5 hands over, equal movement stays here. The test reads the present movement, so each
    // call can answer differently.
    return vexaModified && IsHorizontal() &&
           std::fabs(Engine::Input::GetAxis("Mouse X")) < std::fabs(Engine::Input::GetAxis("Mouse Y"));
}

void NormalModified::OnBeginDrag(PointerEventData& e) {
    if (HandsOver()) {
        vexaModified->OnInitializePotentialDrag(e);
        vexaModified->OnBeginDrag(e);
        return;
    }
    Vexa::OnBeginDrag(e);
    const double position = GetNormalizedPosition();
    if (onDragProgressCallback)
        onDragProgressCallback(position, 0);
    if (onBeginDragCallback)
        onBeginDragCallback(e.position, position);
    if (auto* s = snapper.Get())
        s->OnBeginDrag(e);
}

void NormalModified::OnDrag(PointerEventData& e) {
    if (HandsOver()) {
        vexaModified->OnDrag(e);
        return;
    }
    Vexa::OnDrag(e);
    const double position = GetNormalizedPosition();
    if (onDragProgressCallback)
        onDragProgressCallback(position, 1);
    if (onDragEvent)
        onDragEvent(e.position, position);
}

void NormalModified::OnEndDrag(PointerEventData& e) {
    // Asks whether the linked list is dragging, not HandsOver: at release the pointer may be
    // still, and 0 < 0 would say no. This list's own end handling runs in either case.
    if (vexaModified && vexaModified->IsDragging())
        vexaModified->OnEndDrag(e);
    Vexa::OnEndDrag(e);
    const double position = GetNormalizedPosition();
    if (onDragProgressCallback)
        onDragProgressCallback(position, 2);
    if (onEndDragEvent)
        onEndDragEvent(e.position, position);
    if (auto* s = snapper.Get())
        s->OnEndDrag(e);
}

void NormalModified::OnScroll(PointerEventData& e) {
    Vexa::OnScroll(e);
    const double position = GetNormalizedPosition();
    // The position was read after this list scrolled, so the wheel step that reaches an end is
    // passed on too; at 0.4 the parent gets nothing.
    if (auto* parent = parentScroll.Get(); parent && (position <= 0 || position >= 1))
        parent->OnScroll(e);
}

// --- NormalCommand ----------------------------------------------------------

NormalModified* NormalCommand::Modified() const {
    if (NormalModified* m = modified.Get())
        return m;
    if (gameObject())
        if (auto* m = gameObject()->GetComponent<NormalModified>())
            return m;
    throw std::runtime_error("NormalCommand: the list has no NormalModified adapter");
}

void NormalCommand::InitVexa(int num, std::function<void(int, Engine::Transform*)> updateAction) {
    NormalEntry* e =
        entry ? entry.Get() : (gameObject() ? gameObject()->GetComponent<NormalEntry>() : nullptr);
    if (!e)
        throw std::runtime_error("NormalCommand.InitVexa: the list has no NormalEntry");
    // Stored before Init and the count request, since either may fill rows and would find the old
    // action.
    updateViewsHolderAction = std::move(updateAction);
    NormalModified* adapter = modified ? modified.Get() : e->gameObject()->GetComponent<NormalModified>();
    if (adapter) {
        // The adapter can outlive the command, so the callback checks this reference before it
        // uses the bare this.
        const Engine::Ref<Engine::Component> self(this);
        adapter->onUpdateViewsHolder = [self, this](auto vh, auto model) {
            if (self)
                UpdateViewsHolder(vh, model);
        };
    }
    e->Init(this, nullptr, nullptr, nullptr);
    RequestChangeItemCountToSpecified(num);
}

void NormalCommand::UpdateViewsHolder(const std::shared_ptr<BaseItemViewsHolder>& vh,
                                      const std::shared_ptr<NormalModified::NormalItemModel>&) {
    if (vh && updateViewsHolderAction)
        updateViewsHolderAction(vh->ItemIndex(), vh->root.Get());
}

void NormalCommand::AddItemRequest() {
    // The count is the index one past the last item, so this appends: with 8 items the new one
    // gets index 8.
    AddItemWithChecks(Adapter()->GetItemsCount());
}

void NormalCommand::InsertItemRequest(int index) {
    AddItemWithChecks(index);
}

void NormalCommand::RemoveItemRequest(int index) {
    RemoveItemWithChecks(index);
}

void NormalCommand::StopMovement() {
    Adapter()->StopMovement();
}

void NormalCommand::ScrollToGroup(int index, float durtime, std::function<void()> callback) {
    // Shared because the progress function is copied for every adapter. The callback therefore
    // runs once per adapter that finishes, not once per call.
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    auto progress = [shared](float p) {
        if (p == 1.0f && *shared)
            (*shared)();
        return true;
    };
    for (IVexa* adapter : Adapters()) {
        if (adapter->GetItemsCount() == 0) {
            if (*shared)
                (*shared)();
            continue;
        }
        adapter->SmoothScrollTo(index, durtime, 0, 0, progress, false);
    }
}

void NormalCommand::RefreshOneItem(Engine::RectTransform* rowRoot) {
    NormalModified* adapter = Modified();
    auto* vh = adapter->GetItemViewsHolderIfVisible(rowRoot);
    if (!vh)
        return;
    auto holder = adapter->SharedHolder(vh);
    auto model = adapter->LazyData->GetOrCreate(vh->ItemIndex());
    // One of the two, not both: after InitVexa the adapter's callback leads back to this command,
    // and the row would be filled twice.
    if (updateViewsHolderAction)
        UpdateViewsHolder(holder, model);
    else if (adapter->onUpdateViewsHolder)
        adapter->onUpdateViewsHolder(holder, model);
}

void NormalCommand::UptateAllItem() {
    NormalModified* adapter = Modified();
    // The visible rows, in item order (the same rows a walk over every index finds).
    const auto snapshot = *adapter->GetVisibleItems();
    for (const auto& vh : snapshot) {
        // A callback that changed the list has shown its rows anew.
        if (!adapter->IsAlive() || !adapter->IsShown(vh.get()))
            continue;
        if (vh->root && updateViewsHolderAction)
            updateViewsHolderAction(vh->ItemIndex(), vh->root.Get());
    }
}

int NormalCommand::GetItemIndexInViewHolder(Engine::RectTransform* rowRoot) {
    auto* vh = Modified()->GetItemViewsHolderIfVisible(rowRoot);
    return vh ? vh->ItemIndex() : -1;
}

Engine::RectTransform* NormalCommand::GetViewHolderByItemIndex(int index) {
    // Looks in the same places as Modified(), but a missing adapter gives null here instead of an
    // exception.
    NormalModified* adapter =
        modified ? modified.Get() : (gameObject() ? gameObject()->GetComponent<NormalModified>() : nullptr);
    if (!adapter)
        return nullptr;
    auto* vh = adapter->GetItemViewsHolderIfVisible(index);
    return vh ? vh->root.Get() : nullptr;
}

// --- NormalEntry ------------------------------------------------------------

void NormalEntry::OnAllAdaptersInitialized() {
    BaseEntry::OnAllAdaptersInitialized();
    // Sets the count that stands until a later request, such as the one in InitVexa, replaces it.
    _Drawer->RequestChangeItemCountToSpecified(_Drawer->beginCount);
}

void NormalEntry::OnAddItemRequested(NormalModified* adapter, int index) {
    adapter->LazyData->InsertItems(index, 1, _Drawer->freezeEndEdge);
}

void NormalEntry::OnRemoveItemRequested(NormalModified* adapter, int index) {
    if (adapter->LazyData->Count() >= 1)
        adapter->LazyData->RemoveItems(index, 1, _Drawer->freezeEndEdge);
}

void NormalEntry::OnItemCountChangeRequested(NormalModified* adapter, int count) {
    adapter->LazyData->ResetItems(count, _Drawer->freezeEndEdge);
}

}  // namespace TesselFrameWork::Vexa
