// Field access through a table reference, for native code that keeps a view on
// a script-side object: presence tests, raw typed reads and writes, method
// calls by name and the table's array part.
//
// Reads convert with the runtime's parameter conversions, except that nil
// gives the zero value of the type (0, false, "", an empty reference, null);
// a value of another kind is a ScriptException, as is any script error raised
// on the way (a metamethod, a finalizer run by an allocation). An empty
// reference, a value that is not a table or a closed state reads as nil and
// ignores writes. The stack is left as it was in every case. Main thread.
#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include <lua.hpp>

#include "platform/binding/AnyValue.h"
#include "platform/binding/Call.h"
#include "platform/binding/Convert.h"
#include "platform/binding/Errors.h"
#include "platform/binding/Reference.h"

namespace Engine::Binding::TableFields {

namespace detail {

// Runs body(L) with the table at the top of L's stack; false (body not run)
// without a live table. Restores the stack and throws a failure as ScriptException.
template <class Body>
bool WithTable(const ScriptRef& table, Body&& body) {
    lua_State* L = table.State();
    if (!L || table.Empty())
        return false;
    const int base = lua_gettop(L);
    bool ran = false;
    auto failure = CatchPushFailure(L, base, [&] {
        if (!lua_checkstack(L, 4))
            throw ScriptError(Messages::kStackOverflow);
        table.Push(L);
        if (!lua_istable(L, -1))
            return;
        ran = true;
        body(L);
    });
    lua_settop(L, base);
    if (failure)
        throw ScriptException(*failure);
    return ran;
}

template <class T>
T ReadTop(lua_State* L) {
    if (lua_isnil(L, -1))
        return T{};
    return ConvertOf<T>::Check(L, lua_gettop(L));
}

}  // namespace detail

// The ordinary read of `key` (metatables apply) gives a value other than nil.
inline bool Has(const ScriptRef& table, const char* key) {
    bool present = false;
    detail::WithTable(table, [&](lua_State* L) {
        lua_getfield(L, -1, key);
        present = !lua_isnil(L, -1);
    });
    return present;
}

// The ordinary read of `key`, converted.
template <class T>
T Get(const ScriptRef& table, const char* key) {
    T value{};
    detail::WithTable(table, [&](lua_State* L) {
        lua_getfield(L, -1, key);
        value = detail::ReadTop<T>(L);
    });
    return value;
}

// The raw read of `key` (no metatable), converted.
template <class T>
T RawGet(const ScriptRef& table, std::string_view key) {
    T value{};
    detail::WithTable(table, [&](lua_State* L) {
        lua_pushlstring(L, key.data(), key.size());
        lua_rawget(L, -2);
        value = detail::ReadTop<T>(L);
    });
    return value;
}

// The raw write of `key` with the value's conversion.
template <class T>
void RawSet(const ScriptRef& table, std::string_view key, const T& value) {
    detail::WithTable(table, [&](lua_State* L) {
        lua_pushlstring(L, key.data(), key.size());
        Push(L, value);
        lua_rawset(L, -3);
    });
}

// The array part, elements 1 .. #t read raw, in index order.
inline std::vector<AnyValue> Elements(const ScriptRef& table) {
    std::vector<AnyValue> elements;
    detail::WithTable(table, [&](lua_State* L) {
        const int count = static_cast<int>(lua_objlen(L, -1));
        elements.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, -1, i);
            elements.push_back(AnyValue::FromStack(L, -1));
            lua_pop(L, 1);
        }
    });
    return elements;
}

// Calls the function stored under `name` (the ordinary read) with the table
// first, then args; returns its first result read as a callback result
// (CallbackResult). Without a live table nothing runs and the zero value of R
// comes back. Script errors (a missing function among them) are ScriptException.
template <class R = void, class... A>
R CallMethod(const ScriptRef& table, const char* name, const A&... args) {
    lua_State* L = table.State();
    if (!L || table.Empty()) {
        if constexpr (!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    const int base = lua_gettop(L);
    auto failure = CatchPushFailure(L, base, [&] {
        if (!lua_checkstack(L, 4))
            throw ScriptError(Messages::kStackOverflow);
        table.Push(L);
        lua_getfield(L, -1, name);
        lua_remove(L, -2);
    });
    if (failure)
        throw ScriptException(*failure);
    // The function sits at base + 1 until the frame is over.
    struct Restore {
        lua_State* L;
        int base;
        ~Restore() { lua_settop(L, base); }
    } restore{L, base};
    CallFrame frame(L, -1);
    frame.Ref(table);
    (frame.Arg(args), ...);
    return RunForResult<R>(frame);
}

}  // namespace Engine::Binding::TableFields
