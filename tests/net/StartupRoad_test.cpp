// The start-up road against the local game server: the root's initialisation
// routine runs the start-up machine to "LoginState", whose entry starts the
// game: the storage check, the script state opened while the game server is
// raced and "/batch/init/" fetched, the version decision, and the start
// script once both tracks are ready.
#include <gtest/gtest.h>

#include <fstream>
#include <lua.hpp>

#include "RoadFixture.h"
#include "core/config/AppConfig.h"
#include "core/device/DeviceBridge.h"
#include "core/root/RootSteps.h"
#include "core/script/LuaChunkSource.h"
#include "core/script/LuaManager.h"
#include "core/startup/FSMManager.h"
#include "net/HttpTool.h"
#include "net/StaticServer.h"
#include "platform/app/Application.h"
#include "platform/app/SystemServices.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "support/RecordingViews.h"
#include "support/TempDir.h"

using TesselTest::RecordingViews;
using TesselTest::ShownView;

namespace TesselFrameWork {
namespace {

using TesselDev::Failure;

class StorageBridge : public DeviceBridge {
  public:
    int free = 1024;
    int GetFreeStorageSpace() override { return free; }
};

constexpr const char* kConfigPath = "/api/v1/batch/init/";

using TesselTest::Entered;

class StartupRoadTest : public TesselTest::RoadFixture {
  protected:
    void SetUp() override {
        RoadFixture::SetUp();
        DeviceBridge::Install(&bridge);
    }
    void TearDown() override {
        DeviceBridge::Install(nullptr);
        RoadFixture::TearDown();
    }

    static RecordingViews& Views() { return RecordingViews::Shared(); }
    const ShownView* Prompt(const std::string& title) const {
        for (const ShownView& view : Views().ShownViews())
            if (view.title == title)
                return &view;
        return nullptr;
    }

    StorageBridge bridge;
};

TEST_F(StartupRoadTest, AColdStartRunsTheEntranceOnceBothTracksAreReady) {
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
    Step(10);
    EXPECT_EQ(Entered(), 1) << "the entry runs once";
    ASSERT_EQ(Views().loadingView, &Views().startLoadingPanel);
    EXPECT_FLOAT_EQ(Views().startLoadingPanel.target, 0.6f);
    EXPECT_TRUE(Views().startLoadingPanel.shown);
    EXPECT_EQ(AppConfig::GetHttpServerUrl(), server->BaseUrl());
    const auto requests = server->RequestsTo(kConfigPath);
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].params.count("branch"), 1u);
    EXPECT_EQ(requests[0].params.find("branch")->second, "1.181");
    EXPECT_TRUE(requests[0].signOk) << requests[0].signProblem;
    EXPECT_EQ(root->stepNum(), 2);
    EXPECT_TRUE(Views().ShownViews().empty());
}

TEST_F(StartupRoadTest, WhenNoBaseAnswersTheWatchdogReportsAndOffersRetry) {
    server->SetFailure("/ping.json", Failure::Stall);
    ASSERT_TRUE(StepUntil([&] { return server->CountRequests("/ping.json") == 1; }));
    StepSeconds(HttpTool::CHECK_TIME_OUT + 1);
    ASSERT_EQ(Views().Count(ShownView::Kind::NetworkError), 1u);
    ASSERT_FALSE(StaticServer::ReportedApiErrors().empty());
    EXPECT_EQ(server->CountRequests(kConfigPath), 0u);
    EXPECT_EQ(Entered(), 0);
    // Its "Retry" races again; the first base that answers carries the start on.
    server->ClearFailures();
    server->ReleaseStalls();
    Views().Last(ShownView::Kind::NetworkError)->buttons[0].Press();
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }));
    EXPECT_EQ(server->CountRequests(kConfigPath), 1u);
}

