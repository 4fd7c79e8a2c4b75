// The hot update on the start-up road against the local server: the server
// announces resources 1.181.2 (packed from a content overlay); a forced update
// fetches only the archives that changed, installs them and starts the new
// scripts; a background one lets the old scripts start, stages the update and
// leaves it to the next start, which applies it without a download.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <set>

#include "Packer.h"
#include "RoadFixture.h"
#include "core/config/AppConfig.h"
#include "core/root/RootSteps.h"
#include "core/script/LuaManager.h"
#include "core/startup/FSMManager.h"
#include "platform/app/Application.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneManager.h"
#include "resources/bundles/ArchiveLuaSource.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/hotupdate/HotUpdate.h"
#include "resources/hotupdate/HotUpdateApply.h"
#include "resources/root/ResourcesRoot.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;
constexpr const char* kConfigPath = "/api/v1/batch/init/";

using TesselTest::Entered;
using TesselTest::Global;
using TesselTest::StartScript;
using TesselTest::WriteFile;

class HotUpdateRoadTest : public TesselTest::RoadFixture {
  protected:
    void WriteContent(const fs::path& dir) override {
        RoadFixture::WriteContent(dir);
        WriteFile(dir / "Data/Table/rows.txt", "rows that do not change");
        WriteFile(dir / "Updates/1.181.2/Lua/Start/AppMain.lua", StartScript("1.181.2"));
    }
    void SetUp() override {
        RoadFixture::SetUp();
        const TesselPack::UpdateResult update =
            TesselPack::PackUpdate({content(), package(), cdn(), "1.181.2"});
        ASSERT_TRUE(update.ok()) << update.error;
        ASSERT_EQ(update.changed, std::vector<std::string>{"Lua/Start"});

        // The local server announces the update and hosts it under "/cdn/".
        server->Stop();
        TesselDev::DevServer::Options options;
        const char* source = std::getenv("TESSEL_SOURCE_DIR");
        options.contentDir = fs::path(source ? source : ".") / "content";
        options.updateDir = cdn();
        server = std::make_unique<TesselDev::DevServer>(options);
        ASSERT_TRUE(server->Start()) << server->Error();
        AppConfig::Endpoints endpoints = AppConfig::endpoints();
        endpoints.defaultGameServer = endpoints.publicServer = server->BaseUrl();
        endpoints.raceServers = {server->BaseUrl()};
        AppConfig::SetEndpoints(endpoints);
    }
    void TearDown() override {
        HotUpdate::force = false;
        RoadFixture::TearDown();
    }

    fs::path cdn() const { return work.Path() / "cdn"; }

    std::string InstalledVersion() const {
        auto manifest = HotUpdateApply::ReadManifestFile(Data("GameAsset/Android/output.txt"));
        return manifest ? manifest->m_strVersion : "none";
    }
    std::set<std::string> ContentRequests() const {
        std::set<std::string> paths;
        for (const auto& request : server->Requests())
            if (request.path.rfind("/cdn/", 0) == 0)
                paths.insert(request.path);
        return paths;
    }

    // Restarts the game on a fresh request log and steps until the new script
    // host has entered once.
    bool Restart() {
        server->ClearRequests();
        const Engine::Ref<LuaManager> firstHost(SingletonMono<LuaManager>::Existing());
        root->RestartGame();
        const bool entered = StepUntil([&] { return !firstHost && Entered() == 1; }, "the restarted start");
        root = GameCenter::Existing();
        return entered;
    }
    // An update forced only tomorrow: it downloads in the background.
    void AnnounceABackgroundUpdate() {
        server->SetReplyData(
            kConfigPath, server->UpdateAnnouncement(cdn(), static_cast<int64_t>(std::time(nullptr)) + 86400));
    }
    bool UpdateStaged() {
        return StepUntil([&] { return fs::exists(Data("Bundle_Temp/Android/output.txt")); },
                         "the staged update");
    }
};

