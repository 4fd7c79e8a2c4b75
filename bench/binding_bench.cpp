// A bound instance method call and a bound property read from Lua, each beside
// a hand-written lua_CFunction doing the same work on the same kind of handle
// (a userdata whose metatable's __index is a C function that finds methods in
// a table and properties by name). BM_BindingRatios times both sides in one
// run and reports bound / raw as counters.
#include <chrono>
#include <cstring>

#include <benchmark/benchmark.h>

#include "platform/binding/ClassBinder.h"
#include "platform/binding/Runtime.h"
#include "platform/lua/LuaState.h"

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
        runtime.DoBuffer(R"(
            function callBound(n) local o, s = bound, 0 for i = 1, n do s = o:Add(1) end return s end
            function callRaw(n) local o, s = raw, 0 for i = 1, n do s = o:Add(1) end return s end
            function readBound(n) local o, s = bound, 0 for i = 1, n do s = s + o.Value end return s end
            function callInherited(n) local o, s = inherited, 0 for i = 1, n do s = o:Add(1) end return s end
            function readInherited(n) local o, s = inherited, 0 for i = 1, n do s = s + o.Value end return s end
            function readRaw(n) local o, s = raw, 0 for i = 1, n do s = s + o.Value end return s end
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

// Both sides alternately in one loop: the counters are bound time / raw time.
void BM_BindingRatios(benchmark::State& state) {
    Bench bench;
    using Clock = std::chrono::steady_clock;
    Clock::duration t[4] = {};
    const char* names[4] = {"callBound", "callRaw", "readBound", "readRaw"};
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            const auto start = Clock::now();
            bench.Run(names[i]);
            t[i] += Clock::now() - start;
        }
    }
    state.counters["method_ratio"] = static_cast<double>(t[0].count()) / static_cast<double>(t[1].count());
    state.counters["property_ratio"] = static_cast<double>(t[2].count()) / static_cast<double>(t[3].count());
}
BENCHMARK(BM_BindingRatios)->MinTime(1.0);

}  // namespace
