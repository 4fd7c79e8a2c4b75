/*
 * Checks the UtilTool helpers that cut version tags, split and build paths, form scaled image
 * URLs, report the network, keep the uuid and resolve escapes. Many answers depend on process-wide
 * state such as the platform, data path, quality tiers and settings, so a test sets that state
 * first and then asks the helper. The fixture gives each test its own data folder and puts the
 * application, device facts and tiers back afterwards. The shared settings are outside that
 * cleanup, so the uuid test discards them itself.
 */
#include "core/util/UtilTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/config/AppConfig.h"
#include "core/device/DeceviceInfoManager.h"
#include "platform/app/Application.h"
#include "platform/app/SystemServices.h"
#include "platform/device/DeviceFacts.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/Settings.h"
#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

using Type = DeceviceInfoManager::DecviceType;

class UtilToolTest : public ::testing::Test {
  protected:
    void SetUp() override { Engine::Application::SetDataPath(data_.Path()); }
    // The tiers live in a singleton and would outlast the test. HIGH as the device tier turns
    // image scaling off.
    void TearDown() override {
        Engine::Application::Reset();
        Engine::DeviceFacts::Reset();
        DeceviceInfoManager::Instance()->decevieType = Type::HIGH;
        DeceviceInfoManager::Instance()->downloadType = Type::HIGH;
    }
    std::string D() const { return data_.Path().string(); }
    TesselTest::TempDir data_;
};

