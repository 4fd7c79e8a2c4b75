// The start-up road against the local game server on the client's views: the
// root's initialisation routine runs the start-up machine to "LoginState",
// whose entry starts the game: the storage check, the script state opened
// while the game server is raced and "/batch/init/" fetched, the version
// decision, and the start script once both tracks are ready. The prompts are
// the real boxes, pressed by injected clicks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RoadFixture.h"
#include "core/config/AppConfig.h"
#include "core/device/DeviceBridge.h"
#include "core/script/LuaManager.h"
#include "core/startup/FSMManager.h"
#include "net/HttpTool.h"
#include "net/StaticServer.h"
#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/app/SystemServices.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/CanvasText.h"
#include "views/LoadingView.h"
#include "views/PromptBoxView.h"
#include "views/ViewManager.h"

namespace TesselFrameWork {
namespace {

using TesselDev::Failure;

// Takes the place of the device's storage report. 1024 is enough for the start to go on; a test
// lowers `free` before it steps its first frame.
class StorageBridge : public DeviceBridge {
  public:
    int free = 1024;
    int GetFreeStorageSpace() override { return free; }
};

constexpr const char* kConfigPath = "/api/v1/batch/init/";

using TesselTest::Entered;

// The bridge is installed after the root has been made, which is early enough because the storage
// check runs only once the test steps frames.
class StartupRoadTest : public TesselTest::RoadFixture {
  protected:
    void SetUp() override {
        RoadFixture::SetUp();
        DeviceBridge::Install(&bridge);
    }
    void TearDown() override {
        // The installed pointer leads to a member of this fixture, so it is taken back before
        // anything else goes down.
        DeviceBridge::Install(nullptr);
        RoadFixture::TearDown();
    }

    StorageBridge bridge;
};

// The package also carries the start effect, with its feedback button.
class StartupRoadWithStartEffectTest : public StartupRoadTest {
  protected:
    // Called during set-up, before the content is packed, so the effect ends up in the same
    // package as the start script.
    void WriteContent(const std::filesystem::path& content) override {
        StartupRoadTest::WriteContent(content);
        const char* source = std::getenv("TESSEL_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        // The copy below creates only the last folder of its target, and "Art" isn't there yet:
        // the base fixture makes it after this call.
        std::filesystem::create_directories(content / "Art");
        std::filesystem::copy(std::filesystem::path(source) / "content" / "Art" / "StartEffect_Prefab",
                              content / "Art" / "StartEffect_Prefab",
                              std::filesystem::copy_options::recursive);
    }
};

TEST_F(StartupRoadTest, AColdStartRunsTheEntranceOnceBothTracksAreReady) {
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
    // The wait ends on the first entry, so more frames are needed to catch a second one.
    Step(10);
    EXPECT_EQ(Entered(), 1) << "the entry runs once";
    LoadingView* screen = Views()->LoadingScreen();
    ASSERT_NE(screen, nullptr) << "the start scene's panel";
    EXPECT_EQ(Views()->loadingView, static_cast<LoadingViewFace*>(screen));
    EXPECT_GE(screen->targetVal, 0.6f) << "the entry raises the bar to 0.6 at least";
    EXPECT_TRUE(screen->isShow);
    EXPECT_EQ(AppConfig::GetHttpServerUrl(), server->BaseUrl());
    const auto requests = server->RequestsTo(kConfigPath);
    ASSERT_EQ(requests.size(), 1u);
    // The branch is the app's version without its last part: "1.181.1" gives "1.181".
    ASSERT_EQ(requests[0].params.count("branch"), 1u);
    EXPECT_EQ(requests[0].params.find("branch")->second, "1.181");
    EXPECT_TRUE(requests[0].signOk) << requests[0].signProblem;
    // stepNum counts the finished tracks, the script state and the configuration; the entry needs
    // both, hence 2.
    EXPECT_EQ(root->stepNum(), 2);
    EXPECT_TRUE(Views()->windowStacks.empty()) << "no prompt";
}

TEST_F(StartupRoadWithStartEffectTest, FifteenSecondsAfterTheConfigurationTheFeedbackButtonShows) {
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
    LoadingView* screen = Views()->LoadingScreen();
    ASSERT_NE(screen, nullptr);
    Engine::Animator* button = screen->feedbackBtnAni.Get();
    ASSERT_NE(button, nullptr) << "the start effect's feedback button";
    // The button exists from the start but is inactive, so the pointer can be kept and its state
    // checked as time passes.
    EXPECT_FALSE(button->gameObject()->ActiveSelf());
    // The wait for the entry used no game time, so the fifteen seconds are still whole here: 14.5
    // s is too early, and one more second makes 15.5.
    StepSeconds(14.5);
    EXPECT_FALSE(button->gameObject()->ActiveSelf()) << "not before fifteen seconds";
    StepSeconds(1);
    EXPECT_TRUE(button->gameObject()->ActiveSelf());
    EXPECT_TRUE(button->GetCurrentAnimatorStateInfo(0).IsName("FeedbackAnimation"));
}

TEST_F(StartupRoadTest, WhenNoBaseAnswersTheWatchdogReportsAndOffersRetry) {
    // Set before the first frame is stepped, so the very first probe already gets no answer.
    server->SetFailure("/ping.json", Failure::Stall);
    ASSERT_TRUE(StepUntil([&] { return server->CountRequests("/ping.json") == 1; }));
    // 46 s, one past the watchdog's limit; the prompt is there as soon as the steps are done, with
    // no further wait.
    StepSeconds(HttpTool::CHECK_TIME_OUT + 1);
    View::PromptBoxView* box = ShownBox("Network failed");
    ASSERT_NE(box, nullptr) << "the network prompt";
    EXPECT_EQ(Content(box), "Cannot connect to the server, please try again later.");
    EXPECT_EQ(box->confirmBtnTxt->text(), "Retry");
    EXPECT_FALSE(box->cancleBtn->ActiveSelf()) << "one button while the start loading screen shows";
    ASSERT_FALSE(StaticServer::ReportedApiErrors().empty());
    // The configuration comes from the server that wins the race, so without a winner it isn't
    // even asked for and the script can't start.
    EXPECT_EQ(server->CountRequests(kConfigPath), 0u);
    EXPECT_EQ(Entered(), 0);
    // Its "Retry" races again; the first base that answers carries the start on.
    server->ClearFailures();
    // Clearing the failure has to come before the press, or the new probe would stall like the
    // first.
    server->ReleaseStalls();
    Press(box->confirmBtn.Get());
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }));
    // One request in all: the lost race sent none, and the retry carried on from the race to the
    // configuration.
    EXPECT_EQ(server->CountRequests(kConfigPath), 1u);
    EXPECT_EQ(ShownBox("Network failed"), nullptr) << "closed by its button";
}

