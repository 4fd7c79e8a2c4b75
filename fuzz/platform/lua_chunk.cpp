// Chunks come from downloaded archives: any bytes must load as source text or
// be refused with a message (precompiled chunks included), never crash the
// interpreter. Loading compiles only; nothing runs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/lua/LuaState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::LuaState state;
    lua_State* L = state.L();
    const int top = lua_gettop(L);
    const std::string_view code(reinterpret_cast<const char*>(data), size);
    if (Engine::LuaState::LoadSource(L, code, "=fuzz") != 0 && lua_type(L, -1) != LUA_TSTRING)
        __builtin_trap();  // a refusal always carries its message
    lua_settop(L, top);
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
