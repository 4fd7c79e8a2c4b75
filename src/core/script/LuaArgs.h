// How the script host pushes the arguments of a call by name and reads its
// first result. Numbers, booleans and texts travel as Lua values; everything
// else (script tables, framework objects, callbacks) through the binding
// runtime's conversions. Every Push leaves exactly one value on the stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <lua.hpp>

#include "platform/binding/AnyValue.h"
#include "platform/binding/Convert.h"
#include "platform/binding/Errors.h"

namespace TesselFrameWork::LuaArgs {

inline void Push(lua_State* L, std::nullptr_t) {
    lua_pushnil(L);
}
inline void Push(lua_State* L, bool value) {
    lua_pushboolean(L, value ? 1 : 0);
}
inline void Push(lua_State* L, const char* value) {
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
}
inline void Push(lua_State* L, std::string_view value) {
    lua_pushlstring(L, value.data(), value.size());
}
inline void Push(lua_State* L, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
}
inline void Push(lua_State* L, const std::optional<std::string>& value) {
    if (value)
        Push(L, *value);
    else
        lua_pushnil(L);
}
template <typename T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) void Push(lua_State* L, T value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
}

// Script references (tables, functions) as the values they hold.
template <typename T>
requires std::is_base_of_v<Engine::Binding::ScriptRef, T>
void Push(lua_State* L, const T& ref) {
    Engine::Binding::Convert<T>::Push(L, ref);
}

// Any script value as itself (callback and array handles made by the caller's
// conversions among them).
inline void Push(lua_State* L, const Engine::Binding::AnyValue& value) {
    value.Push(L);
}

// A result of the wrong kind: "<expected> expected, got <type>".
[[noreturn]] inline void Refuse(lua_State* L, int index, const char* expected) {
    throw Engine::Binding::ScriptError(std::string(expected) + " expected, got " + luaL_typename(L, index));
}

// Reading the first result of InvokeFunction. nil gives the default of R; a
// value of another kind is an error (thrown as Engine::Binding::ScriptError).
// Other result types (script tables and functions, objects) by the runtime's strict read.
template <typename R>
struct Reader {
    static R Read(lua_State* L, int index) {
        if (lua_isnil(L, index))
            return R{};
        return Engine::Binding::ConvertOf<R>::Check(L, index);
    }
};

template <>
struct Reader<bool> {
    static bool Read(lua_State* L, int index) {
        if (lua_isnil(L, index))
            return false;
        if (!lua_isboolean(L, index))
            Refuse(L, index, "boolean");
        return lua_toboolean(L, index) != 0;
    }
};

// Integers: truncated toward zero, saturated at the limits of the type, NaN gives 0.
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Reader<T> {
    static T Read(lua_State* L, int index) {
        if (lua_isnil(L, index))
            return T{};
        if (lua_type(L, index) != LUA_TNUMBER)
            Refuse(L, index, "number");
        return Engine::Binding::Numeric::TruncateSaturate<T>(lua_tonumber(L, index));
    }
};

template <typename T>
requires std::is_floating_point_v<T>
struct Reader<T> {
    static T Read(lua_State* L, int index) {
        if (lua_isnil(L, index))
            return T{};
        if (lua_type(L, index) != LUA_TNUMBER)
            Refuse(L, index, "number");
        return static_cast<T>(lua_tonumber(L, index));
    }
};

template <>
struct Reader<std::string> {
    static std::string Read(lua_State* L, int index) {
        if (lua_isnil(L, index))
            return {};
        const int type = lua_type(L, index);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            Refuse(L, index, "string");
        size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        return std::string(text, size);
    }
};

}  // namespace TesselFrameWork::LuaArgs