TEST_F(StartupRoadTest, FullStorageShowsOnlyTheStoragePromptAndItsButtonQuits) {
    bridge.free = 49;  // 50 goes on, as the cold start shows with the bridge's 1024
    // This prompt has an empty title, so ShownBox("") finds it; null still means that no such box
    // is showing.
    ASSERT_TRUE(StepUntil([&] { return ShownBox("") != nullptr; }, "the storage prompt"));
    Step(10);
    // Looked up again after ten more frames, which shows that the prompt stays and that nothing
    // else has started behind it.
    View::PromptBoxView* prompt = ShownBox("");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(Views()->allWindows.count(ViewManager::PROMPT_SMALL_BOX_VIEW), 1u) << "the small box";
    EXPECT_EQ(Content(prompt), "Your storage space is full. Please clear some space before trying again.");
    EXPECT_EQ(prompt->confirmBtnTxt->text(), "Okay");
    EXPECT_FALSE(prompt->cancleBtn->ActiveSelf());
    // The storage check comes before everything else: no probe was sent, and no loading view has
    // been set.
    EXPECT_EQ(server->CountRequests("/ping.json"), 0u);
    EXPECT_EQ(Entered(), 0);
    EXPECT_EQ(Views()->loadingView, nullptr);
    Press(prompt->confirmBtn.Get());
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

TEST_F(StartupRoadTest, AConfigReplyWithoutSystemValuesReportsAndOffersRetry) {
    // The reply is good in itself and its version matches, but it has no "sys_conf" at all, and
    // that is what fails it. An empty list would pass, as the replies with "sys_conf":[] in the
    // tests below show.
    server->SetReplyData(kConfigPath, "{\"version_info\":{\"version\":\"1.181.1\"}}");
    ASSERT_TRUE(StepUntil([&] { return ShownBox("Connection failed") != nullptr; }));
    View::PromptBoxView* prompt = ShownBox("Connection failed");
    EXPECT_EQ(Content(prompt), "Cannot connect to the server, please try again later.");
    EXPECT_EQ(prompt->confirmBtnTxt->text(), "Retry");
    EXPECT_FALSE(prompt->cancleBtn->ActiveSelf()) << "one button";
    // The newest event is at the back, so the checks below hold even if something was reported
    // before it.
    const auto& errors = StaticServer::ReportedApiErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().errorcode, 404);
    EXPECT_EQ(errors.back().errmsg, "Failed to get system configuration information");
    EXPECT_EQ(Entered(), 0);

    // The full reply is put in place before the press, because "Retry" asks for the configuration
    // again; with the first request that makes two.
    server->SetReplyData(
        kConfigPath,
        "{\"version_info\":{\"version\":\"1.181.1\"},\"sys_conf\":[{\"name\":\"A\",\"value\":1}]}");
    Press(prompt->confirmBtn.Get());
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }));
    EXPECT_EQ(server->CountRequests(kConfigPath), 2u);
    // The value is the number 1 in the reply and is read back as text.
    EXPECT_EQ(AppConfig::GetSystemValue("A"), "1");
}

