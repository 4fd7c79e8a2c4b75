/*
 * Runs a scrolling list whose rows are built from several templates, the prefabIndex of each data
 * model choosing which. Callers talk to the command: it keeps their fill action, hooks itself into
 * the adapter's callbacks and passes insert and remove requests to the entry, which builds models
 * and changes the adapter's Data. The adapter creates or reuses a holder per shown item, fires the
 * callbacks and schedules another layout pass when a flag on the model says the row's size is out
 * of date. Those flags and the holder's size fitter are the shared state: both are set before a
 * measurement and reset after it.
 */
#include "widgets/lists/MultiplePrefabsList.h"

#include <cmath>

#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork::Vexa {

using Engine::EventSystems::PointerEventData;

namespace {
constexpr const char* kNoSuchTemplate = "沒有這麽多的prefab提供使用";
// Also thrown when the entry or the adapter's Data is missing, so this text does not by itself
// tell which link is unset.
constexpr const char* kNotInitialised = "MultiplePrefabsCommand init fail multipleModified is null ";
}  // namespace

// The templates are objects in the scene themselves, so they are switched off here to keep them
// from showing beside the rows. Empty slots are skipped; they matter only when an item asks for
// one.
void MultiplePrefabsParams::InitIfNeeded(Com::Carrowin::Vexa::Core::IVexa& adapter) {
    BaseParams::InitIfNeeded(adapter);
    for (auto& prefab : prefabItems) {
        if (Engine::RectTransform* r = prefab.Get())
            r->gameObject()->SetActive(false);
    }
}

// --- holder -----------------------------------------------------------------

void MultiplePrefabsHodler::CollectViews() {
    BaseItemViewsHolder::CollectViews();
    // A row without a root or without a fitter leaves this null, and its height is then summed
    // from its children by GetHeight.
    contentSizeFitter = root ? root->gameObject()->GetComponent<Engine::UI::ContentSizeFitter>() : nullptr;
    // The fitter stays off except while a row is being measured: MarkForRebuild turns it on and
    // OnItemHeightChangedPreTwinPass turns it off again.
    DisableFitter();
}

void MultiplePrefabsHodler::DisableFitter() {
    if (auto* fitter = contentSizeFitter.Get(); fitter && fitter->Enabled())
        fitter->SetEnabled(false);
}

void MultiplePrefabsHodler::MarkForRebuild() {
    BaseItemViewsHolder::MarkForRebuild();
    // With the fitter enabled, the coming layout pass can resize the row to its content.
    if (auto* fitter = contentSizeFitter.Get())
        fitter->SetEnabled(true);
}

// Adds up the heights of the direct children that show, one gap between neighbours, and both
// edges. Children of 40 and 60 with pedding 10, bottom 5 and top 5 give 100 + 10 + 10 = 120. Only
// direct children count, so nested content matters just through its parent's height.
float MultiplePrefabsHodler::GetHeight(float pedding, float bottom, float top) const {
    int counted = 0;
    float sum = 0;
    if (Engine::RectTransform* r = root.Get()) {
        for (int i = 0; i < r->ChildCount(); ++i) {
            Engine::Transform* child = r->GetChild(i);
            // A child scaled to zero or below in x is left out just like an inactive one, and adds
            // no gap either. Writing the test as a negated > also drops a scale that is not a
            // number.
            if (!child->gameObject()->ActiveSelf() || !(child->LocalScale().x > 0))
                continue;
            if (auto* rect = dynamic_cast<Engine::RectTransform*>(child)) {
                sum += rect->rect().height;
                ++counted;
            }
        }
    }
    return sum + (counted - 1) * pedding + bottom + top;
}

// Sets the height outright, then marks the row so that the layout takes it up. The last argument
// is not used.
void MultiplePrefabsHodler::MarkForTotalHeightRebuild(float pedding, float bottom, float top, bool) {
    if (Engine::RectTransform* r = root.Get())
        r->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, GetHeight(pedding, bottom, top));
    MarkForRebuild();
}

