// The binding registry's costs, each beside a baseline in one run (ratios as
// counters). BM_RegistryOpen: opening a state and building its namespace with
// Bind and the callback types' Init, against opening a state with the standard
// libraries only. BM_ConstructorConvert: turning a script function into a
// callback through its constructor (System.Action), for a new function each
// time and for one function again, against a raw reference to the function and
// a userdata pushed for it (the least a callback handle can be); the goal for
// the reused case is at most twice the raw one. Each case is timed on its own
// from a clean heap through the first whole collection cycle after it starts,
// so it pays for collecting and finalising its own garbage and for none of the
// other cases' (a handle of a new function takes its delegate with it when
// collected, which a reused conversion must not be charged with).
#include <chrono>
#include <memory>
#include <string>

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

bool gCycleDone = false;
int CycleDone(lua_State*) {
    gCycleDone = true;
    return 0;
}

// Runs the global function `name` (kConversions conversions a call) from a
// clean heap until the first collection cycle that starts meanwhile has
// finished; adds the time to `total` and the conversions made to `count`.
constexpr int kConversions = 1000;
void TimeCase(lua_State* L, Engine::Binding::Runtime& runtime, const char* name, Clock::duration& total,
              double& count) {
    runtime.CollectPending();
    lua_gc(L, LUA_GCCOLLECT, 0);
    // A garbage userdata whose finaliser marks the end of that cycle.
    lua_newuserdata(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &CycleDone);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    gCycleDone = false;
    int calls = 0;
    const auto start = Clock::now();
    while (!gCycleDone) {
        lua_getglobal(L, name);
        lua_call(L, 0, 0);
        ++calls;
    }
    while (lua_gc(L, LUA_GCSTEP, 0) == 0) {
    }  // the rest of the cycle's finalisers
    total += Clock::now() - start;
    count += static_cast<double>(calls) * kConversions;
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
    if (!lua.DoString("local N = " + std::to_string(kConversions) +
                      "\n"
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
    double n[4] = {};
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i)
            TimeCase(L, runtime, names[i], t[i], n[i]);
    }
    auto perConversion = [&](int i) { return std::chrono::duration<double, std::nano>(t[i]).count() / n[i]; };
    state.counters["first_ratio"] = perConversion(0) / perConversion(1);
    state.counters["reused_ratio"] = perConversion(2) / perConversion(3);
    state.counters["reused_ns"] = perConversion(2);
    state.counters["raw_ns"] = perConversion(3);
    runtime.Close();
}
BENCHMARK(BM_ConstructorConvert)->MinTime(1.0);

}  // namespace
