// The content-sized list: rows take the height of their content. A row's
// height is the sum of its root's active direct children plus the padding
// height; a content-size fitter on the row root (optional: every use tests
// for it) is switched on only while the row is re-measured. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/ui/Layout.h"
#include "widgets/lists/BaseCommand.h"
#include "widgets/lists/vexa/DataHelpers.h"

namespace TesselFrameWork::Vexa {

using Com::Carrowin::Vexa::Core::BaseItemViewsHolder;

class ContentSizeParams : public Com::Carrowin::Vexa::Core::BaseParamsWithPrefab {
  public:
    bool freezeContentEndEdgeOnCountChange = false;
    float peddingHeight = 0;
};

class ContentSizeItemModel {
  public:
    bool HasPendingSizeChange = true;
    bool HasPendingHeightChange = true;
};

class ContentSizeItemViewHolder : public BaseItemViewsHolder {
  public:
    Engine::Ref<Engine::UI::ContentSizeFitter> contentSizeFitter;
    // Finds the root's fitter (when there is one) and switches it off.
    void CollectViews() override;
    // Marks the row for rebuild and switches its fitter on (when there is one).
    void MarkForRebuild() override;
    // The heights of the root's active direct children, plus `pedding`.
    float GetHeight(float pedding) const;
    void MarkForTotalHeightRebuild(float pedding);
    void DisableFitter();
};

class ContentSizeEntry;

class ContentSizeModified
    : public Com::Carrowin::Vexa::Core::Vexa<ContentSizeParams, ContentSizeItemViewHolder> {
  public:
    // Scripts meet the rows as row holders of the base kind.
    using Holder = std::shared_ptr<BaseItemViewsHolder>;
    std::function<void(Holder)> onCreateViewsHolder;
    std::function<void(Holder, std::shared_ptr<ContentSizeItemModel>)> onUpdateViewsHolder;
    std::function<void(Holder)> onItemIndexChangedDueInsertOrRemove;
    std::function<void(Engine::Vector2, double)> onEndDragEvent;
    std::function<void(double, double)> onScrolledCallback;
    std::shared_ptr<Com::Carrowin::Vexa::Util::LazyDataHelper<ContentSizeItemModel>> LazyData;

    void Init() override;
    std::shared_ptr<ContentSizeItemModel> CreateContentSizeItemModel(int itemIndex);
    bool HandleSizeChangeRequest(Engine::RectTransform* rowRoot, float newSize);
    bool HandleHeightChangeRequest(Engine::RectTransform* rowRoot);
    void OnExpandedStateChanged(Engine::RectTransform*, bool) {}
    void ScrollToGroup(int groupIndex, float normalizedOffsetFromViewportStart = 0,
                       float normalizedPositionOfItemPivotToUse = 0);
    void OnEndDrag(Engine::EventSystems::PointerEventData& eventData) override;

  protected:
    void OnFirstStart() override;
    std::shared_ptr<ContentSizeItemViewHolder> CreateTypedViewsHolder(int itemIndex) override;
    void OnTypedViewsHolderCreated(ContentSizeItemViewHolder& vh) override;
    void UpdateTypedViewsHolder(ContentSizeItemViewHolder& vh) override;
    void OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex, bool wasInsert,
                                             int removeOrInsertIndex) override;
    void OnItemHeightChangedPreTwinPass(BaseItemViewsHolder& vh) override;
    void RebuildLayoutDueToScrollViewSizeChange() override;
};

// The content-height variant's row holder: a content-sized row holder with nothing added.
class SpecialContentSizeItemViewHolder : public ContentSizeItemViewHolder {};

// The content-height variant of the content-sized adapter. It differs in that
// a row's pending height change is served before its pending size change (the
// row is measured from its children first), it has no drag-end callbacks, it
// has `RefrushVexa`, and its initialisation also makes the empty `allWindIds`.
// Scripts do not see it, and no command initialises it: its entry does.
class SpecailContentSizeModified
    : public Com::Carrowin::Vexa::Core::Vexa<ContentSizeParams, SpecialContentSizeItemViewHolder> {
  public:
    using Holder = std::shared_ptr<BaseItemViewsHolder>;
    std::function<void(Holder)> onCreateViewsHolder;
    std::function<void(Holder, std::shared_ptr<ContentSizeItemModel>)> onUpdateViewsHolder;
    std::function<void(Holder)> onItemIndexChangedDueInsertOrRemove;
    std::shared_ptr<Com::Carrowin::Vexa::Util::LazyDataHelper<ContentSizeItemModel>> LazyData;
    std::shared_ptr<std::vector<int>> allWindIds;

    void Init() override;
    std::shared_ptr<ContentSizeItemModel> CreateContentSizeItemModel(int itemIndex);
    bool HandleSizeChangeRequest(Engine::RectTransform* rowRoot, float newSize);
    bool HandleHeightChangeRequest(Engine::RectTransform* rowRoot);
    void OnExpandedStateChanged(Engine::RectTransform*, bool) {}
    void ScrollToGroup(int groupIndex, float normalizedOffsetFromViewportStart = 0,
                       float normalizedPositionOfItemPivotToUse = 0);
    // A refresh keeping the start edge, velocity not kept.
    void RefrushVexa();

  protected:
    void OnFirstStart() override;
    std::shared_ptr<SpecialContentSizeItemViewHolder> CreateTypedViewsHolder(int itemIndex) override;
    void OnTypedViewsHolderCreated(SpecialContentSizeItemViewHolder& vh) override;
    void UpdateTypedViewsHolder(SpecialContentSizeItemViewHolder& vh) override;
    void OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex, bool wasInsert,
                                             int removeOrInsertIndex) override;
    void OnItemHeightChangedPreTwinPass(BaseItemViewsHolder& vh) override;
    void RebuildLayoutDueToScrollViewSizeChange() override;
};

