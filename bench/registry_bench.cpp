// The binding registry's costs, each beside a baseline in one run (ratios as
// counters). BM_RegistryOpen: opening a state and building its namespace with
// Bind and the callback types' Init, against opening a state with the standard
// libraries only. BM_ConstructorConvert: turning a script function into a
// callback through its constructor (System.Action), for a new function each
// time and for one function again, against a raw reference to the function and
// a userdata pushed for it (the least a callback handle can be); the goal for
// the reused case is at most twice the raw one.
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/binding/Runtime.h"
#include "platform/lua/LuaState.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/DelegateFactory.h"
#include "scripting/registry/LuaBinder.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_RegistryOpen(benchmark::State& state) {
    TesselFrameWork::InstallScriptBindings();
    Clock::duration bound{}, plain{};
    for (auto _ : state) {
        auto start = Clock::now();
        {
            Engine::LuaState lua;
            Engine::Binding::Runtime runtime(lua.L());
            TesselFrameWork::LuaBinder::Bind(lua.L());
            TesselFrameWork::DelegateFactory::Init();
            runtime.Close();
        }
        bound += Clock::now() - start;
        start = Clock::now();
        {
            Engine::LuaState lua;
            benchmark::DoNotOptimize(lua.L());
        }
        plain += Clock::now() - start;
    }
    state.counters["bind_ms"] =
        std::chrono::duration<double, std::milli>(bound).count() / static_cast<double>(state.iterations());
    state.counters["open_ratio"] = static_cast<double>(bound.count()) / static_cast<double>(plain.count());
}
BENCHMARK(BM_RegistryOpen)->MinTime(1.0);

// The raw side: a registry reference to the function in a userdata whose
// collection lets the reference go.
int RawRelease(lua_State* L) {
    luaL_unref(L, LUA_REGISTRYINDEX, *static_cast<int*>(lua_touserdata(L, 1)));
    return 0;
}
int RawWrap(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_pushvalue(L, 1);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    *static_cast<int*>(lua_newuserdata(L, sizeof(int))) = ref;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}

void BM_ConstructorConvert(benchmark::State& state) {
    TesselFrameWork::InstallScriptBindings();
    Engine::LuaState lua;
    Engine::Binding::Runtime runtime(lua.L());
    TesselFrameWork::LuaBinder::Bind(lua.L());
    TesselFrameWork::DelegateFactory::Init();
    lua_State* L = lua.L();
    lua_newtable(L);
    lua_pushcfunction(L, &RawRelease);
    lua_setfield(L, -2, "__gc");
    lua_pushcclosure(L, &RawWrap, 1);
    lua_setglobal(L, "RawWrap");
    if (!lua.DoString("local N = 1000\n"
                      "function firstBound() for i = 1, N do local f = function() return i end; "
                      "System.Action(f) end end\n"
                      "function firstRaw() for i = 1, N do local f = function() return i end; "
                      "RawWrap(f) end end\n"
                      "local g = function() end\n"
                      "function againBound() for i = 1, N do System.Action(g) end end\n"
                      "function againRaw() for i = 1, N do RawWrap(g) end end")) {
        state.SkipWithError("the benchmark's chunk failed");
        return;
    }
    const char* names[] = {"firstBound", "firstRaw", "againBound", "againRaw"};
    Clock::duration t[4] = {};
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            lua_getglobal(L, names[i]);
            const auto start = Clock::now();
            lua_call(L, 0, 0);
            t[i] += Clock::now() - start;
        }
        runtime.CollectPending();
        lua_gc(L, LUA_GCSTEP, 200);
    }
    auto ratio = [&](int a, int b) {
        return static_cast<double>(t[a].count()) / static_cast<double>(t[b].count());
    };
    state.counters["first_ratio"] = ratio(0, 1);
    state.counters["reused_ratio"] = ratio(2, 3);
    runtime.Close();
}
BENCHMARK(BM_ConstructorConvert)->MinTime(1.0);

}  // namespace
