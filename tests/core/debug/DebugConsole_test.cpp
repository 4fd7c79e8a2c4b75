// The developer console, the log switch, the exception hook and the root's
// hourly error log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/debug/DebugManager.h"
#include "core/debug/Debugger.h"
#include "core/debug/ExceptionHandler.h"
#include "core/device/DeviceBridge.h"
#include "core/root/GameCenter.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;

namespace TesselFrameWork {
namespace {

// A command that records what it was given.
class Recording : public BaseCommand {
  public:
    std::string order;
    // Points at a vector owned by the test and must be set before an input can select this
    // command, because Execute dereferences it unchecked.
    std::vector<std::vector<std::string>>* calls = nullptr;
    std::string Order() const override { return order; }
    bool Execute(const std::vector<std::string>& parameters) override {
        calls->push_back(parameters);
        return true;
    }
};

// Keeps reports in memory, so a test can check when they arrive as well as what they say.
class CrashBridge : public DeviceBridge {
  public:
    std::vector<std::string> reports;
    void ReportCrash(const std::string& log) override { reports.push_back(log); }
};

// Starts a real root object and lets it build the console, so commands are run through the same
// manager the game uses. The log switch, bridge, recorded views and worker are shared by the whole
// process, which is why TearDown puts them back.
class DebugConsoleTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The worker outlives a single test, so it is reset before the root exists and again after
        // the player is gone.
        LoomSingleton::Worker().Reset();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        Step(2);  // the initialisation routine made the console
    }
    void TearDown() override {
        // The root switches logging off while it starts, so the switch has to be turned on again
        // for whatever runs next.
        Debugger::SetLogEnable(true);
        DeviceBridge::Install(nullptr);
        RecordingViews::Shared().Reset();
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }
    template <typename C>
    C* AddCommand() {
        C* command = Engine::GameObject::Create("command")->AddComponent<C>();
        Step(1);  // registers when it starts
        return command;
    }

    GameCenter* root = nullptr;
};

TEST_F(DebugConsoleTest, InputsSelectTheLongestCommandWordAndSplitTheirParameters) {
    ASSERT_TRUE(root->mDebugManager);
    EXPECT_FALSE(root->mDebugManager->ExecuteCommand("query camera")) << "no commands yet";
    AddCommand<QueryCameraCommand>();
    AddCommand<QueryStoryModelCommand>();
    // The story model command wants exactly two numbers, and a run of spaces counts as one
    // separator. The camera command takes no parameters. "query" alone is the start of two command
    // words but matches neither.
    const struct {
        const char* input;
        bool result;
    } cases[] = {
        {"query camera", true},  // runs "query story_model 8 1"
        {"query camera x", false},
        {"query story_model   8  1", true},
        {"query story_model 8", false},
        {"query story_model x 1", false},
        {"query story_model 8 1 2", false},
        {"query", false},
        {"other", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(root->mDebugManager->ExecuteCommand(c.input), c.result) << c.input;

    // Equal command words: the earlier one; a longer word beats a shorter one.
    std::vector<std::vector<std::string>> first, second, longer;
    // The word is assigned after AddCommand has already registered the component, which works
    // because the console asks for Order when an input arrives.
    auto* a = AddCommand<Recording>();
    a->order = "run";
    a->calls = &first;
    auto* b = AddCommand<Recording>();
    b->order = "run";
    b->calls = &second;
    auto* c = AddCommand<Recording>();
    c->order = "run fast";
    c->calls = &longer;
    EXPECT_TRUE(root->mDebugManager->ExecuteCommand("run 1  2"));
    // This input also begins with "run"; if the shorter word won, the first command would receive
    // "fast" and "3".
    EXPECT_TRUE(root->mDebugManager->ExecuteCommand("run fast 3"));
    EXPECT_EQ(first, (std::vector<std::vector<std::string>>{{"1", "2"}}));
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(longer, (std::vector<std::vector<std::string>>{{"3"}}));
}

TEST_F(DebugConsoleTest, TheRootSwitchesLoggingOffAndScriptsMaySwitchItBack) {
    // SetUp has already run the root's start, so the switch is off without any call from this
    // test.
    EXPECT_FALSE(Debugger::IsLogEnable());
    Debugger::SetLogEnable(true);
    EXPECT_TRUE(Debugger::IsLogEnable());
}

TEST_F(DebugConsoleTest, ExceptionsFromAnyThreadReachTheViewsAndTheCrashReportOnTheMainThread) {
    CrashBridge bridge;
    DeviceBridge::Install(&bridge);
    root->mViewManager = &RecordingViews::Shared();
    auto* hook = Engine::GameObject::Create("hook")->AddComponent<ExceptionHandler>();
    std::vector<std::string> errors;
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& message, const std::string&, Engine::LogType type) {
            // The prefix keeps out the plain error written below, so the list holds just the lines
            // made from exceptions.
            if (type == Engine::LogType::Error && message.rfind("CODE_EXCEPTION:", 0) == 0)
                errors.push_back(message);
        });
    // The thread is joined at once, so both writes are complete before the checks. The plain error
    // comes first to show that the hook takes no notice of that type.
    std::thread([] {
        Engine::Logger::Instance().Error("plain error");
        Engine::Logger::Instance().Write(Engine::LogType::Exception, "boom", "at f()");
    }).join();
    // The hook has stored the text on the logging thread, while the bridge still has nothing;
    // passing it on waits for a frame.
    EXPECT_EQ(hook->Log(), "exception message: boom, \nstackTrace: at f()");
    EXPECT_TRUE(bridge.reports.empty()) << "nothing runs on the logging thread";
    // A single frame on the main thread delivers the stored exception.
    Step(1);
    // The callback holds a reference to the local errors vector, so it must be removed before the
    // test returns.
    Engine::Logger::Instance().Unsubscribe(id);
    EXPECT_EQ(bridge.reports, (std::vector<std::string>{"exception message: boom, \nstackTrace: at f()"}));
    EXPECT_EQ(errors,
              (std::vector<std::string>{"CODE_EXCEPTION:exception message: boom, \nstackTrace: at f()"}));
}

TEST_F(DebugConsoleTest, TheErrorLogLineCarriesTimeTypeAndTheTraceOfErrorsOnly) {
    root->SaveErrorLog("low", "trace-w", Engine::LogType::Warning);
    root->SaveErrorLog("bad", "trace-e", Engine::LogType::Exception);
    const std::string path = UtilTool::GetSaveErrorLogFilePath();
    EXPECT_NE(path.find("/Log/log"), std::string::npos) << path;
    std::ifstream in(path);
    std::string warning, exception;
    std::getline(in, warning);
    std::getline(in, exception);
    // The time of day varies, so the length is compared, not the digits. "[00:00:00]" has ten
    // characters, and position 9 is its closing bracket, where the comparisons below start.
    ASSERT_EQ(warning.size(), std::string("[00:00:00]   Warning:low").size()) << warning;
    EXPECT_EQ(warning[0], '[');
    EXPECT_EQ(warning.substr(9), "]   Warning:low");
    // The trace follows the message with no separator, giving "badtrace-e"; the warning above ends
    // after "low" because its trace is left out.
    EXPECT_EQ(exception.substr(9), "]   Exception:badtrace-e");
}

}  // namespace
}  // namespace TesselFrameWork
