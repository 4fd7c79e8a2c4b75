/*
 * Runs real script subscriptions through player frames and checks what the looper does with them.
 * Scripts add and remove functions on the beat variables Update, LateUpdate and FixedUpdate, Step
 * advances a frame, and the results are read back from script globals or from the looper's
 * subscriber counts. Other tests cover the end of a frame, where queued script references are
 * released, and the looper's lifetime, which follows the opening and disposal of its host.
 * Disposal stops the looper at once, but its object goes only at the end of the frame, so a Step
 * closes those tests.
 */
#include "platform/binding/Looper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/LuaManager.h"
#include "platform/binding/Reference.h"
#include "platform/log/Logger.h"
#include "platform/time/Time.h"
#include "support/PlayerFixture.h"
#include "support/RecordingViews.h"

#include "ScriptHostFixture.h"

using TesselTest::RecordingViews;

namespace TesselFrameWork {
namespace {

class LuaLooperTest : public TesselTest::PlayerFixture {};

using ScriptHostTesting::ScriptHostFixture;

// An unattached host with a started state, its looper on a kept object.
class LooperBeatsTest : public ScriptHostFixture {
  protected:
    void SetUp() override {
        ScriptHostFixture::SetUp();
        // At half speed the scaled and the real step differ (0.05 and 0.10), so a mix-up of the
        // two arguments would show in the log.
        Engine::Time::SetTimeScale(0.5f);
    }
    std::string Text(const char* global) {
        lua_State* L = host.Lua()->L();
        lua_getglobal(L, global);
        // lua_isstring also accepts numbers, so counters come back as text such as "2", and a
        // missing global gives "". The text is copied before the pop because Lua owns the
        // original.
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
};

TEST_F(LooperBeatsTest, BeatsFireInFrameOrderWithTheFramesSteps) {
    // LateUpdate is subscribed before Update on purpose: the log still starts with U, so the order
    // comes from the frame and not from the subscriptions.
    Run("log = ''\n"
        "local function put(text) log = log .. text .. ';' end\n"
        "function onUpdate(dt, unscaled) put(string.format('U %.2f %.2f', dt, unscaled)) end\n"
        "function onLate(dt, unscaled) put(string.format('L %.2f %.2f', dt, unscaled)) end\n"
        "function onFixed(dt) fixed = (fixed or 0) + 1; fixedStep = dt end\n"
        "Looper.LateUpdate = Looper.LateUpdate + onLate\n"
        "Looper.Update = Looper.Update + onUpdate\n"
        "Looper.FixedUpdate = Looper.FixedUpdate + onFixed");
    Step();
    EXPECT_EQ(Text("log"), "U 0.05 0.10;L 0.05 0.10;");  // scaled by 0.5, and the real step
    EXPECT_EQ(Text("fixed"), "2");                       // 0.05 s of scaled time, 0.02 s beats
    EXPECT_NEAR(std::stod(Text("fixedStep")), 0.02, 1e-6);

    // Removing print, which was not subscribed, is accepted and changes nothing.
    Run("log = ''; Looper.Update = Looper.Update - onUpdate; Looper.Update = Looper.Update - print");
    Step();
    EXPECT_EQ(Text("log"), "L 0.05 0.10;");  // the removed subscriber no longer fires
    EXPECT_EQ(host.Looper()->Count(Engine::Binding::Beat::Update), 0u);
    EXPECT_EQ(host.Looper()->Count(Engine::Binding::Beat::LateUpdate), 1u);
}

TEST_F(LooperBeatsTest, ChangesDuringABeat) {
    Run("log = ''\n"
        "function late() log = log .. 'l' end\n"
        "function c() log = log .. 'c' end\n"
        "function b() log = log .. 'b' end\n"
        "function a() log = log .. 'a'\n"
        "  Looper.Update = Looper.Update - a\n"  // itself
        "  Looper.Update = Looper.Update - b\n"  // one still to come in this beat
        "  Looper.Update = Looper.Update + c\n"  // first fires at the next beat
        "end\n"
        "Looper.Update = Looper.Update + a\n"
        "Looper.Update = Looper.Update + b");
    Step();
    EXPECT_EQ(Text("log"), "a");
    Step();
    // The log is not cleared between frames: "a" is from the first one, and the second added only
    // "c", since a and b are both gone.
    EXPECT_EQ(Text("log"), "ac");
    EXPECT_EQ(host.Looper()->Count(Engine::Binding::Beat::Update), 1u);
}

TEST_F(LooperBeatsTest, BeatVariablesTakeOnlyTokens) {
    // A beat variable yields a token when read, and + or - gives back a token to assign. A bare
    // function is refused so that an assignment cannot wipe out the other subscribers.
    EXPECT_NE(ErrorOf("Looper.Update = function() end").find("can only appear on the left hand side"),
              std::string::npos);
    EXPECT_NE(ErrorOf("Looper.Update = Looper.Update + 5").find("function expected, got number"),
              std::string::npos);
    // Assigning the unchanged token is allowed and does nothing.
    EXPECT_EQ(ErrorOf("Looper.Update = Looper.Update"), "");
}

TEST_F(LooperBeatsTest, BeatErrorsAreRaisedWithoutTheHostsRouteAndTheFrameGoesOn) {
    std::vector<std::string> exceptions;
    const int token = Engine::Logger::Instance().Subscribe(
        [&](const std::string& message, const std::string&, Engine::LogType type) {
            if (type == Engine::LogType::Exception)
                exceptions.push_back(message);
        });
    // The failing function counts before it raises, which shows that it stays subscribed: updates
    // reaches 2 after two frames. LateUpdate also reaches 2, so the error does not end the frame.
    Run("updates, lates = 0, 0\n"
        "Looper.Update = Looper.Update + function() updates = updates + 1; error('beat failed') end\n"
        "Looper.LateUpdate = Looper.LateUpdate + function() lates = lates + 1 end");
    Step(2);
    // The subscriber writes to a local vector, so it is removed before the ASSERT below, which may
    // leave the test early.
    Engine::Logger::Instance().Unsubscribe(token);
    EXPECT_EQ(Text("updates"), "2");
    EXPECT_EQ(Text("lates"), "2");
    EXPECT_TRUE(routed.messages.empty());
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_NE(exceptions[0].find("beat failed"), std::string::npos);
}

TEST_F(LooperBeatsTest, DisposeStopsTheLooper) {
    Run("Looper.Update = Looper.Update + function() end");
    // Kept as a raw pointer because the host gives up its own at Dispose. It may be used only
    // until the next Step, which destroys the object.
    Engine::Binding::Looper* looper = host.Looper();
    ASSERT_NE(looper, nullptr);
    EXPECT_EQ(looper->Count(Engine::Binding::Beat::Update), 1u);
    host.Dispose();
    EXPECT_EQ(host.Looper(), nullptr);
    EXPECT_FALSE(looper->Running());  // stopped at once, destroyed at the end of the frame
    EXPECT_EQ(looper->Count(Engine::Binding::Beat::Update), 0u);
    Step();
}

TEST_F(LuaLooperTest, ReleasesQueuedReferencesAfterEachFrame) {
    LuaManager host;
    EXPECT_EQ(host.Looper(), nullptr);
    host.OpenLuaVM(true, false);
    ASSERT_NE(host.Looper(), nullptr);

    lua_State* L = host.Lua()->L();
    ASSERT_TRUE(host.Lua()->DoString("function f() end"));
    lua_getglobal(L, "f");
    auto ref =
        std::make_unique<Engine::Binding::ScriptFunction>(Engine::Binding::ScriptFunction::FromStack(L, -1));
    lua_pop(L, 1);
    const auto& core = host.Runtime()->Refs();
    // Only queues the release. The wrapper can then be destroyed, while the entry stays pending
    // until the looper empties the queue in the next frame.
    ref->ReleaseLater();
    ref.reset();
    EXPECT_FALSE(core->pending.empty());
    Step();
    EXPECT_TRUE(core->pending.empty());

    host.Dispose();
    EXPECT_EQ(host.Looper(), nullptr);
    Step();  // the looper's object is gone with the state
}

TEST_F(LuaLooperTest, TheSingletonHostOpensOverFramesAsARoutine) {
    LuaManager* host = SingletonMono<LuaManager>::Instance();
    ASSERT_NE(host, nullptr);
    int steps = 0;
    LuaManager::Registry registry;
    registry.bind = [&](Engine::LuaState&) { ++steps; };
    registry.initCallbacks = [&](Engine::LuaState&) { ++steps; };
    registry.start = [&](Engine::LuaState&) { ++steps; };
    LuaManager::InstallRegistry(registry);
    bool opened = false;
    host->OpenLuaVM(true, false, [&] { opened = true; });
    EXPECT_TRUE(host->isOpenLuaVM());
    // The call itself creates the state but runs no registry step; the three steps then take one
    // frame each.
    EXPECT_EQ(steps, 0);
    Step();
    EXPECT_EQ(steps, 1);
    Step();
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(opened);
    Step();
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(opened);
    ASSERT_NE(host->Looper(), nullptr);
    EXPECT_EQ(host->Looper()->gameObject(), host->gameObject());  // on the host's own object

    host->Dispose();
    EXPECT_FALSE(host->isOpenLuaVM());
    Step();  // the host's object goes at the end of the frame
    LuaManager* next = SingletonMono<LuaManager>::Instance();
    EXPECT_NE(next, nullptr);
    EXPECT_FALSE(next->isOpenLuaVM());
    // The installed steps capture locals of this test by reference and the registry is static, so
    // it is emptied before those locals go.
    LuaManager::InstallRegistry(LuaManager::Registry{});
    next->Dispose();
}

}  // namespace
}  // namespace TesselFrameWork
