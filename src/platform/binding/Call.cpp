#include "platform/binding/Call.h"

namespace Engine::Binding {

CallFrame::CallFrame(const ScriptRef& function, bool report) : report_(report) {
    lua_State* L = function.State();
    if (!L || !Runtime::Of(L))
        return;
    L_ = L;
    base_ = lua_gettop(L_);
    lua_pushcfunction(L_, &Runtime::MessageHandler);
    function.Push(L_);
}

CallFrame::CallFrame(lua_State* L, int idx, bool report) : report_(report) {
    if (!L || !Runtime::Of(L))
        return;
    L_ = L;
    const int abs = idx > 0 ? idx : lua_gettop(L) + idx + 1;
    base_ = lua_gettop(L_);
    lua_pushcfunction(L_, &Runtime::MessageHandler);
    lua_pushvalue(L_, abs);
}

CallFrame::~CallFrame() {
    if (L_)
        lua_settop(L_, base_);
}

void CallFrame::Reserve() {
    if (!lua_checkstack(L_, 4))
        throw ScriptException("stack overflow: too many arguments for a script call");
}

CallFrame& CallFrame::Nil() {
    if (L_) {
        Reserve();
        lua_pushnil(L_);
        ++nargs_;
    }
    return *this;
}

CallFrame& CallFrame::Ref(const ScriptRef& ref) {
    if (L_) {
        Reserve();
        ref.Push(L_);
        ++nargs_;
    }
    return *this;
}

int CallFrame::Run(int nresults) {
    if (!L_ || ran_)
        return 0;
    ran_ = true;
    const int rc = lua_pcall(L_, nargs_, nresults, base_ + 1);
    if (rc != 0) {
        std::string message = lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "unknown script error";
        lua_settop(L_, base_);
        if (report_)
            if (Runtime* rt = Runtime::Of(L_))
                rt->Report(message);
        throw ScriptException(message);
    }
    nresults_ = lua_gettop(L_) - base_ - 1;
    return nresults_;
}

int CallFrame::Result(int i) const {
    if (!L_ || i < 1 || i > nresults_)
        return 0;
    return base_ + 1 + i;
}

bool CallbackResult<bool>::Read(lua_State* L, int idx) {
    if (idx == 0 || lua_type(L, idx) != LUA_TBOOLEAN)
        throw ScriptError(std::string("boolean expected, got ") +
                          (idx == 0 ? "no value" : luaL_typename(L, idx)));
    return lua_toboolean(L, idx) != 0;
}

double CheckNumberResult(lua_State* L, int idx) {
    if (idx == 0 || !lua_isnumber(L, idx))
        throw ScriptError(std::string("number expected, got ") +
                          (idx == 0 ? "no value" : luaL_typename(L, idx)));
    return lua_tonumber(L, idx);
}

}  // namespace Engine::Binding
