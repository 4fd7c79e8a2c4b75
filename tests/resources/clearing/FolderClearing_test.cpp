/*
 * Runs FolderClearing on real folders under a temporary data root and checks what survives a
 * clear, when the callback runs and how long the web cache stays paused. A clear that finds work
 * hands it to the shared LoomSingleton worker and ends on a later frame, so a test starts it and
 * then steps frames with RunUntil until the callback has fired. cache.parseLoad is the state to
 * watch: it is true while a clear is outstanding. RecordingViews collects the circle view calls
 * made along the way.
 */
#include "resources/clearing/FolderClearing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "core/root/GameCenter.h"
#include "core/threads/LoomSingleton.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "resources/loading/SharedLoadingState.h"
#include "support/PlayerFixture.h"
#include "support/RecordingViews.h"
#include "support/WaitFor.h"

using TesselTest::RecordingViews;

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;

class FolderClearingTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The worker is reached statically and outlives a test, so it is reset here and again in
        // TearDown to keep leftover work out of the next one.
        LoomSingleton::Worker().Reset();
        RecordingViews::InstallOn(Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>())
            .ClearShown();
        // A data root whose own path holds "Art", "Lua" and a uuid-like part.
        root = dataDir().Path() / "Art-Lua-0f3c" / "data";
        fs::create_directories(root);
        Engine::Application::SetDataPath(root);
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }
    // The parent folders come first because an ofstream does not create them and would fail
    // without a sound.
    void Touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    // Steps one frame between checks of `done`, because the end of a clear is delivered on a
    // frame; without stepping the wait could not finish.
    void RunUntil(const std::function<bool()>& done, const char* what) {
        TesselTest::PollUntil(
            done, [this] { Step(); }, what);
    }

    fs::path root;
    WebTextrueMgrFields cache;
};

TEST_F(FolderClearingTest, WhatIsKeptDependsOnlyOnPathsInsideTheFolder) {
    const fs::path web = root / "WebAb" / "Android";
    // The two kept files sit in folders named with "Art" and "Lua". The root path contains both
    // words too, so a match on the full path would also keep loose.bin and books.
    Touch(web / "loose.bin");
    Touch(web / "ArtPack" / "a.ab");
    Touch(web / "mapLua" / "b.ab");
    Touch(web / "books" / "c.ab");
    bool called = false;
    FolderClearing::ClearGameAsset([&] { called = true; });
    EXPECT_TRUE(cache.parseLoad) << "the cache waits while the clear runs";
    RunUntil([&] { return called; }, "the clear");
    EXPECT_FALSE(fs::exists(web / "loose.bin"));
    EXPECT_FALSE(fs::exists(web / "books"));
    EXPECT_TRUE(fs::exists(web / "ArtPack" / "a.ab"));
    EXPECT_TRUE(fs::exists(web / "mapLua" / "b.ab"));
    EXPECT_TRUE(fs::is_directory(web)) << "the folder itself stays";
    EXPECT_FALSE(cache.parseLoad);
    EXPECT_EQ(RecordingViews::Shared().circleCalls,
              (std::vector<std::string>{"PopCircleView", "CloseCircleView"}));
}

TEST_F(FolderClearingTest, OverlappingClearsResumeTheCacheWhenTheLastEnds) {
    Touch(root / "one" / "a.txt");
    Touch(root / "two" / "b.txt");
    std::atomic<bool> gate{false};
    // Occupies the worker until the gate opens, so both clears are still outstanding when
    // Running() is read. Without it the first could end before the second starts.
    LoomSingleton::RunAsync([&gate] {
        while (!gate.load())
            std::this_thread::yield();
    });
    // -1 means the callback has not run. Each callback then stores the pause flag as 0 or 1, as it
    // stands at that moment: 1 after the first clear, with one still running, and 0 after the
    // second.
    int pausedAtFirst = -1, pausedAtSecond = -1;
    FolderClearing::ClearFolder((root / "one").string(), true, [&] { pausedAtFirst = cache.parseLoad; });
    FolderClearing::ClearFolder((root / "two").string(), true, [&] { pausedAtSecond = cache.parseLoad; });
    EXPECT_EQ(FolderClearing::Running(), 2);
    gate = true;
    RunUntil([&] { return pausedAtSecond >= 0; }, "both clears");
    EXPECT_EQ(pausedAtFirst, 1) << "the first clear to end left the cache paused";
    EXPECT_EQ(pausedAtSecond, 0);
    EXPECT_FALSE(fs::exists(root / "one" / "a.txt"));
    EXPECT_FALSE(fs::exists(root / "two" / "b.txt"));
}

TEST_F(FolderClearingTest, NothingToClearCallsBackAtOnce) {
    Touch(root / "GameAsset" / "Android" / "output.txt");
    int calls = 0;
    // No frame is stepped before `calls` is read, so each callback must have run inside its own
    // call. The three cases are a folder holding just output.txt, an empty list and a missing
    // folder.
    FolderClearing::ClearHotUpdate([&] { ++calls; });
    FolderClearing::ClearFolder(std::vector<std::string>{}, true, [&] { ++calls; });
    FolderClearing::ClearFolder((root / "missing").string(), true, [&] { ++calls; });
    EXPECT_EQ(calls, 3);
    // output.txt is still deleted, although the clear neither showed a circle view nor left the
    // cache paused.
    EXPECT_FALSE(fs::exists(root / "GameAsset" / "Android" / "output.txt"));
    EXPECT_TRUE(RecordingViews::Shared().circleCalls.empty());
    EXPECT_FALSE(cache.parseLoad);
}

}  // namespace
}  // namespace TesselFrameWork