TEST_F(UtilToolTest, RemoveVersionCutsTheTagAndKeepsTheExtension) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The name is cut at the last "-ver", then the text from the last "." is appended: "cover"
    // plus ".png". Only one tag goes, so "a-ver1-ver2" keeps "-ver1". In "a.b-ver123" the last dot
    // stands before the tag, so "a.b" gets ".b-ver123" appended.
    const Case cases[] = {
        {"cover-ver1650000000.png", "cover.png"},
        {"cover-ver12", "cover"},
        {"cover.png", "cover.png"},
        {"dir/a-ver1-ver2.ab", "dir/a-ver1.ab"},
        // The text from the last "." on is kept, wherever that dot is.
        {"a.b-ver123", "a.b.b-ver123"},
        {"https://cdn.test/x/img-ver99.jpg?x=1", "https://cdn.test/x/img.jpg?x=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtilTool::RemoveVersion(c.in), c.out) << c.in;
}

TEST_F(UtilToolTest, RemoveVersionCachesTaggedNamesOnlyAndEmptiesAbove500) {
    UtilTool::RemoveVersion("warm-ver1.png");  // the cache may hold earlier names
    const std::size_t before = UtilTool::RemoveVersionCacheSize();
    UtilTool::RemoveVersion("untagged-name.png");
    // A name without a tag leaves the cache untouched, so the size stays equal.
    EXPECT_EQ(UtilTool::RemoveVersionCacheSize(), before);

    // The loop watches the size and not `i`, because earlier tests may have left entries. Each
    // pass uses a new name, since a cached one would not add to the count. A limit below 500 would
    // empty the cache too soon and keep the loop from ending.
    for (int i = 0; UtilTool::RemoveVersionCacheSize() < 501; ++i) {
        UtilTool::RemoveVersion("fill" + std::to_string(i) + "-ver1.png");
    }
    EXPECT_EQ(UtilTool::RemoveVersionCacheSize(), 501u);
    // The size is tested before the new entry goes in: 501 is above 500, so the cache is emptied
    // and then holds only this name.
    EXPECT_EQ(UtilTool::RemoveVersion("next-ver2.png"), "next.png");
    EXPECT_EQ(UtilTool::RemoveVersionCacheSize(), 1u);
}

TEST_F(UtilToolTest, FileNameParts) {
    EXPECT_EQ(UtilTool::GetFileName("a/b/c.png?x=1"), "c.png");
    EXPECT_EQ(UtilTool::GetFileName("c.png"), "c.png");
    // The bare name ends at the first dot, while GetExtension starts at the last. For "b.c.d" they
    // give "b" and ".d", which do not join back into the full name.
    EXPECT_EQ(UtilTool::GetFileNameWithoutExtension("a/b.c.d"), "b");
    EXPECT_EQ(UtilTool::GetExtension("a/b.c.d"), ".d");
    EXPECT_EQ(UtilTool::GetExtension("a/bcd"), "");
    EXPECT_EQ(UtilTool::GetDirectoryName("a/b/c.png"), "a/b");
    EXPECT_EQ(UtilTool::GetDirectoryName("c.png"), "");
    // A file directly under the root keeps "/" as its folder, unlike a bare name, which has none.
    EXPECT_EQ(UtilTool::GetDirectoryName("/c.png"), "/");
    EXPECT_TRUE(UtilTool::StringContains("abc", "bc"));
    EXPECT_FALSE(UtilTool::StringStartsWith("abc", "B"));
}

TEST_F(UtilToolTest, CheckSuffixAddsOnlyAMissingSuffix) {
    EXPECT_EQ(UtilTool::CheckSuffix("a.ab", ".ab"), "a.ab");
    EXPECT_EQ(UtilTool::CheckSuffix("a", ".ab"), "a.ab");
    EXPECT_EQ(UtilTool::CheckSuffix("a", ""), "a");
}

TEST_F(UtilToolTest, PathScheme) {
    EXPECT_EQ(UtilTool::AppAssetPath(), D());
    EXPECT_EQ(UtilTool::GetLocalABPath("Art", "UI", ".ab"), D() + "/GameAsset/Android/Art/UI.ab");
    // An empty second part adds no slash, so the suffix follows "Art" directly.
    EXPECT_EQ(UtilTool::GetLocalABPath("Art", "", ".ab"), D() + "/GameAsset/Android/Art.ab");
    EXPECT_EQ(UtilTool::GetTempLocalABPath("Art", "UI", ".ab"), D() + "/Bundle_Temp/Android/Art/UI.ab");
    EXPECT_EQ(UtilTool::GetLocalPath("output.txt", "", true), D() + "/GameAsset/output.txt");
    EXPECT_EQ(UtilTool::GetWebABPath("map/1/x", ".ab", false), D() + "/WebAb/Android/map/1/x.ab");
    // With true as the last argument the platform folder is left out, and a suffix already present
    // is not doubled.
    EXPECT_EQ(UtilTool::GetWebABPath("x.ab", ".ab", true), D() + "/WebAb/x.ab");
    EXPECT_EQ(UtilTool::getRecordPath(), D() + "/Recordings");

    // Asking for the path also creates the Log folder. The name holds the current hour, so the
    // test checks only its beginning and its length and cannot fail when the hour changes.
    const std::string log = UtilTool::GetSaveErrorLogFilePath();
    EXPECT_TRUE(std::filesystem::is_directory(D() + "/Log"));
    EXPECT_EQ(log.rfind(D() + "/Log/log", 0), 0u);
    EXPECT_EQ(log.size(), (D() + "/Log/log").size() + std::string("yyyy-MM-dd-HH.txt").size());
}

TEST_F(UtilToolTest, PackagedAssetsByPlatform) {
    Engine::Application::SetPackagePath("/pkg");
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    // On Android the assets lie inside the package archive, hence the jar address, where "!/"
    // separates the archive from the path within it. AppWWWPath differs by having no slash at the
    // end.
    EXPECT_EQ(UtilTool::AppStreamingAssetsPath(), "jar:file:///pkg!/assets/");
    EXPECT_EQ(UtilTool::AppWWWPath(), "jar:file:///pkg!/assets");
    Engine::Application::SetPlatform(Engine::RuntimePlatform::IPhone);
    EXPECT_EQ(UtilTool::AppStreamingAssetsPath(), "/pkg/Raw/");
    EXPECT_TRUE(UtilTool::isIos());
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Linux);
    EXPECT_EQ(UtilTool::AppStreamingAssetsPath(), "/pkg/");
    EXPECT_EQ(UtilTool::AppWWWPath(), "file:///pkg");
    EXPECT_FALSE(UtilTool::isIos());
    EXPECT_FALSE(UtilTool::IsIpad());
    EXPECT_TRUE(UtilTool::IsRunLevel(Engine::SceneManager::ActiveSceneName()));
    EXPECT_FALSE(UtilTool::IsRunLevel("Chapter-not-loaded"));
}

