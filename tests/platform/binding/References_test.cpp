// Counted references to script values, their delayed release, and calls from
// C++ into scripts in protected frames.
#include <thread>

#include <gtest/gtest.h>

#include "BindingFixture.h"

namespace {
using namespace Engine::Binding;

// The two helpers leave the stack as they found it, so a test may compare lua_gettop before and
// after without allowing for them.
class ReferencesTest : public BindingTest::BindingFixture {
  protected:
    ScriptFunction Global(const char* name) {
        lua_getglobal(L(), name);
        ScriptFunction f = ScriptFunction::FromStack(L(), -1);
        lua_pop(L(), 1);
        return f;
    }
    // Whether the state still holds a reference to the global function `name`.
    bool Referenced(const ScriptRef& ref) {
        // Looks the slot up by its id and compares it with the global called "f", so a test using
        // this must define its function under that name. lua_rawequal compares identity and runs
        // no metamethod.
        lua_rawgeti(L(), LUA_REGISTRYINDEX, ref.Id());
        lua_getglobal(L(), "f");
        const bool same = lua_rawequal(L(), -1, -2) != 0;
        lua_pop(L(), 2);
        return same;
    }
};

TEST_F(ReferencesTest, TheSameFunctionTwiceIsOneReferenceWithACount) {
    ASSERT_EQ(Run("function f() return 1 end"), "");
    ScriptFunction a = Global("f");
    ScriptFunction b = Global("f");
    EXPECT_EQ(a.Id(), b.Id());
    EXPECT_EQ(a.Count(), 2);
    ScriptFunction c = a;  // a copy holds a count too
    EXPECT_EQ(a.Count(), 3);
    c.Release();
    b.Release();
    EXPECT_EQ(a.Count(), 1);
    EXPECT_TRUE(Referenced(a));
    EXPECT_EQ(CallFunction<int>(a), 1);
}

TEST_F(ReferencesTest, ReleaseAtOnceFreesTheReference) {
    ASSERT_EQ(Run("function f() end"), "");
    ScriptFunction a = Global("f");
    // The id is copied first, because the handle is empty after the release.
    const int id = a.Id();
    a.Release();
    EXPECT_TRUE(a.Empty());
    lua_rawgeti(L(), LUA_REGISTRYINDEX, id);
    lua_getglobal(L(), "f");
    EXPECT_FALSE(lua_rawequal(L(), -1, -2));
    lua_pop(L(), 2);
}

TEST_F(ReferencesTest, DelayedReleasesWaitForTheBatch) {
    ASSERT_EQ(Run("function f() end"), "");
    auto held = [&](int id) {
        lua_rawgeti(L(), LUA_REGISTRYINDEX, id);
        lua_getglobal(L(), "f");
        const bool same = lua_rawequal(L(), -1, -2) != 0;
        lua_pop(L(), 2);
        return same;
    };
    struct Case {
        const char* name;
        bool inFinalizer;  // the last count dies inside one of the runtime's finalizers
        bool explicitLater;
        bool heldUntilBatch;
    };
    for (const Case c :
         {Case{"destroyed on the main thread", false, false, false}, Case{"ReleaseLater", false, true, true},
          Case{"destroyed inside a finalizer", true, false, true}}) {
        int id = 0;
        {
            ScriptFunction keep = Global("f");
            id = keep.Id();
            if (c.explicitLater)
                keep.ReleaseLater();
            if (c.inFinalizer) {
                // Declared before dying, so it is destroyed after it: the last count drops while
                // the finalizer scope is still open.
                FinalizerScope finalizing;
                // A copy would leave a count in keep, which dies after the finalizer scope, and
                // the case would then test an ordinary destruction.
                ScriptFunction dying = std::move(keep);
            }
        }
        EXPECT_EQ(held(id), c.heldUntilBatch) << c.name;
        Rt().CollectPending();
        EXPECT_FALSE(held(id)) << c.name;
    }
}

TEST_F(ReferencesTest, ConvertedAgainBeforeTheBatchKeepsTheReference) {
    ASSERT_EQ(Run("function f() return 5 end"), "");
    ScriptFunction a = Global("f");
    const int id = a.Id();
    a.ReleaseLater();
    // Converts f while a's release is still waiting. The same id must come back, and the waiting
    // release must not take the slot from this new handle, which the call after the collection
    // shows by returning 5.
    ScriptFunction again = Global("f");
    EXPECT_EQ(again.Id(), id);
    Rt().CollectGarbage();
    EXPECT_EQ(CallFunction<int>(again), 5);
}

TEST_F(ReferencesTest, ReleasesFromAnotherThreadAreQueued) {
    ASSERT_EQ(Run("function f() end"), "");
    // On the heap, so that the other thread can both release and destroy the handle. The join
    // comes before the queue is read, so the two threads never touch it at once.
    auto* moved = new ScriptFunction(Global("f"));
    std::thread([moved] {
        moved->Release();  // not the state's thread: queued
        delete moved;
    }).join();
    // One entry, not two: the delete meets a handle that Release has emptied.
    EXPECT_EQ(Rt().Refs()->pending.size(), 1u);
    Rt().CollectPending();
    EXPECT_TRUE(Rt().Refs()->pending.empty());
    EXPECT_TRUE(Rt().Refs()->counts.empty());
}

TEST_F(ReferencesTest, TablesAreCountedAlike) {
    ASSERT_EQ(Run("t = {}"), "");
    lua_getglobal(L(), "t");
    ScriptTable a = ScriptTable::FromStack(L(), -1);
    ScriptTable b = ScriptTable::FromStack(L(), -1);
    lua_pop(L(), 1);
    EXPECT_EQ(a.Id(), b.Id());
    EXPECT_EQ(b.Count(), 2);
    lua_pushnumber(L(), 1);
    // A value of the wrong type gives an empty handle, not an error.
    EXPECT_TRUE(ScriptTable::FromStack(L(), -1).Empty());
    lua_pop(L(), 1);
}

TEST_F(ReferencesTest, AfterCloseReferencesAreInert) {
    ASSERT_EQ(Run("calls = 0; function f() calls = calls + 1; return 3 end"), "");
    ScriptFunction f = Global("f");
    Rt().Close();
    EXPECT_FALSE(f.IsAlive());
    // A call that ran would return 3 and set calls to 1, so the two zeros together show that the
    // script was never entered. The raw state is still usable after Close.
    EXPECT_EQ(CallFunction<int>(f), 0);  // not run: the zero value
    lua_getglobal(L(), "calls");
    EXPECT_EQ(lua_tonumber(L(), -1), 0);
    lua_pop(L(), 1);
    f.Release();  // nothing to do
}

// ---- Protected calls -----------------------------------------------------------------
TEST_F(ReferencesTest, AScriptErrorRestoresTheStackAndReachesTheCaller) {
    ASSERT_EQ(Run("function bad(x) error('broken ' .. tostring(x)) end"), "");
    // A marker under the call: were the frame to pop one value too many on failure, the height or
    // this string would show it.
    lua_pushstring(L(), "below");
    const int top = lua_gettop(L());
    ScriptFunction bad = Global("bad");
    try {
        CallFrame frame(bad, /*report=*/true);
        frame.Arg(3).Arg("extra");
        frame.Run(2);
        FAIL() << "no error";
    } catch (const ScriptException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("broken 3"), std::string::npos);
        EXPECT_NE(message.find("stack traceback:"), std::string::npos);
    }
    // Unwinding destroys frame before the handler is entered, so the stack is already restored
    // here.
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_STREQ(lua_tostring(L(), -1), "below");
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_NE(reported_[0].find("broken 3"), std::string::npos);