// --- adapter ----------------------------------------------------------------

void MultiplePrefabsModified::OnFirstStart() {
    // An adapter that reaches its first start without having been initialised switches itself off.
    if (!IsInitialized())
        SetEnabled(false);
}

void MultiplePrefabsModified::Init() {
    // Created before the base initialises, because the row methods below read Data without testing
    // it.
    Data = std::make_shared<Com::Carrowin::Vexa::Util::SimpleDataHelper<MultiplePrefabsModel>>(this);
    VexaCore::Init();
}

void MultiplePrefabsModified::RefrushVexa() {
    Refresh(false, false);
}

void MultiplePrefabsModified::ChangeItemsCount(Com::Carrowin::Vexa::Core::ItemCountChangeMode mode, int count,
                                               int index, bool endEdge, bool keepVelocity) {
    // Indices shift when items come or go, so a remembered one could point at another item; -1
    // matches none.
    _IndexOfCurrentlyExpandedItem = -1;
    Vexa::ChangeItemsCount(mode, count, index, endEdge, keepVelocity);
}

std::shared_ptr<MultiplePrefabsHodler> MultiplePrefabsModified::CreateTypedViewsHolder(int itemIndex) {
    const int t = (*Data)[itemIndex]->prefabIndex;
    auto vh = std::make_shared<MultiplePrefabsHodler>();
    vh->prefabIndex = t;
    // A bad index and an empty slot end the same way: the error is logged and a placeholder
    // holder, which never goes through Init, stands in for the item so the rest of the list can go
    // on. With three templates, -1 and 3 come here, while 0 to 2 do so only if their slot is
    // empty.
    if (t < 0 || t >= static_cast<int>(_Params.prefabItems.size()) ||
        !_Params.prefabItems[static_cast<size_t>(t)]) {
        Engine::Logger::Instance().Error(kNoSuchTemplate);
        vh->placeholder = true;
        vh->SetItemIndex(itemIndex);
        return vh;
    }
    vh->Init(_Params.prefabItems[static_cast<size_t>(t)].Get(), itemIndex, true, true);
    return vh;
}

void MultiplePrefabsModified::OnTypedViewsHolderCreated(MultiplePrefabsHodler& vh) {
    // A placeholder was never given views, so there is nothing for the callback to set up.
    if (!vh.placeholder && onCreateViewsHolder)
        onCreateViewsHolder(SharedHolder(&vh));
}

// Decides whether a holder may show another item. Its views come from one template, so the item
// must want that template: a row built from template 1 can serve item 40 only if that model's
// prefabIndex is 1.
bool MultiplePrefabsModified::IsRecyclable(BaseItemViewsHolder& vh, int index, double) {
    auto& holder = static_cast<MultiplePrefabsHodler&>(vh);
    if (index < 0 || index >= Data->Count())
        return false;
    const int wanted = (*Data)[index]->prefabIndex;
    // A placeholder serves just the item it was made for. Another item with the same unusable
    // index gets its own, and so its own log entry.
    if (holder.placeholder)
        return holder.ItemIndex() == index && holder.prefabIndex == wanted;
    return holder.prefabIndex == wanted;
}