// Products are single-precision: in double, 0.35f × 100 is 34.99999940… and
// would floor to 34.
TEST_F(UtilToolTest, ScaledImageUrlsInSinglePrecision) {
    struct Case {
        Type device, download;
        int width, height;
        const char* percent;
        const char* widthQuery;
        const char* both;
    };
    // The download tier picks the factor: 35, 50, 70 or 100 percent for LOWEST, LOW, MIDDLE and
    // ORI. MIDDLE and LOW devices scale alike. With LOWEST, a height of 1920 gives 672. The row
    // with 20 and 140 guards the precision: 140 × 0.35f rounds to 49 in float, but in double it
    // stays just below and would floor to 48.
    const Case cases[] = {
        {Type::MIDDLE, Type::LOW, 300, 200, ",p_50", ",w_150", ",w_150,h_100"},
        {Type::MIDDLE, Type::LOWEST, 300, 1920, ",p_35", ",w_105", ",w_105,h_672"},
        {Type::MIDDLE, Type::MIDDLE, 300, 1080, ",p_70", ",w_210", ",w_210,h_756"},
        {Type::LOW, Type::ORI, 333, 7, ",p_100", ",w_333", ",w_333,h_7"},
        {Type::LOW, Type::LOWEST, 20, 140, ",p_35", ",w_7", ",w_7,h_49"},
    };
    const std::string u = "https://img.test/a.png";
    const std::string q = "?x-oss-process=image/resize";
    for (const Case& c : cases) {
        DeceviceInfoManager::Instance()->decevieType = c.device;
        DeceviceInfoManager::Instance()->downloadType = c.download;
        EXPECT_EQ(UtilTool::GetScaleUrl(u), u + q + c.percent);
        EXPECT_EQ(UtilTool::GetScaleUrlWidth(u, c.width), u + q + c.widthQuery);
        EXPECT_EQ(UtilTool::GetScaleUrlWidthHeight(u, c.width, c.height), u + q + c.both);
    }
    DeceviceInfoManager::Instance()->downloadType = Type::MIDDLE;
    EXPECT_EQ(UtilTool::GetScaleUrlHeight(u, 60), u + q + ",h_42");

    // A HIGH device gets the URL back unchanged, even when the download tier asks for the
    // strongest reduction.
    DeceviceInfoManager::Instance()->decevieType = Type::HIGH;
    DeceviceInfoManager::Instance()->downloadType = Type::LOWEST;
    EXPECT_EQ(UtilTool::GetScaleUrl(u), u);
    EXPECT_EQ(UtilTool::GetScaleUrlWidth(u, 300), u);
    EXPECT_EQ(UtilTool::GetScaleUrlHeight(u, 300), u);
    EXPECT_EQ(UtilTool::GetScaleUrlWidthHeight(u, 300, 300), u);
}

// The scale is a whole number, so 0.35 is returned as 350. It follows the download tier, and HIGH
// and ORI both mean full size.
TEST_F(UtilToolTest, ImageScaleInThousandths) {
    const std::pair<Type, int> cases[] = {
        {Type::LOWEST, 350}, {Type::LOW, 500}, {Type::MIDDLE, 700}, {Type::HIGH, 1000}, {Type::ORI, 1000}};
    for (auto [tier, expected] : cases) {
        DeceviceInfoManager::Instance()->downloadType = tier;
        EXPECT_EQ(UtilTool::GetImageScale(), expected);
    }
}

// One reachability setting drives three helpers. Carrier data counts as reachable but not as wifi,
// and its state is 204, so callers cannot treat the states as consecutive numbers.
TEST_F(UtilToolTest, NetworkState) {
    Engine::Network::SetReachability(Engine::NetworkReachability::NotReachable);
    EXPECT_EQ(UtilTool::GetNetworkState(), 0);
    EXPECT_FALSE(UtilTool::netWorkReachable());
    Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(UtilTool::GetNetworkState(), 1);
    EXPECT_TRUE(UtilTool::isWifi());
    Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(UtilTool::GetNetworkState(), 204);
    EXPECT_TRUE(UtilTool::netWorkReachable());
    EXPECT_FALSE(UtilTool::isWifi());
}

