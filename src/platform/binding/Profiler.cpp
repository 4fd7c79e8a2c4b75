/*
 * Embeds a small Lua module that counts function calls through a debug hook, and ties it to
 * require. The loader waits in package.preload, so the chunk is compiled and run only when the
 * module is required. require then keeps the returned table in _LOADED, where the clearing code
 * finds it.
 */
#include "platform/binding/Profiler.h"

#include <string_view>

namespace Engine::Binding {

namespace {

// Level 2 is the function being called, since getinfo is 0 and the hook 1. C functions have no
// source line, so they share the key "[C]:-1".
constexpr std::string_view kSource = R"lua(
local profiler = {samples = {}, calls = 0}
local function hook()
    local info = debug.getinfo(2, "S")
    if info then
        local key = tostring(info.short_src) .. ":" .. tostring(info.linedefined)
        local samples = profiler.samples
        samples[key] = (samples[key] or 0) + 1
    end
    profiler.calls = profiler.calls + 1
end
function profiler.start(self) debug.sethook(hook, "c") end
function profiler.stop(self) debug.sethook() end
function profiler.clear(self)
    profiler.samples = {}
    profiler.calls = 0
end
return profiler
)lua";

int LoadProfiler(lua_State* L) {
    if (luaL_loadbuffer(L, kSource.data(), kSource.size(), "=tessel.profiler") != 0)
        return lua_error(L);
    lua_call(L, 0, 1);
    return 1;
}

}  // namespace

void OpenProfilerModule(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "preload");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, &LoadProfiler);
        lua_setfield(L, -2, kProfilerModule);
    }
    lua_pop(L, 2);
}

void ClearProfilerSamples(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, kProfilerModule);
    // Scripts may still hold this table, so it is emptied before it is forgotten. The hook reads
    // profiler.samples at each call and so picks up the new table.
    if (lua_istable(L, -1)) {
        lua_newtable(L);
        lua_setfield(L, -2, "samples");
        lua_pushinteger(L, 0);
        lua_setfield(L, -2, "calls");
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setfield(L, -2, kProfilerModule);
    lua_pop(L, 1);
}

}  // namespace Engine::Binding
