#include "resources/files/UtilToolResources.h"

#include <gtest/gtest.h>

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

namespace TesselFrameWork {
namespace {

TEST(UtilToolResourcesTest, VideoKeyIsTheDigestsFirstSixteenHexCharacters) {
    auto key = UtilToolResources::GenerateVideoKey(1203, 7);
    ASSERT_TRUE(key.has_value());
    const std::string hex = SHA256Tool::HmacSHA256("1203", "7");
    ASSERT_EQ(hex.size(), 64u);
    EXPECT_EQ(std::string(key->begin(), key->end()), hex.substr(0, 16));
    EXPECT_NE(UtilToolResources::GenerateVideoKey(7, 1203), key);  // the chapter id is the key
}

TEST(UtilToolResourcesTest, SaveOnTheWorkerAndForgetBookSizes) {
    TesselTest::TempDir data;
    Engine::Application::SetDataPath(data.Path());
    const std::string dir = (data / "saves").string();
    UtilToolResources::SyncSaveData(dir, dir + "/slot.txt", "state");
    UtilToolResources::SyncSaveData(dir, dir + "/empty.txt", "");
    LoomWorker& loom = LoomSingleton::Worker();
    for (int i = 0; i < 20000 && !std::filesystem::exists(dir + "/slot.txt"); ++i) {
        loom.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::ifstream in(dir + "/slot.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "state");

    const std::string root = data.Path().string();
    FileTool::dirSizeInfos()[root + "/WebRes/Android/map/5"] = DirData{"1", 1};
    FileTool::dirSizeInfos()[root + "/WebAb/Android/map/5"] = DirData{"1", 1};
    FileTool::dirSizeInfos()[root + "/WebAb/Android/map/55"] = DirData{"1", 1};
    UtilToolResources::RemoveBookMapDirSize(5);
    EXPECT_EQ(FileTool::dirSizeInfos().size(), 1u);
    FileTool::dirSizeInfos().clear();
    Engine::Application::Reset();
}

}  // namespace
}  // namespace TesselFrameWork