TEST_F(HotUpdateRoadTest, AForcedUpdateFetchesOnlyChangedArchivesAndStartsTheNewScripts) {
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
    EXPECT_EQ(Global("resources"), "1.181.2") << "the installed script runs";
    EXPECT_EQ(ContentRequests(), (std::set<std::string>{"/cdn/Android-1.181.2/output-1.181.2.txt",
                                                        "/cdn/Android-1.181.2/Lua/Start-1.181.2"}));
    EXPECT_EQ(InstalledVersion(), "1.181.2");
    EXPECT_EQ(AppConfig::version().value_or(""), "1.181.2");
    EXPECT_FALSE(fs::exists(Data("Bundle_Temp")));
    EXPECT_FALSE(fs::exists(Data(HotUpdateApply::kJournalName)));
    EXPECT_FALSE(fs::exists(Data("GameAsset/Android/Data"))) << "unchanged archives stay in the package";
    Step(3);
    EXPECT_EQ(root->gameObject()->GetComponent<HotUpdate>(), nullptr) << "a finished update goes";
    EXPECT_EQ(Entered(), 1);

    // The second start is warm: nothing is fetched from the content host.
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Global("resources"), "1.181.2");
    EXPECT_TRUE(ContentRequests().empty());
}

TEST_F(HotUpdateRoadTest, AStalledArchiveIsRetriedAndTheForcedUpdateStillEnds) {
    // The first transfer of the changed archive stops after a few bytes; the
    // update ticks the download watchdog itself (there is no web cache here).
    server->SetStallBytes(100);
    server->SetFailure("/cdn/Android-1.181.2/Lua/Start-1.181.2", TesselDev::Failure::StallAfter, 1);
    ASSERT_TRUE(
        StepUntil([&] { return server->CountRequests("/cdn/Android-1.181.2/Lua/Start-1.181.2") == 1; },
                  "the first transfer"));
    // Waits do not move the clock: let the watchdog see the stall.
    StepSeconds(DownLoaderMgr::TIME_OUT + 2 * DownLoaderMgr::CHECK_INTERVAL);
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
    EXPECT_EQ(Global("resources"), "1.181.2");
    EXPECT_EQ(server->CountRequests("/cdn/Android-1.181.2/Lua/Start-1.181.2"), 2u);
    EXPECT_EQ(InstalledVersion(), "1.181.2");
    server->ReleaseStalls();
}

TEST_F(HotUpdateRoadTest, ABackgroundUpdateStartsTheOldScriptsAndIsAppliedOnTheNextStartWithoutDownloads) {
    AnnounceABackgroundUpdate();
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
    EXPECT_EQ(Global("resources"), "packaged") << "the scripts start before the download";
    ASSERT_TRUE(UpdateStaged());
    EXPECT_EQ(InstalledVersion(), "none");
    EXPECT_EQ(ContentRequests().size(), 2u);

    ASSERT_TRUE(Restart());
    EXPECT_EQ(Global("resources"), "1.181.2");
    EXPECT_TRUE(ContentRequests().empty()) << "the staged update applies without a download";
    EXPECT_EQ(InstalledVersion(), "1.181.2");
    EXPECT_FALSE(fs::exists(Data("Bundle_Temp")));
}

TEST_F(HotUpdateRoadTest, AFailedApplyKeepsTheOldVersionContinuesOnceAndTheNextStartAppliesAgain) {
    // A file where the installed "Lua" folder belongs: the copy fails.
    WriteFile(Data("GameAsset/Android/Lua"), "in the way");
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
    Step(5);
    EXPECT_EQ(Entered(), 1) << "the continuation runs once";
    EXPECT_EQ(Global("resources"), "packaged");
    EXPECT_EQ(AppConfig::version().value_or(""), "1.181.1");
    EXPECT_EQ(InstalledVersion(), "none");
    EXPECT_TRUE(fs::exists(Data("Bundle_Temp/Android/output.txt")));

    fs::remove(Data("GameAsset/Android/Lua"));
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Global("resources"), "1.181.2");
    EXPECT_TRUE(ContentRequests().empty());
    EXPECT_EQ(InstalledVersion(), "1.181.2");
}

