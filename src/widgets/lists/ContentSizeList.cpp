/*
 * Runs lists whose rows are as tall as their content. The command installs a fill callback on the
 * adapter, lets the entry initialise it, then asks for the item count. When a row is updated, the
 * adapter fetches its model, runs the fill callback, and, if the model has a pending flag, marks
 * the row for measuring and schedules a twin pass. The height-changed hook then clears the flags
 * and switches the fitter off again. Both adapters share this through the templates below, which
 * rely on LazyData having been made by Init.
 */
#include "widgets/lists/ContentSizeList.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork::Vexa {

std::function<bool(float)> ProgressCallingAtEnd(std::function<void()> callback) {
    return [callback = std::move(callback)](float progress) {
        // The comparison is exact, so a progress of 0.999 does not run the callback; an empty
        // callback is allowed.
        if (progress == 1.0f && callback)
            callback();
        return true;
    };
}

// --- holder -----------------------------------------------------------------

void ContentSizeItemViewHolder::CollectViews() {
    BaseItemViewsHolder::CollectViews();
    // The fitter is looked up on the root object itself, not on its children, and the reference is
    // null when there is no root or no fitter. It starts switched off so that it acts only during
    // a measurement.
    contentSizeFitter = root ? root->gameObject()->GetComponent<Engine::UI::ContentSizeFitter>() : nullptr;
    DisableFitter();
}

void ContentSizeItemViewHolder::DisableFitter() {
    if (auto* fitter = contentSizeFitter.Get(); fitter && fitter->Enabled())
        fitter->SetEnabled(false);
}

void ContentSizeItemViewHolder::MarkForRebuild() {
    BaseItemViewsHolder::MarkForRebuild();
    // The fitter stays on after this call; RowMeasured or the next UpdateRow switches it off.
    if (auto* fitter = contentSizeFitter.Get())
        fitter->SetEnabled(true);
}

float ContentSizeItemViewHolder::GetHeight(float pedding) const {
    // Active children of 40 and 60, an inactive one of 30 and a padding of 10 give 110. Gaps
    // between children are not counted, and without a root the result is the padding alone.
    float sum = 0;
    if (Engine::RectTransform* r = root.Get()) {
        for (int i = 0; i < r->ChildCount(); ++i) {
            Engine::Transform* child = r->GetChild(i);
            if (!child->gameObject()->ActiveSelf())
                continue;
            if (auto* rect = dynamic_cast<Engine::RectTransform*>(child))
                sum += rect->rect().height;
        }
    }
    return sum + pedding;
}

void ContentSizeItemViewHolder::MarkForTotalHeightRebuild(float pedding) {
    // The summed height is set before the row is marked, so the rebuild starts from the new size.
    // MarkForRebuild also switches on a fitter if the row has one.
    if (Engine::RectTransform* r = root.Get())
        r->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, GetHeight(pedding));
    MarkForRebuild();
}

// --- adapters ---------------------------------------------------------------
// The two content-sized adapters share their row handling; the content-height
// variant serves a pending height change first.

