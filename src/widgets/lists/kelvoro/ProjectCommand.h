// The Kelvoro grid's command: the only face scripts use. They register
// callbacks on it, give it the wanted item count, and ask it to add, remove,
// scroll, pad, lock and resize. Count, add and remove go out as request events
// that the entry applies to every adapter once all have initialised; before
// then a written count is only stored. Until the entry has handed the command
// its adapters every adapter operation does nothing and the queries answer
// their empty values (0 adapters, position -1, no model, no groups).
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "widgets/lists/kelvoro/GridExample.h"
#include "widgets/lists/vexa/Event.h"

namespace Vexa::Scripts::Demos::Kelvoro {

using Com::Carrowin::Vexa::Event;
using Engine::Binding::ScriptTable;
using ::Kelvoro::BasicModel;
using ::Kelvoro::CellGroup;
using ::Kelvoro::GridExample;
using ::Kelvoro::GridViewEntry;
using ::Kelvoro::MyCellViewsHolder;

class ProjectCommand : public Engine::Behaviour {
  public:
    using Cell = std::shared_ptr<MyCellViewsHolder>;
    using FillCallback = std::function<void(int itemIndex, Engine::RectTransform* cellRoot)>;
    using OutsideBounds = std::function<void(bool, double)>;
    using Update = std::function<void()>;

    Event<int> ItemCountChangeRequested;
    Event<int> AddItemRequested;
    Event<int> RemoveItemRequested;
    FillCallback updateItemAction;
    Engine::Ref<GridViewEntry> Entry;
    bool initialized = false;
    Event<> ItemCountChangeRequestedEvent;
    Event<> DrawerInitEvent;
    Event<Cell> UpdateCellViewsHolderEvent;
    Event<Cell> CreatedCellViewsHolderEvent;
    Event<Cell> HideCellViewsHolderEvent;

    // The 13 image addresses AddImgUrl appends when given nothing (a setting:
    // the content host's sample images).
    static const std::vector<std::string>& SampleImageUrls();
    static void SetSampleImageUrls(std::vector<std::string> urls);

    // --- initialisation ---
    void InitVexa(int count, FillCallback fill);
    void InitAgain();
    void InitAgainCallback(OutsideBounds outsideBounds, Update update);
    void Init(const std::vector<GridExample*>& adapters);
    bool HasAdapters() const { return adaptersSet_; }
    std::vector<GridExample*> Adapters() const;

    // --- counts ---
    int ItemChangeNum() const { return _itemChangeNum; }
    void SetItemChangeNum(int count);
    void ItemCountChangeRequest(int count) { ItemCountChangeRequested.Invoke(count); }
    void RequestChangeItemCountToSpecified();
    void ResetLibItems(int count);
    void ItemAddNum(bool atTail, int indexItem);
    void ItemRemoveNum(bool fromTail, int indexItem);

    // --- queries ---
    int AdaptersCount() const;
    double ScrollPos() const;
    std::shared_ptr<BasicModel> GetGridItemWithGetOrCreate(int index) const;
    std::vector<std::shared_ptr<CellGroup>> GetMyCellViewsHolders() const;
    void HandRefreshItems(const std::function<void(Cell)>& callback) const;

    // --- per adapter ---
    void SetRollSpeed(int speed);
    void StopMove();
    void ItemEffect(float value);
    void ItemPadding(int left, int right, int top, int bottom);
    void ContentPadding(int left, int right, int top, int bottom);
    void SetItemSize(Engine::RectTransform* item, float size);
    void LockOrUnlock(bool locked);
    void ScrollToGroup(int groupIndex, float normalizedOffsetFromViewportStart,
                       float normalizedPositionOfItemPivotToUse);
    void ScrollToItem(int itemIndex, float normalizedOffsetFromViewportStart,
                      float normalizedPositionOfItemPivotToUse);
    void ScrollToEndGroup(float normalizedOffsetFromViewportStart, float normalizedPositionOfItemPivotToUse);
    void DoForAllAdapters(const std::function<void(GridExample*)>& action);
    void ClearImgUrl();
    // Nothing: the sample addresses; else the given ones in order.
    void AddImgUrl(const std::optional<std::vector<std::string>>& urls);
    void ClearLuaTableModel();
    // Nothing empties each adapter's list; a table makes it exactly that table.
    void AddLuaTableModel(const ScriptTable* table);

    // --- the cells' notices (the adapters call them) ---
    void CellViewsHolderUpdated(const Cell& cell);
    void CellViewHolderCreated(const Cell& cell);
    void CellViewHolderHided(const Cell& cell);

    // --- events ---
    void OnItemCountChangeRequested() { ItemCountChangeRequestedEvent.Invoke(); }
    void AddItemCountChangeRequestedEvent(std::function<void()> f) {
        Replace(ItemCountChangeRequestedEvent, std::move(f));
    }
    void RemoveItemCountChangeRequestedEvent() { ItemCountChangeRequestedEvent.Clear(); }
    void AddDrawerInitEvent(std::function<void()> f) { Replace(DrawerInitEvent, std::move(f)); }
    void RemoveDrawerInitEvent() { DrawerInitEvent.Clear(); }
    void AddUpdateCellViewsHolderEvent(std::function<void(Cell)> f) {
        Replace(UpdateCellViewsHolderEvent, std::move(f));
    }
    void AddCreatedCellViewsHolderEvnet(std::function<void(Cell)> f) {
        Replace(CreatedCellViewsHolderEvent, std::move(f));
    }
    void AddHidedCellViewsHolderEvnet(std::function<void(Cell)> f) {
        Replace(HideCellViewsHolderEvent, std::move(f));
    }
    // Not script-visible.
    void AddAdaptersInitializedEvent(std::function<void()> f) {
        Replace(AdaptersInitializedEvent, std::move(f));
    }
    void RemoveAdaptersInitializedEvent() { AdaptersInitializedEvent.Clear(); }

    // The timed demonstration: after 1.5 s a new fill of 20 with the sample
    // images, 5 s later a jump to group 0.
    void PickOnce();
    void DisableLayoutGroup(Engine::Transform*) {}

  private:
    template <typename... A>
    static void Replace(Event<A...>& event, std::function<void(A...)> f) {
        event.Clear();
        event.Add(std::move(f));
    }
    void InitOnce(OutsideBounds outsideBounds, Update update, bool withCallbacks);
    GridExample* First() const;

    std::vector<Engine::Ref<GridExample>> _Adapters;
    bool adaptersSet_ = false;
    int _itemChangeNum = 0;
    Event<> AdaptersInitializedEvent;
};

}  // namespace Vexa::Scripts::Demos::Kelvoro
