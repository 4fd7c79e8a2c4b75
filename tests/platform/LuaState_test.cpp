/*
 * Runs small scripts in a fresh Lua state and checks the results through globals, the returned
 * status and the stack. Scripts leave their answers in globals, which the helper reads back. The
 * tests also pin the stack height, since a value left behind by one call would shift what the next
 * one finds.
 */
#include "platform/lua/LuaState.h"

#include <gtest/gtest.h>

namespace {

using Engine::LuaState;

// Pops what it pushed, so the stack is unchanged. The text is copied before the pop, because Lua
// may free the string once nothing refers to it.
std::string GlobalString(LuaState& lua, const char* name) {
    lua_getglobal(lua.L(), name);
    std::string value = lua_isstring(lua.L(), -1) ? lua_tostring(lua.L(), -1) : "<not a string>";
    lua_pop(lua.L(), 1);
    return value;
}

TEST(LuaStateTest, CjsonRoundTripsAndSafeReturnsNilPlusError) {
    LuaState lua;
    ASSERT_TRUE(lua.DoString(R"(
        local cjson = require("cjson")
        local t = cjson.decode(cjson.encode({ name = "story", list = { 1, 2, 3 }, ok = true }))
        roundtrip = t.name .. #t.list .. tostring(t.ok)
        local safe = require("cjson.safe")
        local value, err = safe.decode("{bad json")
        safe_result = tostring(value) .. "|" .. type(err)
    )"));
    EXPECT_EQ(GlobalString(lua, "roundtrip"), "story3true");
    EXPECT_EQ(GlobalString(lua, "safe_result"), "nil|string");
}

TEST(LuaStateTest, StrictCjsonDecodeFailureIsAnErrorNotACrash) {
    LuaState lua;
    // Strict decode raises a Lua error, which DoString catches and turns into a failed status.
    auto status = lua.DoString("require('cjson').decode('{bad')", "=json");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("Expected"), std::string::npos) << status.message;
}

TEST(LuaStateTest, ErrorsCarryATracebackAndRestoreTheStack) {
    LuaState lua;
    const int top = lua_gettop(lua.L());
    auto status = lua.DoString("local function inner() error('boom') end\ninner()", "=test");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("boom"), std::string::npos);
    EXPECT_NE(status.message.find("stack traceback"), std::string::npos);
    EXPECT_EQ(lua_gettop(lua.L()), top);

    auto syntax = lua.DoString("this is not lua", "=syntax");
    EXPECT_FALSE(syntax.ok);
    EXPECT_EQ(lua_gettop(lua.L()), top);
}

TEST(LuaStateTest, PushPathFindsNestedFunctionsAndNilOtherwise) {
    LuaState lua;
    ASSERT_TRUE(lua.DoString("A = { B = { f = function() return 7 end } } S = 'text'"));
    const int top = lua_gettop(lua.L());
    for (const char* path : {"A.B.f"}) {
        lua.PushPath(path);
        ASSERT_TRUE(lua_isfunction(lua.L(), -1)) << path;
        ASSERT_TRUE(lua.PCall(0, 1));
        EXPECT_EQ(lua_tointeger(lua.L(), -1), 7);
        // Removes the call's result, so each path starts from the same height.
        lua_settop(lua.L(), top);
    }
    // Covers a gap in the middle, a missing global, and steps into a string and a function. Plain
    // Lua raises an error for A.B.f.g; PushPath must push nil instead.
    for (const char* path : {"A.C.f", "Missing", "S.x", "A.B.f.g", ""}) {
        lua.PushPath(path);
        EXPECT_TRUE(lua_isnil(lua.L(), -1)) << path;
        lua_settop(lua.L(), top);
    }
}

}  // namespace
