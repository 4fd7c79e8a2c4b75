/*
 * Tests that binding a module tree opens the modules as nested Lua tables, runs their register
 * functions in order and puts the callback constructors into System. The register functions write
 * the current module path to the shared log gOrder, which the fixture clears before each test. The
 * failing cases show that an error stops the walk where it happens, while earlier registrations
 * stay in place.
 */
#include "scripting/registry/LuaBinder.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binding/Runtime.h"
#include "platform/lua/LuaState.h"
#include "scripting/registry/DelegateFactory.h"

namespace TesselFrameWork {
namespace {

std::vector<std::string> gOrder;

// At the root the module path is empty, so the entry is just "first:".
void RegisterFirst(lua_State* L) {
    gOrder.push_back("first:" + Engine::Binding::Runtime::Get(L).CurrentModulePath());
}
void RegisterSecond(lua_State* L) {
    gOrder.push_back("second:" + Engine::Binding::Runtime::Get(L).CurrentModulePath());
}
void RegisterFailing(lua_State*) {
    throw Engine::Binding::ScriptException("binding failed");
}

class LuaBinderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gOrder.clear();
        runtime = std::make_unique<Engine::Binding::Runtime>(state.L());
        runtime->SetErrorReporter([this](const std::string& message) { reported.push_back(message); });
    }
    void TearDown() override { runtime->Close(); }
    // False, nil and an error while evaluating all give false, because the expression runs inside
    // assert.
    bool Holds(const char* code) {
        auto status = state.DoString(std::string("assert(") + code + ")");
        return static_cast<bool>(status);
    }

    // Declared before the runtime, so it is destroyed after it.
    Engine::LuaState state;
    std::unique_ptr<Engine::Binding::Runtime> runtime;
    std::vector<std::string> reported;
};

TEST_F(LuaBinderTest, WalksTheTreeInOrderAndAddsConstructors) {
    const BindingModule tree{nullptr,
                             {&RegisterFirst},
                             {BindingModule{"TesselFrameWork",
                                            {&RegisterFirst, &RegisterSecond},
                                            {BindingModule{"View", {&RegisterSecond}, {}}}},
                              BindingModule{"System", {}, {}}}};
    // A value of the caller's, so that the height check runs on a stack that is not empty.
    lua_pushinteger(state.L(), 7);
    const int top = lua_gettop(state.L());
    LuaBinder::Bind(state.L(), tree);
    EXPECT_EQ(lua_gettop(state.L()), top);
    // A module's own functions run before its children's, and nested names are joined with a dot.
    EXPECT_EQ(gOrder, (std::vector<std::string>{"first:", "first:TesselFrameWork", "second:TesselFrameWork",
                                                "second:TesselFrameWork.View"}));
    EXPECT_TRUE(Holds("type(TesselFrameWork.View) == 'table'"));
    EXPECT_TRUE(Holds("type(System.Action) == 'function' and type(System.Func_bool) == 'function'"));
    EXPECT_TRUE(Holds("System.Action_int_string ~= nil"));
}

TEST_F(LuaBinderTest, AModuleThatCannotBeOpenedIsRoutedAndStopsBind) {
    // A number already sits where the module's table should go, so the module cannot be opened.
    ASSERT_TRUE(state.DoString("Blocked = 5"));
    const BindingModule tree{
        nullptr,
        {},
        {BindingModule{"TesselFrameWork", {&RegisterFirst}, {}},
         BindingModule{"Blocked", {&RegisterSecond}, {}}, BindingModule{"System", {}, {}}}};
    try {
        LuaBinder::Bind(state.L(), tree);
        FAIL() << "no error";
    } catch (const Engine::Binding::ScriptException& error) {
        EXPECT_NE(std::string(error.what()).find("create table Blocked fail"), std::string::npos);
    }
    // The failure is both reported, exactly once, and thrown to the caller.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("create table Blocked fail"), std::string::npos);
    EXPECT_EQ(gOrder, std::vector<std::string>{"first:TesselFrameWork"});  // what ran before stays
    // System comes after Blocked in the tree, so its constructors are not added.
    EXPECT_TRUE(Holds("System == nil or System.Action == nil"));
}

TEST_F(LuaBinderTest, AFailingBindingStopsBind) {
    // The failing function stands first in the list, so an empty log proves that the next one did
    // not run.
    const BindingModule tree{nullptr, {&RegisterFailing, &RegisterFirst}, {}};
    EXPECT_THROW(LuaBinder::Bind(state.L(), tree), Engine::Binding::ScriptException);
    EXPECT_TRUE(gOrder.empty());
}

}  // namespace
}  // namespace TesselFrameWork