// A job the update waits for that the scheduler drops (a 404) ends the update
// without changes: the scripts start on the installed resources.
TEST_F(HotUpdateRoadTest, AMissingManifestOrArchiveEndsTheUpdateOnTheInstalledResources) {
    const char* paths[] = {"/cdn/Android-1.181.2/output-1.181.2.txt",
                           "/cdn/Android-1.181.2/Lua/Start-1.181.2"};
    bool first = true;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        server->SetFailure(path, TesselDev::Failure::NotFound);
        TesselTest::LogCapture log;
        if (!first) {
            const Engine::Ref<LuaManager> oldHost(SingletonMono<LuaManager>::Existing());
            root->RestartGame();
            ASSERT_TRUE(StepUntil([&] { return !oldHost; }, "the old script host gone"));
            root = GameCenter::Existing();
        }
        first = false;
        ASSERT_TRUE(StepUntil([&] { return server->CountRequests(path) == 1; }, "the request"));
        StepSeconds(6);  // a failure is reported no sooner than 5 s after its attempt began
        ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
        EXPECT_EQ(Global("resources"), "packaged");
        EXPECT_EQ(InstalledVersion(), "none");
        EXPECT_EQ(AppConfig::version().value_or(""), "1.181.1");
        EXPECT_EQ(log.Count("cannot be downloaded (not found (404))"), 1);
        EXPECT_EQ(server->CountRequests(path), 1u);
        server->SetFailure(path, TesselDev::Failure::None);
        server->ClearRequests();
    }
}

// Announced versions that the archive manager would delete once installed
// (patch not above the app's, another middle number) are not downloaded; the
// packaged scripts run, and so on every start.
TEST_F(HotUpdateRoadTest, AVersionTheArchiveManagerWouldRefuseIsNeverDownloaded) {
    for (const char* version : {"1.181.0", "1.182.3"}) {
        SCOPED_TRACE(version);
        WriteFile(content() / "Updates" / version / "Lua/Start/AppMain.lua", StartScript(version));
        const TesselPack::UpdateResult update =
            TesselPack::PackUpdate({content(), package(), cdn(), version});
        ASSERT_TRUE(update.ok()) << update.error;
        server->SetReplyData(kConfigPath, server->UpdateAnnouncement(cdn()));
        for (int start = 0; start < 2; ++start) {
            const Engine::Ref<LuaManager> oldHost(SingletonMono<LuaManager>::Existing());
            if (oldHost) {
                root->RestartGame();
                ASSERT_TRUE(StepUntil([&] { return !oldHost; }, "the old script host gone"));
                root = GameCenter::Existing();
            }
            ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
            EXPECT_EQ(Global("resources"), "packaged");
            EXPECT_EQ(AppConfig::version().value_or(""), "1.181.1");
        }
        EXPECT_TRUE(ContentRequests().empty());
        EXPECT_EQ(InstalledVersion(), "none");
    }
}

// A staged update that lost an archive is not installed as it stands: the
// archive is fetched again first.
TEST_F(HotUpdateRoadTest, AStagedUpdateMissingAnArchiveFetchesItBeforeItIsInstalled) {
    AnnounceABackgroundUpdate();
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
    ASSERT_TRUE(UpdateStaged());
    fs::remove(Data("Bundle_Temp/Android/Lua/Start"));
    fs::remove(DownLoaderMgr::GetMd5Path(Data("Bundle_Temp/Android/Lua/Start").string()));

    server->SetReplyData(kConfigPath, server->UpdateAnnouncement(cdn()));
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Global("resources"), "1.181.2");
    EXPECT_EQ(server->CountRequests("/cdn/Android-1.181.2/Lua/Start-1.181.2"), 1u);
    EXPECT_EQ(InstalledVersion(), "1.181.2");
    auto manifest = HotUpdateApply::ReadManifestFile(Data("GameAsset/Android/output.txt"));
    ASSERT_TRUE(manifest);
    EXPECT_TRUE(HotUpdateApply::StagedComplete(dataDir().Path(), *manifest))
        << "every installed file matches";
}

