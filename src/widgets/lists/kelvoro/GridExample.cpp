/*
 * The grid takes its cell count from a lazy data helper, which gets its models from CreateModel,
 * and forwards cell events to the command when one is linked. The entry counts its adapters as
 * they initialise and, once the count is complete, subscribes to the command's add, remove and
 * count requests. Each request then goes to every live adapter and from there into that adapter's
 * lazy data.
 */
#include "widgets/lists/kelvoro/GridExample.h"

#include <string>

#include "platform/log/Logger.h"
#include "widgets/lists/kelvoro/ProjectCommand.h"

namespace Kelvoro {

// ---- GridExample -------------------------------------------------------------------

std::shared_ptr<BasicModel> GridExample::CreateModel(int index) const {
    auto model = std::make_shared<BasicModel>();
    model->title = std::to_string(index);
    // The addresses repeat in turn: with three of them, item 5 takes entry 5 % 3 = 2. The index
    // must not be negative.
    if (!ImgUrl.empty())
        model->imageURL = ImgUrl[static_cast<size_t>(index) % ImgUrl.size()];
    if (!LuaTableModelList.empty())
        model->LuaTable = LuaTableModelList.front();
    return model;
}

void GridExample::Start() {
    // A helper assigned before Start is kept. Otherwise one is made here, ahead of the base's
    // Start, so that it is already in place when the base begins its work.
    if (!LazyData) {
        Engine::Ref<GridExample> self(this);
        LazyData = std::make_shared<Com::Carrowin::Vexa::Util::LazyDataHelper<BasicModel>>(
            this,
            [self](int index) {
                // The helper is shared and can outlive the grid, so the callback holds a Ref and
                // hands out a blank model once the grid is gone.
                GridExample* adapter = self.Get();
                return adapter ? adapter->CreateModel(index) : std::make_shared<BasicModel>();
            },
            true);
    }
    GridAdapter::Start();
}

void GridExample::Refresh(bool, bool keepVelocity) {
    // Without a helper the present cell count is passed back, so the refresh leaves the number of
    // cells as it was.
    ResetItems(LazyData ? LazyData->Count() : CellsCount(), freezeContentEndEdgeOnCountChange, keepVelocity);
}

std::vector<std::shared_ptr<CellGroup>> GridExample::GetMyCellViewsHolders() const {
    std::vector<std::shared_ptr<CellGroup>> groups;
    // The cast is unchecked and relies on CreateTypedViewsHolder producing cell groups only.
    for (const auto& vh : *visible_)
        groups.push_back(std::static_pointer_cast<CellGroup>(vh));
    return groups;
}

bool GridExample::IsRequestStillValid(int itemIndex, int itemIdexAtRequest,
                                      const std::string& imageURLAtRequest) {
    // The range is checked against both counts before GetOrCreate, which could otherwise be asked
    // for an item that does not exist. A cell that requested an image for item 4 and now shows
    // item 9 already fails the first comparison.
    if (itemIndex != itemIdexAtRequest || itemIndex < 0 || itemIndex >= CellsCount() || !LazyData ||
        itemIndex >= LazyData->Count())
        return false;
    return LazyData->GetOrCreate(itemIndex)->imageURL == imageURLAtRequest;
}

bool GridExample::HandleSizeChangeRequest(Engine::RectTransform* rootOfItem, float newSize) {
    if (!IsInitialized() || !rootOfItem)
        return false;
    auto* vh = VexaCore::GetItemViewsHolderIfVisible(rootOfItem);
    if (!vh)
        return false;
    RequestChangeItemSizeAndUpdateLayout(vh, newSize, _Params.freezeItemEndEdgeWhenResizing, true);
    return true;
}

void GridExample::OnExpandedStateChanged(Engine::RectTransform*, bool expanded) {
    Engine::Logger::Instance().Info(std::string("子物体改变大小:") + (expanded ? "True" : "False"));
}

std::shared_ptr<CellGroup> GridExample::CreateTypedViewsHolder(int groupIndex) {
    auto group = GridAdapter::CreateTypedViewsHolder(groupIndex);
    // Read once per group, so changing the setting later affects only groups created afterwards.
    group->IgnoreLayout = ignoreLayoutWhenSimplifiedGrid;
    return group;
}

void GridExample::OnTypedViewsHolderCreated(CellGroup& group) {
    GridAdapter::OnTypedViewsHolderCreated(group);
    // A copy: the script's notice may change the list.
    const auto cells = group.ContainingCellViewsHolders;
    if (ProjectCommand* cmd = Cmd.Get())
        for (const auto& cell : cells)
            cmd->CellViewHolderCreated(cell);
}

void GridExample::UpdateCellViewsHolder(MyCellViewsHolder& cell) {
    // `shared_from_this` needs the cell to be owned by a shared pointer already; a cell held any
    // other way would make it throw.
    if (ProjectCommand* cmd = Cmd.Get())
        cmd->CellViewsHolderUpdated(cell.shared_from_this());
}

void GridExample::OnBeforeRecycleOrDisableCellViewsHolder(MyCellViewsHolder& cell, int newItemIndex) {
    GridAdapter::OnBeforeRecycleOrDisableCellViewsHolder(cell, newItemIndex);
    if (ProjectCommand* cmd = Cmd.Get())
        cmd->CellViewHolderHided(cell.shared_from_this());
}

// ---- Entries ------------------------------------------------------------------------

template <typename TAdapter, typename TParams, typename TViewsHolder>
void ViewEntry<TAdapter, TParams, TViewsHolder>::Init(OutsideBounds outsideBounds, Update update) {
    if (initialized)
        return;
    // Set before any work, so a nested or later call returns at once and its callbacks are
    // dropped.
    initialized = true;
    InitAdapters();
    _Drawer = gameObject() ? gameObject()->template GetComponent<ProjectCommand>() : nullptr;
    if (_Drawer)
        InitDrawer();
    _InitializedAdapters = 0;
    const Engine::Ref<Engine::Component> self(this);
    for (TAdapter* adapter : Live()) {
        if (adapter->IsInitialized()) {
            ++_InitializedAdapters;
            continue;
        }
        // The listener needs its own id to remove itself, but Add returns that id only after the
        // listener is built; the shared int carries it in afterwards.
        auto id = std::make_shared<int>(0);
        *id = adapter->Initialized.Add([self, this, adapter, id] {
            adapter->Initialized.Remove(*id);
            if (self)
                OnAdapterInitialized();
        });
    }
    // Covers the case where no event is left to wait for, including an object with no adapters (0
    // == 0). If two of three are ready, the count stands at 2 and the third's event completes it
    // through OnAdapterInitialized.
    if (_InitializedAdapters == static_cast<int>(_Adapters.size()))
        OnAllAdaptersInitialized();
    // This does not wait for the adapters: when some are still pending, the command gets its
    // callbacks before OnAllAdaptersInitialized runs.
    if (ProjectCommand* command = _Drawer.Get())
        command->InitAgainCallback(std::move(outsideBounds), std::move(update));
}

// Init is defined in this source file, so other files can link to it only for the types
// instantiated here; another kind of entry needs its own line.
template class ViewEntry<GridExample, GridParams, CellGroup>;

void GridViewEntry::InitDrawer() {
    std::vector<GridExample*> adapters;
    for (GridExample* a : Live())
        adapters.push_back(a);
    // Used without a check because Init calls this only after finding the command.
    _Drawer->Init(adapters);
}

void GridViewEntry::OnAllAdaptersInitialized() {
    ProjectCommand* command = _Drawer.Get();
    if (!command)
        return;
    // The handlers stay with the command, which may outlive this entry, so each tests the Ref
    // before touching `this`.
    const Engine::Ref<Engine::Component> self(this);
    command->AddItemRequested.Add([self, this](int index) {
        if (self)
            OnAddItemRequested(index);
    });
    command->RemoveItemRequested.Add([self, this](int index) {
        if (self)
            OnRemoveItemRequested(index);
    });
    command->ItemCountChangeRequested.Add([self, this](int count) {
        if (self)
            OnItemCountChangeRequested(count);
    });
    // Comes after the three handlers are attached, so that a count request it raises finds them
    // listening.
    command->RequestChangeItemCountToSpecified();
}

void GridViewEntry::OnAddItemRequested(GridExample* adapter, int index) {
    if (adapter->LazyData)
        adapter->LazyData->InsertItems(index, 1, false);
}

void GridViewEntry::OnRemoveItemRequested(GridExample* adapter, int index) {
    // A removal from an empty list is ignored; the index itself is passed on unchecked.
    if (adapter->LazyData && adapter->LazyData->Count() >= 1)
        adapter->LazyData->RemoveItems(index, 1, false);
}

void GridViewEntry::OnItemCountChangeRequested(GridExample* adapter, int count) {
    if (adapter->LazyData)
        adapter->LazyData->ResetItems(count, adapter->freezeContentEndEdgeOnCountChange);
}

void GridViewEntry::OnFreezeContentEndEdgeToggleValueChanged(bool isOn) {
    std::vector<GridExample*> live = Live();
    // Only the first live adapter is changed, and nothing is laid out again until its next
    // refresh.
    if (!live.empty())
        live.front()->freezeContentEndEdgeOnCountChange = isOn;
}

}  // namespace Kelvoro
