// Script coroutines that wait on the engine's frame, through the host that
// registers the wait functions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/script/LuaManager.h"
#include "platform/binding/Coroutines.h"
#include "platform/time/Time.h"
#include "support/PlayerFixture.h"
#include "support/RecordingViews.h"

#include "ScriptHostFixture.h"

using TesselTest::RecordingViews;

namespace TesselFrameWork {
namespace {

using ScriptHostTesting::ScriptHostFixture;

// Checks when waiting coroutines resume: scripts write frame numbers, times or log letters into
// Lua globals, Step moves the frames on, and the C++ side reads the globals back.
// WaitingCoroutines counts the coroutines still parked, which shows whether a stop, an error or a
// normal end leaves one behind. Errors take two routes: one raised in a coroutine's first step
// returns to the chunk that started it, while one raised after a resume lands in `routed`. The
// last test leaves the script fixture aside and uses the singleton host, which it has to open and
// dispose itself.
int FrameNow(lua_State* L) {
    lua_pushinteger(L, Engine::Time::FrameCount());
    return 1;
}
int TimeNow(lua_State* L) {
    lua_pushnumber(L, Engine::Time::TimeSinceStart());
    return 1;
}

class ScriptWaitsTest : public ScriptHostFixture {
  protected:
    void SetUp() override {
        ScriptHostFixture::SetUp();  // unattached: every step at once
        lua_register(L(), "frame", &FrameNow);
        lua_register(L(), "now", &TimeNow);
        Step(2);  // start inside the run, not on frame 0
    }
    // Gives -1 for a global that is nil or not a number, so -1 reads as "not set yet"; the frames
    // and times stored by these tests are never negative. The pop keeps the Lua stack level across
    // calls.
    double Number(const char* global) {
        lua_getglobal(L(), global);
        const double value = lua_isnumber(L(), -1) ? lua_tonumber(L(), -1) : -1;
        lua_pop(L(), 1);
        return value;
    }
};

TEST_F(ScriptWaitsTest, CoroutinesResumeOnTheRightFrame) {
    const struct {
        const char* wait;
        int framesLater;
    } cases[] = {
        {"Yield()", 1},
        {"Yield(2)", 2},
        {"Yield(0)", 1},
        {"Yield(3.7)", 3},
        {"WaitForEndOfFrame()", 1},
        {"WaitForFixedUpdate()", 1},
    };
    // Four steps are one more than the longest wait, so a late resume would still show its frame.
    // Started on frame 10, Yield(3.7) has to read 13, as the fraction is dropped, and Yield(0) has
    // to read 11, the same as Yield().
    for (const auto& c : cases) {
        const int started = Engine::Time::FrameCount();
        // Clearing `resumed` keeps the previous case's frame from being read as this one's.
        // StartCoroutine runs the function up to its wait before returning, so the check right
        // after it can catch a wait that did not stop.
        Run(std::string("resumed = nil; StartCoroutine(function() ") + c.wait + "; resumed = frame() end)");
        EXPECT_EQ(Number("resumed"), -1) << c.wait << ": ran on in its first step";
        Step(4);
        EXPECT_EQ(Number("resumed"), started + c.framesLater) << c.wait;
    }
    EXPECT_EQ(Engine::Binding::WaitingCoroutines(L()), 0u);
}

TEST_F(ScriptWaitsTest, ScaledSecondsHaltWhileTimeStands) {
    Run("t0 = now(); StartCoroutine(function() WaitForSeconds(0.5); resumedAt = now() end)");
    const double due = Number("t0") + 0.5;
    Engine::Time::SetTimeScale(0);
    // At scale 0 the scaled clock stands still, so twenty frames bring the due time no closer; a
    // wait that counted frames or real time could end here.
    Step(20);
    EXPECT_EQ(Number("resumedAt"), -1);
    Engine::Time::SetTimeScale(1);
    // The loop stops at the resume or after ten frames. Comparing the two conditions as equals in
    // each frame catches a resume that is too early as well as one that is too late.
    for (int i = 0; i < 10 && Number("resumedAt") < 0; ++i) {
        Step();
        // Resumed in the first frame whose scaled time reaches the due time.
        EXPECT_EQ(Number("resumedAt") >= 0, Engine::Time::TimeSinceStart() >= due) << "frame " << i;
    }
    EXPECT_GE(Number("resumedAt"), due);
}

TEST_F(ScriptWaitsTest, TheEndOfFrameComesAfterTheLateUpdateBeat) {
    // The first frame logs U, where the coroutine starts and parks, then L, then E at the end of
    // the frame. The second logs U, then N from the plain Yield, then L, which gives "ULE" and
    // "UNL". The `started` flag keeps the second Update from starting another coroutine.
    Run("log = ''\n"
        "local started = false\n"
        "Looper.Update = Looper.Update + function()\n"
        "  log = log .. 'U'\n"
        "  if not started then started = true\n"
        "    StartCoroutine(function() WaitForEndOfFrame(); log = log .. 'E'; Yield(); log = log .. 'N' "
        "end)\n"
        "  end\n"
        "end\n"
        "Looper.LateUpdate = Looper.LateUpdate + function() log = log .. 'L' end");
    Step(2);
    lua_getglobal(L(), "log");
    EXPECT_STREQ(lua_tostring(L(), -1), "ULEUNL");  // the next-frame wait resumes after Update
    lua_pop(L(), 1);
}

TEST_F(ScriptWaitsTest, StoppedCoroutinesNeverResume) {
    // `co` is stopped from outside while it waits, `self` from within while it runs. StopCoroutine
    // must not return into the coroutine it has just stopped, or `after` would be set in the same
    // step.
    Run("co = StartCoroutine(function() Yield(); resumed = true end)\n"
        "self = StartCoroutine(function() Yield(); StopCoroutine(coroutine.running()); after = true end)");
    EXPECT_EQ(Engine::Binding::WaitingCoroutines(L()), 2u);
    // Stopping nil is accepted and does nothing, unlike StopCoroutine(5), which is an error.
    Run("StopCoroutine(co); StopCoroutine(nil)");
    EXPECT_EQ(Engine::Binding::WaitingCoroutines(L()), 1u);
    Step(3);
    EXPECT_EQ(ErrorOf("assert(resumed == nil and after == nil)"), "");
    EXPECT_EQ(Engine::Binding::WaitingCoroutines(L()), 0u);
}

TEST_F(ScriptWaitsTest, AnErrorInAResumedCoroutineIsRoutedAndTheFramesGoOn) {
    Run("StartCoroutine(function() Yield(); error('boom in a coroutine') end)\n"
        "ticks = 0\n"
        "StartCoroutine(function() for i = 1, 3 do Yield(); ticks = i end end)");
    // Both coroutines are due in this one frame: the first fails, and the second still counts its
    // first tick. Two more frames bring `ticks` to 3.
    Step();
    ASSERT_EQ(routed.messages.size(), 1u);
    EXPECT_NE(routed.messages[0].find("boom in a coroutine"), std::string::npos);
    EXPECT_NE(routed.messages[0].find("stack traceback"), std::string::npos);
    Step(2);
    EXPECT_EQ(Number("ticks"), 3);
    EXPECT_EQ(routed.messages.size(), 1u);
}

TEST_F(ScriptWaitsTest, WaitsRefuseWhatCannotWait) {
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"WaitForSeconds(1)", "inside a coroutine"},
        {"Yield()", "inside a coroutine"},
        {"StartCoroutine(function() WaitForSeconds('soon') end)", "number expected, got string"},
        {"StartCoroutine(function() table.sort({1, 2}, function() Yield() end) end)", "C-call boundary"},
        {"StartCoroutine(function() error('first step') end)", "first step"},
        {"StartCoroutine(5)", "function expected"},
        {"StopCoroutine(5)", "thread expected"},
    };
    // The text after << is evaluated only when the check fails, and the chunk then runs a second
    // time.
    for (const auto& c : cases)
        EXPECT_NE(ErrorOf(c.code).find(c.error), std::string::npos) << c.code << ": " << ErrorOf(c.code);
    // A coroutine that failed in its first step must not stay in the waiting list.
    EXPECT_EQ(Engine::Binding::WaitingCoroutines(L()), 0u);
    EXPECT_TRUE(routed.messages.empty());  // the caller got them
}