// A committed switch whose installed manifest cannot be written: the same run
// retries the roll-forward, then leaves the installed tree as it is and runs
// the packaged scripts; the next start finishes the switch.
TEST_F(HotUpdateRoadTest, ASwitchThatCannotBeFinishedIsLeftForTheNextStart) {
    fs::create_directories(Data("GameAsset/Android/output.txt"));  // a folder where the manifest belongs
    TesselTest::LogCapture log;
    ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
    EXPECT_EQ(Global("resources"), "packaged");
    EXPECT_TRUE(fs::exists(Data(HotUpdateApply::kJournalName)));
    EXPECT_TRUE(fs::exists(Data("GameAsset/Android/Lua/Start"))) << "the installed tree is left";
    EXPECT_GE(log.Count("finishing the interrupted update to 1.181.2"), 1);
    EXPECT_EQ(log.Count("an interrupted update cannot be finished"), 1);
    EXPECT_EQ(log.Count("fails its MD5 check"), 0) << "the installed archives are not this run's";

    fs::remove(Data("GameAsset/Android/output.txt"));
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Global("resources"), "1.181.2");
    EXPECT_TRUE(ContentRequests().empty());
    EXPECT_EQ(InstalledVersion(), "1.181.2");
    EXPECT_FALSE(fs::exists(Data(HotUpdateApply::kJournalName)));
}

// The explicit version check ("/check_version/") after a start without an update.
class ExplicitCheckTest : public HotUpdateRoadTest {
  protected:
    void SetUp() override {
        HotUpdateRoadTest::SetUp();
        server->SetReplyData(kConfigPath,
                             "{\"version_info\":{\"version\":\"1.181.1\",\"support_version\":"
                             "\"1.181.0\"},\"sys_conf\":[{\"name\":\"CDN_HOSTS\",\"value\":"
                             "[{\"host\":\"" +
                                 server->BaseUrl() + "/\"}]}]}");
        ASSERT_TRUE(StepUntil([&] { return Entered() == 1; }, "the start script's entry"));
        ASSERT_TRUE(root->mFSMManager);
    }
    void Announce(int64_t forceAt) {
        // The announcement's version record is the reply's data.
        const std::string data = server->UpdateAnnouncement(cdn(), forceAt);
        const auto start = data.find("{", 1);
        server->SetReplyData(kCheckPath, data.substr(start, data.find('}', start) - start + 1));
    }
    static constexpr const char* kCheckPath = "/api/v1/check_version/";
    int calls = 0;
};

TEST_F(ExplicitCheckTest, AnUpdateThatIsNotForcedRunsInTheBackgroundWithoutAPrompt) {
    Announce(static_cast<int64_t>(std::time(nullptr)) + 86400);
    root->mFSMManager->CheckHotUpdate([this] { ++calls; }, true);
    ASSERT_TRUE(UpdateStaged());
    EXPECT_EQ(calls, 1) << "the callback comes before the download";
    EXPECT_TRUE(Views()->windowStacks.empty()) << "no prompt";
    EXPECT_EQ(InstalledVersion(), "none") << "applied on a later start";
    const auto requests = server->RequestsTo(kCheckPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params.find("branch")->second, "1.181");

    // The same version as installed: the callback at once, nothing else.
    server->SetReplyData(kCheckPath, "{\"version\":\"1.181.1\",\"support_version\":\"1.181.0\"}");
    root->mFSMManager->CheckHotUpdate([this] { ++calls; });
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
}

