/*
 * Tests how script functions become typed C++ callbacks and how these behave when fired from C++
 * or from a script. A typical test defines Lua functions with Run, fetches one as a reference
 * through Global, wraps it with CreateDelegate or a System constructor, then fires it and checks
 * the result, the Lua stack or the error. The fixture builds the state, the runtime, the bound
 * constructors and the factory in that order, since the later ones work on the earlier.
 * MulticastTest adds marking functions that append letters to gTrace, so that the order in which
 * combined entries fire can be read as a string.
 */
#include "scripting/registry/DelegateFactory.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binding/Convert.h"
#include "platform/binding/Runtime.h"
#include "platform/lua/LuaState.h"
#include "scripting/registry/CallbackTypeHeaders.h"
#include "scripting/registry/LuaBinder.h"

namespace TesselFrameWork {
namespace {

using Engine::Binding::ScriptException;
using namespace CallbackTypeIds;

// A state with the binding runtime, the constructors of every callback type
// and the factory initialised.
class DelegateFactoryTest : public ::testing::Test {
  protected:
    // The order matters: the runtime is built on the state, and Bind needs the runtime in place.
    // The module tree holds only an empty System module, which is enough for Bind to have a table
    // to put the constructors in.
    void SetUp() override {
        state = std::make_unique<Engine::LuaState>();
        runtime = std::make_unique<Engine::Binding::Runtime>(state->L());
        runtime->SetErrorReporter([this](const std::string& message) { reported.push_back(message); });
        LuaBinder::Bind(L(), BindingModule{nullptr, {}, {BindingModule{"System", {}, {}}}});
        DelegateFactory::Init();
    }
    // The runtime is null when a test has already shut everything down itself, as the restart test
    // does.
    void TearDown() override {
        if (runtime)
            runtime->Close();
    }
    lua_State* L() { return state->L(); }
    // A failed Lua assert inside a snippet arrives here as an error status, which is how the
    // snippets check script-side values. ASSERT_TRUE leaves only this helper, so the calling test
    // goes on after a failure.
    void Run(const char* code) {
        auto status = state->DoString(code);
        ASSERT_TRUE(status) << status.message;
    }
    // The global function `name` as a script function reference.
    ScriptFunction Global(const char* name) {
        // The reference is taken while the function is still on the stack, and the pop afterwards
        // leaves the stack as it was.
        lua_getglobal(L(), name);
        ScriptFunction f = ScriptFunction::FromStack(L(), -1);
        lua_pop(L(), 1);
        return f;
    }
    // The signature and the type tag are given separately and have to agree, such as void() with
    // System_Action. No self table is passed, so the delegate made is the one without self.
    template <class Sig>
    std::function<Sig> Make(const CallbackType& type, const char* function) {
        return DelegateFactory::CreateDelegate<Sig>(type, Global(function));
    }
    // Gives the message for the test to search, or an empty string when the code ran.
    std::string ErrorOf(const char* code) {
        auto status = state->DoString(code);
        return status ? std::string() : status.message;
    }