    // The error-value form.
    lua_getglobal(L(), "bad");
    // PCall gives the failure back in status instead of throwing. The height equals top, so the
    // function has been popped and no message is left on the stack.
    const CallStatus status = Rt().PCall(0, 0);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(lua_gettop(L()), top);
    lua_pop(L(), 1);
}

TEST_F(ReferencesTest, ResultsAreReadableUntilTheFrameEnds) {
    ASSERT_EQ(Run("function two() return 'a', 'b' end"), "");
    const int top = lua_gettop(L());
    {
        CallFrame frame(Global("two"));
        EXPECT_EQ(frame.Run(), 2);
        EXPECT_STREQ(lua_tostring(L(), frame.Result(2)), "b");
        // Past the last result the index is 0, which is no valid Lua stack position.
        EXPECT_EQ(frame.Result(3), 0);
    }
    EXPECT_EQ(lua_gettop(L()), top);
}

// A 64-bit integer argument is a new userdata: pushing it may run a collection
// step whose finaliser raises. That is the call's own error, like any other.
TEST_F(ReferencesTest, AFinaliserErrorWhileAnArgumentIsPushedIsThatCallsError) {
    // A call to garbage leaves up to 20 unreachable proxies, each with its own metatable and a
    // __gc that raises.
    ASSERT_EQ(Run("calls = 0\n"
                  "function count(a, b, c, d) calls = calls + 1 end\n"
                  "function garbage()\n"
                  "  for i = 1, 20 do getmetatable(newproxy(true)).__gc = function() error('finalizer "
                  "error') end end\n"
                  "end"),
              "");
    ScriptFunction count = Global("count");
    int failed = 0, foreign = 0;
    // The int64_t type matters: each call pushes four new userdata, up to 12000 in all, which
    // gives the collector many chances to run a finaliser during a push.
    for (int64_t i = 0; i < 3000; ++i) {
        Run("garbage()");  // may meet a finaliser error itself
        try {
            CallFunction<void>(count, i, i, i, i);
        } catch (const ScriptException& e) {
            EXPECT_NE(std::string(e.what()).find("finalizer error"), std::string::npos) << e.what();
            ++failed;
        } catch (...) {
            ++foreign;
        }
        ASSERT_EQ(lua_gettop(L()), 0);
    }
    EXPECT_EQ(foreign, 0) << "only script exceptions leave a call";
    EXPECT_GT(failed, 0) << "no push met a finaliser error: the test shows nothing";
}

