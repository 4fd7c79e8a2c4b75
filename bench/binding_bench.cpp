// A bound instance method call and a bound property read from Lua, each beside
// hand-written lua_CFunctions doing the same work: on a handle whose
// metatable's __index is a C function that finds methods in a table and
// properties by name, and on the usual raw layout (a userdata whose
// metatable's __index is the methods table). BM_BindingRatios times every side
// in one run and reports the ratios as counters. BM_CallbackFire compares
// firing a script callback from C++ with a hand-written protected call of the
// same function (and with a bare lua_pcall) and counts heap allocations per fire; BM_ConvertManyFunctions
// reports the peak memory of one long call that converts 2 M functions.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "core/scheduler/FrameMessage.h"
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Runtime.h"
#include "platform/lua/LuaState.h"
#include "scripting/registry/DelegateFactory.h"
#include "scripting/registry/LuaBinder.h"

namespace {
using namespace Engine::Binding;

class Counter {
  public:
    int Add(int n) { return value_ += n; }
    int Value() const { return value_; }

  private:
    int value_ = 0;
};

// Two levels below Counter: its members are found along the base chain.
class Tally : public Counter {};
class Score : public Tally {};

// ---- The hand-written side ------------------------------------------------------
struct RawBox {
    Counter* counter;
};

Counter* RawSelf(lua_State* L) {
    // Same checks as the bound glue: a userdata of this class.
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1))
        luaL_error(L, "bad self");
    const bool ok = lua_rawequal(L, -1, lua_upvalueindex(1)) != 0;
    lua_pop(L, 1);
    if (!ok)
        luaL_error(L, "bad self");
    return static_cast<RawBox*>(lua_touserdata(L, 1))->counter;
}

int RawAdd(lua_State* L) {
    if (lua_gettop(L) != 2)
        luaL_error(L, "count");
    Counter* c = RawSelf(L);
    if (lua_type(L, 2) != LUA_TNUMBER)
        luaL_error(L, "number expected");
    lua_pushnumber(L, c->Add(static_cast<int>(lua_tonumber(L, 2))));
    return 1;
}

int RawIndex(lua_State* L) {
    // upvalues: methods, metatable
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "Value") == 0) {
        if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1))
            luaL_error(L, "bad self");
        const bool ok = lua_rawequal(L, -1, lua_upvalueindex(2)) != 0;
        lua_pop(L, 1);
        if (!ok)
            luaL_error(L, "bad self");
        lua_pushnumber(L, static_cast<RawBox*>(lua_touserdata(L, 1))->counter->Value());
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// The usual raw layout: the metatable's __index is the methods table itself.
void PushRawTableHandle(lua_State* L, Counter* c) {
    auto* box = static_cast<RawBox*>(lua_newuserdata(L, sizeof(RawBox)));
    box->counter = c;
    lua_newtable(L);  // metatable
    const int mt = lua_gettop(L);
    lua_newtable(L);  // methods
    lua_pushvalue(L, mt);
    lua_pushcclosure(L, &RawAdd, 1);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, mt, "__index");
    lua_setmetatable(L, -2);
}

void PushRawHandle(lua_State* L, Counter* c) {
    auto* box = static_cast<RawBox*>(lua_newuserdata(L, sizeof(RawBox)));
    box->counter = c;
    lua_newtable(L);  // metatable
    const int mt = lua_gettop(L);
    lua_newtable(L);  // methods
    const int methods = lua_gettop(L);
    lua_pushvalue(L, mt);
    lua_pushcclosure(L, &RawAdd, 1);
    lua_setfield(L, methods, "Add");
    lua_pushvalue(L, methods);
    lua_pushvalue(L, mt);
    lua_pushcclosure(L, &RawIndex, 2);
    lua_setfield(L, mt, "__index");
    lua_settop(L, mt);
    lua_setmetatable(L, -2);
}

// ---- One state with both sides ----------------------------------------------------
constexpr int kCallsPerRun = 1000;

struct Bench {
    Engine::LuaState lua;
    Runtime runtime{lua.L()};
    Counter bound;
    Counter raw;
    Counter rawTable;
    Score inherited;
    std::string error;

