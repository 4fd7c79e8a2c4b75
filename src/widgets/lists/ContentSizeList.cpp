#include "widgets/lists/ContentSizeList.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork::Vexa {

std::function<bool(float)> ProgressCallingAtEnd(std::function<void()> callback) {
    return [callback = std::move(callback)](float progress) {
        if (progress == 1.0f && callback)
            callback();
        return true;
    };
}

// --- holder -----------------------------------------------------------------

void ContentSizeItemViewHolder::CollectViews() {
    BaseItemViewsHolder::CollectViews();
    contentSizeFitter = root ? root->gameObject()->GetComponent<Engine::UI::ContentSizeFitter>() : nullptr;
    DisableFitter();
}

void ContentSizeItemViewHolder::DisableFitter() {
    if (auto* fitter = contentSizeFitter.Get(); fitter && fitter->Enabled())
        fitter->SetEnabled(false);
}

void ContentSizeItemViewHolder::MarkForRebuild() {
    BaseItemViewsHolder::MarkForRebuild();
    if (auto* fitter = contentSizeFitter.Get())
        fitter->SetEnabled(true);
}

float ContentSizeItemViewHolder::GetHeight(float pedding) const {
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
    if (Engine::RectTransform* r = root.Get())
        r->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, GetHeight(pedding));
    MarkForRebuild();
}

// --- adapter ----------------------------------------------------------------

void ContentSizeModified::OnFirstStart() {
    if (!IsInitialized())
        SetEnabled(false);
}

void ContentSizeModified::Init() {
    LazyData = std::make_shared<Com::Carrowin::Vexa::Util::LazyDataHelper<ContentSizeItemModel>>(
        this, [this](int index) { return CreateContentSizeItemModel(index); });
    VexaCore::Init();
}

std::shared_ptr<ContentSizeItemModel> ContentSizeModified::CreateContentSizeItemModel(int) {
    return std::make_shared<ContentSizeItemModel>();
}

std::shared_ptr<ContentSizeItemViewHolder> ContentSizeModified::CreateTypedViewsHolder(int itemIndex) {
    auto vh = std::make_shared<ContentSizeItemViewHolder>();
    vh->Init(_Params.itemPrefab.Get(), itemIndex, true, true);
    if (onCreateViewsHolder)
        onCreateViewsHolder(vh);
    return vh;
}

void ContentSizeModified::UpdateTypedViewsHolder(ContentSizeItemViewHolder& vh) {
    auto model = LazyData->GetOrCreate(vh.ItemIndex());
    if (onUpdateViewsHolder)
        onUpdateViewsHolder(SharedHolder(&vh), model);
    vh.DisableFitter();
    if (model->HasPendingSizeChange) {
        // Without a fitter the row is still measured from its children.
        if (vh.contentSizeFitter)
            vh.MarkForRebuild();
        else
            vh.MarkForTotalHeightRebuild(_Params.peddingHeight);
        ScheduleComputeVisibilityTwinPass(_Params.freezeContentEndEdgeOnCountChange);
    } else if (model->HasPendingHeightChange) {
        vh.MarkForTotalHeightRebuild(_Params.peddingHeight);
        ScheduleComputeVisibilityTwinPass(_Params.freezeContentEndEdgeOnCountChange);
    }
}

void ContentSizeModified::OnItemHeightChangedPreTwinPass(BaseItemViewsHolder& vh) {
    Vexa::OnItemHeightChangedPreTwinPass(vh);
    auto& holder = static_cast<ContentSizeItemViewHolder&>(vh);
    if (vh.ItemIndex() >= 0 && vh.ItemIndex() < LazyData->Count()) {
        auto model = LazyData->GetOrCreate(vh.ItemIndex());
        model->HasPendingSizeChange = false;
        model->HasPendingHeightChange = false;
    }
    holder.DisableFitter();
}

void ContentSizeModified::OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex,
                                                              bool wasInsert, int index) {
    Vexa::OnItemIndexChangedDueInsertOrRemove(vh, oldIndex, wasInsert, index);
    if (onItemIndexChangedDueInsertOrRemove)
        onItemIndexChangedDueInsertOrRemove(SharedHolder(&vh));
    vh.MarkForRebuild();
    ScheduleComputeVisibilityTwinPass(_Params.freezeContentEndEdgeOnCountChange);
}

