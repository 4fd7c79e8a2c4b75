// The script's row filler of the list benchmarks: a Lua function that formats
// a title per row.
#pragma once

#include "platform/lua/LuaState.h"

namespace TesselBench {

struct LuaFill {
    Engine::LuaState lua;
    LuaFill() { lua.DoString("titles = 0\nfunction fill(i) titles = titles + #('row ' .. i) end"); }
    void operator()(int index) {
        lua_State* L = lua.L();
        lua_getglobal(L, "fill");
        lua_pushinteger(L, index);
        lua.PCall(1, 0);
    }
};

}  // namespace TesselBench
