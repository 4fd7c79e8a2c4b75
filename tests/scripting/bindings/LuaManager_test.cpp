/*
 * Drives the script host from scripts that run inside it. The fixture publishes the host as the
 * global lm, so a call goes from Lua through the binding to the same object that the C++ side then
 * inspects. The tests cover calls by dotted name, opening and its callbacks, attaching and
 * detaching the profiler, and disposal from within a running script. Lua globals such as kept,
 * loads and profiled carry results from one Run to the next Eval.
 */
#include <string>

#include "BindingFixture.h"
#include "platform/binding/Convert.h"

namespace TesselTest {
namespace {

class LuaManagerBindingTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        Engine::Binding::PushObject(host.Lua()->L(), &host);
        lua_setglobal(host.Lua()->L(), "lm");
        // The count comes from select('#'), which includes nil arguments that the table's length
        // could leave out.
        Run("Mod = {}\nfunction Mod.Keep(...) kept = {n = select('#', ...), ...} end");
    }
};

TEST_F(LuaManagerBindingTest, CallFunctionPassesEveryValue) {
    Run("lm:CallFunction('Mod.Keep', 1, 'two', true, Mod)");
    EXPECT_EQ(Eval("kept.n .. ',' .. kept[1] .. ',' .. kept[2] .. ',' .. tostring(kept[3])"), "4,1,two,true");
    // The table has to arrive as the same object, not as a copy.
    EXPECT_EQ(Eval("rawequal(kept[4], Mod)"), "true");
    Run("lm:CallFunction('Mod.Keep')");
    EXPECT_EQ(Eval("kept.n"), "0");
    EXPECT_EQ(ErrorOf("lm:CallFunction('Nowhere.Fn', 1)"), "");  // a missing function does nothing
    EXPECT_EQ(Eval("rawequal(lm:GetTable('Mod'), Mod)"), "true");
    EXPECT_EQ(Eval("lm:GetTable('Nowhere')"), "nil");
}

TEST_F(LuaManagerBindingTest, OpeningAndVariables) {
    Run("lm:OpenLuaVM(true, false, function() called = true end)");
    EXPECT_EQ(Eval("called"), "true");  // an open state only calls back
    EXPECT_NE(ErrorOf("lm:OpenLuaVM(true, false, nil, 4)")
                  .find("invalid arguments to method: TesselFrameWork.LuaManager.OpenLuaVM"),
              std::string::npos);
    EXPECT_EQ(Eval("lm:isOpenLuaVM()"), "true");
    // Memory reaches the script as a 64-bit integer object, so it is turned into a plain number
    // before the comparison.
    EXPECT_EQ(Eval("lm.Memory:tonumber() > 0 and lm.Memory:tonumber() % 1024 == 0"), "true");
    EXPECT_NE(ErrorOf("lm.Memory = 5"), "");  // read-only
    EXPECT_EQ(Eval("lm.Lua ~= nil"), "true");
    Run("lm.onOpenFunc = function() end");
    EXPECT_EQ(Eval("lm.onOpenFunc ~= nil"), "true");
    EXPECT_TRUE(static_cast<bool>(host.onOpenFunc));
    Run("lm.onOpenFunc = nil");
    EXPECT_FALSE(static_cast<bool>(host.onOpenFunc));
    EXPECT_EQ(Eval("lm:GetStack():sub(1, 15)"), "stack traceback");
}

// The preload entry is wrapped to count real loads: require looks in package.loaded first, so a
// module that is already there does not reach the wrapper.
TEST_F(LuaManagerBindingTest, TheProfilerLoadsOnceWhileAttached) {
    // Counts the loads of the runtime's profiler module.
    Run("loads = 0\n"
        "local load = package.preload['tessel.profiler']\n"
        "package.preload['tessel.profiler'] = function(...) loads = loads + 1; return load(...) end\n"
        "function work() for i = 1, 10 do tostring(i) end end");
    Run("lm:AttachProfiler(); lm:AttachProfiler()");
    EXPECT_EQ(Eval("loads"), "1");
    ASSERT_TRUE(host.Profiler().IsAlive());
    Run("work()");
    // Detaching takes the module out of package.loaded, so this reference is kept to read its
    // counters afterwards.
    Run("profiled = package.loaded['tessel.profiler']");
    EXPECT_EQ(Eval("profiled.calls >= 10"), "true");  // the hook counted the calls

    Run("lm:DetachProfiler(); lm:DetachProfiler()");
    EXPECT_FALSE(host.Profiler().IsAlive());
    EXPECT_EQ(Eval("profiled.calls"), "0");  // the samples were cleared
    Run("work()");
    EXPECT_EQ(Eval("profiled.calls"), "0");  // and the hook is gone
    EXPECT_EQ(Eval("package.loaded['tessel.profiler']"), "nil");

    Run("lm:AttachProfiler()");
    EXPECT_EQ(Eval("loads"), "2");  // a later attach loads the module again
    Run("lm:DetachProfiler()");
}

TEST_F(LuaManagerBindingTest, AProfilerWithoutStartIsAScriptError) {
    // With an empty table already in package.loaded, finding the module succeeds and the attach
    // fails on the absent start function.
    Run("package.loaded['tessel.profiler'] = {}");
    EXPECT_NE(ErrorOf("lm:AttachProfiler()").find("no function \"start\""), std::string::npos);
    EXPECT_FALSE(host.Profiler().IsAlive());
}

TEST_F(LuaManagerBindingTest, AScriptMayDisposeTheHostItRunsIn) {
    // The chunk runs on the very state it disposes, so that state has to stay usable until the
    // chunk returns. The next line still sets a global, while the host already reports itself
    // closed.
    auto status = host.Runtime()->DoBuffer(
        "lm:Dispose()\n"
        "after = 1\n"  // the script goes on in the closed state
        "assert(lm:isOpenLuaVM() == false)",
        "=test", false);
    EXPECT_TRUE(status) << status.message;
    EXPECT_FALSE(host.isOpenLuaVM());
    Step();
    host.OpenLuaVM(true, false);  // a new state; the old one is freed now that it is idle
    EXPECT_TRUE(host.isOpenLuaVM());
}

}  // namespace
}  // namespace TesselTest