void ContentSizeModified::RebuildLayoutDueToScrollViewSizeChange() {
    if (LazyData) {
        for (const auto& model : LazyData->GetEnumerableExistingItems())
            model->HasPendingSizeChange = true;
    }
    Vexa::RebuildLayoutDueToScrollViewSizeChange();
}

bool ContentSizeModified::HandleSizeChangeRequest(Engine::RectTransform* rowRoot, float newSize) {
    auto* vh = GetItemViewsHolderIfVisible(rowRoot);
    if (!vh)
        return false;
    if (!std::isfinite(newSize))
        throw std::invalid_argument("ContentSizeModified.HandleSizeChangeRequest: the size must be finite");
    RequestChangeItemSizeAndUpdateLayout(vh, newSize, false, true);
    return true;
}

bool ContentSizeModified::HandleHeightChangeRequest(Engine::RectTransform* rowRoot) {
    auto* vh = GetItemViewsHolderIfVisible(rowRoot);
    return vh && HandleSizeChangeRequest(rowRoot, vh->GetHeight(_Params.peddingHeight));
}

void ContentSizeModified::ScrollToGroup(int groupIndex, float offset, float pivot) {
    ScrollTo(groupIndex, offset, pivot);
}

void ContentSizeModified::OnEndDrag(Engine::EventSystems::PointerEventData& e) {
    Vexa::OnEndDrag(e);
    const double position = GetNormalizedPosition();
    if (onScrolledCallback)
        onScrolledCallback(position, GetContentSize());
    if (onEndDragEvent)
        onEndDragEvent(e.position, position);
}

// --- command ----------------------------------------------------------------

ContentSizeModified* ContentSizeCommand::Modified() const {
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
    beginCount = num;
    ContentSizeModified* adapter =
        modified ? modified.Get() : e->gameObject()->GetComponent<ContentSizeModified>();
    if (adapter)
        hook(*adapter);
    e->Init(this, nullptr, nullptr, nullptr);
    RequestChangeItemCountToSpecified(num);
}

void ContentSizeCommand::InitVexa(int num, RowFill updateAction) {
    updateViewsHolderAction = std::move(updateAction);
    const Engine::Ref<Engine::Component> self(this);
    Initialise(num, [self, this](ContentSizeModified& adapter) {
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
    Modified()->HandleHeightChangeRequest(rowRoot);
}

void ContentSizeCommand::RefreshItem(Engine::RectTransform* rowRoot) {
    ContentSizeModified* adapter = Modified();
    if (auto* vh = adapter->GetItemViewsHolderIfVisible(rowRoot))
        UpdateViewsHolder(adapter->SharedHolder(vh), adapter->LazyData->GetOrCreate(vh->ItemIndex()));
}

void ContentSizeCommand::RefreshItemModel(Engine::RectTransform* rowRoot) {
    ContentSizeModified* adapter = Modified();
    if (auto* vh = adapter->GetItemViewsHolderIfVisible(rowRoot))
        ModelHandler(adapter->SharedHolder(vh), adapter->LazyData->GetOrCreate(vh->ItemIndex()));
}

// --- entry ------------------------------------------------------------------

void ContentSizeEntry::OnAllAdaptersInitialized() {
    if (auto* first = _Adapters.empty() ? nullptr : _Adapters.front().Get())
        first->_Params.freezeContentEndEdgeOnCountChange = _Drawer->freezeEndEdge;
    // Nobody listens yet at the first initialisation: this request reaches only handlers a script added.
    _Drawer->RequestChangeItemCountToSpecified(_Drawer->beginCount);
    BaseEntry::OnAllAdaptersInitialized();
}

void ContentSizeEntry::OnAddItemRequested(ContentSizeModified* adapter, int index) {
    adapter->LazyData->InsertItems(index, 1, _Drawer->freezeEndEdge);
}

void ContentSizeEntry::OnRemoveItemRequested(ContentSizeModified* adapter, int index) {
    if (adapter->LazyData->Count() >= 1)
        adapter->LazyData->RemoveItems(index, 1, _Drawer->freezeEndEdge);
}

void ContentSizeEntry::OnItemCountChangeRequested(ContentSizeModified* adapter, int count) {
    adapter->LazyData->ResetItems(count, _Drawer->freezeEndEdge);
}

void ContentSizeEntry::OnFreezeContentEndEdgeToggleValueChanged(bool isOn) {
    if (!_Adapters.empty() && _Adapters.front())
        _Adapters.front()->_Params.freezeContentEndEdgeOnCountChange = isOn;
}

}  // namespace TesselFrameWork::Vexa