    Bench() {
        lua_State* L = lua.L();
        {
            ModuleScope global(L, nullptr);
            ClassBinder<Counter>(L, "Counter")
                .Function<&Counter::Add>("Add")
                .ReadOnly<&Counter::Value>("Value");
            ClassBinder<Tally, Counter>(L, "Tally");
            ClassBinder<Score, Tally>(L, "Score");
        }
        PushObject(L, &inherited);
        lua_setglobal(L, "inherited");
        PushObject(L, &bound);
        lua_setglobal(L, "bound");
        PushRawHandle(L, &raw);
        lua_setglobal(L, "raw");
        PushRawTableHandle(L, &rawTable);
        lua_setglobal(L, "rawTable");
        runtime.DoBuffer(R"(
            function callBound(n) local o, s = bound, 0 for i = 1, n do s = o:Add(1) end return s end
            function callRaw(n) local o, s = raw, 0 for i = 1, n do s = o:Add(1) end return s end
            function readBound(n) local o, s = bound, 0 for i = 1, n do s = s + o.Value end return s end
            function callInherited(n) local o, s = inherited, 0 for i = 1, n do s = o:Add(1) end return s end
            function readInherited(n) local o, s = inherited, 0 for i = 1, n do s = s + o.Value end return s end
            function readRaw(n) local o, s = raw, 0 for i = 1, n do s = s + o.Value end return s end
            function callRawTable(n) local o, s = rawTable, 0 for i = 1, n do s = o:Add(1) end return s end
            function callCachedLocal(n) local o, s = bound, 0 local f = o.Add for i = 1, n do s = f(o, 1) end return s end
        )",
                         "=bench");
    }

    bool Run(const char* function) {
        lua_getglobal(lua.L(), function);
        lua_pushinteger(lua.L(), kCallsPerRun);
        const auto status = runtime.PCall(1, 1);
        const bool ok = status.ok;
        if (!ok)
            error = status.message;
        if (ok)
            lua_pop(lua.L(), 1);
        return ok;
    }
};