TEST_F(StartupRoadTest, FullStorageShowsOnlyTheStoragePromptAndItsButtonQuits) {
    bridge.free = 49;  // 50 goes on, as the cold start shows with the bridge's 1024
    Step(25);
    ASSERT_EQ(Views().ShownViews().size(), 1u);
    const ShownView& prompt = Views().ShownViews()[0];
    EXPECT_EQ(prompt.kind, ShownView::Kind::SmallPrompt);
    EXPECT_EQ(prompt.title, "");
    EXPECT_EQ(prompt.content, "Your storage space is full. Please clear some space before trying again.");
    ASSERT_EQ(prompt.buttons.size(), 1u);
    EXPECT_EQ(prompt.buttons[0].text, "Okay");
    EXPECT_EQ(server->CountRequests("/ping.json"), 0u);
    EXPECT_EQ(Entered(), 0);
    EXPECT_EQ(Views().loadingView, nullptr);
    prompt.buttons[0].Press();
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

TEST_F(StartupRoadTest, AConfigReplyWithoutSystemValuesReportsAndOffersRetry) {
    server->SetReplyData(kConfigPath, "{\"version_info\":{\"version\":\"1.181.1\"}}");
    ASSERT_TRUE(StepUntil([&] { return Prompt("Connection failed") != nullptr; }));
    const ShownView* prompt = Prompt("Connection failed");
    EXPECT_EQ(prompt->content, "Cannot connect to the server, please try again later.");
    ASSERT_EQ(prompt->buttons.size(), 1u);
    EXPECT_EQ(prompt->buttons[0].text, "Retry");
    const auto& errors = StaticServer::ReportedApiErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().errorcode, 404);
    EXPECT_EQ(errors.back().errmsg, "Failed to get system configuration information");
    EXPECT_EQ(Entered(), 0);

    server->SetReplyData(
        kConfigPath,
        "{\"version_info\":{\"version\":\"1.181.1\"},\"sys_conf\":[{\"name\":\"A\",\"value\":1}]}");
    const PromptButton retry = prompt->buttons[0];
    retry.Press();
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }));
    EXPECT_EQ(server->CountRequests(kConfigPath), 2u);
    EXPECT_EQ(AppConfig::GetSystemValue("A"), "1");
}

TEST_F(StartupRoadTest, RepeatsWithoutAResourceLinkAreBoundedThenPrompt) {
    server->SetReplyData(kConfigPath,
                         "{\"version_info\":{\"version\":\"1.181.7\",\"resource_link\":\"\"},"
                         "\"sys_conf\":[]}");
    ASSERT_TRUE(StepUntil([&] { return Prompt("Connection failed") != nullptr; }));
    EXPECT_EQ(server->CountRequests(kConfigPath), 1u + FSMManager::kMaxConfigRepeats);
    Step(20);
    EXPECT_EQ(server->CountRequests(kConfigPath), 1u + FSMManager::kMaxConfigRepeats);
    EXPECT_EQ(Entered(), 0);
    EXPECT_EQ(StaticServer::ReportedApiErrors().back().errmsg, "resource_link is null!");
}

TEST_F(StartupRoadTest, AStoreUpdateShowsItsPromptAFrameLaterAndTheScriptsNeverStart) {
    server->SetReplyData(kConfigPath,
                         "{\"version_info\":{\"version\":\"1.181.1\",\"support_version\":\"1.182.0\","
                         "\"package_link\":\"https://store.example/app\"},\"sys_conf\":[]}");
    ASSERT_TRUE(StepUntil([&] { return Views().popHotPackage; }));
    ASSERT_EQ(Views().ShownViews().size(), 1u);
    const ShownView& prompt = Views().ShownViews()[0];
    EXPECT_EQ(prompt.kind, ShownView::Kind::PromptBoxOneButton);
    EXPECT_EQ(prompt.title, "New Version");
    EXPECT_TRUE(Views().windowFlag);
    Step(30);
    EXPECT_EQ(Entered(), 0);
    EXPECT_EQ(root->stepNum(), 1) << "only the script state track finished";
    // Its button opens the store link with the system's URL opener.
    Engine::SystemServices::Reset();
    ASSERT_EQ(Views().ShownViews()[0].buttons.size(), 1u);
    Views().ShownViews()[0].buttons[0].Press();
    EXPECT_EQ(Engine::SystemServices::OpenedURLs(), std::vector<std::string>{"https://store.example/app"});

    // Without a store link the old app goes on.
    Views().Reset();
    server->SetReplyData(kConfigPath,
                         "{\"version_info\":{\"version\":\"1.181.1\",\"support_version\":"
                         "\"1.182.0\",\"package_link\":\"\"},\"sys_conf\":[]}");
    root->RestartGame();
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }));
}

TEST_F(StartupRoadTest, ARestartLeavesOneRootDropsOldCallsAndRacesAgain) {
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }));
    bool oldFired = false;
    root->AddDelayMainFrameEvent("old", 3, false, [&] { oldFired = true; });
    const Engine::Ref<LuaManager> firstHost(SingletonMono<LuaManager>::Existing());
    root->RestartGame();
    ASSERT_TRUE(StepUntil([&] { return !firstHost && Entered() == 1; }, "the restarted start"));
    Step(5);
    EXPECT_FALSE(oldFired);
    EXPECT_EQ(server->CountRequests("/ping.json"), 2u);
    EXPECT_EQ(server->CountRequests(kConfigPath), 2u);
    int roots = 0;
    for (Engine::GameObject* object : Engine::SceneManager::KeptRoots())
        roots += object->Name() == "GameCenter";
    EXPECT_EQ(roots, 1);
    root = GameCenter::Existing();
}

}  // namespace
}  // namespace TesselFrameWork
