// TesselFrameWork.TesselEvent: the script-visible event triggers
// (OtherEventTrigger, UIEventTrigger, LuaUIEventTrigger, LuaBoxEventTrigger).
// A script function given as an engine callback is identified by its
// function object, so Off with the same function removes what On added.
// `triggers` reads the entries as an array (a copy) and takes a new list.
// GlobalPointerEventData, the data of the view manager's global UI event, is
// registered so that its handles read as pointer data.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "views/triggers/EventTriggers.h"

namespace TesselFrameWork {

namespace {

using namespace TesselEvent;
using Cb = std::function<void(BaseEventData*)>;

// A script function, a callback of the type or nil.
bool IsCallback(lua_State* L, int idx) {
    return lua_isfunction(L, idx) || Engine::Binding::Convert<Cb>::Test(L, idx);
}

// The function argument at `idx` as a listener key (0 for anything else).
std::uintptr_t KeyAt(lua_State* L, int idx) {
    return lua_isfunction(L, idx) ? reinterpret_cast<std::uintptr_t>(lua_topointer(L, idx)) : 0;
}

// A handler dispatched by a script: its data, or fresh data of the current event system for nil.
template <class D, void (OtherEventTrigger::*Handler)(D&)>
void Dispatch(OtherEventTrigger* t, D* data) {
    D fresh(Engine::EventSystems::EventSystem::current());
    (t->*Handler)(data ? *data : fresh);
}

UIEventTrigger* GetUI(Engine::GameObject* go, bool add) {
    return UIEventTrigger::Get(go, add);
}
LuaUIEventTrigger* GetLuaUI(Engine::GameObject* go, bool add) {
    return LuaUIEventTrigger::Get(go, add);
}
LuaBoxEventTrigger* GetLuaBox(Engine::GameObject* go, bool add) {
    return LuaBoxEventTrigger::Get(go, add);
}
void OnAll(UIEventTrigger* t) {
    t->OnAll();
}
void OffAll(UIEventTrigger* t) {
    t->OffAll();
}
EventEntry* GetEntry(UIEventTrigger* t, EventTriggerType kind, const std::string& name) {
    return t->GetEntry(kind, name);
}
bool IsDestroy(UIEventTrigger* t) {
    return t->IsDestroy();
}

// triggers: the entries as an array (a copy); assigning an array or a table of
// entries replaces them.
int GetTriggers(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        return Detail::WithSelf<OtherEventTrigger>(L, 2, [L](OtherEventTrigger* t) {
            Push(L, t->triggers());
            return 1;
        });
    });
}
int SetTriggers(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        ArgNameScope name("triggers");
        return Detail::WithSelf<OtherEventTrigger>(L, 3, [L](OtherEventTrigger* t) {
            t->triggers() = Convert<std::vector<EventEntry>>::Check(L, 2);
            return 0;
        });
    });
}

// On(kind, name, callback) keyed by the script function (4 values with the object).
int UIOn(lua_State* L, const char* className) {
    using namespace Engine::Binding;
    return Protect(L, [L, className] {
        if (lua_gettop(L) != 4 || !Convert<EventTriggerType>::Test(L, 2) || !lua_isstring(L, 3) ||
            !IsCallback(L, 4))
            throw ScriptError(Messages::InvalidArguments(className, "On"));
        UIEventTrigger* t = Convert<UIEventTrigger*>::Check(L, 1);
        t->On(Convert<EventTriggerType>::Check(L, 2), lua_tostring(L, 3), Convert<Cb>::Check(L, 4),
              KeyAt(L, 4));
        return 0;
    });
}
int UIOff(lua_State* L, const char* className, bool named) {
    using namespace Engine::Binding;
    return Protect(L, [L, className, named] {
        const int given = lua_gettop(L);
        if (given == 4 && Convert<EventTriggerType>::Test(L, 2) && lua_isstring(L, 3) && IsCallback(L, 4)) {
            Convert<UIEventTrigger*>::Check(L, 1)->Off(Convert<EventTriggerType>::Check(L, 2),
                                                       lua_tostring(L, 3), KeyAt(L, 4));
            return 0;
        }
        if (named && given == 3 && lua_isstring(L, 2) && Convert<EventTriggerType>::Test(L, 3)) {
            auto* t = Convert<LuaUIEventTrigger*>::Check(L, 1);
            Push(L, t->Off(lua_tostring(L, 2), Convert<EventTriggerType>::Check(L, 3)));
            return 1;
        }
        if (given == 2 && Convert<EventTriggerType>::Test(L, 2)) {
            Convert<UIEventTrigger*>::Check(L, 1)->Off(Convert<EventTriggerType>::Check(L, 2));
            return 0;
        }
        throw ScriptError(Messages::InvalidArguments(className, "Off"));
    });
}
int UIOnGlue(lua_State* L) {
    return UIOn(L, "TesselFrameWork.TesselEvent.UIEventTrigger");
}
int UIOffGlue(lua_State* L) {
    return UIOff(L, "TesselFrameWork.TesselEvent.UIEventTrigger", false);
}
int LuaOnGlue(lua_State* L) {
    using namespace Engine::Binding;
    if (lua_gettop(L) == 4 && lua_isstring(L, 2) && !lua_isnumber(L, 2) &&
        Convert<EventTriggerType>::Test(L, 3)) {
        return Protect(L, [L] {
            if (!IsCallback(L, 4))
                throw ScriptError(
                    Messages::InvalidArguments("TesselFrameWork.TesselEvent.LuaUIEventTrigger", "On"));
            auto* t = Convert<LuaUIEventTrigger*>::Check(L, 1);
            Push(L,
                 t->On(lua_tostring(L, 2), Convert<EventTriggerType>::Check(L, 3), Convert<Cb>::Check(L, 4)));
            return 1;
        });
    }
    return UIOn(L, "TesselFrameWork.TesselEvent.LuaUIEventTrigger");
}
int LuaOffGlue(lua_State* L) {
    return UIOff(L, "TesselFrameWork.TesselEvent.LuaUIEventTrigger", true);
}

}  // namespace