void MultiplePrefabsModified::UpdateTypedViewsHolder(MultiplePrefabsHodler& vh) {
    if (vh.placeholder)
        return;  // nothing to show or fill
    // A copy of the shared pointer, which keeps the model alive even if the callback below changes
    // the list.
    auto model = (*Data)[vh.ItemIndex()];
    vh.prefabIndex = model->prefabIndex;
    // Runs before the flags are read, because the command's UpdateViewsHolder sets
    // HasPendingHeightChange from inside this callback. Testing the flags first would leave the
    // new content unmeasured in this update.
    if (onUpdateViewsHolder)
        onUpdateViewsHolder(SharedHolder(&vh), model);
    vh.DisableFitter();
    // The height flag wins when both are set, and always takes the summed height. A size change
    // alone leaves the measuring to the fitter where there is one. Either way the twin pass is
    // scheduled, so that the list picks up the new size.
    if (model->HasPendingHeightChange) {
        vh.MarkForTotalHeightRebuild(_Params.peddingHeight, _Params.peddingButtom, _Params.peddingTop, false);
        ScheduleComputeVisibilityTwinPass(_Params.freezeContentEndEdgeOnCountChange);
    } else if (model->HasPendingSizeChange) {
        if (vh.contentSizeFitter)
            vh.MarkForRebuild();
        else
            vh.MarkForTotalHeightRebuild(_Params.peddingHeight, _Params.peddingButtom, _Params.peddingTop,
                                         false);
        ScheduleComputeVisibilityTwinPass(_Params.freezeContentEndEdgeOnCountChange);
    }
}

void MultiplePrefabsModified::HideViewsHolder(BaseItemViewsHolder& vh) {
    auto& holder = static_cast<MultiplePrefabsHodler&>(vh);
    // The callback comes before the base call, so it sees the row before it is hidden.
    if (!holder.placeholder && onHideViewHodler)
        onHideViewHodler(SharedHolder(&vh));
    Vexa::HideViewsHolder(vh);
}

void MultiplePrefabsModified::OnItemSizeChanged(BaseItemViewsHolder& vh) {
    // The base goes first here, so the callback runs after the list has dealt with the new size.
    Vexa::OnItemSizeChanged(vh);
    if (onItemSizeChangeHodler)
        onItemSizeChangeHodler(SharedHolder(&vh));
}

void MultiplePrefabsModified::OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex,
                                                                  bool wasInsert, int index) {
    Vexa::OnItemIndexChangedDueInsertOrRemove(vh, oldIndex, wasInsert, index);
    if (static_cast<MultiplePrefabsHodler&>(vh).placeholder)
        return;
    if (onItemIndexChangedDueInsertOrRemove)
        onItemIndexChangedDueInsertOrRemove(SharedHolder(&vh));
    // What a row shows may depend on its index, so it is marked and measured again after the
    // callback has had its chance to change it.
    vh.MarkForRebuild();
    ScheduleComputeVisibilityTwinPass(_Params.freezeContentEndEdgeOnCountChange);
}

void MultiplePrefabsModified::OnItemHeightChangedPreTwinPass(BaseItemViewsHolder& vh) {
    Vexa::OnItemHeightChangedPreTwinPass(vh);
    auto& holder = static_cast<MultiplePrefabsHodler&>(vh);
    if (holder.placeholder)
        return;
    // The range is checked because the holder's index may no longer lie within Data. Clearing both
    // flags ends the cycle begun in UpdateTypedViewsHolder; left set, they would schedule another
    // pass at each later update.
    if (vh.ItemIndex() >= 0 && vh.ItemIndex() < Data->Count()) {
        auto& model = (*Data)[vh.ItemIndex()];
        model->HasPendingSizeChange = false;
        model->HasPendingHeightChange = false;
    }
    holder.DisableFitter();
}

void MultiplePrefabsModified::RebuildLayoutDueToScrollViewSizeChange() {
    // Every model is marked, shown or not, since rows now out of view need measuring too when they
    // next appear. This precedes the base call so that rows updated during it already see the
    // flag.
    if (Data) {
        for (const auto& model : Data->List)
            model->HasPendingSizeChange = true;
    }
    Vexa::RebuildLayoutDueToScrollViewSizeChange();
}

// Answers false for a row that is not on show. That test comes first, so a size that is not finite
// throws only for a visible row.
bool MultiplePrefabsModified::HandleSizeChangeRequest(Engine::RectTransform* rowRoot, float newSize) {
    auto* vh = GetItemViewsHolderIfVisible(rowRoot);
    if (!vh)
        return false;
    if (!std::isfinite(newSize))
        throw std::invalid_argument(
            "MultiplePrefabsModified.HandleSizeChangeRequest: the size must be finite");
    RequestChangeItemSizeAndUpdateLayout(vh, newSize, false, true);
    return true;
}

