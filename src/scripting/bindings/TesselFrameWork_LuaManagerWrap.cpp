// TesselFrameWork.LuaManager: the script host as scripts see it.
#include <functional>
#include <string>
#include <vector>

#include "core/script/LuaManager.h"
#include "platform/binding/AnyValue.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Callback = std::function<void()>;

// Register supplies true, true and an empty callback for what a script leaves out, so a call
// without arguments starts the machine with both flags set.
void OpenLuaVM(LuaManager* m, bool start, bool callLua, Callback callback) {
    m->OpenLuaVM(start, callLua, std::move(callback));
}
// The script's arguments after funcName are collected in the ParamArray and converted to AnyValue,
// so neither their number nor their types are fixed by this signature.
void CallFunction(LuaManager* m, const std::string& funcName, Engine::Binding::ParamArray args) {
    m->CallFunction(funcName, args.As<Engine::Binding::AnyValue>());
}
// The callback may be left out; an empty function is then passed on.
void RequireLanguage(LuaManager* m, const std::string& fileName, Callback callback) {
    m->RequireLanguage(fileName, std::move(callback));
}
}  // namespace

void TesselFrameWork_LuaManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // OpenLuaVM is a function and openLuaVM a field. Lua names are case-sensitive, so the two live
    // side by side, and changing the case of either string would break scripts. Lua and Memory can
    // be read but not assigned.
    ClassBinder<LuaManager, SingletonMono<LuaManager>>(L, "LuaManager")
        .Function<&LuaManager::isOpenLuaVM>("isOpenLuaVM")
        .Overloads("OpenLuaVM", Form<&OpenLuaVM>(true, true, Callback()))
        .Function<&LuaManager::AppStart>("AppStart")
        .Function<&LuaManager::Version>("Version")
        .Function<&LuaManager::DoFile>("DoFile")
        .Function<&LuaManager::GetTable>("GetTable")
        .Function<&CallFunction>("CallFunction")
        .Function<&LuaManager::LuaGC>("LuaGC")
        .Function<&LuaManager::Dispose>("Dispose")
        .Function<&LuaManager::AttachProfiler>("AttachProfiler")
        .Function<&LuaManager::DetachProfiler>("DetachProfiler")
        .Function<&LuaManager::GetStack>("GetStack")
        .Overloads("RequireLanguage", Form<&RequireLanguage>(Callback()))
        .Var<&LuaManager::openLuaVM>("openLuaVM")
        .Var<&LuaManager::onOpenFunc>("onOpenFunc")
        .ReadOnly<&LuaManager::Lua>("Lua")  // a handle scripts can keep and hand back
        .ReadOnly<&LuaManager::Memory>("Memory");
}

}  // namespace TesselFrameWork