    // Members are destroyed in reverse order, so the runtime goes before the state it was built
    // on. Keep state declared first.
    std::unique_ptr<Engine::LuaState> state;
    std::unique_ptr<Engine::Binding::Runtime> runtime;
    std::vector<std::string> reported;
};

// Lua's truthiness does not apply to results: nothing, the number 1 and the text 'true' are
// refused, though a Lua condition would accept the last two.
TEST_F(DelegateFactoryTest, BoolResultsMustBeBooleans) {
    Run("function returnsTrue() return true end\n"
        "function returnsNothing() end\n"
        "function returnsOne() return 1 end\n"
        "function returnsText() return 'true' end");
    EXPECT_TRUE((Make<bool()>(System_Func_bool, "returnsTrue")()));
    for (const char* function : {"returnsNothing", "returnsOne", "returnsText"}) {
        // Taken anew for each function, to show that a refused result does not stay behind on the
        // stack.
        const int top = lua_gettop(L());
        try {
            Make<bool()>(System_Func_bool, function)();
            ADD_FAILURE() << function << " gave no error";
        } catch (const ScriptException& error) {
            EXPECT_NE(std::string(error.what()).find("boolean"), std::string::npos) << error.what();
        }
        EXPECT_EQ(lua_gettop(L()), top) << function;
    }
}

// The script function ignores its arguments and returns the global value, read at the time of the
// call. One delegate therefore serves all the cases, and only the global changes between them.
TEST_F(DelegateFactoryTest, IntResultsTruncateAndSaturate) {
    Run("function give(a, b) return value end");
    // Fractions are cut toward zero, so -2.9 gives -2 and not -3. Numbers outside the range stop
    // at its ends: 1e12 gives 2147483647. Not-a-number gives 0, and a numeric string is converted
    // first. The lowest value is written as a subtraction because 2147483648 does not fit an int.
    const struct {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"2.9", 2}, {"-2.9", -2}, {"1e12", 2147483647},         {"-1e12", -2147483647 - 1},
        {"0/0", 0}, {"'7'", 7},   {"2147483647.5", 2147483647},
    };
    auto compare = Make<int32_t(int32_t, int32_t)>(System_Comparison_int, "give");
    for (const auto& c : cases) {
        Run((std::string("value = ") + c.value).c_str());
        EXPECT_EQ(compare(1, 2), c.expected) << c.value;
    }
    // A table has no numeric reading, so the call throws instead of falling back to 0.
    Run("value = {}");
    EXPECT_THROW(compare(1, 2), ScriptException);
}

TEST_F(DelegateFactoryTest, ArgumentsArriveByKind) {
    Run("function keep(...) got = {...}; n = select('#', ...) end");
    // Reads entry i of the last argument list. Numbers are printed bare and other values with
    // their type name in front, so the string '-7' would read "string:-7" and could not pass for
    // the number.
    auto asText = [&](int i) {
        lua_getglobal(L(), "got");
        lua_rawgeti(L(), -1, i);
        std::string text;
        // The exact type is asked for, because lua_isnumber would also accept a string such as
        // '7'.
        if (lua_type(L(), -1) == LUA_TNUMBER) {
            char buffer[64];
            // 17 significant digits are enough to tell any two doubles apart. A double 0.1 would
            // print as 0.10000000000000001, so the float's own rounding stays visible.
            std::snprintf(buffer, sizeof buffer, "%.17g", lua_tonumber(L(), -1));
            text = buffer;
        } else {
            text = std::string(luaL_typename(L(), -1)) + ":" +
                   (lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "");
        }
        // Takes off both the entry and the got table.
        lua_pop(L(), 2);
        return text;
    };
    Make<void(float)>(System_Action_float, "keep")(0.1f);
    EXPECT_EQ(asText(1), "0.10000000149011612");  // the float, widened
    Make<void(int32_t, const std::string&)>(System_Action_int_string, "keep")(-7, "seven");
    EXPECT_EQ(asText(1), "-7");
    EXPECT_EQ(asText(2), "string:seven");
    Make<void(bool)>(System_Action_bool, "keep")(false);
    // lua_isstring is false for a boolean, so nothing follows the colon and only the type is
    // compared.
    EXPECT_EQ(asText(1), "boolean:");
}

TEST_F(DelegateFactoryTest, AScriptErrorRestoresTheStackAndReachesTheFiringCode) {
    Run("function fail() error('on purpose') end");
    auto callback = Make<void()>(System_Action, "fail");
    // With a value already below it, the test can tell a stack put back to its former height from
    // one that was simply emptied.
    lua_pushinteger(L(), 42);  // something of the caller's
    const int top = lua_gettop(L());
    try {
        callback();
        FAIL() << "no error";
    } catch (const ScriptException& error) {
        EXPECT_NE(std::string(error.what()).find("on purpose"), std::string::npos);
    }
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(lua_tointeger(L(), -1), 42);
    // The firing code decides what to do with it: the callback reports nothing.
    EXPECT_TRUE(reported.empty());
}

// The self table is bound when the delegate is made and handed over before the callback's own
// arguments: with obj and 5 the method sees self.name 'obj' and x 5.
TEST_F(DelegateFactoryTest, SelfTablesComeFirst) {
    Run("obj = {name = 'obj'}\n"
        "function method(self, x) seen = tostring(self and self.name) .. ':' .. tostring(x) end");
    lua_getglobal(L(), "obj");
    ScriptTable self = ScriptTable::FromStack(L(), -1);
    lua_pop(L(), 1);
    DelegateFactory::CreateDelegate<void(int32_t)>(System_Action_int, Global("method"), self)(5);
    Run("assert(seen == 'obj:5', seen)");
    // A present function without a table still takes the with-self entry: nil comes first.
    DelegateFactory::CreateDelegate<void(int32_t)>(System_Action_int, Global("method"), ScriptTable())(6);
    Run("assert(seen == 'nil:6', seen)");
}

// Each Make call takes its own reference to the Lua function, so equality has to rest on the
// function itself and not on the reference object.
TEST_F(DelegateFactoryTest, ConvertingAgainGivesTheSameCallback) {
    Run("function f() end\nfunction g() end");
    auto a = Make<void()>(System_Action, "f");
    auto b = Make<void()>(System_Action, "f");
    auto c = Make<void()>(System_Action, "g");
    EXPECT_TRUE(DelegateFactory::SameCallback(a, b));
    EXPECT_FALSE(DelegateFactory::SameCallback(a, c));
    lua_getglobal(L(), "obj");
    // Passing a third argument picks the form with self even when the table is empty. The function
    // is the same, but the callback differs from a.
    auto withSelf = DelegateFactory::CreateDelegate<void()>(System_Action, Global("f"), ScriptTable());
    EXPECT_FALSE(DelegateFactory::SameCallback(a, withSelf));
    lua_pop(L(), 1);
    // The script sees two conversions of one function as equal handles.
    Run("assert(System.Action(f) == System.Action(f))\nassert(System.Action(f) ~= System.Action(g))");
}

TEST_F(DelegateFactoryTest, ConstructorsCheckTheirArguments) {
    // Counts the calls and keeps the first argument, so the checks below can tell whether the
    // function ran and what came first.
    Run("function f(...) calls = (calls or 0) + 1; first = ... end");
    EXPECT_NE(ErrorOf("System.Action()").find("function"), std::string::npos);
    EXPECT_NE(ErrorOf("System.Action(5)").find("function"), std::string::npos);
    EXPECT_NE(ErrorOf("System.Action(f, 'x')").find("table"), std::string::npos);
    Run("empty = System.Action(nil)\nwithNil = System.Action(f, nil)\nplain = System.Action(f)");
    // A table is accepted as self, and values after the second argument are not looked at.
    EXPECT_EQ(ErrorOf("System.Action(f, {}, 'ignored')"), "");

    // Goes through the same conversion as a script argument, then fires from C++. The stack is
    // back to its former height before the function runs.
    auto fire = [&](const char* global) {
        lua_getglobal(L(), global);
        auto callback = DelegateFactory::ToCallback<void()>(L(), -1, System_Action);
        lua_pop(L(), 1);
        callback();
    };
    fire("empty");  // the shared empty callback does nothing
    Run("assert(calls == nil)");
    fire("plain");
    Run("assert(calls == 1 and first == nil)");
    fire("withNil");
    Run("assert(calls == 2 and first == nil)");
}

// Check is stricter than the conversion. It takes nil or a handle of exactly the asked type, and
// refuses a bare function even though ToCallback would wrap it.
TEST_F(DelegateFactoryTest, CheckHookWantsExactlyItsType) {
    Run("function f() end\naction = System.Action(f)\nfunc = System.Func_bool(f)");
    // The value goes through the global probe, so a case can be any Lua expression. Check only
    // looks at the stack, and the value is popped here.
    auto check = [&](const char* code, const CallbackType& type) {
        Run((std::string("probe = ") + code).c_str());
        lua_getglobal(L(), "probe");
        const bool ok = DelegateFactory::Check(L(), -1, type);
        lua_pop(L(), 1);
        return ok;
    };
    EXPECT_TRUE(check("nil", System_Action));
    EXPECT_TRUE(check("action", System_Action));
    EXPECT_FALSE(check("func", System_Action));
    EXPECT_FALSE(check("f", System_Action));
    EXPECT_FALSE(check("5", System_Action));
    // As an argument, a bare function converts; a handle of another type does not.
    lua_getglobal(L(), "func");
    EXPECT_THROW(DelegateFactory::ToCallback<void()>(L(), -1, System_Action), Engine::Binding::ScriptError);
    lua_pop(L(), 1);
}

TEST_F(DelegateFactoryTest, AHandleReleasedByHandPassesEveryCheckAndConvertsToNone) {
    Run("function f() end\naction = System.Action(f)");
    // Run the handle's finaliser by hand, as a script's explicit release does.
    lua_getglobal(L(), "action");
    // The stack now holds the handle and its metatable. Once __gc is on top, the handle sits at
    // -3, which is why that index is copied as the argument. pcall uses up the function and its
    // argument, and the pop removes the metatable, leaving the handle on top for the checks.
    ASSERT_TRUE(lua_getmetatable(L(), -1));
    lua_getfield(L(), -1, "__gc");
    lua_pushvalue(L(), -3);
    ASSERT_EQ(lua_pcall(L(), 1, 0, 0), 0);
    lua_pop(L(), 1);
    EXPECT_TRUE(DelegateFactory::Check(L(), -1, System_Action));
    // The same handle passes for an unrelated type as well: once released it no longer stands for
    // any type.
    EXPECT_TRUE(DelegateFactory::Check(L(), -1, System_Func_bool));
    // Conversion yields an empty std::function, which tests as false.
    EXPECT_FALSE(DelegateFactory::ToCallback<void()>(L(), -1, System_Action));
    lua_pop(L(), 1);
    // A userdata of the same size that is no handle still fails.
    new (lua_newuserdata(L(), sizeof(CallbackBox))) CallbackBox();
    // The block has the size and contents of a handle but no metatable, so Check has to go by more
    // than the memory.
    EXPECT_FALSE(DelegateFactory::Check(L(), -1, System_Action));
    lua_pop(L(), 1);
    // Calling the released handle is a script error, not a crash.
    EXPECT_NE(ErrorOf("action()"), "");
}

// An empty script function still gives a callable object, which returns the zero value of its
// result type. An empty std::function would throw when called.
TEST_F(DelegateFactoryTest, EmptyCallbacksReturnZero) {
    auto empty =
        DelegateFactory::CreateDelegate<int32_t(int32_t, int32_t)>(System_Comparison_int, ScriptFunction());
    EXPECT_EQ(empty(1, 2), 0);
    EXPECT_FALSE((DelegateFactory::CreateDelegate<bool()>(System_Func_bool, ScriptFunction())()));
}

TEST_F(DelegateFactoryTest, UnregisteredTypesFail) {
    // Well formed but never registered. The function passed is empty, so the error shows that the
    // type is looked up before the empty case is answered.
    static const CallbackType unknown{"System", "Action_Unknown", &typeid(void())};
    try {
        DelegateFactory::CreateDelegate<void()>(unknown, ScriptFunction());
        FAIL() << "no error";
    } catch (const Engine::Binding::ScriptError& error) {
        EXPECT_STREQ(error.what(), "Delegate System.Action_Unknown not register");
    }
}

// The script function is counted per delegate, not per callback. With mine holding one, two
// callbacks sharing one delegate bring the count to 2 and not 3.
TEST_F(DelegateFactoryTest, CallbacksHoldOneCountEachDelegate) {
    Run("function f() end");
    ScriptFunction mine = Global("f");
    EXPECT_EQ(mine.Count(), 1);
    {
        auto a = DelegateFactory::CreateDelegate<void()>(System_Action, mine);
        auto b = DelegateFactory::CreateDelegate<void()>(System_Action, mine);
        EXPECT_EQ(mine.Count(), 2);  // one delegate behind both callbacks
        EXPECT_EQ(DelegateFactory::RecordedCount(), 1u);
    }
    EXPECT_EQ(mine.Count(), 1);  // given back with the last callback
    // Pending releases are carried out while mine still holds its count, so the function must
    // survive them.
    runtime->CollectPending();
    EXPECT_TRUE(mine.IsAlive());
}

TEST_F(DelegateFactoryTest, TheRecordDoesNotGrowWithDeadDelegates) {
    // A fresh closure in every round means that no delegate can be found again, so each round adds
    // one to the record.
    for (int i = 0; i < 1000; ++i) {
        lua_pushcfunction(L(), [](lua_State*) { return 0; });
        lua_pushinteger(L(), i);
        lua_pushcclosure(
            L(), [](lua_State*) { return 0; }, 1);  // a new function each time
        auto callback =
            DelegateFactory::CreateDelegate<void()>(System_Action, ScriptFunction::FromStack(L(), -1));
        // Removes the closure and the plain C function pushed before it. callback is still alive
        // during CollectPending and dies at the end of the round.
        lua_pop(L(), 2);
        runtime->CollectPending();
    }
    EXPECT_LT(DelegateFactory::RecordedCount(), 2u);
    // This bound is looser than the one on live delegates but far below the 1000 made, so entries
    // have to leave the record as the loop runs.
    EXPECT_LT(DelegateFactory::RecordSize(), 200u);
}

// The callbacks outlive the runtime and the state. Firing them afterwards must not touch the
// closed state: the action does nothing, and the int function gives 0 instead of the script's 5.
TEST_F(DelegateFactoryTest, ARestartLeavesOldCallbacksInert) {
    Run("function f() fired = true; return 5 end");
    auto action = Make<void()>(System_Action, "f");
    auto func = Make<int32_t(int32_t)>(System_Func_int_int, "f");
    // The runtime closes while its state still exists, and the state goes last.
    runtime->Close();
    runtime.reset();
    state.reset();
    EXPECT_NO_THROW(action());
    EXPECT_EQ(func(1), 0);
}

// The constructors' cases beyond the ones above: one script-side delegate per
// function and shape, shared by the types of that shape; 108 registered types,
// also after a restart.
TEST_F(DelegateFactoryTest, DelegatesPerShapeAndTheRegisteredCount) {
    // Records the argument count and the first argument, such as '1:7'. The inner parentheses cut
    // the list to exactly one value, so a call without arguments gives tostring a nil instead of
    // no argument, which would be an error.
    Run("calls = {}\nfunction f(...) calls[#calls + 1] = select('#', ...) .. ':' .. tostring((...)) end");
    auto text = Make<void(const std::string&)>(System_Action_string, "f");
    auto uiText = Make<void(const std::string&)>(Engine_Events_UiAction_string, "f");
    ASSERT_TRUE(DelegateFactory::ScriptTarget(text) && DelegateFactory::ScriptTarget(uiText));
    // Two callback types with the same signature share one delegate for f, although their type
    // tags differ.
    EXPECT_EQ(DelegateFactory::ScriptTarget(text)->target, DelegateFactory::ScriptTarget(uiText)->target);
    auto none = Make<void()>(System_Action, "f");
    auto number = Make<void(int32_t)>(System_Action_int, "f");
    ASSERT_TRUE(DelegateFactory::ScriptTarget(none) && DelegateFactory::ScriptTarget(number));
    // The function alone does not decide: taking no argument and taking an int are different
    // shapes, so f gets a delegate for each.
    EXPECT_NE(static_cast<const void*>(DelegateFactory::ScriptTarget(none)->target.get()),
              static_cast<const void*>(DelegateFactory::ScriptTarget(number)->target.get()));
    // Firing through shared and separate delegates still passes the right arguments. text is only
    // compared and never fired, so three calls are recorded.
    none();
    number(7);
    uiText("x");
    Run("assert(table.concat(calls, ' ') == '0:nil 1:7 1:x', table.concat(calls, ' '))");

    EXPECT_EQ(DelegateFactory::RegisteredCount(), 108u);
    // Closed before the next line replaces the state, because the old runtime works on the old
    // one. The rest repeats the fixture's set-up, and the count must not add up to twice 108.
    runtime->Close();
    state = std::make_unique<Engine::LuaState>();
    runtime = std::make_unique<Engine::Binding::Runtime>(state->L());
    LuaBinder::Bind(L(), BindingModule{nullptr, {}, {BindingModule{"System", {}, {}}}});
    DelegateFactory::Init();
    EXPECT_EQ(DelegateFactory::RegisteredCount(), 108u);
    Run("assert(System.Action_int_string ~= nil)");
}

// The call with 3 goes from C++ to again, to native and back into the same callback with 2, 1 and
// 0. That makes four nested calls, and the outermost still returns its own 3.
TEST_F(DelegateFactoryTest, CallbacksMayRecurse) {
    Run("depth = 0\nfunction again(n) depth = depth + 1; if n > 0 then native(n - 1) end; return n end");
    auto callback = Make<int32_t(int32_t)>(System_Func_int_int, "again");
    // A Lua C function cannot capture, so the callback is reached through a static pointer.
    static std::function<int32_t(int32_t)>* current = nullptr;
    current = &callback;
    lua_pushcfunction(L(), [](lua_State* L) -> int {
        (*current)(static_cast<int32_t>(lua_tointeger(L, 1)));
        return 0;
    });
    lua_setglobal(L(), "native");
    EXPECT_EQ(callback(3), 3);
    Run("assert(depth == 4)");
    // The static outlives the test, so it must not keep pointing at the local callback.
    current = nullptr;
}

// ---------------------------------------------------------------- multicast

std::string gTrace;
// Appends its argument to the trace. luaL_checkstring raises a Lua error when the argument is not
// a string or a number.
int Mark(lua_State* L) {
    gTrace += luaL_checkstring(L, 1);
    return 0;
}
// An entry with no script function behind it, for the rules that treat native callbacks apart from
// script ones.
void NativeEntry() {
    gTrace += "n";
}

// Every entry leaves its own letter, so the trace shows both which entries ran and in what order.
// m1 writes 'S' when it gets obj as self and 's' for anything else, nil included.
class MulticastTest : public DelegateFactoryTest {
  protected:
    void SetUp() override {
        DelegateFactoryTest::SetUp();
        // The trace is a global shared by all tests, so an earlier test's letters have to be
        // cleared.
        gTrace.clear();
        lua_register(L(), "mark", &Mark);
        Run("obj = {}\n"
            "function f() mark('f') end\n"
            "function g() mark('g') end\n"
            "function m1(self) mark(self == obj and 'S' or 's') end");
    }
    // Fires the global handle `name` as a System.Action; "nil" when it is nil.
    std::string Fire(const char* name) {
        // Whether the global is nil is noted before it is converted, so a removal that left nil
        // can be told from a callback that ran and marked nothing.
        lua_getglobal(L(), name);
        const bool isNil = lua_isnil(L(), -1);
        auto callback = DelegateFactory::ToCallback<void()>(L(), -1, System_Action);
        lua_pop(L(), 1);
        if (isNil)
            return "nil";
        gTrace.clear();
        callback();
        return gTrace;
    }
};

TEST_F(MulticastTest, PlusAndMinusOnHandles) {
    // Each case leaves its result in m. Where an entry occurs twice, the trace shows which one
    // went: taking f from f, g, f leaves "gf", while dropping the last one would leave "fg".
    const struct {
        const char* code;
        const char* fired;
    } cases[] = {
        {"m = System.Action(f) + g", "fg"},
        {"m = g + System.Action(f)", "fg"},  // appended after the handle's entries, in either order
        {"m = System.Action(f) + System.Action(g) + f", "fgf"},
        {"m = System.Action(f) + nil", "f"},
        {"m = nil + System.Action(f)", "f"},
        {"m = System.Action(f) + f; m = m - f", "f"},       // added twice, taken once: one entry still works
        {"m = System.Action(f) + g + f; m = m - f", "gf"},  // the first entry made from f goes
        {"m = (System.Action(f) + g) - System.Action(g)", "f"},
        {"m = System.Action(f) - g", "f"},    // nothing holds g: unchanged
        {"m = System.Action(f) - f", "nil"},  // the only entry went
        {"m = System.Action(f) - nil", "f"},
        {"m = System.Action(m1, obj) + f; m = m - m1", "Sf"},  // - function skips entries with a self table
        {"m = System.Action(m1, obj) + f; m = m - System.Action(m1, obj)", "f"},
        {"m = System.Action(m1, obj) + System.Action(m1) ; m = m - m1", "S"},
    };
    for (const auto& c : cases) {
        // Clears the previous case's handle, so a case that fails to assign m cannot pass on an
        // old one.
        Run("m = nil");
        Run(c.code);
        EXPECT_EQ(Fire("m"), c.fired) << c.code;
    }
}

TEST_F(MulticastTest, OperandsMustConvertToTheHandlesType) {
    EXPECT_NE(ErrorOf("m = System.Action(f) + 5").find("System.Action expected, got number"),
              std::string::npos);
    // Both handles wrap the same f, yet the types differ and the operand is refused.
    EXPECT_NE(ErrorOf("m = System.Action(f) + System.Func_bool(f)").find("System.Action expected"),
              std::string::npos);
    Run("m = System.Action(f) + g");
    lua_getglobal(L(), "m");
    EXPECT_TRUE(DelegateFactory::Check(L(), -1, System_Action));  // a multicast keeps its type
    lua_pop(L(), 1);
}

// The overloads remove by different rules. Native callbacks lose the last match, script callbacks
// the first equal one, and a bare function the first entry made from it.
TEST_F(MulticastTest, RemoveDelegate) {
    using Action = std::function<void()>;
    const Action native = &NativeEntry;
    const Action f = Make<void()>(System_Action, "f");
    lua_getglobal(L(), "obj");
    ScriptTable self = ScriptTable::FromStack(L(), -1);
    lua_pop(L(), 1);
    const Action withSelf = DelegateFactory::CreateDelegate<void()>(System_Action, Global("m1"), self);
    auto fire = [](const Action& callback) {
        gTrace.clear();
        // Removing the only entry gives an empty std::function, which would throw if it were
        // called.
        if (!callback)
            return std::string("nil");
        callback();
        return gTrace;
    };
    auto combine = [](std::initializer_list<Action> entries) {
        return DelegateFactory::FromEntries(std::vector<Action>(entries));
    };

    // A native callback goes by the ordinary rule: its last occurrence.
    EXPECT_EQ(fire(DelegateFactory::RemoveDelegate(combine({native, f, native}), native)), "nf");
    // A combined callback is taken out as a run: the last native, f pair goes and the first one
    // stays.
    EXPECT_EQ(fire(DelegateFactory::RemoveDelegate(combine({native, f, native, f}), combine({native, f}))),
              "nf");
    // No entry matches, so the callback comes back unchanged.
    EXPECT_EQ(fire(DelegateFactory::RemoveDelegate(combine({f, f}), combine({native}))), "ff");
    // A script callback: the first entry with an equal delegate.
    EXPECT_EQ(fire(DelegateFactory::RemoveDelegate(combine({withSelf, f, withSelf}), withSelf)), "fS");
    EXPECT_EQ(fire(DelegateFactory::RemoveDelegate(f, f)), "nil");
    // By function: the first entry made from it, whatever its self table.
    EXPECT_EQ(fire(DelegateFactory::RemoveDelegate(combine({withSelf, f}), Global("m1"))), "f");
    EXPECT_EQ(fire(DelegateFactory::RemoveDelegate(combine({native, f}), Global("g"))), "nf");
    EXPECT_EQ(DelegateFactory::Entries(combine({native, f})).size(), 2u);
}

// All entries run and the last one's result is returned. two marks the trace in both orders, so
// "22" shows that it also runs when its result is dropped.
TEST_F(MulticastTest, AMulticastReturnsTheLastResult) {
    Run("function one(x) return 1 end\nfunction two(x) mark('2'); return 2 end");
    auto a = Make<int32_t(int32_t)>(System_Func_int_int, "one");
    auto b = Make<int32_t(int32_t)>(System_Func_int_int, "two");
    EXPECT_EQ(DelegateFactory::Combine(a, b)(0), 2);
    EXPECT_EQ(DelegateFactory::Combine(b, a)(0), 1);
    EXPECT_EQ(gTrace, "22");
}

// Handles can be called straight from Lua, with arguments and results converted as they are for
// C++ callers.
TEST_F(MulticastTest, ScriptsCallHandles) {
    Run("function add(a, b) mark('+'); return a + b end\n"
        "function keep(n, text) kept = n .. text end");
    EXPECT_EQ(ErrorOf("assert(System.Comparison_int(add)(2, 3) == 5)"), "");
    // The int parameter cuts 7.9 to 7 before keep sees it.
    EXPECT_EQ(ErrorOf("System.Action_int_string(keep)(7.9, 'x'); assert(kept == '7x', kept)"), "");
    EXPECT_EQ(ErrorOf("local m = System.Action(f) + g; m()"), "");
    // The trace is not cleared between calls, so it holds the '+' from add followed by both
    // entries of the multicast.
    EXPECT_EQ(gTrace, "+fg");
    EXPECT_NE(ErrorOf("System.Action_int(f)('x')").find("number expected, got string"), std::string::npos);
    EXPECT_EQ(ErrorOf("System.Action(nil)()"), "");  // the empty callback does nothing
    EXPECT_NE(ErrorOf("System.Action(function() error('inside') end)()").find("inside"), std::string::npos);
    // Successful and failed calls alike must leave nothing on the stack.
    EXPECT_EQ(lua_gettop(L()), 0);
}

}  // namespace
}  // namespace TesselFrameWork

