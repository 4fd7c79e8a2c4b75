#include <string>

#include "BindingFixture.h"
#include "core/root/GameCenter.h"
#include "platform/app/Application.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"

namespace TesselTest {
namespace {

using TesselFrameWork::GameCenter;
using TesselFrameWork::SingletonMono;

class GameCenterBindingTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        ASSERT_EQ(SingletonMono<GameCenter>::Instance(), root);
        Run("gc = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance\n"
            "frame = 0\nlog = {}\n"
            "function note(what) log[#log + 1] = what .. '@' .. frame end");
    }
    // Runs one frame with the script's frame counter set to its number.
    void Frame(int n) {
        Run("frame = " + std::to_string(n));
        Step();
    }
    std::string Log() { return Eval("table.concat(log, ' ')"); }

    GameCenter* root = nullptr;
};

TEST_F(GameCenterBindingTest, TheRootIsReachedThroughItsSingletonBase) {
    EXPECT_EQ(Eval("gc == TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Initialize()"), "true");
    EXPECT_EQ(Eval("gc.isStartLoading"), "true");
    Run("gc.averageSpeed = 12.5");
    EXPECT_EQ(root->averageSpeed, 12.5);
    EXPECT_EQ(Eval("gc.go ~= nil and gc.trans ~= nil"), "true");
}

// The root's managers and materials read as what the root holds (nil while it
// holds none) and take what a script assigns.
TEST_F(GameCenterBindingTest, ManagersAndMaterialsAreVariables) {
    for (const char* name : {"mCEncrypt", "mHttpServer", "mHttpServerManager", "mDebugManager",
                             "spineHiddenMat", "textMarkMat", "signInWithApple"})
        EXPECT_EQ(Eval(std::string("gc.") + name), "nil") << name;
    root->textMarkMat = Engine::Material::Create(Engine::Shader::Find("UI/Default"));
    Run("gc.spineHiddenMat = gc.textMarkMat\ngc.textMarkMat = nil");
    EXPECT_EQ(root->textMarkMat, nullptr);
    EXPECT_NE(root->spineHiddenMat, nullptr);
    Run("gc.signInWithApple = gc");
    EXPECT_EQ(root->signInWithApple.Get(), root);
}

TEST_F(GameCenterBindingTest, DelayedCallsFireOnThePassRulesFrames) {
    Run("gc:AddDelayMainFrameEvent('tick', 2, true, function() note('tick') end)\n"
        "gc:AddDelayMainFrameEvent('once', 3, false, function() note('once') end)\n"
        "gc:AddDelayMainEvent('sec', 0.25, false, function() note('sec') end)");
    for (int n = 1; n <= 6; ++n)
        Frame(n);
    // "once" and "sec" are both due on frame 3: a pass ends after the first
    // one-shot that fires, so "sec" waits for the next frame.
    EXPECT_EQ(Log(), "tick@2 once@3 tick@4 sec@4 tick@6");
    Run("gc:RemoveMainEvent('tick')");
    for (int n = 7; n <= 10; ++n)
        Frame(n);
    EXPECT_EQ(Log(), "tick@2 once@3 tick@4 sec@4 tick@6");
}

TEST_F(GameCenterBindingTest, NamesAreNotUniqueAndRemovalTakesThemAll) {
    Run("gc:AddDelayMainFrameEvent('same', 1, true, function() note('a') end)\n"
        "gc:AddDelayMainFrameEvent('same', 1, true, function() note('b') end)");
    Frame(1);
    Run("gc:RemoveMainEvent('same')");
    Frame(2);
    EXPECT_EQ(Log(), "a@1 b@1");
}

TEST_F(GameCenterBindingTest, WrongArgumentCountsAreScriptErrors) {
    EXPECT_NE(
        ErrorOf("gc:AddDelayMainFrameEvent('x', 1, true)").find("no overload for method takes '4' arguments"),
        std::string::npos);
    EXPECT_NE(ErrorOf("gc:AddDelayMainEvent('x', 1, true, function() end, 5)")
                  .find("no overload for method takes '6' arguments"),
              std::string::npos);
    EXPECT_NE(ErrorOf("gc:AddDelayMainFrameEvent('x', 1, 1, function() end)").find("boolean expected"),
              std::string::npos);
    EXPECT_NE(ErrorOf("gc.mLuaManager = nil"), "");  // read-only
}

TEST_F(GameCenterBindingTest, AFailingDelayedCallDoesNotStopTheFrames) {
    Run("gc:AddDelayMainFrameEvent('bad', 1, false, function() error('bad call') end)\n"
        "gc:AddDelayMainFrameEvent('good', 2, true, function() note('good') end)");
    for (int n = 1; n <= 5; ++n)
        Frame(n);
    // The error ends frame 1's scheduler pass at the engine's frame boundary
    // ("good" is not counted down in it); every later frame runs as usual.
    EXPECT_EQ(Log(), "good@3 good@5");
}

TEST_F(GameCenterBindingTest, QuitGameEndsTheRun) {
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    Run("gc:QuitGame()");
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

TEST_F(GameCenterBindingTest, AScriptEndsTheRunWithQuitGame) {
    Run("gc:AddDelayMainFrameEvent('work', 1, true, function() note('work') end)\n"
        "gc:AddDelayMainFrameEvent('quit', 3, false, function() gc:RemoveMainEvent('work'); gc:QuitGame() "
        "end)");
    EXPECT_EQ(player().Run(100), 3);
    EXPECT_EQ(Eval("#log"), "3");
}

TEST_F(GameCenterBindingTest, ARestartLeavesOldCallbacksInert) {
    Run("gc:AddDelayMainFrameEvent('old', 1, true, function() note('old') end)");
    Frame(1);
    host.Dispose();
    host.OpenLuaVM(true, false);
    Step();  // the old state's callback fires into nothing
    Step();
    Run("log = log or {}");
    EXPECT_EQ(Eval("#log"), "0");
}

}  // namespace
}  // namespace TesselTest