void TesselFrameWork_TesselEvent_TriggersWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<LuaUIEventTrigger, UIEventTrigger>(L, "LuaUIEventTrigger")
        .Overloads("Get", Form<&GetLuaUI>(true))
        .Glue("On", &LuaOnGlue)
        .Glue("Off", &LuaOffGlue);
    ClassBinder<LuaBoxEventTrigger, LuaUIEventTrigger>(L, "LuaBoxEventTrigger")
        .Overloads("Get", Form<&GetLuaBox>(true));
    ClassBinder<OtherEventTrigger, Engine::Component>(L, "OtherEventTrigger")
        .Function<&Dispatch<PointerEventData, &OtherEventTrigger::OnDrag>>("OnDrag")
        .Function<&Dispatch<PointerEventData, &OtherEventTrigger::OnDrop>>("OnDrop")
        .Function<&Dispatch<BaseEventData, &OtherEventTrigger::OnSelect>>("OnSelect")
        .Function<&Dispatch<BaseEventData, &OtherEventTrigger::OnDeselect>>("OnDeselect")
        .Function<&Dispatch<PointerEventData, &OtherEventTrigger::OnScroll>>("OnScroll")
        .Function<&Dispatch<Engine::EventSystems::AxisEventData, &OtherEventTrigger::OnMove>>("OnMove")
        .Function<&Dispatch<BaseEventData, &OtherEventTrigger::OnUpdateSelected>>("OnUpdateSelected")
        .Function<&Dispatch<PointerEventData, &OtherEventTrigger::OnInitializePotentialDrag>>(
            "OnInitializePotentialDrag")
        .Function<&Dispatch<PointerEventData, &OtherEventTrigger::OnBeginDrag>>("OnBeginDrag")
        .Function<&Dispatch<PointerEventData, &OtherEventTrigger::OnEndDrag>>("OnEndDrag")
        .Function<&Dispatch<BaseEventData, &OtherEventTrigger::OnSubmit>>("OnSubmit")
        .Function<&Dispatch<BaseEventData, &OtherEventTrigger::OnCancel>>("OnCancel")
        .Var<&OtherEventTrigger::onDiposFunc>("onDiposFunc")
        .VarGlue("triggers", &GetTriggers, &SetTriggers);
    ClassBinder<UIEventTrigger, OtherEventTrigger>(L, "UIEventTrigger")
        .Overloads("Get", Form<&GetUI>(true))
        .Function<&OnAll>("OnAll")
        .Function<&OffAll>("OffAll")
        .Glue("On", &UIOnGlue)
        .Glue("Off", &UIOffGlue)
        .Function<&GetEntry>("GetEntry")
        .Function<&IsDestroy>("IsDestroy")
        .Var<&UIEventTrigger::cach>("cach");
    // The global UI event's data reads as the pointer data it is.
    ClassBinder<GlobalPointerEventData, PointerEventData>(L, "GlobalPointerEventData");
}

}  // namespace TesselFrameWork