class ContentSizeCommand : public BaseCommand {
  public:
    using RowFill = std::function<void(int, Engine::Transform*)>;
    using ModelFill =
        std::function<void(std::shared_ptr<BaseItemViewsHolder>, std::shared_ptr<ContentSizeItemModel>)>;
    bool freezeEndEdge = false;
    int beginCount = 8;
    RowFill updateViewsHolderAction;
    ModelFill updateViewsHolderModelAction;
    Engine::Ref<ContentSizeModified> modified;
    Engine::Ref<ContentSizeEntry> entry;

    using BaseCommand::RequestChangeItemCountToSpecified;
    void RequestChangeItemCountToSpecified() { RequestChangeItemCountToSpecified(beginCount); }
    void InitVexa(int num, RowFill updateAction = nullptr);
    void InitViewVexa(int num, ModelFill updateModelAction);
    void UpdateViewsHolder(const std::shared_ptr<BaseItemViewsHolder>& vh,
                           const std::shared_ptr<ContentSizeItemModel>& model);
    // Sum over the visible rows of (row height + spacing).
    virtual double GetAllActiveItemHeight();
    // A smooth scroll to the item; the callback runs when the progress is exactly 1.
    virtual void ScrollToGroup(int itemIndex = 0, float durationTime = 0.1f,
                               float normalizedOffsetFromViewportStart = 0,
                               float normalizedPositionOfItemPivotToUse = 0,
                               std::function<void()> callback = nullptr);
    void SetItemHight(Engine::RectTransform* rowRoot);
    void RefreshItem(Engine::RectTransform* rowRoot);
    void RefreshItemModel(Engine::RectTransform* rowRoot);

    ContentSizeModified* Modified() const;

  private:
    void ModelHandler(const std::shared_ptr<BaseItemViewsHolder>& vh,
                      const std::shared_ptr<ContentSizeItemModel>& model);
    void Initialise(int num, std::function<void(ContentSizeModified&)> hook);
};

// What both content-sized entries do with the command's requests: each
// changes the rows' models, the end edge following the command's `freezeEndEdge`.
template <typename TAdapter>
class ContentSizeEntryOf : public BaseEntry<ContentSizeCommand, TAdapter> {
    using Base = BaseEntry<ContentSizeCommand, TAdapter>;

  public:
    using Base::OnAddItemRequested;
    using Base::OnItemCountChangeRequested;
    using Base::OnRemoveItemRequested;
    void OnAddItemRequested(TAdapter* adapter, int index) override {
        adapter->LazyData->InsertItems(index, 1, this->_Drawer->freezeEndEdge);
    }
    void OnRemoveItemRequested(TAdapter* adapter, int index) override {
        if (adapter->LazyData->Count() >= 1)
            adapter->LazyData->RemoveItems(index, 1, this->_Drawer->freezeEndEdge);
    }
    void OnItemCountChangeRequested(TAdapter* adapter, int count) override {
        adapter->LazyData->ResetItems(count, this->_Drawer->freezeEndEdge);
    }
    void OnFreezeContentEndEdgeToggleValueChanged(bool isOn) {
        if (!this->_Adapters.empty() && this->_Adapters.front())
            this->_Adapters.front()->_Params.freezeContentEndEdgeOnCountChange = isOn;
    }
};

class ContentSizeEntry : public ContentSizeEntryOf<ContentSizeModified> {
  public:
    // Copies the freeze flag and asks for `beginCount` before subscribing to the requests.
    void OnAllAdaptersInitialized() override;
};

class SpecailContentSizeEntry : public ContentSizeEntryOf<SpecailContentSizeModified> {
  public:
    // Subscribes to the requests, then copies the freeze flag and asks for `beginCount`.
    void OnAllAdaptersInitialized() override;
};

// Scroll-by-delta of a smooth scroll shared by the content-sized and
// multi-template commands: `callback` runs when the progress is exactly 1.
std::function<bool(float)> ProgressCallingAtEnd(std::function<void()> callback);

}  // namespace TesselFrameWork::Vexa
