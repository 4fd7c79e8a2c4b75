// The content-sized list: rows take the height of their content. A row's
// height is the sum of its root's active direct children plus the padding
// height; a content-size fitter on the row root (optional: every use tests
// for it) is switched on only while the row is re-measured. Main thread only.
#pragma once

#include <functional>
#include <memory>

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
    void UpdateTypedViewsHolder(ContentSizeItemViewHolder& vh) override;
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

class ContentSizeEntry : public BaseEntry<ContentSizeCommand, ContentSizeModified> {
  public:
    using BaseEntry::OnAddItemRequested;
    using BaseEntry::OnItemCountChangeRequested;
    using BaseEntry::OnRemoveItemRequested;
    void OnAllAdaptersInitialized() override;
    void OnAddItemRequested(ContentSizeModified* adapter, int index) override;
    void OnRemoveItemRequested(ContentSizeModified* adapter, int index) override;
    void OnItemCountChangeRequested(ContentSizeModified* adapter, int count) override;
    void OnFreezeContentEndEdgeToggleValueChanged(bool isOn);
};

// Scroll-by-delta of a smooth scroll shared by the content-sized and
// multi-template commands: `callback` runs when the progress is exactly 1.
std::function<bool(float)> ProgressCallingAtEnd(std::function<void()> callback);

}  // namespace TesselFrameWork::Vexa
