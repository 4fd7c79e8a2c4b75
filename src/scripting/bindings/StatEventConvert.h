// A list of statistics events as scripts see it: an array of tables, one per
// event, whose values are numbers or strings. A script table has no key order,
// so a list read from a script keeps the service's order: the base keys first,
// then "parm1" to "parm10", then any other keys by name.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "net/statistics/StatEvent.h"
#include "platform/binding/Convert.h"

namespace Engine::Binding {

// Moves lists of statistics events between Lua tables and native objects. Check walks the outer
// array and hands each inner table to ReadEvent, which copies its fields and sorts them with Rank,
// because Lua gives keys in no fixed order. Push goes the other way and leaves one new array on
// the stack. The helpers work on absolute stack indexes, since each step pushes and pops values.
template <>
struct Convert<TesselFrameWork::StatEventList> {
    static bool Test(lua_State* L, int idx) { return lua_istable(L, idx); }

    static TesselFrameWork::StatEventList Check(lua_State* L, int idx) {
        if (!lua_istable(L, idx))
            ThrowArgError(L, idx, "table");
        // A negative index counts from the top, so the pushes below would shift its meaning. With
        // three values on the stack, -1 becomes 3 and stays 3.
        if (idx < 0)
            idx = lua_gettop(L) + 1 + idx;
        TesselFrameWork::StatEventList list;
        // Lua arrays start at 1, and the first nil ends the list. An empty table gives an empty
        // list, and entries after a gap are not read.
        for (int i = 1;; ++i) {
            lua_rawgeti(L, idx, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                ThrowArgError(L, idx, "array of tables");
            }
            list.push_back(ReadEvent(L, lua_gettop(L), idx));
            lua_pop(L, 1);
        }
        return list;
    }

    static void Push(lua_State* L, const TesselFrameWork::StatEventList& list) {
        lua_createtable(L, static_cast<int>(list.size()), 0);
        int i = 0;
        for (const auto& event : list) {
            lua_createtable(L, 0, static_cast<int>(event.fields.size()));
            for (const auto& [key, value] : event.fields) {
                // Both number types become a Lua number; only the string case is left for the last
                // branch.
                if (const auto* n = std::get_if<int64_t>(&value))
                    lua_pushnumber(L, static_cast<lua_Number>(*n));
                else if (const auto* d = std::get_if<double>(&value))
                    lua_pushnumber(L, *d);
                else {
                    const auto& text = std::get<std::string>(value);
                    // The length is passed on, so text with zero bytes inside is not cut short.
                    lua_pushlstring(L, text.data(), text.size());
                }
                lua_setfield(L, -2, key.c_str());
            }
            lua_rawseti(L, -2, ++i);
        }
    }

  private:
    // Lower ranks come first: "eid" is 0, "parm2" is 12 and "parm10" is 20, where plain text order
    // would put "parm10" before "parm2". Unlisted keys share 21.
    static int Rank(const std::string& key) {
        static const char* const kOrder[] = {
            "eid",   "channel_id", "run_id",  "install_id", "ctime", "netstatus", "platform",
            "uuid",  "language",   "version", "cversion",   "parm1", "parm2",     "parm3",
            "parm4", "parm5",      "parm6",   "parm7",      "parm8", "parm9",     "parm10"};
        for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i) {
            if (key == kOrder[i])
                return i;
        }
        return static_cast<int>(std::size(kOrder));
    }

    static TesselFrameWork::StatEvent ReadEvent(lua_State* L, int table, int argument) {
        std::vector<std::pair<std::string, TesselFrameWork::StatValue>> fields;
        lua_pushnil(L);
        // lua_next needs the previous key on top, so a good round pops just the value.
        while (lua_next(L, table) != 0) {
            if (lua_type(L, -2) != LUA_TSTRING) {
                lua_pop(L, 2);
                ThrowArgError(L, argument, "events with text keys");
            }
            std::string key = lua_tostring(L, -2);
            // Tests the actual type, so the string "12" stays text.
            if (lua_type(L, -1) == LUA_TNUMBER) {
                const double number = lua_tonumber(L, -1);
                // Lua numbers may be doubles, so whole values become int64_t: 3.0 is stored as 3,
                // 2.5 stays a double. The bound lies just under 2^53, up to which doubles hold
                // every integer exactly. NaN and infinity fail the test and stay doubles.
                if (std::floor(number) == number && std::fabs(number) < 9.0e15)
                    fields.emplace_back(std::move(key), static_cast<int64_t>(number));
                else
                    fields.emplace_back(std::move(key), number);
            } else if (lua_type(L, -1) == LUA_TSTRING) {
                size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                fields.emplace_back(std::move(key), std::string(text, length));
            } else {
                lua_pop(L, 2);
                ThrowArgError(L, argument, "events of numbers and strings");
            }
            lua_pop(L, 1);
        }
        // Rank decides first; equal ranks, as with two unlisted keys, fall back to name order.
        std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
            const int ra = Rank(a.first), rb = Rank(b.first);
            return ra != rb ? ra < rb : a.first < b.first;
        });
        TesselFrameWork::StatEvent event;
        event.fields = std::move(fields);
        return event;
    }
};

}  // namespace Engine::Binding
