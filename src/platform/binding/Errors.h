// Script errors of the binding runtime.
//
// Glue functions never raise a Lua error while C++ objects of theirs are alive:
// a failure travels as a C++ exception (ScriptError or any std::exception) to the
// glue's boundary (Protect), whose message is copied onto the Lua stack there;
// the error is raised only once the glue's body and its locals are gone. Calls
// from C++ into Lua fail with ScriptException, carrying the script's message.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <lua.hpp>

namespace Engine::Binding {

// A failure inside glue, raised as a script error at the glue's boundary.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A script error that reached C++ through a protected call; what() is the
// script's message with its stack trace.
class ScriptException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The texts the runtime builds.
namespace Messages {
// "no overload for method takes '{0}' arguments"
std::string CountError(int given);
// "invalid arguments to method: {class}.{member}"
std::string InvalidArguments(std::string_view classFullName, std::string_view member);
// "invalid arguments to ctor method: {class}.New"
std::string InvalidCtorArguments(std::string_view classFullName);
// "attempt to index {name} on a nil value"
std::string NilIndex(std::string_view name);
// "'{class}.{name}' is read-only" and "'{class}.{name}' is write-only"
std::string ReadOnly(std::string_view classFullName, std::string_view name);
std::string WriteOnly(std::string_view classFullName, std::string_view name);
// "field or property '{name}' does not exist in '{class}'": assigning an
// unknown name on an object handle.
std::string UnknownMember(std::string_view classFullName, std::string_view name);
// "create table {0} fail": a module name already used by a value that is not a table.
std::string CreateTableFail(std::string_view moduleName);
// "attempt to use {class} after the call it was lent to": a member of an object
// lent to a script for one call only (event data) used once that call is over.
std::string LentGone(std::string_view classFullName);
// "attempt to call a method on a nil object": an instance method whose object
// is nil or has been released.
inline constexpr const char* kNilSelf = "attempt to call a method on a nil object";
// Calls into the script state nested too deeply (recursion through callbacks,
// coroutine starts or the host's calls).
inline constexpr const char* kStackOverflow = "stack overflow (script calls nested too deeply)";
}  // namespace Messages

// The type name of the value at idx as error texts show it: a handle's class
// full name, "enum {name}" for enumeration values, else the Lua type name.
std::string TypeNameAt(lua_State* L, int idx);

// The argument error for position arg: "bad argument #{arg} to '{func}'
// ({expected} expected, got {given})". Counted as the script counts, the object
// of a method call included.
[[noreturn]] void ThrowArgError(lua_State* L, int arg, std::string_view expected);
[[noreturn]] void ThrowCountError(int given);

// Pushes the message with the script's stack trace appended and raises it.
// Only call where no C++ object with a destructor is alive in the calling frame.
int RaiseWithTrace(lua_State* L, std::string_view message);
// Raises the message at the top of the stack with the trace appended.
int RaiseTopWithTrace(lua_State* L);

// Runs a glue body; a C++ exception becomes a script error raised after the
// body (and its locals) are gone. Lua's own errors pass through unchanged.
template <class Body>
int Protect(lua_State* L, Body&& body) {
    int results = -1;
    try {
        results = body();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    }
    if (results < 0)
        return RaiseTopWithTrace(L);
    return results;
}

// Runs `body`, C++ code that pushes onto L outside any protected call. A Lua
// error raised inside it (allocation runs collection steps, and a finalizer may
// raise) and any C++ exception are caught: the stack goes back to `base` and
// the message is returned. Nothing is returned when the body completed.
template <class Body>
std::optional<std::string> CatchPushFailure(lua_State* L, int base, Body&& body) {
    try {
        body();
        return std::nullopt;
    } catch (const std::exception& e) {
        std::string message = e.what();
        lua_settop(L, base);
        return message;
    } catch (...) {
        // A Lua error: its value is at the top of the stack.
        std::string message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "unknown script error";
        lua_settop(L, base);
        return message;
    }
}

}  // namespace Engine::Binding
