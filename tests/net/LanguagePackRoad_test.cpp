// The language pack on the start-up road against the local server: the
// configuration names the pack of the content, the language manager fetches
// it, writes the unzip marker, unpacks it and runs its Lua file once the
// script state is open; the next start finds the marker and downloads nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RoadFixture.h"
#include "core/language/LanguageManager.h"
#include "core/util/UtilTool.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/zip/ZipTool.h"
#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

using TesselTest::Global;

class LanguagePackRoadTest : public TesselTest::RoadFixture {
  protected:
    void SetUp() override {
        LanguageManager::Forget();
        RoadFixture::SetUp();
    }
    // Small stand-ins for the common atlases the start preloads.
    void WriteContent(const std::filesystem::path& dir) override {
        RoadFixture::WriteContent(dir);
        for (const char* atlas : {"Common_01_Atlas/Common_01", "Common_02_Atlas/Common_02", "Main_Atlas/Main",
                                  "Profile_Quest_Atlas/Main"})
            TesselTest::WriteFile(dir / "Art" / (std::string(atlas) + ".txt"), "atlas");
    }
    void TearDown() override {
        LanguageManager::SetPackServices({});
        LanguageManager::Forget();
        RoadFixture::TearDown();
    }
    static bool Required() { return LanguageManager::Instance()->isRequired; }
};

constexpr const char* kPackPath = "/Language/Languages.zip";

TEST_F(LanguagePackRoadTest, ThePackIsFetchedUnpackedAndMarkedThenTheNextStartDownloadsNothing) {
    const std::string md5 = server->LanguagePackMd5();
    ASSERT_FALSE(md5.empty()) << "the content carries a language pack";
    const std::filesystem::path data = dataDir().Path();
    ASSERT_TRUE(
        StepUntil([&] { return Global("entered") == "1" && Required(); }, "the scripts and the pack"));
    EXPECT_EQ(server->CountRequests(kPackPath), 1u);
    EXPECT_TRUE(std::filesystem::exists(ZipTool::MarkerPath((data / "Language").string(), md5)));
    EXPECT_FALSE(std::filesystem::exists(data / "Language/Languages.zip")) << "the unpacked zip is deleted";
    EXPECT_TRUE(std::filesystem::exists(data / "Language/LanguageSetting.lua"));
    EXPECT_TRUE(std::filesystem::exists(data / "Language/notes.txt"));
    // The list of "LANGUAGE_LIST": en-US and pt-PT open, fr-FR not.
    LanguageManager& languages = *LanguageManager::Instance();
    EXPECT_EQ(languages.GetOpenCount(), 2);
    EXPECT_EQ(languages.language_Key, "en-US");
    EXPECT_EQ(languages.GetLag("lag_OK").value_or(""), "OK");
    EXPECT_EQ(UtilTool::GetLanguage("hello"), "Welcome back, reader!");

    // The second start: the marker is there, the zip is not; the folder is only listed and loaded again.
    root->RestartGame();
    ASSERT_TRUE(StepUntil([&] { return !Required(); }, "the next configuration reply"));
    ASSERT_TRUE(StepUntil([&] { return Global("entered") == "1" && Required(); }, "the restarted start"));
    EXPECT_EQ(server->CountRequests(kPackPath), 1u) << "no download on the second start";
    EXPECT_EQ(UtilTool::GetLanguage("hello"), "Welcome back, reader!");
    root = GameCenter::Existing();
}

TEST_F(LanguagePackRoadTest, ThePortugueseChoiceSavedEarlierPicksThePortugueseTexts) {
    std::filesystem::create_directories(dataDir().Path() / "Language");
    std::ofstream(dataDir().Path() / "Language/LanguageSeting.txt") << "28";
    ASSERT_TRUE(
        StepUntil([&] { return Global("entered") == "1" && Required(); }, "the scripts and the pack"));
    EXPECT_EQ(LanguageManager::Instance()->language_Key, "pt-PT");
    EXPECT_EQ(LanguageManager::Instance()->GetLag("lag_new_version").value_or(""), "Nova versão");
}

// The configuration never answers: the atlases load all the same.
TEST_F(LanguagePackRoadTest, TheCommonAtlasesArePreloadedOnceAServerAnsweredWithoutWaiting) {
    constexpr const char* kConfigPath = "/api/v1/batch/init/";
    server->SetFailure(kConfigPath, TesselDev::Failure::Stall);
    ASSERT_TRUE(
        StepUntil([&] { return server->CountRequests(kConfigPath) == 1; }, "the configuration request"));
    const AssetBundleMgr* archives = root->mResManager->bundleMgr.Get();
    ASSERT_NE(archives, nullptr);
    const std::vector<std::string> atlases{"Art.Common_01_Atlas", "Art.Common_02_Atlas", "Art.Main_Atlas",
                                           "Art.Profile_Quest_Atlas"};
    ASSERT_TRUE(StepUntil(
        [&] {
            for (const std::string& atlas : atlases)
                if (!archives->LoadedArchives().contains(atlas))
                    return false;
            return true;
        },
        "the atlases"));
    EXPECT_EQ(Global("entered"), "") << "the configuration is still awaited";
    server->ReleaseStalls();
}

}  // namespace
}  // namespace TesselFrameWork