namespace {

template <typename A>
void MakeRowModels(A& adapter) {
    // The factory holds the adapter by reference, so a copy of LazyData kept elsewhere must not
    // create models after the adapter is gone.
    adapter.LazyData = std::make_shared<Com::Carrowin::Vexa::Util::LazyDataHelper<ContentSizeItemModel>>(
        &adapter, [&adapter](int index) { return adapter.CreateContentSizeItemModel(index); });
}

template <typename H, typename A>
std::shared_ptr<H> CreateRow(A& adapter, int itemIndex) {
    auto vh = std::make_shared<H>();
    vh->Init(adapter._Params.itemPrefab.Get(), itemIndex, true, true);
    return vh;
}

template <typename A>
void RowCreated(A& adapter, BaseItemViewsHolder& vh) {
    if (adapter.onCreateViewsHolder)
        adapter.onCreateViewsHolder(adapter.SharedHolder(&vh));
}

template <typename A>
void UpdateRow(A& adapter, ContentSizeItemViewHolder& vh, bool heightFirst) {
    // The fill callback runs before the flags are read, so it can set a flag to have its row
    // measured, or clear both to keep the current size.
    auto model = adapter.LazyData->GetOrCreate(vh.ItemIndex());
    if (adapter.onUpdateViewsHolder)
        adapter.onUpdateViewsHolder(adapter.SharedHolder(&vh), model);
    vh.DisableFitter();
    const bool size = model->HasPendingSizeChange;
    const bool height = model->HasPendingHeightChange;
    if (!size && !height)
        return;
    // A size change is measured by the row's fitter; without one (or for a
    // height change) the row is measured from its children.
    if (size && !(heightFirst && height) && vh.contentSizeFitter)
        vh.MarkForRebuild();
    else
        vh.MarkForTotalHeightRebuild(adapter._Params.peddingHeight);
    adapter.ScheduleComputeVisibilityTwinPass(adapter._Params.freezeContentEndEdgeOnCountChange);
}

template <typename A>
void RowMeasured(A& adapter, BaseItemViewsHolder& vh) {
    // The holder's index can lie outside the current items; the check keeps GetOrCreate from being
    // asked for a model that has no item. Clearing the flags stops the next update from measuring
    // the row again.
    if (vh.ItemIndex() >= 0 && vh.ItemIndex() < adapter.LazyData->Count()) {
        auto model = adapter.LazyData->GetOrCreate(vh.ItemIndex());
        model->HasPendingSizeChange = false;
        model->HasPendingHeightChange = false;
    }
    // The cast holds because both adapters create only ContentSizeItemViewHolder or a class
    // derived from it.
    static_cast<ContentSizeItemViewHolder&>(vh).DisableFitter();
}

template <typename A>
void RowShifted(A& adapter, BaseItemViewsHolder& vh) {
    if (adapter.onItemIndexChangedDueInsertOrRemove)
        adapter.onItemIndexChangedDueInsertOrRemove(adapter.SharedHolder(&vh));
    // The row is marked directly, without touching the model's flags, and the twin pass is
    // scheduled so that the new measurement is taken up.
    vh.MarkForRebuild();
    adapter.ScheduleComputeVisibilityTwinPass(adapter._Params.freezeContentEndEdgeOnCountChange);
}

template <typename A>
void RemeasureAll(A& adapter) {
    // Only models that already exist need the flag, since a new one starts with it set. Before
    // Init there is no LazyData and nothing to do.
    if (adapter.LazyData) {
        for (const auto& model : adapter.LazyData->GetEnumerableExistingItems())
            model->HasPendingSizeChange = true;
    }
}

template <typename A>
bool ResizeRow(A& adapter, Engine::RectTransform* rowRoot, float newSize) {
    auto* vh = adapter.GetItemViewsHolderIfVisible(rowRoot);
    // Visibility is tested before the size, so a non-finite size throws only for a visible row;
    // for any other row the answer is false.
    if (!vh)
        return false;
    if (!std::isfinite(newSize))
        throw std::invalid_argument("ContentSizeModified.HandleSizeChangeRequest: the size must be finite");
    adapter.RequestChangeItemSizeAndUpdateLayout(vh, newSize, false, true);
    return true;
}

template <typename A>
bool RemeasureRow(A& adapter, Engine::RectTransform* rowRoot) {
    auto* vh = adapter.GetItemViewsHolderIfVisible(rowRoot);
    // The height is summed from the children and applied at once, without the fitter or the
    // pending flags.
    return vh && ResizeRow(adapter, rowRoot, vh->GetHeight(adapter._Params.peddingHeight));
}

}  // namespace

void ContentSizeModified::OnFirstStart() {
    // An adapter that starts before its entry has initialised it switches itself off; the entry's
    // InitAdapters enables it again just before calling Init.
    if (!IsInitialized())
        SetEnabled(false);
}