// Measures the row from its children and applies the result, for callers that changed the content
// but do not know the new height.
bool MultiplePrefabsModified::HandleHeightChangeRequest(Engine::RectTransform* rowRoot) {
    auto* vh = GetItemViewsHolderIfVisible(rowRoot);
    return vh && HandleSizeChangeRequest(rowRoot, vh->GetHeight(_Params.peddingHeight, _Params.peddingButtom,
                                                                _Params.peddingTop));
}

void MultiplePrefabsModified::ScrollToGroup(int groupIndex, float offset, float pivot) {
    ScrollTo(groupIndex, offset, pivot);
}

void MultiplePrefabsModified::UpdateAllActiveItem() {
    // Copied because a callback may change the visible list while it is being walked; the shared
    // pointers also keep the holders alive meanwhile.
    const auto snapshot = *GetVisibleItems();
    for (const auto& vh : snapshot) {
        // A callback that changed the list has shown its rows anew.
        if (!IsAlive() || !IsShown(vh.get()))
            continue;
        auto holder = std::static_pointer_cast<MultiplePrefabsHodler>(vh);
        if (!holder->placeholder && onUpdateViewsHolder)
            onUpdateViewsHolder(holder, (*Data)[vh->ItemIndex()]);
    }
}

void MultiplePrefabsModified::LockOrUnlock(bool locked) {
    _Params.lockVexaState =
        locked ? Com::Carrowin::Vexa::Core::EVexaState::Lock : Com::Carrowin::Vexa::Core::EVexaState::Normal;
}

void MultiplePrefabsModified::SetLockDic(int type) {
    // The cast would take any int, so the range is tested first; a rejected value leaves lockDir
    // as it was.
    if (type < 0 || type > 2)
        throw std::invalid_argument("MultiplePrefabsModified.SetLockDic: the direction must be 0, 1 or 2");
    _Params.lockDir = static_cast<Com::Carrowin::Vexa::Core::ELockDir>(type);
}

// The drag handlers look at progress before they consider pull, so pull never runs unless progress
// is set as well.
void MultiplePrefabsModified::InitPullAction(std::function<void(double, double)> progress,
                                             std::function<void()> pull) {
    onTopPullProgressCallback = std::move(progress);
    onTopPullCallback = std::move(pull);
}

void MultiplePrefabsModified::InitDragAction(DragCallback begin, DragCallback drag, DragCallback end) {
    onBeginDragEvent = std::move(begin);
    onDragEvent = std::move(drag);
    onEndDragEvent = std::move(end);
}

// Each drag handler calls this after its pull handling and before its own drag event.
void MultiplePrefabsModified::Scrolled() {
    if (onScrolledCallback)
        onScrolledCallback(GetNormalizedPosition(), GetContentSize());
}

void MultiplePrefabsModified::OnBeginDrag(PointerEventData& e) {
    Vexa::OnBeginDrag(e);
    // A pull counts only at normalized position 1. The callback gets the pointer's position, not
    // the distance pulled, so the receiver has to work out the difference itself.
    if (GetNormalizedPosition() == 1 && onTopPullProgressCallback) {
        onTopPullProgressCallback(e.position.x, e.position.y);
        SetInertia(false);
        // Records that inertia was turned off here and has to be turned on again, by leaving the
        // end in OnDrag or by releasing in OnEndDrag.
        unlockInertia = true;
    }
    Scrolled();
    if (onBeginDragEvent)
        onBeginDragEvent(e.position, GetNormalizedPosition());
}