namespace TesselFrameWork {
namespace {

// Object results go both ways: the font pushed from C++ comes back as the same shared pointer. A
// function that returns nothing gives a null pointer here, unlike the bool types, where it is an
// error.
TEST_F(DelegateFactoryTest, FontAndSpriteSheetRequestsAndLayoutInfo) {
    auto font = std::make_shared<Engine::FontAsset>("Requested");
    Engine::Binding::Convert<std::shared_ptr<Engine::FontAsset>>::Push(L(), font);
    lua_setglobal(L(), "theFont");
    Run("function request(hash, name) asked = name; if name == 'Title' then return theFont end end "
        "function info(i) seen = i end");
    auto fontRequest = Make<std::shared_ptr<Engine::FontAsset>(int32_t, const std::string&)>(
        System_Func_int_string_Engine_FontAsset, "request");
    EXPECT_EQ(fontRequest(7, "Title"), font);
    EXPECT_EQ(fontRequest(7, "Other"), nullptr);
    // Uses the same script function, but with a name for which it returns nothing, so the result
    // is null and no font is handed to a sprite sheet type.
    auto sheetRequest = Make<std::shared_ptr<Engine::TextSpriteAsset>(int32_t, const std::string&)>(
        System_Func_int_string_Engine_TextSpriteAsset, "request");
    EXPECT_EQ(sheetRequest(1, "Other"), nullptr);
    Engine::TextInfo textInfo;
    Make<void(Engine::TextInfo*)>(System_Action_Engine_TextInfo, "info")(&textInfo);
    lua_getglobal(L(), "seen");
    // The pointer reaches the script as a userdata. Only its type is checked, not its contents.
    EXPECT_EQ(lua_type(L(), -1), LUA_TUSERDATA);
    lua_pop(L(), 1);
}

}  // namespace
}  // namespace TesselFrameWork
