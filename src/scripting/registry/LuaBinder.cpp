/*
 * Fills a script state with every registration in a module tree. A recursive walk opens each
 * module through a scope object, runs its bindings while it is open, adds the constructors whose
 * declared module equals the open path, and then descends into its submodules. The tree is the
 * caller's argument or the one SetTree installed; only its address is kept, so an installed tree
 * must outlive the later Bind calls.
 */
#include "scripting/registry/LuaBinder.h"

#include <cstring>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "platform/binding/Recorder.h"
#include "platform/binding/Runtime.h"
#include "scripting/registry/CallbackConstructors.h"

namespace TesselFrameWork {

namespace {

const BindingModule* gTree = nullptr;

void RegisterConstructors(lua_State* L, Engine::Binding::Runtime& runtime) {
    const std::string& path = runtime.CurrentModulePath();
    // Registration order: the slices in order.
    for (auto slice : {CallbackConstructors1(), CallbackConstructors2(), CallbackConstructors3(),
                       CallbackConstructors4()}) {
        for (const auto& entry : slice) {
            if (path != entry.type->module)
                continue;
            // The light pointer and the metatable become the closure's two upvalues, which leaves
            // the module table on top for lua_setfield. The last pop removes that table, so every
            // entry leaves the stack level.
            lua_rawgeti(L, LUA_REGISTRYINDEX, runtime.CurrentModule());
            lua_pushlightuserdata(L, const_cast<CallbackType*>(entry.type));
            DelegateFactory::PushMetatable(L);
            lua_pushcclosure(L, entry.create, 2);
            lua_setfield(L, -2, entry.type->name);
            lua_pop(L, 1);
            Engine::Binding::RegistrationRecorder::Record(
                L, {Engine::Binding::Registration::Kind::Constructor, path, entry.type->name, nullptr});
        }
    }
}

// A module's own entries, then the constructors of the callback types it
// declares, then its submodules.
void BindModule(lua_State* L, Engine::Binding::Runtime& runtime, const BindingModule& module) {
    Engine::Binding::ModuleScope scope(L, module.name);
    for (auto* registerBinding : module.bindings)
        registerBinding(L);
    RegisterConstructors(L, runtime);
    for (const auto& child : module.modules)
        BindModule(L, runtime, child);
}

}  // namespace

void LuaBinder::Bind(lua_State* L, const BindingModule& root) {
    const int top = lua_gettop(L);
    auto& runtime = Engine::Binding::Runtime::Get(L);
    BindModule(L, runtime, root);
    // The preload section stays empty: every binding is registered eagerly.
    runtime.BeginPreload();
    runtime.EndModule();
    lua_settop(L, top);
}

void LuaBinder::Bind(lua_State* L) {
    // With no tree installed, Bind still opens one empty "System" module under the global table.
    static const BindingModule empty{nullptr, {}, {BindingModule{"System", {}, {}}}};
    Bind(L, gTree ? *gTree : empty);
}

void LuaBinder::SetTree(const BindingModule* root) {
    gTree = root;
}

}  // namespace TesselFrameWork