void MultiplePrefabsModified::OnDrag(PointerEventData& e) {
    Vexa::OnDrag(e);
    if (GetNormalizedPosition() == 1) {
        if (onTopPullProgressCallback) {
            onTopPullProgressCallback(e.position.x, e.position.y);
            // A drag may reach the end midway, without having begun there. The flag keeps
            // SetInertia from being called again at every move.
            if (!unlockInertia) {
                SetInertia(false);
                unlockInertia = true;
            }
        }
    } else if (unlockInertia) {
        SetInertia(true);
        unlockInertia = false;
    }
    Scrolled();
    if (onDragEvent)
        onDragEvent(e.position, GetNormalizedPosition());
}

void MultiplePrefabsModified::OnEndDrag(PointerEventData& e) {
    Vexa::OnEndDrag(e);
    if (GetNormalizedPosition() == 1 && onTopPullProgressCallback) {
        // Inertia is restored before the pull action runs, so the action finds the list in its
        // normal state.
        SetInertia(true);
        unlockInertia = false;
        if (onTopPullCallback)
            onTopPullCallback();
    } else if (unlockInertia) {
        SetInertia(true);
        unlockInertia = false;
    }
    Scrolled();
    if (onEndDragEvent)
        onEndDragEvent(e.position, GetNormalizedPosition());
}

// --- command ----------------------------------------------------------------

MultiplePrefabsModified* MultiplePrefabsCommand::Multiple() const {
    // For calls that cannot go on without an adapter: they get an exception here instead of a null
    // pointer.
    if (MultiplePrefabsModified* m = multipleModified.Get())
        return m;
    throw std::runtime_error(kNotInitialised);
}

void MultiplePrefabsCommand::Start() {
    // The flag is read only now, so setting it later adds no tap control. The control is given the
    // adapter linked at this moment; without one its OnPointerDown does nothing.
    if (isClickStopScroll && gameObject()) {
        auto* control = gameObject()->AddComponent<CtrlVexaStopScroll>();
        control->Init(multipleModified.Get());
    }
}

// Sets in code what a layout sets through the two links. It has to come before InitMultipleVexa if
// those links are empty.
void MultiplePrefabsCommand::InitCommand(MultiplePrefabsModified* modified, MultiplePrefabsEntry* entry) {
    multipleModified = modified;
    multipleEntry = entry;
}

void MultiplePrefabsCommand::InitMultipleVexa(int num, RowFill updateAction) {
    // The entry is checked before anything is stored, so a failed call leaves the command
    // unchanged.
    MultiplePrefabsEntry* e = multipleEntry.Get();
    if (!e)
        throw std::runtime_error(kNotInitialised);
    // Stored as well as requested below, because the entry reads it again in
    // OnAllAdaptersInitialized to apply the starting count.
    beginCount = num;
    updateViewsHolderAction = std::move(updateAction);
    if (MultiplePrefabsModified* adapter = multipleModified.Get()) {
        // The callbacks live in the adapter and may outlast this command, so each one tests this
        // reference before it touches the command.
        const Engine::Ref<Engine::Component> self(this);
        adapter->onUpdateViewsHolder = [self, this](auto vh, auto model) {
            if (self)
                UpdateViewsHolder(vh, model);
        };
        adapter->onItemSizeChangeHodler = [self, this](auto vh) {
            if (self)
                OnItemSizeChanged(vh);
        };
    }
    e->Init(this, nullptr, nullptr, nullptr);
    // Comes last: rows may be filled as soon as the count changes, and by then the callbacks and
    // the fill action must be in place.
    RequestChangeItemCountToSpecified(num);
}

void MultiplePrefabsCommand::UpdateViewsHolder(const std::shared_ptr<MultiplePrefabsHodler>& vh,
                                               const std::shared_ptr<MultiplePrefabsModel>& model) {
    if (!vh || !model)
        return;
    // Filling a row may change its height, so it is flagged whatever the action does.
    // UpdateTypedViewsHolder tests the flag right after this returns.
    model->HasPendingHeightChange = true;
    if (updateViewsHolderAction)
        updateViewsHolderAction(vh->ItemIndex(), vh->prefabIndex, vh->root.Get());
}