void ContentSizeModified::Init() {
    // The models must exist before the base initialises, because UpdateRow uses LazyData without
    // testing it.
    MakeRowModels(*this);
    VexaCore::Init();
}

std::shared_ptr<ContentSizeItemModel> ContentSizeModified::CreateContentSizeItemModel(int) {
    return std::make_shared<ContentSizeItemModel>();
}

std::shared_ptr<ContentSizeItemViewHolder> ContentSizeModified::CreateTypedViewsHolder(int itemIndex) {
    return CreateRow<ContentSizeItemViewHolder>(*this, itemIndex);
}

void ContentSizeModified::OnTypedViewsHolderCreated(ContentSizeItemViewHolder& vh) {
    RowCreated(*this, vh);
}

void ContentSizeModified::UpdateTypedViewsHolder(ContentSizeItemViewHolder& vh) {
    UpdateRow(*this, vh, false);
}

void ContentSizeModified::OnItemHeightChangedPreTwinPass(BaseItemViewsHolder& vh) {
    Vexa::OnItemHeightChangedPreTwinPass(vh);
    RowMeasured(*this, vh);
}

void ContentSizeModified::OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex,
                                                              bool wasInsert, int index) {
    Vexa::OnItemIndexChangedDueInsertOrRemove(vh, oldIndex, wasInsert, index);
    RowShifted(*this, vh);
}

void ContentSizeModified::RebuildLayoutDueToScrollViewSizeChange() {
    // The flags are set before the base rebuilds, so rows updated during the rebuild are already
    // due for measuring.
    RemeasureAll(*this);
    Vexa::RebuildLayoutDueToScrollViewSizeChange();
}

bool ContentSizeModified::HandleSizeChangeRequest(Engine::RectTransform* rowRoot, float newSize) {
    return ResizeRow(*this, rowRoot, newSize);
}

bool ContentSizeModified::HandleHeightChangeRequest(Engine::RectTransform* rowRoot) {
    return RemeasureRow(*this, rowRoot);
}

void ContentSizeModified::ScrollToGroup(int groupIndex, float offset, float pivot) {
    ScrollTo(groupIndex, offset, pivot);
}

void ContentSizeModified::OnEndDrag(Engine::EventSystems::PointerEventData& e) {
    Vexa::OnEndDrag(e);
    // Read after the base has handled the end of the drag, and only once, so both callbacks
    // receive the same position.
    const double position = GetNormalizedPosition();
    if (onScrolledCallback)
        onScrolledCallback(position, GetContentSize());
    if (onEndDragEvent)
        onEndDragEvent(e.position, position);
}

void SpecailContentSizeModified::OnFirstStart() {
    if (!IsInitialized())
        SetEnabled(false);
}

void SpecailContentSizeModified::Init() {
    MakeRowModels(*this);
    allWindIds = std::make_shared<std::vector<int>>();
    VexaCore::Init();
}

std::shared_ptr<ContentSizeItemModel> SpecailContentSizeModified::CreateContentSizeItemModel(int) {
    return std::make_shared<ContentSizeItemModel>();
}

std::shared_ptr<SpecialContentSizeItemViewHolder> SpecailContentSizeModified::CreateTypedViewsHolder(
    int itemIndex) {
    return CreateRow<SpecialContentSizeItemViewHolder>(*this, itemIndex);
}

void SpecailContentSizeModified::OnTypedViewsHolderCreated(SpecialContentSizeItemViewHolder& vh) {
    RowCreated(*this, vh);
}

void SpecailContentSizeModified::UpdateTypedViewsHolder(SpecialContentSizeItemViewHolder& vh) {
    // Passing true puts the height flag first: a new row, with both flags set, is summed from its
    // children even when it has a fitter.
    UpdateRow(*this, vh, true);
}

void SpecailContentSizeModified::OnItemHeightChangedPreTwinPass(BaseItemViewsHolder& vh) {
    Vexa::OnItemHeightChangedPreTwinPass(vh);
    RowMeasured(*this, vh);
}

