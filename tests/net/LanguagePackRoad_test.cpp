// The language pack on the start-up road against the local server: the
// configuration names the pack of the content, the language manager fetches
// it, writes the unzip marker, unpacks it and runs its Lua file once the
// script state is open; the next start finds the marker and downloads nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <lua.hpp>

#include "RoadFixture.h"
#include "core/config/AppConfig.h"
#include "core/language/LanguageManager.h"
#include "core/root/RootSteps.h"
#include "core/script/LuaChunkSource.h"
#include "core/script/LuaManager.h"
#include "core/startup/FSMManager.h"
#include "core/util/UtilTool.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "resources/root/LanguagePacks.h"
#include "resources/zip/ZipTool.h"
#include "support/ServiceStubs.h"
#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

using TesselTest::Global;

class LanguagePackRoadTest : public TesselTest::RoadFixture {
  protected:
    void SetUp() override {
        RoadFixture::SetUp();
        LanguageManager::Forget();
        InstallContentHosts();
        InstallLanguagePacks();
        resources.fetchLanguagePack = FetchLanguagePack;
    }
    void TearDown() override {
        LanguageManager::SetPackServices({});
        LanguageManager::Forget();
        RoadFixture::TearDown();
    }
    static bool Required() { return LanguageManager::Instance()->isRequired; }

    TesselTest::ResourceServicesStub resources;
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

TEST_F(LanguagePackRoadTest, TheCommonAtlasesArePreloadedOnceAServerAnsweredWithoutWaiting) {
    std::vector<std::string> keys;
    std::size_t configRequestsAtPreload = 99;
    resources.preloadArchive = [&](GameCenter&, const std::string& key) {
        keys.push_back(key);
        configRequestsAtPreload = server->CountRequests("/api/v1/batch/init/");
    };
    ASSERT_TRUE(StepUntil([&] { return Global("entered") == "1"; }, "the scripts"));
    resources.preloadArchive = {};
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Art.Common_01_Atlas.Common_01", "Art.Common_02_Atlas.Common_02",
                                        "Art.Main_Atlas.Main", "Art.Profile_Quest_Atlas.Main"}));
    EXPECT_EQ(configRequestsAtPreload, 0u) << "started before the configuration request";
}

}  // namespace
}  // namespace TesselFrameWork