void MultiplePrefabsCommand::OnItemSizeChanged(const std::shared_ptr<MultiplePrefabsHodler>& vh) {
    if (vh && itemSizeChangedAction)
        itemSizeChangedAction(vh->ItemIndex(), vh->prefabIndex, vh->root.Get());
}

void MultiplePrefabsCommand::OnInsertItemsRequest(int index, int count) {
    if (!multipleModified || !multipleEntry)
        throw std::runtime_error(kNotInitialised);
    multipleEntry->OnInsertItemsRequest(multipleModified.Get(), index, count);
}

void MultiplePrefabsCommand::OnRemoveItemsRequest(int index, int count) {
    if (!multipleModified || !multipleEntry)
        throw std::runtime_error(kNotInitialised);
    multipleEntry->OnRemoveItemsRequest(multipleModified.Get(), index, count);
}

// Fills a single row again; a row that is not on show is ignored, as it is filled when it next
// appears.
void MultiplePrefabsCommand::RefreshOneItem(Engine::RectTransform* rowRoot) {
    MultiplePrefabsModified* adapter = Multiple();
    auto* vh = adapter->GetItemViewsHolderIfVisible(rowRoot);
    if (!vh || !adapter->Data)
        return;
    auto holder = adapter->SharedHolder(vh);
    auto model = (*adapter->Data)[vh->ItemIndex()];
    if (updateViewsHolderAction) {
        UpdateViewsHolder(holder, model);
    } else {
        // UpdateViewsHolder sets this flag itself; without a fill action the adapter's callback is
        // used directly, so it is set by hand.
        model->HasPendingHeightChange = true;
        if (adapter->onUpdateViewsHolder)
            adapter->onUpdateViewsHolder(holder, model);
    }
}

// Calls the fill action directly, without flagging the models, so it suits changes that leave row
// heights alone. Unlike the calls that use Multiple, it returns quietly when there is no adapter.
void MultiplePrefabsCommand::UpdateAllActiveItem() {
    MultiplePrefabsModified* adapter = multipleModified.Get();
    if (!adapter || !updateViewsHolderAction)
        return;
    const auto snapshot = *adapter->GetVisibleItems();
    for (const auto& vh : snapshot) {
        auto holder = std::static_pointer_cast<MultiplePrefabsHodler>(vh);
        // Holders without a root, such as placeholders, have nothing to fill.
        if (holder->root)
            updateViewsHolderAction(holder->ItemIndex(), holder->prefabIndex, holder->root.Get());
    }
}

// Counts one spacing per row, the last included: three rows of 100 with a spacing of 10 give 330.
double MultiplePrefabsCommand::GetAllActiveItemHeight() {
    MultiplePrefabsModified* adapter = Multiple();
    double sum = 0;
    for (const auto& vh : *adapter->GetVisibleItems()) {
        if (vh->root)
            sum += vh->root->rect().height + adapter->_Params.ContentSpacing;
    }
    return sum;
}

void MultiplePrefabsCommand::ScrollToGroup(int itemIndex, float durationTime, float offset, float pivot,
                                           std::function<void()> callback) {
    // SmoothScrollTo takes a progress function, so the plain callback is wrapped in one.
    Multiple()->SmoothScrollTo(itemIndex, durationTime, offset, pivot,
                               ProgressCallingAtEnd(std::move(callback)), false);
}

double MultiplePrefabsCommand::GetNormalizedPosition() {
    return Multiple()->GetNormalizedPosition();
}

void MultiplePrefabsCommand::SetNormalizedPosition(double value) {
    Multiple()->SetNormalizedPosition(value);
}

double MultiplePrefabsCommand::GetItemSizeCumulative(int itemIndex) {
    MultiplePrefabsModified* adapter = Multiple();
    // Gives 0 while the adapter has no item descriptor yet.
    return adapter->ItemsDesc() ? adapter->ItemsDesc()->GetItemSizeCumulative(itemIndex, true) : 0;
}

