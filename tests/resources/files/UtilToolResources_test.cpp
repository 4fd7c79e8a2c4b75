/*
 * Checks how a video key is derived from two ids, how saves are written on the worker thread and
 * how cached folder sizes of one book are dropped. The save test queues its work, then a marker
 * task behind it, and pumps the worker until the marker has run. It has no fixture, so it resets
 * the shared worker, cache and data path itself.
 */
#include "resources/files/UtilToolResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/threads/LoomSingleton.h"
#include "platform/app/Application.h"
#include "resources/crypto/SHA256Tool.h"
#include "resources/files/FileTool.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

TEST(UtilToolResourcesTest, VideoKeyIsTheDigestsFirstSixteenHexCharacters) {
    auto key = UtilToolResources::GenerateVideoKey(1203, 7);
    ASSERT_TRUE(key.has_value());
    const std::string hex = SHA256Tool::HmacSHA256("1203", "7");
    // SHA-256 gives 32 bytes, hence 64 hex characters; the key is the text of the first 16, not 16
    // raw bytes.
    ASSERT_EQ(hex.size(), 64u);
    EXPECT_EQ(std::string(key->begin(), key->end()), hex.substr(0, 16));
    EXPECT_NE(UtilToolResources::GenerateVideoKey(7, 1203), key);  // the chapter id is the key
}

TEST(UtilToolResourcesTest, SaveOnTheWorkerAndForgetBookSizes) {
    TesselTest::TempDir data;
    Engine::Application::SetDataPath(data.Path());
    LoomWorker& loom = LoomSingleton::Worker();
    loom.Reset();  // a fresh worker, whatever earlier tests did to it
    const std::string dir = (data / "saves").string();
    // The folder does not exist yet; saving has to create it before the file.
    UtilToolResources::SyncSaveData(dir, dir + "/slot.txt", "state");
    UtilToolResources::SyncSaveData(dir, dir + "/empty.txt", "");
    // The one worker thread runs its queue in order: once this has run, both
    // saves are done.
    std::atomic<bool> drained{false};
    LoomSingleton::RunAsync([&drained] { drained = true; });
    TesselTest::PollUntil([&] { return drained.load(); }, [&loom] { loom.Update(); }, "the two saves");
    std::ifstream in(dir + "/slot.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "state");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_FALSE(std::filesystem::exists(dir + "/empty.txt")) << "an empty text writes nothing";

    const std::string root = data.Path().string();
    FileTool::dirSizeInfos()[root + "/WebRes/Android/map/5"] = DirData{"1", 1};
    FileTool::dirSizeInfos()[root + "/WebAb/Android/map/5"] = DirData{"1", 1};
    // Map 55 begins with the same characters as map 5. It must be the one entry left, so removal
    // cannot go by a bare prefix.
    FileTool::dirSizeInfos()[root + "/WebAb/Android/map/55"] = DirData{"1", 1};
    UtilToolResources::RemoveBookMapDirSize(5);
    EXPECT_EQ(FileTool::dirSizeInfos().size(), 1u);
    FileTool::dirSizeInfos().clear();
    loom.Reset();
    Engine::Application::Reset();
}

}  // namespace
}  // namespace TesselFrameWork