// A callback fired from inside the script function it calls.
int g_depth = 0;
// A plain lua_CFunction can't capture, so the handle reaches Reenter through this pointer. It
// points at a test's local and must be set before the script runs.
ScriptFunction* g_recurse = nullptr;
int Reenter(lua_State* L) {
    return Protect(L, [L] {
        const int n = static_cast<int>(lua_tonumber(L, 1));
        ++g_depth;
        // Goes back into the script until n is 0, then adds one on the way out: n = 3 gives 1, 2,
        // 3 and finally 4.
        const int r = n > 0 ? CallFunction<int>(*g_recurse, n - 1) : 0;
        lua_pushnumber(L, r + 1);
        return 1;
    });
}

TEST_F(ReferencesTest, NestedCallsThroughCxxWork) {
    lua_register(L(), "reenter", &Reenter);
    ASSERT_EQ(Run("function rec(n) return reenter(n) end"), "");
    ScriptFunction rec = Global("rec");
    g_recurse = &rec;
    g_depth = 0;
    EXPECT_EQ(CallFunction<int>(rec, 3), 4);
    EXPECT_EQ(g_depth, 4);
    EXPECT_EQ(lua_gettop(L()), 0);
    g_recurse = nullptr;
}

TEST_F(ReferencesTest, AnErrorInsideNestedCallsUnwindsEveryFrame) {
    lua_register(L(), "reenter", &Reenter);
    // rec(2) passes through reenter twice before n reaches 0, so the error crosses two C++ levels
    // and must be turned back into a script error at each for 'deep' to reach the test.
    ASSERT_EQ(Run("function rec(n) if n == 0 then error('deep') end return reenter(n) end"), "");
    ScriptFunction rec = Global("rec");
    g_recurse = &rec;
    try {
        CallFunction<int>(rec, 2);
        FAIL() << "no error";
    } catch (const ScriptException& e) {
        EXPECT_NE(std::string(e.what()).find("deep"), std::string::npos);
    }
    EXPECT_EQ(lua_gettop(L()), 0);
    g_recurse = nullptr;
}

}  // namespace

namespace {
struct Holder {
    Engine::Binding::ScriptFunction function;
};

TEST_F(ReferencesTest, AReferenceHeldByACollectedObjectGoesWithTheNextBatch) {
    {
        Engine::Binding::ModuleScope global(L(), nullptr);
        Engine::Binding::ClassBinder<Holder>(L(), "Holder")
            .Constructor<>()
            .Var<&Holder::function>("function");
    }
    // The word function is a Lua keyword, so the field needs the bracket form. Setting h to nil
    // leaves the object unreachable.
    ASSERT_EQ(Run("function f() end; local h = Holder.New(); h['function'] = f; h = nil"), "");
    lua_getglobal(L(), "f");
    const int count = Engine::Binding::ScriptFunction::FromStack(L(), -1).Count();
    lua_pop(L(), 1);
    EXPECT_EQ(count, 2);    // the holder's and the probe's (released again, delayed)
    Rt().CollectGarbage();  // the holder's handle is finalised; its count joins the batch
    Rt().CollectPending();
    EXPECT_TRUE(Rt().Refs()->counts.empty());
}
}  // namespace
