/*
 * Handles what goes wrong in a script call: no stack room, a script error or a result of the wrong
 * type. The result readers throw ScriptError, which RunForResult turns into ScriptException.
 */
#include "platform/binding/Call.h"

namespace Engine::Binding {

void CallFrame::Reserve() {
    if (!lua_checkstack(L_, 4))
        throw ScriptException(kNoRoom);
}

CallFrame& CallFrame::Nil() {
    return Pushing([&] { lua_pushnil(L_); });
}

void CallFrame::Fail(const char* message) {
    // The message may live on the stack (a script error) or in failure_.
    std::string failure = message;
    lua_settop(L_, base_);
    if (report_)
        if (Runtime* rt = Runtime::Of(L_))
            rt->Report(failure);
    throw ScriptException(failure);
}

bool CallbackResult<bool>::Read(lua_State* L, int idx) {
    // Index 0 is how CallFrame::Result marks a missing result; it is tested first because it is no
    // valid stack index.
    if (idx == 0 || lua_type(L, idx) != LUA_TBOOLEAN)
        throw ScriptError(std::string("boolean expected, got ") +
                          (idx == 0 ? "no value" : luaL_typename(L, idx)));
    return lua_toboolean(L, idx) != 0;
}

double CheckNumberResult(lua_State* L, int idx) {
    // lua_isnumber also accepts numeric strings, so "12" reads as 12.
    if (idx == 0 || !lua_isnumber(L, idx))
        throw ScriptError(std::string("number expected, got ") +
                          (idx == 0 ? "no value" : luaL_typename(L, idx)));
    return lua_tonumber(L, idx);
}

}  // namespace Engine::Binding