void RunCase(benchmark::State& state, const char* function) {
    Bench bench;
    for (auto _ : state)
        if (!bench.Run(function)) {
            state.SkipWithError(bench.error.c_str());
            break;
        }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

void BM_BoundMethodCall(benchmark::State& state) {
    RunCase(state, "callBound");
}
void BM_RawMethodCall(benchmark::State& state) {
    RunCase(state, "callRaw");
}
void BM_BoundPropertyRead(benchmark::State& state) {
    RunCase(state, "readBound");
}
void BM_RawPropertyRead(benchmark::State& state) {
    RunCase(state, "readRaw");
}
// Members two registered bases up (informational: the lookup walks the chain).
void BM_BoundInheritedMethodCall(benchmark::State& state) {
    RunCase(state, "callInherited");
}
void BM_BoundInheritedPropertyRead(benchmark::State& state) {
    RunCase(state, "readInherited");
}
BENCHMARK(BM_BoundInheritedMethodCall);
BENCHMARK(BM_BoundInheritedPropertyRead);
BENCHMARK(BM_BoundMethodCall);
BENCHMARK(BM_RawMethodCall);
BENCHMARK(BM_BoundPropertyRead);
BENCHMARK(BM_RawPropertyRead);

// Every side alternately in one loop; the counters are time ratios:
//   method_ratio       bound o:Add(1) / raw with a C __index
//   method_vs_table    bound o:Add(1) / raw with the methods table as __index
//   cached_local       bound glue through a local (f(o, 1)) / the raw table layout
//   inherited_ratio    a method two bases up / the class's own method
//   property_ratio     bound o.Value / raw with a C __index
void BM_BindingRatios(benchmark::State& state) {
    Bench bench;
    using Clock = std::chrono::steady_clock;
    constexpr int kSides = 7;
    Clock::duration t[kSides] = {};
    const char* names[kSides] = {"callBound",    "callRaw",         "readBound",    "readRaw",
                                 "callRawTable", "callCachedLocal", "callInherited"};
    for (auto _ : state) {
        for (int i = 0; i < kSides; ++i) {
            const auto start = Clock::now();
            bench.Run(names[i]);
            t[i] += Clock::now() - start;
        }
    }
    auto ratio = [&](int a, int b) {
        return static_cast<double>(t[a].count()) / static_cast<double>(t[b].count());
    };
    state.counters["method_ratio"] = ratio(0, 1);
    state.counters["method_vs_table"] = ratio(0, 4);
    state.counters["cached_local"] = ratio(5, 4);
    state.counters["inherited_ratio"] = ratio(6, 0);
    state.counters["property_ratio"] = ratio(2, 3);
}
BENCHMARK(BM_BindingRatios)->MinTime(1.0);

// ---- Firing script callbacks from C++ -------------------------------------------------
struct CallbackBench {
    Engine::LuaState lua;
    Runtime runtime{lua.L()};
    int function = LUA_NOREF;
    std::function<void(int32_t)> callback;

    CallbackBench() {
        lua_State* L = lua.L();
        TesselFrameWork::LuaBinder::Bind(
            L,
            TesselFrameWork::BindingModule{nullptr, {}, {TesselFrameWork::BindingModule{"System", {}, {}}}});
        TesselFrameWork::DelegateFactory::Init();
        runtime.DoBuffer(
            "total = 0\nfunction add(n) total = total + n end\n"
            "handle = System.Action_int(add)\n"
            "function callHandle(n) for i = 1, n do handle(1) end end",
            "=bench");
        lua_getglobal(L, "add");
        callback = TesselFrameWork::DelegateFactory::CreateDelegate<void(int32_t)>(
            TesselFrameWork::CallbackTypeIds::System_Action_int, ScriptFunction::FromStack(L, -1));
        function = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~CallbackBench() { runtime.Close(); }
    // A bare protected call of the function, without a message handler.
    void BarePCall() {
        lua_State* L = lua.L();
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_pushinteger(L, 1);
        if (lua_pcall(L, 1, 0, 0) != 0)
            lua_pop(L, 1);
    }
    // The hand-written call with the runtime's message handler: the handler
    // and the function from the registry, the argument, lua_pcall with the
    // handler's index, the stack height restored.
    void HandPCall() {
        lua_State* L = lua.L();
        const int top = lua_gettop(L);
        runtime.PushMessageHandler();
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_pushinteger(L, 1);
        lua_pcall(L, 1, 0, top + 1);
        lua_settop(L, top);
    }
    // The same inside a loop that pushed the handler once, at index `handler`.
    void LoopPCall(int handler) {
        lua_State* L = lua.L();
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_pushinteger(L, 1);
        if (lua_pcall(L, 1, 0, handler) != 0)
            lua_pop(L, 1);
    }
};

using TesselBench::CountAllocations;

// The sides, timed alternately in one loop:
//   fire_ratio         callback fired from C++ / the hand-written call with the
//                      same message handler (HandPCall)
//   fire_vs_loop       callback fired from C++ / a loop of calls sharing one
//                      handler pushed before it (LoopPCall)
//   fire_vs_bare       callback fired from C++ / a bare lua_pcall (no handler)
//   copied_fire_ratio  a fire through a fresh copy of the callback / the hand-written call
//   hand_ns, fire_ns   nanoseconds per hand-written call and per fire
// and the heap allocations per fire, per copied fire, per scheduler message
// firing it and per script call of the callback's handle.
void BM_CallbackFire(benchmark::State& state) {
    CallbackBench bench;
    lua_State* L = bench.lua.L();
    using Clock = std::chrono::steady_clock;
    Clock::duration fire{}, copied{}, hand{}, loop{}, bare{};
    long fires = 0;
    long allocations = 0, copiedAllocations = 0, messageAllocations = 0, handleAllocations = 0;
    // A scheduler message whose callback fires the script callback (too big
    // to be held inline, as a script callback's message callback is).
    TesselFrameWork::FrameMessage message(1, "", "", [callback = bench.callback] { callback(1); });
    auto timed = [](Clock::duration& total, auto&& body) {
        const auto start = Clock::now();
        body();
        total += Clock::now() - start;
    };
    for (auto _ : state) {
        timed(bare, [&] {
            for (int i = 0; i < kCallsPerRun; ++i)
                bench.BarePCall();
        });
        timed(hand, [&] {
            for (int i = 0; i < kCallsPerRun; ++i)
                bench.HandPCall();
        });
        timed(loop, [&] {
            bench.runtime.PushMessageHandler();
            const int handler = lua_gettop(L);
            for (int i = 0; i < kCallsPerRun; ++i)
                bench.LoopPCall(handler);
            lua_pop(L, 1);
        });
        timed(fire, [&] {
            CountAllocations(allocations, [&] {
                for (int i = 0; i < kCallsPerRun; ++i)
                    bench.callback(1);
            });
        });
        timed(copied, [&] {
            CountAllocations(copiedAllocations, [&] {
                for (int i = 0; i < kCallsPerRun; ++i) {
                    const std::function<void(int32_t)> copy = bench.callback;
                    copy(1);
                }
            });
        });
        CountAllocations(messageAllocations, [&] {
            for (int i = 0; i < kCallsPerRun; ++i)
                message.DoEvent();
        });
        lua_getglobal(L, "callHandle");
        lua_pushinteger(L, kCallsPerRun);
        CountAllocations(handleAllocations, [&] { bench.runtime.PCall(1, 0); });
        fires += kCallsPerRun;
    }
    auto ratio = [](Clock::duration a, Clock::duration b) {
        return static_cast<double>(a.count()) / static_cast<double>(b.count());
    };
    auto perFire = [&](long n) { return static_cast<double>(n) / static_cast<double>(fires); };
    auto perCall = [&](Clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(fires);
    };
    state.counters["hand_ns"] = perCall(hand);
    state.counters["fire_ns"] = perCall(fire);
    state.counters["fire_ratio"] = ratio(fire, hand);
    state.counters["fire_vs_loop"] = ratio(fire, loop);
    state.counters["fire_vs_bare"] = ratio(fire, bare);
    state.counters["copied_fire_ratio"] = ratio(copied, hand);
    state.counters["allocs_per_fire"] = perFire(allocations);
    state.counters["allocs_per_copied_fire"] = perFire(copiedAllocations);
    state.counters["allocs_per_message_fire"] = perFire(messageAllocations);
    state.counters["allocs_per_handle_call"] = perFire(handleAllocations);
}
BENCHMARK(BM_CallbackFire)->MinTime(1.0);

// One call that converts 2 M script functions into callbacks and drops them:
// peak_rss_mb is the process's peak resident size after it.
void BM_ConvertManyFunctions(benchmark::State& state) {
    CallbackBench bench;
    for (auto _ : state) {
        if (!bench.runtime.DoBuffer(
                "for i = 1, 2000000 do local h = System.Action(function() return i end) end", "=convert")) {
            state.SkipWithError("the conversion loop failed");
            break;
        }
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["lua_heap_mb"] = static_cast<double>(bench.runtime.MemoryKB()) / 1024.0;
}
BENCHMARK(BM_ConvertManyFunctions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
