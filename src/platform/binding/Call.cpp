#include "platform/binding/Call.h"

namespace Engine::Binding {

CallFrame::CallFrame(const ScriptRef& function, bool report) : report_(report) {
    Begin(function.State(), 0, &function);
}

CallFrame::CallFrame(lua_State* L, int idx, bool report) : report_(report) {
    Begin(L, idx, nullptr);
}

void CallFrame::Begin(lua_State* L, int idx, const ScriptRef* function) {
    if (!L)
        return;
    Runtime* rt = function ? function->OwnerRuntime() : Runtime::Of(L);
    if (!rt)
        return;
    L_ = L;
    nesting_ = rt->NestingCounter();
    base_ = lua_gettop(L_);
    const int abs = idx > 0 ? idx : base_ + idx + 1;
    failure_ = CatchPushFailure(L_, base_, [&] {
        // The handler, the function and the first arguments, each with the
        // room a push may need for its own work.
        if (!lua_checkstack(L_, 2 + kArgSlots + 4))
            throw ScriptException("stack overflow: too many arguments for a script call");
        rt->PushMessageHandler();
        if (function)
            function->Push(L_);
        else
            lua_pushvalue(L_, abs);
    });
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
    return Pushing([&] { lua_pushnil(L_); });
}

CallFrame& CallFrame::Ref(const ScriptRef& ref) {
    return Pushing([&] { ref.Push(L_); });
}

int CallFrame::Run(int nresults) {
    if (!L_ || ran_)
        return 0;
    ran_ = true;
    std::optional<std::string> failure = std::move(failure_);
    if (!failure) {
        NestedCall nested(nesting_);
        if (!nested.Entered()) {
            failure = std::string(Messages::kStackOverflow);
        } else {
            const int rc = lua_pcall(L_, nargs_, nresults, base_ + 1);
            if (rc == 0) {
                nresults_ = lua_gettop(L_) - base_ - 1;
                return nresults_;
            }
            failure = lua_type(L_, -1) == LUA_TSTRING ? lua_tostring(L_, -1) : "unknown script error";
        }
    }
    lua_settop(L_, base_);
    if (report_)
        if (Runtime* rt = Runtime::Of(L_))
            rt->Report(*failure);
    throw ScriptException(*failure);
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
