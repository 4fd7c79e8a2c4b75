// A script state with the binding runtime and a few bound sample classes, for
// the runtime's tests. Run(code) runs a chunk and returns its error text ("" on
// success).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binding/Call.h"
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Runtime.h"
#include "platform/lua/LuaState.h"

namespace BindingTest {

class BindingFixture : public ::testing::Test {
  protected:
    BindingFixture() : runtime_(state_.L()) {
        runtime_.SetErrorReporter([this](const std::string& m) { reported_.push_back(m); });
    }
    lua_State* L() { return state_.L(); }
    Engine::Binding::Runtime& Rt() { return runtime_; }

    // "" on success, else the error message.
    std::string Run(const std::string& code) {
        auto status = runtime_.DoBuffer(code, "=test");
        return status.ok ? "" : status.message;
    }
    // Runs `code` (which must end with a return) and gives its first result as text.
    std::string Eval(const std::string& code) {
        const int top = lua_gettop(L());
        if (luaL_loadbuffer(L(), code.data(), code.size(), "=test") != 0) {
            std::string m = lua_tostring(L(), -1);
            lua_settop(L(), top);
            return "load error: " + m;
        }
        auto status = runtime_.PCall(0, 1);
        if (!status)
            return "error: " + status.message;
        lua_getglobal(L(), "tostring");
        lua_insert(L(), -2);
        lua_call(L(), 1, 1);
        std::string result = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?";
        lua_settop(L(), top);
        return result;
    }

    Engine::LuaState state_;
    Engine::Binding::Runtime runtime_;
    std::vector<std::string> reported_;
};

// The first line of an error message (without the stack trace).
inline std::string FirstLine(const std::string& message) {
    return message.substr(0, message.find('\n'));
}

}  // namespace BindingTest