void SpecailContentSizeModified::OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex,
                                                                     bool wasInsert, int index) {
    Vexa::OnItemIndexChangedDueInsertOrRemove(vh, oldIndex, wasInsert, index);
    RowShifted(*this, vh);
}

void SpecailContentSizeModified::RebuildLayoutDueToScrollViewSizeChange() {
    RemeasureAll(*this);
    Vexa::RebuildLayoutDueToScrollViewSizeChange();
}

bool SpecailContentSizeModified::HandleSizeChangeRequest(Engine::RectTransform* rowRoot, float newSize) {
    return ResizeRow(*this, rowRoot, newSize);
}

bool SpecailContentSizeModified::HandleHeightChangeRequest(Engine::RectTransform* rowRoot) {
    return RemeasureRow(*this, rowRoot);
}

void SpecailContentSizeModified::ScrollToGroup(int groupIndex, float offset, float pivot) {
    ScrollTo(groupIndex, offset, pivot);
}

void SpecailContentSizeModified::RefrushVexa() {
    Refresh(false, false);
}

// --- command ----------------------------------------------------------------

ContentSizeModified* ContentSizeCommand::Modified() const {
    // An assigned reference wins over the component on the command's own object. The component
    // found is not stored, so the lookup is repeated on each call.
    if (ContentSizeModified* m = modified.Get())
        return m;
    if (gameObject())
        if (auto* m = gameObject()->GetComponent<ContentSizeModified>())
            return m;
    throw std::runtime_error("ContentSizeCommand: the list has no ContentSizeModified adapter");
}

void ContentSizeCommand::Initialise(int num, std::function<void(ContentSizeModified&)> hook) {
    ContentSizeEntry* e =
        entry ? entry.Get() : (gameObject() ? gameObject()->GetComponent<ContentSizeEntry>() : nullptr);
    if (!e)
        throw std::runtime_error("ContentSizeCommand: the list has no ContentSizeEntry");
    // Set before the entry's Init, which may read it while announcing that all adapters are ready.
    beginCount = num;
    ContentSizeModified* adapter =
        modified ? modified.Get() : e->gameObject()->GetComponent<ContentSizeModified>();
    // The hook goes in before Init so that rows updated during initialisation already find their
    // fill callback. A missing adapter is passed over here, and the entry's Init reports it.
    if (adapter)
        hook(*adapter);
    e->Init(this, nullptr, nullptr, nullptr);
    // ContentSizeEntry sends its own first request before it subscribes, so this one is what
    // reaches its handlers. On a repeated call the entry's Init does nothing, but the new hook and
    // count still apply: 20 followed by 5 leaves 5 items.
    RequestChangeItemCountToSpecified(num);
}

void ContentSizeCommand::InitVexa(int num, RowFill updateAction) {
    updateViewsHolderAction = std::move(updateAction);
    const Engine::Ref<Engine::Component> self(this);
    Initialise(num, [self, this](ContentSizeModified& adapter) {
        // The adapter may outlive the command, so the callback uses this only while the reference
        // still holds. InitViewVexa sets the same member, and whichever ran last fills the rows.
        adapter.onUpdateViewsHolder = [self, this](auto vh, auto model) {
            if (self)
                UpdateViewsHolder(vh, model);
        };
    });
}

void ContentSizeCommand::InitViewVexa(int num, ModelFill updateModelAction) {
    updateViewsHolderModelAction = std::move(updateModelAction);
    const Engine::Ref<Engine::Component> self(this);
    Initialise(num, [self, this](ContentSizeModified& adapter) {
        adapter.onUpdateViewsHolder = [self, this](auto vh, auto model) {
            if (self)
                ModelHandler(vh, model);
        };
    });
}

void ContentSizeCommand::ModelHandler(const std::shared_ptr<BaseItemViewsHolder>& vh,
                                      const std::shared_ptr<ContentSizeItemModel>& model) {
    if (!vh || !model)
        return;
    // Both flags are raised before the fill runs, so each model-filled update is measured unless
    // the fill clears them. Rows filled through UpdateViewsHolder are measured only while a flag
    // is still pending.
    model->HasPendingSizeChange = true;
    model->HasPendingHeightChange = true;
    if (updateViewsHolderModelAction)
        updateViewsHolderModelAction(vh, model);
}

