// Cost of one call from Lua into a C function through the state.
#include <benchmark/benchmark.h>

#include "platform/lua/LuaState.h"

namespace {

int AddNumbers(lua_State* L) {
    lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
    return 1;
}

void BM_LuaToCFunctionCall(benchmark::State& state) {
    Engine::LuaState lua;
    lua_register(lua.L(), "add", AddNumbers);
    // Each loop iteration runs a batch of calls from Lua; report per call.
    constexpr int kCallsPerRun = 1000;
    lua.DoString("function run(n) local s = 0 for i = 1, n do s = add(s, i) end return s end");
    for (auto _ : state) {
        lua.PushPath("run");
        lua_pushinteger(lua.L(), kCallsPerRun);
        auto status = lua.PCall(1, 1);
        benchmark::DoNotOptimize(lua_tonumber(lua.L(), -1));
        lua_pop(lua.L(), 1);
        if (!status)
            state.SkipWithError(status.message.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_LuaToCFunctionCall);

}  // namespace
