// A skeleton JSON map from a script: a script table (keys as strings, numbers,
// booleans, nested tables; sequences become arrays, an empty table an empty
// map) or a parsed JSON value. The bindings that take skeleton-JSON fragments
// share it.
#pragma once

#include <memory>
#include <string>

#include "characters/runtime/Json.h"
#include "platform/binding/Convert.h"
#include "platform/binding/Runtime.h"

namespace TesselFrameWork {

// Carries a JSON value between Lua and C++ under a type of its own, so that a Convert
// specialisation can accept both tables and already parsed values. Check builds the value, calling
// the recursive Read for a table, and Push hands it back as a JsonValue object. The pointer is to
// const and shared, so copies of this struct refer to one tree, and it is null when the script
// passed a null JsonValue.
struct ScriptJsonMap {
    std::shared_ptr<const Spine::JsonValue> value;
};

}  // namespace TesselFrameWork

namespace Engine::Binding {
template <>
struct Convert<TesselFrameWork::ScriptJsonMap> {
    // Looks at the outer type alone, so a table passes here even if Read later rejects it for its
    // depth.
    static bool Test(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TTABLE ||
               (ToHandle(L, idx) && Convert<Spine::JsonValue*>::Test(L, idx));
    }
    static Spine::JsonValue Read(lua_State* L, int idx, int depth) {
        Spine::JsonValue out;
        // The root is depth 0, so level 64 is still read and level 65 throws. This also ends the
        // recursion for a table that contains itself.
        if (depth > 64)
            throw ScriptError("the map nests too deeply");
        switch (lua_type(L, idx)) {
            case LUA_TBOOLEAN:
                out.type = Spine::JsonValue::Type::Bool;
                out.boolean = lua_toboolean(L, idx) != 0;
                break;
            case LUA_TNUMBER:
                out.type = Spine::JsonValue::Type::Number;
                // Numbers narrow from Lua's double to float, so whole numbers above 16777216 can
                // change: 16777217 becomes 16777216.
                out.number = static_cast<float>(lua_tonumber(L, idx));
                break;
            case LUA_TSTRING:
                out.type = Spine::JsonValue::Type::String;
                out.string = lua_tostring(L, idx);
                break;
            case LUA_TTABLE: {
                // A relative index would shift with the pushes below, so it is made absolute
                // first: with 5 values on the stack, -1 becomes 5 + -1 + 1 = 5.
                const int abs = idx > 0 ? idx : lua_gettop(L) + idx + 1;
                const size_t n = lua_objlen(L, abs);
                if (n > 0) {
                    // A length above zero selects the array form and reads just 1 to n. For
                    // example, {10, 20, x = 3} has length 2 and gives an array of two numbers
                    // without x.
                    out.type = Spine::JsonValue::Type::Array;
                    for (size_t i = 1; i <= n; ++i) {
                        lua_rawgeti(L, abs, static_cast<int>(i));
                        out.array.push_back(Read(L, lua_gettop(L), depth + 1));
                        lua_pop(L, 1);
                    }
                    break;
                }
                out.type = Spine::JsonValue::Type::Object;
                lua_pushnil(L);
                while (lua_next(L, abs)) {
                    // lua_tostring converts a number in place, which would confuse lua_next if
                    // done on the real key, so a copy is converted and popped. A key that is
                    // neither string nor number gives an empty name.
                    lua_pushvalue(L, -2);
                    const char* key = lua_tostring(L, -1);
                    std::string name = key ? key : "";
                    lua_pop(L, 1);
                    out.object.push_back({std::move(name), Read(L, lua_gettop(L), depth + 1)});
                    // Drops the value and leaves the key, which lua_next needs to find the
                    // following entry.
                    lua_pop(L, 1);
                }
                break;
            }
            default:
                // A parsed JSON value nested inside a table is copied into the tree. Anything
                // without a handle, such as a function, yields a default-constructed JsonValue.
                if (Spine::JsonValue* json =
                        ToHandle(L, idx) ? Convert<Spine::JsonValue*>::Check(L, idx) : nullptr)
                    return *json;
                break;
        }
        return out;
    }
    static TesselFrameWork::ScriptJsonMap Check(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TTABLE) {
            Spine::JsonValue* json = Convert<Spine::JsonValue*>::Check(L, idx);
            // The parsed value is copied, so later changes to the script's object do not reach
            // this map.
            return {json ? std::make_shared<const Spine::JsonValue>(*json) : nullptr};
        }
        return {std::make_shared<const Spine::JsonValue>(Read(L, idx, 0))};
    }
    static void Push(lua_State* L, const TesselFrameWork::ScriptJsonMap& map) {
        // Shares ownership instead of copying the tree. The casts drop const because the object is
        // pushed as a mutable JsonValue.
        PushObject(L, const_cast<Spine::JsonValue*>(map.value.get()),
                   std::const_pointer_cast<Spine::JsonValue>(map.value));
    }
};
}  // namespace Engine::Binding
