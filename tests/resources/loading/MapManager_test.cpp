// Scene switching through the root's scene switcher: with and without the
// start loading view, the queued tasks, the camera and frame rate by scene,
// the restart to the entrance and the story variant.
#include <gtest/gtest.h>

#include "../bundles/BundleFixture.h"
#include "core/device/DeceviceInfoManager.h"
#include "core/script/PooledManagers.h"
#include "platform/app/Application.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "resources/loading/MapManager.h"
#include "support/RecordingViews.h"
#include "support/ServiceStubs.h"

using TesselTest::RecordingLoadingView;
using TesselTest::RecordingViews;

namespace {

using namespace TesselFrameWork;

// Counts only the unloads asked for with force; a call without it leaves forced as it was.
struct CountingWebCache : WebTextrueMgrFields {
    int forced = 0;
    int low = 0;
    void UnloadAssets(bool force) override { forced += force ? 1 : 0; }
    void DisposLow() override { ++low; }
};

struct CountingDownloads : DownLoaderMgrFields {
    int cleared = 0;
    void ClearDownload() override { ++cleared; }
};

class MapManagerTest : public TesselTest::BundleFixture {
  protected:
    // The scene files have to be in the package before InitAndWait. A key such as
    // "Art.Scenes.Hall" then names group Art, folder Scenes and file Hall.
    void SetUp() override {
        BundleFixture::SetUp();
        for (const char* scene : {"Hall", "Chapter", "Entrance"})
            AddFile("Art", "Scenes", std::string(scene) + ".txt", scene);
        Pack(package.Path());
        InitAndWait();
        // Hall creates LobbyRoot so that the switch has an object to record as the hall canvas;
        // the other scenes stay empty.
        Engine::SceneManager::Register("Hall", [] { Engine::GameObject::Create("LobbyRoot"); });
        Engine::SceneManager::Register("Chapter", [] {});
        Engine::SceneManager::Register("Entrance", [] {});
        resources->textrueMgr = &webCache;
        maps = root->gameObject()->GetComponent<MapManager>();
        ASSERT_TRUE(maps) << "the root's wake-up adds the scene switcher";
        RecordingViews::InstallOn(root).Reset();
        camera = Engine::GameObject::Create("ViewCamera")->AddComponent<Engine::Camera>();
        // Without this a scene switch would destroy the camera whose flags the tests read
        // afterwards.
        Engine::Object::DontDestroyOnLoad(camera->gameObject());
        RecordingViews::Shared().viewCamera = camera;
        // Neither these flags nor a rate of 15 is expected after a switch, so the values the tests
        // find must have been set by it.
        camera->SetClearFlags(Engine::CameraClearFlags::Nothing);
        Engine::Application::SetTargetFrameRate(15);
        // Zeroed last, so that calls made during the set-up don't count towards the switch.
        AudioManagerCheck().checks = 0;
        SpineManagerCheck().checks = 0;
    }
    // HttpToolFields::open and the device tier outlive the fixture. The restart test closes the
    // first and the loading-view test changes the second, so both are put back for the tests that
    // follow.
    void TearDown() override {
        RecordingViews::Shared().Reset();
        HttpToolFields::open = true;
        DeceviceInfoManager::Instance()->decevieType = DeceviceInfoManager::DecviceType::HIGH;
        BundleFixture::TearDown();
    }

    MapManager* maps = nullptr;
    Engine::Camera* camera = nullptr;
    CountingWebCache webCache;
};

}  // namespace

// LoadMap does its first part before it returns: the begin callback, input off and the freeing of
// memory. The scene change and the end callback need frames, which StepUntil supplies.
TEST_F(MapManagerTest, ASwitchWithoutALoadingViewFreesMemoryAndSetsTheScene) {
    bool begun = false, finished = false;
    maps->LoadMap(
        "Art.Scenes.Hall", false, [&] { begun = true; }, [&] { finished = true; });
    EXPECT_TRUE(begun);
    EXPECT_FALSE(RecordingViews::Shared().viewEventOn) << "input is off during the switch";
    EXPECT_EQ(webCache.forced, 1) << "the web cache is unloaded by force before the switch";
    EXPECT_EQ(AudioManagerCheck().checks, 1);
    EXPECT_EQ(SpineManagerCheck().checks, 1);
    EXPECT_FALSE(maps->isLoading);
    StepUntil([&] { return finished; });
    EXPECT_EQ(maps->mapName, "Hall");
    EXPECT_EQ(maps->lastMapName, "Entrance");
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "Hall");
    EXPECT_EQ(camera->clearFlags(), Engine::CameraClearFlags::Skybox);
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 60);
    EXPECT_EQ(webCache.forced, 2) << "the hall unloads the web cache again at the end";
    ASSERT_TRUE(RecordingViews::Shared().hallCanvas);
    EXPECT_EQ(RecordingViews::Shared().hallCanvas->Name(), "LobbyRoot");
    EXPECT_FALSE(RecordingViews::Shared().viewEventOn) << "the hall waits for the scripts to end the loading";
    maps->EndLoading();
    EXPECT_TRUE(RecordingViews::Shared().viewEventOn);

    // The same key again only reports the end.
    bool again = false, begunAgain = false;
    // The hall is already the current map, so the end is reported inside the call, without a
    // frame, and the begin callback is skipped.
    maps->LoadMap(
        "Art.Scenes.Hall", false, [&] { begunAgain = true; }, [&] { again = true; });
    EXPECT_TRUE(again);
    EXPECT_FALSE(begunAgain);
}