TEST_F(StartupRoadTest, RepeatsWithoutAResourceLinkAreBoundedThenPrompt) {
    // The server's version 1.181.7 is newer than the app's 1.181.1, which calls for new resources,
    // but the link to them is empty. The start then asks for the configuration again in the hope
    // of a link.
    server->SetReplyData(kConfigPath,
                         "{\"version_info\":{\"version\":\"1.181.7\",\"resource_link\":\"\"},"
                         "\"sys_conf\":[]}");
    ASSERT_TRUE(StepUntil([&] { return ShownBox("Connection failed") != nullptr; }));
    // The first request plus the allowed repeats. The prompt comes only after the last of them,
    // and the frames below show that no more follow while it waits.
    EXPECT_EQ(server->CountRequests(kConfigPath), 1u + FSMManager::kMaxConfigRepeats);
    Step(20);
    EXPECT_EQ(server->CountRequests(kConfigPath), 1u + FSMManager::kMaxConfigRepeats);
    EXPECT_EQ(Entered(), 0);
    EXPECT_EQ(StaticServer::ReportedApiErrors().back().errmsg, "resource_link is null!");
}

TEST_F(StartupRoadTest, AStoreUpdateShowsItsPromptAFrameLaterAndTheScriptsNeverStart) {
    // The lowest supported version, 1.182.0, is above the app's 1.181.1, and there is a store
    // link, so the player has to update before the game goes on.
    server->SetReplyData(kConfigPath,
                         "{\"version_info\":{\"version\":\"1.181.1\",\"support_version\":\"1.182.0\","
                         "\"package_link\":\"https://store.example/app\"},\"sys_conf\":[]}");
    ASSERT_TRUE(StepUntil([&] { return Views()->popHotPackage; }));
    View::PromptBoxView* prompt = ShownBox("New Version");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(Views()->allWindows.count(ViewManager::PROMPT_BOX_VIEW), 1u) << "the big box";
    EXPECT_FALSE(prompt->cancleBtn->ActiveSelf()) << "one button";
    EXPECT_TRUE(Views()->windowFlag);
    Step(30);
    // Thirty frames are enough for the script state to open, so the entry is held back by the
    // version decision and not by a slow track.
    EXPECT_EQ(Entered(), 0);
    EXPECT_EQ(root->stepNum(), 1) << "only the script state track finished";
    // Its button opens the store link with the system's URL opener, and the box stays.
    Engine::SystemServices::Reset();
    Press(prompt->confirmBtn.Get());
    // Compares the whole list, which was cleared just before the press, so exactly one address was
    // opened.
    EXPECT_EQ(Engine::SystemServices::OpenedURLs(), std::vector<std::string>{"https://store.example/app"});
    Step(5);
    // The same pointer as before the press, so the box was neither closed nor replaced by a new
    // one.
    EXPECT_EQ(ShownBox("New Version"), prompt) << "the store prompt stays";

    // Without a store link the old app goes on.
    server->SetReplyData(kConfigPath,
                         "{\"version_info\":{\"version\":\"1.181.1\",\"support_version\":"
                         "\"1.182.0\",\"package_link\":\"\"},\"sys_conf\":[]}");
    root->RestartGame();
    // The support version is unchanged; only the empty link makes the difference. The entry has
    // never run in this test, so the count of 1 comes from the restarted game.
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }));
    // The restart put a new root in the old one's place, so the fixture's pointer has to be
    // renewed.
    root = GameCenter::Existing();
}

TEST_F(StartupRoadTest, ARestartLeavesOneRootDropsOldCallsAndRacesAgain) {
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }));
    bool oldFired = false;
    // Left pending on the old root on purpose: the restart has to drop it, and `oldFired` would
    // show if it ran after all.
    root->AddDelayMainFrameEvent("old", 3, false, [&] { oldFired = true; });
    const Engine::Ref<LuaManager> firstHost(SingletonMono<LuaManager>::Existing());
    root->RestartGame();
    // Entered() is already 1 from the first start, so on its own it would end the wait at once.
    // `firstHost` turns false when the old script host is destroyed, and only then does a count of
    // 1 belong to the new script state.
    ASSERT_TRUE(StepUntil([&] { return !firstHost && Entered() == 1; }, "the restarted start"));
    Step(5);
    EXPECT_FALSE(oldFired);
    // One probe and one configuration request for each of the two starts: the restart reuses
    // neither the winner nor the reply.
    EXPECT_EQ(server->CountRequests("/ping.json"), 2u);
    EXPECT_EQ(server->CountRequests(kConfigPath), 2u);
    int roots = 0;
    // Counts by name among the objects that survive a scene change; an old root left behind would
    // make this 2.
    for (Engine::GameObject* object : Engine::SceneManager::KeptRoots())
        roots += object->Name() == "GameCenter";
    EXPECT_EQ(roots, 1);
    root = GameCenter::Existing();
}

}  // namespace
}  // namespace TesselFrameWork