void ContentSizeCommand::UpdateViewsHolder(const std::shared_ptr<BaseItemViewsHolder>& vh,
                                           const std::shared_ptr<ContentSizeItemModel>&) {
    if (vh && updateViewsHolderAction)
        updateViewsHolderAction(vh->ItemIndex(), vh->root.Get());
}

double ContentSizeCommand::GetAllActiveItemHeight() {
    ContentSizeModified* adapter = Modified();
    double sum = 0;
    for (const auto& vh : *adapter->GetVisibleItems()) {
        // Spacing is added for each row, the last included: visible rows of 100 and 50 with a
        // spacing of 10 give 170.
        if (vh->root)
            sum += vh->root->rect().height + adapter->_Params.ContentSpacing;
    }
    return sum;
}

void ContentSizeCommand::ScrollToGroup(int itemIndex, float durationTime, float offset, float pivot,
                                       std::function<void()> callback) {
    Modified()->SmoothScrollTo(itemIndex, durationTime, offset, pivot,
                               ProgressCallingAtEnd(std::move(callback)), false);
}

void ContentSizeCommand::SetItemHight(Engine::RectTransform* rowRoot) {
    // The result is dropped, so a row that is not visible is ignored without notice.
    Modified()->HandleHeightChangeRequest(rowRoot);
}

void ContentSizeCommand::RefreshItem(Engine::RectTransform* rowRoot) {
    ContentSizeModified* adapter = Modified();
    // Runs the InitVexa fill again but does not measure; if the content's height changed,
    // SetItemHight has to follow.
    if (auto* vh = adapter->GetItemViewsHolderIfVisible(rowRoot))
        UpdateViewsHolder(adapter->SharedHolder(vh), adapter->LazyData->GetOrCreate(vh->ItemIndex()));
}

void ContentSizeCommand::RefreshItemModel(Engine::RectTransform* rowRoot) {
    ContentSizeModified* adapter = Modified();
    // Raises the model's flags and runs the model fill, but schedules no pass itself; flags left
    // set are served the next time the row is updated.
    if (auto* vh = adapter->GetItemViewsHolderIfVisible(rowRoot))
        ModelHandler(adapter->SharedHolder(vh), adapter->LazyData->GetOrCreate(vh->ItemIndex()));
}

// --- entries ------------------------------------------------------------------

void ContentSizeEntry::OnAllAdaptersInitialized() {
    // The flag is copied because the adapter reads it from its own parameters whenever it
    // schedules a twin pass.
    if (auto* first = _Adapters.empty() ? nullptr : _Adapters.front().Get())
        first->_Params.freezeContentEndEdgeOnCountChange = _Drawer->freezeEndEdge;
    // Nobody listens yet at the first initialisation: this request reaches only handlers a script added.
    _Drawer->RequestChangeItemCountToSpecified(_Drawer->beginCount);
    // The base adds handlers without removing earlier ones, so this must run once per entry; a
    // second run would apply each request twice.
    ContentSizeEntryOf::OnAllAdaptersInitialized();
}

// Here the handlers are in place before the request goes out, so beginCount takes effect: the
// default of 8 resets the models to 8 items. The freeze flag is copied before that request, so
// rows updated by the reset already follow it.
void SpecailContentSizeEntry::OnAllAdaptersInitialized() {
    ContentSizeEntryOf::OnAllAdaptersInitialized();
    if (auto* first = _Adapters.empty() ? nullptr : _Adapters.front().Get())
        first->_Params.freezeContentEndEdgeOnCountChange = _Drawer->freezeEndEdge;
    _Drawer->RequestChangeItemCountToSpecified(_Drawer->beginCount);
}

}  // namespace TesselFrameWork::Vexa