double MultiplePrefabsCommand::ContentSize() {
    return Multiple()->GetContentSize();
}

// --- entry ------------------------------------------------------------------

std::shared_ptr<MultiplePrefabsModel> MultiplePrefabsEntry::CreateMultipleModel(int index) {
    auto model = std::make_shared<MultiplePrefabsModel>();
    // Without a function every item uses template 0. The index is not checked here;
    // CreateTypedViewsHolder answers an unusable one with a placeholder.
    model->prefabIndex = getPrefabIndexFunc ? getPrefabIndexFunc(index) : 0;
    return model;
}

void MultiplePrefabsEntry::OnInsertItemsRequest(MultiplePrefabsModified* adapter, int index, int count) {
    if (!adapter || !adapter->Data)
        throw std::runtime_error(kNotInitialised);
    std::vector<std::shared_ptr<MultiplePrefabsModel>> models;
    // Models are made for the positions they will take: index 5 with count 3 asks for 5, 6 and 7.
    // A count of zero or less adds nothing.
    for (int i = 0; i < count; ++i)
        models.push_back(CreateMultipleModel(index + i));
    // Without a drawer the end edge is not frozen.
    adapter->Data->InsertItems(index, std::move(models), _Drawer ? _Drawer->freezeEndEdge : false);
}

void MultiplePrefabsEntry::OnRemoveItemsRequest(MultiplePrefabsModified* adapter, int index, int count) {
    if (!adapter || !adapter->Data)
        throw std::runtime_error(kNotInitialised);
    adapter->Data->RemoveItems(index, count, _Drawer ? _Drawer->freezeEndEdge : false);
}

void MultiplePrefabsEntry::OnAllAdaptersInitialized() {
    BaseEntry::OnAllAdaptersInitialized();
    // Copied into the params because the adapter's twin passes read it there, and done before the
    // first count request below.
    if (!_Adapters.empty() && _Adapters.front())
        _Adapters.front()->_Params.freezeContentEndEdgeOnCountChange = _Drawer->freezeEndEdge;
    _Drawer->RequestChangeItemCountToSpecified(_Drawer->beginCount);
}

void MultiplePrefabsEntry::OnAddItemRequested(MultiplePrefabsModified* adapter, int index) {
    adapter->Data->InsertOne(index, CreateMultipleModel(index), _Drawer->freezeEndEdge);
}

void MultiplePrefabsEntry::OnRemoveItemRequested(MultiplePrefabsModified* adapter, int index) {
    // An empty list has nothing to remove, so the request is dropped.
    if (adapter->Data->Count() >= 1)
        adapter->Data->RemoveOne(index, _Drawer->freezeEndEdge);
}

void MultiplePrefabsEntry::OnItemCountChangeRequested(MultiplePrefabsModified* adapter, int count) {
    std::vector<std::shared_ptr<MultiplePrefabsModel>> models;
    // A negative count cast to size_t would become a huge number, hence the lower bound of 0. The
    // loop then makes no models and the list is emptied.
    models.reserve(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        models.push_back(CreateMultipleModel(i));
    // Replaces every model, so state kept in the old ones is lost. Assigning List does not tell
    // the adapter, which is why the notification must follow.
    adapter->Data->List = std::move(models);
    adapter->Data->NotifyListChangedExternally(_Drawer->freezeEndEdge);
}

// --- tap to stop --------------------------------------------------------------

void CtrlVexaStopScroll::OnPointerDown(PointerEventData&) {
    MultiplePrefabsModified* adapter = multipleModified.Get();
    if (!adapter)
        return;
    const Engine::Vector2 v = adapter->Velocity();
    // Only speed along the scrolling axis counts, and a list already at rest is left alone.
    if ((adapter->IsHorizontal() ? v.x : v.y) != 0)
        adapter->StopMovement();
}

}  // namespace TesselFrameWork::Vexa
