/*
 * Builds the texts of script errors and sends them on as C++ exceptions or as raised Lua errors.
 * ThrowArgError and ThrowCountError throw ScriptError for Protect to catch, while
 * RaiseTopWithTrace and RaiseWithTrace raise in Lua and do not return to their caller. The
 * function named in an argument error comes from the innermost ArgNameScope of the thread, else
 * from Lua's call information.
 */
#include "platform/binding/Errors.h"

#include <cstring>

#include "platform/binding/Convert.h"
#include "platform/binding/Glue.h"
#include "platform/binding/Handle.h"
#include "platform/text/TypeName.h"

namespace Engine::Binding {

namespace {
// Holds the caller's pointer, not a copy, so the name must stay valid as long as its scope.
thread_local const char* tArgFunctionName = nullptr;
}

// Remembers the outer name and puts it back at the end, so scopes may nest but must close in
// reverse order.
ArgNameScope::ArgNameScope(const char* name) : previous_(tArgFunctionName) {
    tArgFunctionName = name;
}
ArgNameScope::~ArgNameScope() {
    tArgFunctionName = previous_;
}

namespace Messages {
std::string CountError(int given) {
    return "no overload for method takes '" + std::to_string(given) + "' arguments";
}
std::string InvalidArguments(std::string_view classFullName, std::string_view member) {
    std::string s = "invalid arguments to method: ";
    s.append(classFullName).append(".").append(member);
    return s;
}
std::string InvalidCtorArguments(std::string_view classFullName) {
    std::string s = "invalid arguments to ctor method: ";
    s.append(classFullName).append(".New");
    return s;
}
std::string NilIndex(std::string_view name) {
    std::string s = "attempt to index ";
    s.append(name).append(" on a nil value");
    return s;
}
std::string LentGone(std::string_view classFullName) {
    std::string s = "attempt to use ";
    s.append(classFullName).append(" after the call it was lent to");
    return s;
}
std::string ReadOnly(std::string_view classFullName, std::string_view name) {
    std::string s = "'";
    s.append(classFullName).append(".").append(name).append("' is read-only");
    return s;
}
std::string WriteOnly(std::string_view classFullName, std::string_view name) {
    std::string s = "'";
    s.append(classFullName).append(".").append(name).append("' is write-only");
    return s;
}
std::string UnknownMember(std::string_view classFullName, std::string_view name) {
    std::string s = "field or property '";
    s.append(name).append("' does not exist in '").append(classFullName).append("'");
    return s;
}
std::string CreateTableFail(std::string_view moduleName) {
    std::string s = "create table ";
    s.append(moduleName).append(" fail");
    return s;
}
}  // namespace Messages

std::string TypeNameAt(lua_State* L, int idx) {
    if (const Handle* h = ToHandle(L, idx)) {
        // Falls back step by step: full name, short name, the C++ type's name, then "userdata".
        const std::string& name = h->cls->fullName.empty() ? h->cls->name : h->cls->fullName;
        if (!name.empty())
            return name;
        return h->cls->type ? DottedTypeName(*h->cls->type) : "userdata";
    }
    if (IsInt64(L, idx))
        return "int64";
    if (lua_type(L, idx) == LUA_TNONE)
        return "no value";
    return luaL_typename(L, idx);
}

void ThrowArgError(lua_State* L, int arg, std::string_view expected) {
    const std::string given = TypeNameAt(L, arg);
    std::string func = "?";
    if (tArgFunctionName) {
        func = tArgFunctionName;
    } else {
        lua_Debug ar;
        // Level 0 is the running C function. Lua does not know a name for every call; the "?"
        // stays then.
        if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name)
            func = ar.name;
    }
    // For example: bad argument #2 to 'f' (number expected, got nil).
    std::string s = "bad argument #" + std::to_string(arg) + " to '" + func + "' (";
    s.append(expected).append(" expected, got ").append(given).append(")");
    throw ScriptError(s);
}

void ThrowCountError(int given) {
    throw ScriptError(Messages::CountError(given));
}

int RaiseTopWithTrace(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    // An error that crosses several glue boundaries keeps its first trace. A value without text
    // form, such as a table, is replaced by "error". Level 1 starts the trace at the caller of the
    // running function.
    if (!msg || !std::strstr(msg, "\nstack traceback:"))
        luaL_traceback(L, L, msg ? msg : "error", 1);
    return lua_error(L);
}

int RaiseWithTrace(lua_State* L, std::string_view message) {
    // Lua copies the text, so the view need not outlive the raise.
    lua_pushlstring(L, message.data(), message.size());
    return RaiseTopWithTrace(L);
}

}  // namespace Engine::Binding