// The begin callback queues three tasks, which later frames work off. An empty queue doesn't end
// the switch: finishTask must be set, and the switch clears it again. isLoading outlasts the end
// callback and falls only with EndLoading.
TEST_F(MapManagerTest, ALoadingViewSwitchRunsTasksOnePerFrameUntilTheScriptsFinish) {
    DeceviceInfoManager::Instance()->decevieType = DeceviceInfoManager::DecviceType::ORI;
    int ran = 0;
    bool finished = false, secondFinished = false;
    maps->LoadMap(
        "Art.Scenes.Chapter", true,
        [&] {
            for (int i = 0; i < 3; ++i)
                maps->AddTask([&] { ++ran; });
        },
        [&] { finished = true; }, std::string("story"));
    EXPECT_TRUE(maps->isLoading);
    EXPECT_TRUE(maps->isStory);
    EXPECT_EQ(webCache.forced, 0) << "a loading-view switch frees nothing first";
    // Asked for while isLoading is true, so it is dropped and not queued; its end callback must
    // not turn up later.
    maps->LoadMap("Art.Scenes.Hall", false, {}, [&] { secondFinished = true; });

    StepUntil([&] { return ran == 1; });
    EXPECT_EQ(maps->mapName, "Chapter");
    Step();
    EXPECT_EQ(ran, 2) << "one task per frame";
    StepUntil([&] { return ran == 3; });
    // Three more frames with an empty queue show that running out of tasks isn't enough.
    Step(3);
    EXPECT_FALSE(finished) << "the task phase waits for finishTask";
    ASSERT_EQ(RecordingViews::Shared().mLoadingView(), &RecordingViews::Shared().startLoadingPanel);
    RecordingLoadingView* view = &RecordingViews::Shared().startLoadingPanel;
    EXPECT_GT(view->target, 0.04f);
    maps->finishTask = true;
    StepUntil([&] { return finished; });
    EXPECT_FALSE(maps->finishTask);
    EXPECT_TRUE(maps->tasks.empty());
    EXPECT_EQ(camera->clearFlags(), Engine::CameraClearFlags::Depth);
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 30) << "a device of tier ORI runs chapters at 30";
    EXPECT_TRUE(maps->isLoading) << "until the loading view completes";
    maps->EndLoading();
    EXPECT_FALSE(maps->isLoading);
    EXPECT_FALSE(secondFinished) << "the switch asked for during the first was ignored";
}

// The clean-up and the reset of the names happen inside LoadMap, so they are checked before any
// frame; only the scene itself needs StepUntil. A restart sets both names to Entrance and doesn't
// keep Hall as the last map.
TEST_F(MapManagerTest, TheEntranceKeyWithoutALoadingViewRestarts) {
    // Neither object is handed to the switcher, so both have to exist before LoadMap to be the
    // ones it reaches.
    CountingDownloads downloads;
    TesselTest::HttpServicesStub http;
    // Moves the name off its initial Entrance, so that the value checked below shows the reset.
    maps->mapName = "Hall";
    bool finished = false;
    maps->LoadMap("Art.Scenes.Entrance", false, {}, [&] { finished = true; });
    EXPECT_EQ(http.disposals, 1);
    EXPECT_FALSE(HttpToolFields::open);
    EXPECT_TRUE(webCache.parseLoad);
    EXPECT_EQ(downloads.cleared, 1);
    EXPECT_EQ(maps->mapName, "Entrance");
    EXPECT_EQ(maps->lastMapName, "Entrance");
    StepUntil([&] { return finished; });
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "Entrance");
    EXPECT_TRUE(mgr->LoadedArchives().empty()) << "no archive is loaded for a restart";
    EXPECT_TRUE(RecordingViews::Shared().viewEventOn) << "other scenes end the switch with input on";
}

// With progress off the end comes inside the call, and EndStoryLoading drops its callback. With
// progress on the end takes frames, and EndStoryLoading then does call back. The variable called
// is still false from the first half, so the last check speaks for the second call alone.
TEST_F(MapManagerTest, StorySwitches) {
    bool finished = false;
    maps->LoadStoryView("Art.Scenes.Chapter", false, {}, [&] { finished = true; });
    EXPECT_TRUE(finished) << "without progress the end is reported at once";
    bool called = false;
    maps->EndStoryLoading([&] { called = true; });
    EXPECT_FALSE(called) << "no loading view, no callback";

    finished = false;
    maps->LoadStoryView("Art.Scenes.Chapter", true, {}, [&] { finished = true; });
    EXPECT_TRUE(maps->isLoading);
    StepUntil([&] { return finished; });
    EXPECT_EQ(maps->mapName, "Chapter");
    EXPECT_GE(RecordingViews::Shared().RecordedStoryLoading()->progress, 0.2f);
    maps->EndStoryLoading([&] { called = true; });
    EXPECT_TRUE(called);
}