TEST_F(UtilToolTest, UuidLivesInTheSettingsAcrossARestart) {
    // Earlier settings are dropped first, so the missing uuid reads as an empty string.
    Engine::Settings::DiscardShared();
    EXPECT_EQ(UtilTool::GetUUIDToLocal(), "");
    UtilTool::SaveUUIDToLocal("u-123");
    EXPECT_EQ(UtilTool::GetUUIDToLocal(), "u-123");
    Engine::Settings::CloseShared();  // saved; the next start reads the file again
    EXPECT_EQ(UtilTool::GetUUIDToLocal(), "u-123");
    // Reads the raw key, which other code may use directly, so renaming it would lose stored
    // values.
    EXPECT_EQ(Engine::Settings::Shared().GetString("uuid"), "u-123");
    // The feedback test expects an empty uuid, so the stored one must not remain.
    Engine::Settings::DiscardShared();
}

TEST_F(UtilToolTest, FeedbackPageCarriesItsPairsInOrder) {
    Engine::SystemInfo::SetDeviceName("Pixel");
    Engine::SystemInfo::SetDeviceUniqueIdentifier("dev-1");
    // Clears the URLs opened earlier, so the count of one below belongs to this call.
    Engine::SystemServices::Reset();
    UtilTool::OpenFeedbackURL("index.html", "", "loading", "3", "Title");
    ASSERT_EQ(Engine::SystemServices::OpenedURLs().size(), 1u);  // through the system's URL opener
    const std::string opened = Engine::SystemServices::OpenedURLs()[0];
    const std::string query = opened.substr(opened.find('?') + 1);
    EXPECT_EQ(opened.rfind(AppConfig::GetH5FeedbackHttpUrl() + "index.html?", 0), 0u);
    // The query is checked in two pieces because the version value between them is left open.
    // Searching from position 0 and expecting 0 is a test for the beginning.
    EXPECT_EQ(
        query.rfind("appid=" + std::string(AppConfig::AppID) + "&channel=" + AppConfig::channel() +
                        "&language=en-US&from=loading&devicePlatform=Android&uuid=&deviceName=Pixel&version=",
                    0),
        0u)
        << query;
    EXPECT_NE(
        query.find("&did=dev-1&package-name=" + AppConfig::PackageName() + "&contextTitle=Title&caseType=3"),
        std::string::npos)
        << query;
    // The search above does not fix where the match ends; the last character shows that nothing
    // follows caseType.
    EXPECT_EQ(query.back(), '3');
}

TEST_F(UtilToolTest, UnescapeResolvesBackslashSequences) {
    EXPECT_EQ(UtilTool::GetUnescapeStr(""), "");
    EXPECT_EQ(UtilTool::GetUnescapeStr(R"(res\/1.2\/a)"), "res/1.2/a");
    EXPECT_EQ(UtilTool::GetUnescapeStr(R"(a\tb\nc\\d)"), "a\tb\nc\\d");
    EXPECT_EQ(UtilTool::GetUnescapeStr(R"(\x41\u00e9)"), "A\xC3\xA9");
    // A backslash with nothing after it is kept as it stands.
    EXPECT_EQ(UtilTool::GetUnescapeStr("end\\"), "end\\");
    // Surrogate halves: a pair is one character, a lone half is U+FFFD.
    const std::pair<const char*, const char*> halves[] = {
        {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
        {R"(a\uD83D\uDE00b)",
         "a\xF0\x9F\x98\x80"
         "b"},
        {R"(\ud83d)", "\xEF\xBF\xBD"},
        {R"(\ude00\ud83d)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {R"(\ud83dx)", "\xEF\xBF\xBDx"},
        {R"(\ud83d\u0041)",
         "\xEF\xBF\xBD"
         "A"},
        {R"(\ud83d\ud83d\ude00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& [escaped, bytes] : halves)
        EXPECT_EQ(UtilTool::GetUnescapeStr(escaped), bytes) << escaped;
}

}  // namespace
}  // namespace TesselFrameWork
