// Vexa.Scripts.Demos.Kelvoro.ProjectCommand: the project grid's command: its
// initialisation, count requests, models, cells, scrolls, paddings and events.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/kelvoro/ProjectCommand.h"

namespace TesselFrameWork {

namespace {

using C = ::Vexa::Scripts::Demos::Kelvoro::ProjectCommand;
using Cell = std::shared_ptr<Kelvoro::MyCellViewsHolder>;
using CellCallback = std::function<void(Cell)>;
using Fill = std::function<void(int32_t, Engine::Transform*)>;
using Notice = std::function<void()>;
using Engine::Binding::ScriptTable;

// Lets scripts drive the project grid's command component. Small free functions reshape what a
// script sends (callbacks, a general Transform, Lua tables) and pass it to the component, which
// keeps all the state. Register puts them in one table with the component methods that are bound
// directly. Callbacks reach the component by two routes: functions such as AddUpdateCell that take
// one callback, and the event members whose add and remove functions come from the
// TESSEL_LIST_EVENT lines.
void InitVexa(C* c, int32_t num, Fill action) {
    C::FillCallback fill;
    // Only a real callback is wrapped. A lambda around an empty function would itself count as
    // set, and calling it would throw std::bad_function_call; leaving fill empty lets the
    // component see that there is none.
    if (action)
        fill = [action = std::move(action)](int index, Engine::RectTransform* root) { action(index, root); };
    c->InitVexa(num, std::move(fill));
}
void InitAgainCallback(C* c, std::function<void(bool, double)> callback, Notice update) {
    c->InitAgainCallback(std::move(callback), std::move(update));
}
void Init(C* c, std::vector<Kelvoro::GridExample*> adapters) {
    c->Init(adapters);
}
std::shared_ptr<Kelvoro::BasicModel> GetGridItem(C* c, int32_t index) {
    return c->GetGridItemWithGetOrCreate(index);
}
std::vector<std::shared_ptr<Kelvoro::CellGroup>> GetGroups(C* c) {
    return c->GetMyCellViewsHolders();
}
void HandRefresh(C* c, CellCallback refresh) {
    c->HandRefreshItems(refresh);
}
void DoForAll(C* c, std::function<void(Kelvoro::GridExample*)> action) {
    c->DoForAllAdapters(action);
}
void SetItemSize(C* c, Engine::Transform* item, float size) {
    // Scripts may pass a plain Transform, so the cast is checked at run time. Anything that is not
    // a RectTransform becomes null, and the component is still called with that null.
    c->SetItemSize(dynamic_cast<Engine::RectTransform*>(item), size);
}
// All three arguments may be left out: ScrollToGroup() arrives as group 0, offset 0, pivot 0.
// ScrollToItem has the same defaults, and ScrollToEndGroup lacks only the index.
void ScrollToGroup(C* c, int32_t group, float offset, float pivot) {
    c->ScrollToGroup(group, offset, pivot);
}
void ScrollToItem(C* c, int32_t item, float offset, float pivot) {
    c->ScrollToItem(item, offset, pivot);
}
void ScrollToEndGroup(C* c, float offset, float pivot) {
    c->ScrollToEndGroup(offset, pivot);
}
// The text form of the table's elements 1 to its length; nil: the sample addresses.
void AddImgUrl(C* c, ScriptTable table) {
    // An absent list and a list without entries are different values for the component: nullopt is
    // passed here, a vector, possibly empty, at the end.
    if (table.Empty()) {
        c->AddImgUrl(std::nullopt);
        return;
    }
    lua_State* L = table.State();
    std::vector<std::string> urls;
    if (L) {
        table.Push(L);
        // The absolute index of the table is kept because the loop pushes more values, which would
        // shift an index relative to the top.
        const int t = lua_gettop(L);
        const int n = static_cast<int>(lua_objlen(L, t));
        for (int i = 1; i <= n; ++i) {
            // The function has to lie below its argument, so tostring is pushed before the
            // element. Going through it gives every kind of value a text: 7 becomes "7" and true
            // becomes "true".
            lua_getglobal(L, "tostring");
            lua_rawgeti(L, t, i);
            lua_call(L, 1, 1);
            size_t len = 0;
            const char* text = lua_tolstring(L, -1, &len);
            // The text is copied before the pop, since Lua guarantees the pointer only while the
            // string is on the stack. Using the length keeps embedded zero bytes, and a null text
            // still adds an empty entry, so later entries keep their positions.
            urls.emplace_back(text ? std::string(text, len) : std::string());
            lua_pop(L, 1);
        }
        // Drops the table too, which brings the stack back to its height before Push.
        lua_settop(L, t - 1);
    }
    c->AddImgUrl(urls);
}
void AddLuaTableModel(C* c, ScriptTable table) {
    // The pointer refers to this function's own parameter and is valid only during the call, so a
    // component that keeps the table must copy the handle. Null stands for no table.
    c->AddLuaTableModel(table.Empty() ? nullptr : &table);
}
void AddCountEvent(C* c, Notice f) {
    c->AddItemCountChangeRequestedEvent(std::move(f));
}
void AddDrawerInit(C* c, Notice f) {
    c->AddDrawerInitEvent(std::move(f));
}
void AddUpdateCell(C* c, CellCallback f) {
    c->AddUpdateCellViewsHolderEvent(std::move(f));
}
// The spelling Evnet is part of the name bound in Register, here and for the hided cells; scripts
// must use it exactly, so correcting it would break their calls.
void AddCreatedCell(C* c, CellCallback f) {
    c->AddCreatedCellViewsHolderEvnet(std::move(f));
}
void AddHidedCell(C* c, CellCallback f) {
    c->AddHidedCellViewsHolderEvnet(std::move(f));
}
void DisableLayoutGroup(C* c, Engine::Transform* t) {
    c->DisableLayoutGroup(t);
}

// Each line supplies the add and remove functions that Register hands to Event, named by putting
// Add or Remove before the event's name. AddItemRequested thus yields AddAddItemRequested, and
// RemoveItemRequested yields AddRemoveItemRequested. The types after the name are the callback's
// parameters; DrawerInitEvent has none.
TESSEL_LIST_EVENT(C, ItemCountChangeRequested, int32_t)
TESSEL_LIST_EVENT(C, AddItemRequested, int32_t)
TESSEL_LIST_EVENT(C, RemoveItemRequested, int32_t)
TESSEL_LIST_EVENT(C, DrawerInitEvent)
TESSEL_LIST_EVENT(C, UpdateCellViewsHolderEvent, Cell)
TESSEL_LIST_EVENT(C, CreatedCellViewsHolderEvent, Cell)

}  // namespace

void Vexa_Scripts_Demos_Kelvoro_ProjectCommandWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // OnItemCountChangeRequested needs the cast because it is overloaded: its bare address would
    // be ambiguous, and the cast picks the form without arguments. A script's write to
    // ItemChangeNum goes through SetItemChangeNum and not straight into a field.
    ClassBinder<C, Engine::Component>(L, "ProjectCommand")
        .Function<&InitVexa>("InitVexa")
        .Function<&GetGridItem>("GetGridItemWithGetOrCreate")
        .Function<&GetGroups>("GetMyCellViewsHolders")
        .Function<&C::ItemCountChangeRequest>("ItemCountChangeRequest")
        .Function<&HandRefresh>("HandRefreshItems")
        .Function<&C::ResetLibItems>("ResetLibItems")
        .Function<&C::ItemAddNum>("ItemAddNum")
        .Function<&C::ItemRemoveNum>("ItemRemoveNum")
        .Function<&C::SetRollSpeed>("SetRollSpeed")
        .Function<&C::StopMove>("StopMove")
        .Function<&SetItemSize>("SetItemSize")
        .Function<&C::ItemEffect>("ItemEffect")
        .Function<&C::ItemPadding>("ItemPadding")
        .Function<&C::ContentPadding>("ContentPadding")
        .Function<&C::RequestChangeItemCountToSpecified>("RequestChangeItemCountToSpecified")
        .Function<static_cast<void (C::*)()>(&C::OnItemCountChangeRequested)>("OnItemCountChangeRequested")
        .Function<&C::CellViewsHolderUpdated>("CellViewsHolderUpdated")
        .Function<&C::CellViewHolderCreated>("CellViewHolderCreated")
        .Function<&C::CellViewHolderHided>("CellViewHolderHided")
        .Function<&DoForAll>("DoForAllAdapters")
        .Function<&C::PickOnce>("PickOnce")
        .Function<&Init>("Init")
        .Function<&DisableLayoutGroup>("DisableLayoutGroup")
        .Function<&AddCountEvent>("AddItemCountChangeRequestedEvent")
        .Function<&C::RemoveItemCountChangeRequestedEvent>("RemoveItemCountChangeRequestedEvent")
        .Function<&AddDrawerInit>("AddDrawerInitEvent")
        .Function<&C::RemoveDrawerInitEvent>("RemoveDrawerInitEvent")
        .Function<&AddUpdateCell>("AddUpdateCellViewsHolderEvent")
        .Function<&AddCreatedCell>("AddCreatedCellViewsHolderEvnet")
        .Function<&AddHidedCell>("AddHidedCellViewsHolderEvnet")
        .Function<&C::ClearImgUrl>("ClearImgUrl")
        .Function<&AddImgUrl>("AddImgUrl")
        .Function<&C::ClearLuaTableModel>("ClearLuaTableModel")
        .Function<&AddLuaTableModel>("AddLuaTableModel")
        .Function<&C::InitAgain>("InitAgain")
        .Function<&C::LockOrUnlock>("LockOrUnlock")
        .Function<&InitAgainCallback>("InitAgainCallback")
        .Overloads("ScrollToGroup", Form<&ScrollToGroup>(int32_t(0), 0.0f, 0.0f))
        .Overloads("ScrollToItem", Form<&ScrollToItem>(int32_t(0), 0.0f, 0.0f))
        .Overloads("ScrollToEndGroup", Form<&ScrollToEndGroup>(0.0f, 0.0f))
        .ReadOnly<&C::AdaptersCount>("AdaptersCount")
        .Var<&C::ItemChangeNum, &C::SetItemChangeNum>("ItemChangeNum")
        .ReadOnly<&C::ScrollPos>("ScrollPos")
        .Event<&AddItemCountChangeRequested, &RemoveItemCountChangeRequested>("ItemCountChangeRequested")
        .Event<&AddAddItemRequested, &RemoveAddItemRequested>("AddItemRequested")
        .Event<&AddRemoveItemRequested, &RemoveRemoveItemRequested>("RemoveItemRequested")
        .Event<&AddDrawerInitEvent, &RemoveDrawerInitEvent>("DrawerInitEvent")
        .Event<&AddUpdateCellViewsHolderEvent, &RemoveUpdateCellViewsHolderEvent>(
            "UpdateCellViewsHolderEvent")
        .Event<&AddCreatedCellViewsHolderEvent, &RemoveCreatedCellViewsHolderEvent>(
            "CreatedCellViewsHolderEvent");
}

}  // namespace TesselFrameWork
