// Request data as scripts give it: any script value becomes a parameter value
// (a text stays text, which requests read as JSON; a table becomes a list when
// its keys are 1..n, otherwise a map with its keys in parameter order). Only
// read from scripts; pushing gives the JSON text.
#pragma once

#include <algorithm>
#include <string>

#include "net/RequestParams.h"
#include "platform/binding/Convert.h"
#include "platform/binding/Errors.h"

namespace Engine::Binding {

// Converts between script values and ParamValue trees. Check fixes the stack position and starts
// Read at depth 0; Read turns scalars into values at once and calls itself for what a table holds,
// leaving the stack as it found it at each level. The result owns copies of its texts and keeps no
// reference to script data. Push goes through ToJson, so a table that was read in comes back to
// scripts as a string.
template <>
struct Convert<TesselFrameWork::ParamValue> {
    // A table at depth 64 throws, so 64 tables may nest (depths 0 to 63), and scalars inside the
    // deepest one still pass. This also ends the walk of a table that contains itself.
    static constexpr int kMaxDepth = 64;

    static bool Test(lua_State*, int) { return true; }
    static TesselFrameWork::ParamValue Check(lua_State* L, int idx) {
        // Read pushes values as it works, so an index relative to the top would drift; with three
        // values on the stack, -1 becomes 3 + (-1) + 1 = 3.
        return Read(L, (idx > 0 ? idx : lua_gettop(L) + idx + 1), 0);
    }
    static void Push(lua_State* L, const TesselFrameWork::ParamValue& v) {
        const std::string json = v.ToJson();
        lua_pushlstring(L, json.data(), json.size());
    }

  private:
    static TesselFrameWork::ParamValue Read(lua_State* L, int idx, int depth) {
        using TesselFrameWork::ParamValue;
        switch (lua_type(L, idx)) {
            case LUA_TBOOLEAN:
                return ParamValue::Bool(lua_toboolean(L, idx) != 0);
            case LUA_TNUMBER: {
                const double number = lua_tonumber(L, idx);
                // Whole numbers are kept as integers: 3 becomes Int 3, while 2.5 stays a Double.
                if (number == static_cast<double>(static_cast<int64_t>(number)) && number > -9.0e18 &&
                    number < 9.0e18)
                    return ParamValue::Int(static_cast<int64_t>(number));
                return ParamValue::Double(number);
            }
            case LUA_TSTRING: {
                size_t size = 0;
                const char* text = lua_tolstring(L, idx, &size);
                return ParamValue::Text(std::string(text, size));
            }
            case LUA_TTABLE:
                break;
            default:
                // Nil, functions, userdata and threads end up here and become null instead of
                // raising an error.
                return ParamValue::Null();
        }
        if (depth >= kMaxDepth)
            throw ScriptError("request data nested too deeply");
        // The length is compared below with the number of keys: {10, 20} has 2 and 2 and becomes a
        // list, {10, 20, x = 1} has 2 and 3 and becomes a map with the keys 1, 2 and x. An empty
        // table has length 0 and becomes an empty map.
        const size_t length = lua_objlen(L, idx);
        size_t keys = 0;
        std::vector<std::pair<std::string, ParamValue>> members;
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            ++keys;
            lua_pushvalue(L, -2);  // the key as text without disturbing lua_next
            size_t size = 0;
            const char* key = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER
                                  ? lua_tolstring(L, -1, &size)
                                  : nullptr;
            // The key copy is on top, so the value lies one below it. Keys that are neither text
            // nor number are counted but not stored, and the number 1 and the text "1" stay two
            // members of the same name.
            if (key)
                members.emplace_back(std::string(key, size), Read(L, lua_gettop(L) - 1, depth + 1));
            // Drops the key copy and the value but leaves the original key, which lua_next needs
            // to find the next pair.
            lua_pop(L, 2);
        }
        if (length > 0 && keys == length) {
            std::vector<ParamValue> items;
            items.reserve(length);
            for (size_t i = 1; i <= length; ++i) {
                lua_rawgeti(L, idx, static_cast<int>(i));
                items.push_back(Read(L, lua_gettop(L), depth + 1));
                lua_pop(L, 1);
            }
            return ParamValue::List(std::move(items));
        }
        // lua_next visits keys in no fixed order, so without the sort equal tables could give
        // differently ordered maps.
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
            return TesselFrameWork::CultureCompare(a.first, b.first) < 0;
        });
        return ParamValue::Map(std::move(members));
    }
};

}  // namespace Engine::Binding
