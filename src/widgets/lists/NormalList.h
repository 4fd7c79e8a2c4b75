// The normal list: one row template, rows sized by the list's layout, each
// filled by one script callback (item index, row transform). Its adapter may
// hand mostly-vertical drags of a horizontal list to another list and pass
// wheel scrolls at its ends to a plain scroll view. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/math/Vector3.h"
#include "platform/ui/ScrollRect.h"
#include "widgets/lists/BaseCommand.h"
#include "widgets/lists/vexa/DataHelpers.h"
#include "widgets/lists/vexa/Snapper8.h"

namespace TesselFrameWork::Vexa {

using Com::Carrowin::Vexa::Core::BaseItemViewsHolder;
using Com::Carrowin::Vexa::Core::BaseParamsWithPrefab;

class NormalEntry;

// The adapter: turns list events into calls of the function members below. An empty member is
// skipped, so a script sets just the ones it needs.
class NormalModified : public Com::Carrowin::Vexa::Core::Vexa<BaseParamsWithPrefab, BaseItemViewsHolder> {
  public:
    // A row model without fields.
    class NormalItemModel {};
    using Holder = std::shared_ptr<BaseItemViewsHolder>;

    // With no link this list keeps its own drags; a vertical list keeps them even with one.
    Engine::Ref<NormalModified> vexaModified;
    // Gets the start and end of a drag after the script callbacks have run. A drag start handed to
    // vexaModified doesn't reach it.
    Engine::Ref<Com::Carrowin::Vexa::Core::Snapper8> snapper;
    Engine::Ref<Engine::UI::ScrollRect> parentScroll;
    std::function<void(Holder)> onCreateViewsHolder;
    // InitVexa overwrites this with a call into the command, so a handler set before it is lost.
    std::function<void(Holder, std::shared_ptr<NormalItemModel>)> onUpdateViewsHolder;
    std::function<void(Holder)> onItemIndexChangedDueInsertOrRemove;
    // Arguments are the normalized position and the stage of the drag: 0 at the start, 1 for a
    // move, 2 at the end.
    std::function<void(double, int)> onDragProgressCallback;
    std::function<void(Engine::Vector2, double)> onBeginDragCallback;
    std::function<void(Engine::Vector2, double)> onDragEvent;
    std::function<void(Engine::Vector2, double)> onEndDragEvent;
    std::shared_ptr<Com::Carrowin::Vexa::Util::LazyDataHelper<NormalItemModel>> LazyData;

    void Init() override;
    std::shared_ptr<NormalItemModel> CreateNormalItemModel(int itemIndex);
    // Both forms return false and change nothing when the row isn't visible. A literal nullptr
    // doesn't compile, as it fits both pointer types equally.
    bool HandleSizeChangeRequest(Engine::RectTransform* rowRoot, float newSize);
    bool HandleSizeChangeRequest(BaseItemViewsHolder* holder, float newSize);
    void RefreshViewHolderByIndex(int index);
    void RefreshVexa();
    void ScrollToGroup(int groupIndex, float normalizedOffsetFromViewportStart = 0,
                       float normalizedPositionOfItemPivotToUse = 0);
    void ScrollToPage(int index);

    void OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnScroll(Engine::EventSystems::PointerEventData& eventData) override;

  protected:
    void OnFirstStart() override;
    std::shared_ptr<BaseItemViewsHolder> CreateTypedViewsHolder(int itemIndex) override;
    void OnTypedViewsHolderCreated(BaseItemViewsHolder& vh) override;
    void UpdateTypedViewsHolder(BaseItemViewsHolder& vh) override;
    void OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex, bool wasInsert,
                                             int removeOrInsertIndex) override;

  private:
    bool HandsOver();
};

// The script's side of the list. updateViewsHolderAction gets rows as plain transforms, so scripts
// don't need the holder type.
class NormalCommand : public BaseCommand {
  public:
    // Read at the moment of each insert, removal or count change, so a new value takes effect with
    // the next one.
    bool freezeEndEdge = false;
    int beginCount = 8;
    std::function<void(int, Engine::Transform*)> updateViewsHolderAction;
    Engine::Ref<NormalModified> modified;
    Engine::Ref<NormalEntry> entry;

    using BaseCommand::RequestChangeItemCountToSpecified;
    // The using line above is needed: this overload would otherwise hide the base's one that takes
    // a count, and the call inside would not compile.
    void RequestChangeItemCountToSpecified() { RequestChangeItemCountToSpecified(beginCount); }
    void InitVexa(int num, std::function<void(int, Engine::Transform*)> updateAction);
    void UpdateViewsHolder(const std::shared_ptr<BaseItemViewsHolder>& vh,
                           const std::shared_ptr<NormalModified::NormalItemModel>& model);
    void AddItemRequest();
    void InsertItemRequest(int index);
    void RemoveItemRequest(int index);
    void StopMovement();
    void ScrollToGroup(int index = 0, float durtime = 0, std::function<void()> callback = nullptr);
    void RefreshOneItem(Engine::RectTransform* rowRoot);
    void UptateAllItem();
    int GetItemIndexInViewHolder(Engine::RectTransform* rowRoot);
    // Null when the item is out of view. Rows are recycled, so the transform may show another item
    // later; don't keep it.
    Engine::RectTransform* GetViewHolderByItemIndex(int index);

    // The adapter (the `modified` link, else the one on the command's object); throws when none.
    NormalModified* Modified() const;
};

// Answers item requests by editing LazyData rather than the rows, so the models and the item count
// stay in step.
class NormalEntry : public BaseEntry<NormalCommand, NormalModified> {
  public:
    using BaseEntry::OnAddItemRequested;
    using BaseEntry::OnItemCountChangeRequested;
    using BaseEntry::OnRemoveItemRequested;
    void OnAllAdaptersInitialized() override;
    void OnAddItemRequested(NormalModified* adapter, int index) override;
    void OnRemoveItemRequested(NormalModified* adapter, int index) override;
    void OnItemCountChangeRequested(NormalModified* adapter, int count) override;
};

}  // namespace TesselFrameWork::Vexa