TEST_F(ExplicitCheckTest, AForcedUpdateAsksFirstAndItsButtonForcesTheNextStart) {
    Announce(0);
    root->mFSMManager->CheckHotUpdate([this] { ++calls; }, true, 0, "", "Fresh stories");
    ASSERT_TRUE(StepUntil([&] { return ShownBox("New Version") != nullptr; }, "the update prompt"));
    View::PromptBoxView* prompt = ShownBox("New Version");
    EXPECT_EQ(Content(prompt), "Fresh stories");
    EXPECT_FALSE(prompt->cancleBtn->ActiveSelf()) << "one button";
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(ContentRequests().empty());
    const Engine::Ref<LuaManager> firstHost(SingletonMono<LuaManager>::Existing());
    Press(prompt->confirmBtn.Get());
    EXPECT_TRUE(HotUpdate::force);
    // The restarted start asks "/batch/init/", which announces the update now: applied before the scripts.
    AnnounceABackgroundUpdate();
    ASSERT_TRUE(StepUntil([&] { return !firstHost && Entered() == 1; }, "the restarted start"));
    root = GameCenter::Existing();
    EXPECT_EQ(Global("resources"), "1.181.2") << "forced although its time has not come";
    EXPECT_FALSE(HotUpdate::force) << "cleared when the update finishes";
}

TEST_F(ExplicitCheckTest, RepliesWithoutALinkRepeatBoundedThenPromptAndAMissingRecordWarns) {
    server->SetReplyData(kCheckPath, "{\"version\":\"1.181.5\",\"support_version\":\"1.181.0\"}");
    root->mFSMManager->CheckHotUpdate([this] { ++calls; });
    ASSERT_TRUE(StepUntil([&] { return ShownBox("Connection failed") != nullptr; }, "the prompt"));
    View::PromptBoxView* failed = ShownBox("Connection failed");
    EXPECT_EQ(Content(failed), "Cannot connect to the server, please try again later.");
    EXPECT_FALSE(failed->cancleBtn->ActiveSelf()) << "one button";
    EXPECT_EQ(server->CountRequests(kCheckPath), 1u + FSMManager::kMaxConfigRepeats);
    Step(10);
    EXPECT_EQ(server->CountRequests(kCheckPath), 1u + FSMManager::kMaxConfigRepeats);
    EXPECT_EQ(calls, 0);

    // Its "Retry" asks again; a reply without a version record warns.
    server->SetReplyData(kCheckPath, "");
    Press(failed->confirmBtn.Get());
    ASSERT_TRUE(StepUntil([&] { return ShownBox("Request Warning") != nullptr; }, "the warning"));
    EXPECT_EQ(ShownBox("Connection failed"), nullptr) << "closed by its button";
    View::PromptBoxView* warning = ShownBox("Request Warning");
    EXPECT_EQ(Content(warning), "Request Server Version Failed!");
    EXPECT_EQ(warning->confirmBtnTxt->text(), "Retry");
    ASSERT_TRUE(warning->cancleBtn->ActiveSelf()) << "two buttons";
    EXPECT_EQ(warning->cancleBtnTxt->text(), "Close");
    EXPECT_EQ(calls, 0);

    // Without showTip its "Close" asks again too; its "Retry" on a current
    // version ends the check with the callback.
    const std::size_t asked = server->CountRequests(kCheckPath);
    Press(warning->cancleBtn.Get());
    ASSERT_TRUE(StepUntil([&] { return ShownBox("Request Warning") != nullptr; }, "the warning again"));
    EXPECT_EQ(server->CountRequests(kCheckPath), asked + 1);
    EXPECT_EQ(calls, 0);
    server->SetReplyData(kCheckPath, "{\"version\":\"1.181.1\",\"support_version\":\"1.181.0\"}");
    Press(ShownBox("Request Warning")->confirmBtn.Get());
    ASSERT_TRUE(StepUntil([&] { return calls == 1; }, "the callback"));
    EXPECT_EQ(server->CountRequests(kCheckPath), asked + 2);

    // With showTip its "Close" calls back.
    server->SetReplyData(kCheckPath, "");
    root->mFSMManager->CheckHotUpdate([this] { ++calls; }, true);
    ASSERT_TRUE(StepUntil([&] { return ShownBox("Request Warning") != nullptr; }, "the warning"));
    Press(ShownBox("Request Warning")->cancleBtn.Get());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ShownBox("Request Warning"), nullptr);
}

}  // namespace
}  // namespace TesselFrameWork