TEST_F(ScriptWaitsTest, DisposingDropsWaitingCoroutines) {
    Run("StartCoroutine(function() Yield(); resumed = true end)");
    // TearDown disposes the host once more, so Dispose has to bear a call on a host that is
    // already closed.
    host.Dispose();
    Step(2);  // nothing left to resume into
    EXPECT_TRUE(routed.messages.empty());
}

TEST_F(ScriptWaitsTest, AResumedCoroutineMayDisposeTheHost) {
    // The host travels as upvalue 1 because a lambda passed as a lua_CFunction cannot capture
    // anything.
    lua_pushlightuserdata(L(), &host);
    lua_pushcclosure(
        L(),
        [](lua_State* Ls) {
            static_cast<LuaManager*>(lua_touserdata(Ls, lua_upvalueindex(1)))->Dispose();
            return 0;
        },
        1);
    lua_setglobal(L(), "dispose");
    // The host goes away while this coroutine is still running on its state. The second Yield must
    // never be resumed, or the error behind it would turn up in `routed`.
    Run("StartCoroutine(function() Yield(); dispose(); Yield(); error('not reached') end)");
    Step();
    EXPECT_FALSE(host.isOpenLuaVM());
    Step(2);
    EXPECT_TRUE(routed.messages.empty());
    // Opening again shows that a disposal from inside a coroutine leaves the host reusable.
    host.OpenLuaVM(true, false);
    EXPECT_TRUE(host.isOpenLuaVM());
}

// The singleton host runs the coroutines' routines on its own component.
class AttachedHostWaitsTest : public TesselTest::PlayerFixture {};

TEST_F(AttachedHostWaitsTest, TheHostsComponentRunsTheRoutines) {
    LuaManager* host = SingletonMono<LuaManager>::Instance();
    host->OpenLuaVM(true, false);
    Step(3);
    ASSERT_NE(host->Looper(), nullptr);
    ASSERT_TRUE(host->Runtime()->DoBuffer("StartCoroutine(function() Yield(2); done = true end)", "=test"));
    // Yield(2) is due on the second of these frames, so there is no slack: one frame late and
    // `done` is still nil.
    Step(2);
    lua_getglobal(host->Lua()->L(), "done");
    EXPECT_TRUE(lua_toboolean(host->Lua()->L(), -1));
    lua_pop(host->Lua()->L(), 1);
    host->Dispose();
    Step();
}

}  // namespace
}  // namespace TesselFrameWork
