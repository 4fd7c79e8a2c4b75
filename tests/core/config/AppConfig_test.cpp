/*
 * Pins down how AppConfig compares versions, derives server addresses and hosts, reads scene state
 * and takes in the system values sent at start. AppConfig is used through static members, so its
 * state is shared by the whole process, and the fixture resets it around each test. Within a test
 * the order of calls matters, as later checks build on values set earlier. The last test works on
 * the stored settings instead and sets up its own data directory.
 */
#include "core/config/AppConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/settings/Settings.h"
#include "support/TempDir.h"

using TesselFrameWork::AppConfig;
using Item = TesselFrameWork::system_conf_response::Item;

namespace {

// Resetting before a test removes what other suites left behind, and resetting after it keeps
// hooks and switches set here from reaching later ones.
class AppConfigTest : public ::testing::Test {
  protected:
    void SetUp() override { AppConfig::ResetForTests(); }
    void TearDown() override { AppConfig::ResetForTests(); }
};

// One row of a version table. The store update test leaves oldVer null and never passes it on;
// only the packaged resource test uses both versions.
struct VersionCase {
    const char* newVer;
    const char* oldVer;
    bool expected;
};

TEST_F(AppConfigTest, StoreUpdateComparesMajorAndMinorAgainstTheApp) {
    // With no old version given, the comparison is against the app's own 1.181. A different major
    // is enough, even a lower one with a high minor such as 0.999.0. A new version needs three
    // parts, so 1.182 alone is no update, and a part too large for a 32-bit integer is treated
    // like text.
    const VersionCase cases[] = {
        {"1.182.0", nullptr, true},
        {"1.181.9", nullptr, false},
        {"1.180.0", nullptr, false},
        {"2.0.0", nullptr, true},
        {"0.999.0", nullptr, true},
        {"1.182", nullptr, false},
        {"", nullptr, false},
        // Not numeric: counts as absent instead of failing.
        {"1.x.0", nullptr, false},
        {"a.b.c", nullptr, false},
        {"1.99999999999.0", nullptr, false},
        {"1.182.beta", nullptr, true},  // the patch part is not read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppConfig::CompareApkVersion(c.newVer), c.expected) << c.newVer;
    }
    // An empty or non-numeric old version means no update, whereas one that merely has too few
    // parts means update.
    EXPECT_FALSE(AppConfig::CompareApkVersion("1.182.0", ""));
    EXPECT_TRUE(AppConfig::CompareApkVersion("1.182.0", "1.181"));  // old with fewer than 3 parts
    EXPECT_FALSE(AppConfig::CompareApkVersion("1.182.0", "x.181.0"));
}

TEST_F(AppConfigTest, PackagedResourcesAgainstInstalledOnes) {
    // An equal version passes, so the packaged resources win a tie. A lower old minor decides
    // before the patch: 1.181.1 passes against 1.180.9 although 1 is less than 9. In the last row
    // the unread major leaves patch 1 against 5, which fails.
    const VersionCase cases[] = {
        {"1.181.1", "1.181.5", false}, {"1.181.1", "1.181.1", true},  {"1.181.1", "1.180.9", true},
        {"1.181.1", "1.181", true},    {"1.181", "1.181.1", false},   {"", "1.181.1", false},
        {"1.181.1", "", false},        {"1.181.1", "1.181.x", false}, {"1.181.1", "..", false},
        {"x.181.1", "1.181.5", false},  // the major part is not read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppConfig::CompareApkResVersion(c.newVer, c.oldVer), c.expected)
            << c.newVer << " / " << c.oldVer;
    }
}

TEST_F(AppConfigTest, ResourceUpdateComparesPatchesOnly) {
    // With false as the last argument a differing patch in either direction is an update, so going
    // from 7 back to 5 counts. With true only a higher patch does. 1.182.5 against 1.181.5 is no
    // update, because the patches are equal.
    EXPECT_TRUE(AppConfig::CompareResVersion("1.181.7", "1.181.5", false));
    EXPECT_TRUE(AppConfig::CompareResVersion("1.181.5", "1.181.7", false));
    EXPECT_FALSE(AppConfig::CompareResVersion("1.181.5", "1.181.5", false));
    EXPECT_FALSE(AppConfig::CompareResVersion("1.182.5", "1.181.5", false));
    EXPECT_FALSE(AppConfig::CompareResVersion("1.181.5", "1.181.7", true));
    EXPECT_TRUE(AppConfig::CompareResVersion("1.181.7", "1.181.5", true));
    EXPECT_TRUE(AppConfig::CompareResVersion("1.181.5", "", false));
    EXPECT_FALSE(AppConfig::CompareResVersion("", "1.181.5", false));
    EXPECT_TRUE(AppConfig::CompareResVersion("1.181.5", "1.181", false));
    EXPECT_FALSE(AppConfig::CompareResVersion("1.181", "1.181.5", false));
    // Not numeric: a new version counts as absent (no update), an old one as absent (update).
    EXPECT_FALSE(AppConfig::CompareResVersion("1.181.x", "1.181.5", false));
    EXPECT_TRUE(AppConfig::CompareResVersion("1.181.5", "1.181.x", true));
}

TEST_F(AppConfigTest, DerivedVersionsFollowTheResourceVersion) {
    EXPECT_FALSE(AppConfig::GetCurVer().has_value());
    EXPECT_FALSE(AppConfig::realApkVer().has_value());
    AppConfig::set_version("1.181.7");
    EXPECT_EQ(AppConfig::realApkVer(), "1.181");
    EXPECT_EQ(AppConfig::GetCurVer(), "1.181.7");
    AppConfig::set_version("1.180.3");
    // The major and minor come from the app and only the patch from the resource version, so
    // 1.180.3 turns into 1.181.3.
    EXPECT_EQ(AppConfig::GetCurVer(), "1.181.3");
    AppConfig::set_version("7");  // no "." at all: a bare patch number
    EXPECT_EQ(AppConfig::GetCurVer(), "1.181.7");
}

TEST_F(AppConfigTest, ServerBasesAndHost) {
    const std::string fallback = AppConfig::GetHttpServerUrl();
    EXPECT_FALSE(fallback.empty());
    EXPECT_EQ(AppConfig::GetAPIAddress(), fallback + "/api/v1");
    AppConfig::SetHttpServerUrl("https://User@Game.Example.com:8443/base");
    EXPECT_EQ(AppConfig::GetHttpServerUrl(), "https://User@Game.Example.com:8443/base");
    // The host comes out in lower case, without the user name, port and path. An IPv6 host keeps
    // its brackets, and text that is no URL gives an empty host.
    EXPECT_EQ(AppConfig::httpServerHost(), "game.example.com");
    AppConfig::SetHttpServerUrl("http://[::1]:9000");
    EXPECT_EQ(AppConfig::httpServerHost(), "[::1]");
    AppConfig::SetHttpServerUrl("not a url");
    EXPECT_EQ(AppConfig::httpServerHost(), "");
    // Setting an empty address brings back the built-in one instead of leaving the server blank.
    AppConfig::SetHttpServerUrl("");
    EXPECT_EQ(AppConfig::GetHttpServerUrl(), fallback);

    AppConfig::Endpoints local;
    local.publicServer = "http://127.0.0.1:1234";
    AppConfig::SetEndpoints(local);
    EXPECT_EQ(AppConfig::GetPublicServerAPIAddress(), "http://127.0.0.1:1234/api/v1");
}

TEST_F(AppConfigTest, SceneSwitchesReadTheMapManager) {
    EXPECT_FALSE(AppConfig::IsEnterHall());  // "Entrance" before any switch
    AppConfig::SceneFacts facts{"Hall", false};
    // facts is captured by reference, so the edits below show up on the next query without setting
    // the source again. An implementation that kept the first answer would fail here.
    AppConfig::SetSceneSource([&] { return facts; });
    EXPECT_TRUE(AppConfig::IsEnterHall());
    EXPECT_FALSE(AppConfig::IsEnterChapter());
    facts.isLoading = true;
    EXPECT_FALSE(AppConfig::IsEnterHall());
    facts = {"Chapter", false};
    EXPECT_TRUE(AppConfig::IsEnterChapter());
}

TEST_F(AppConfigTest, SystemValuesFromTheInitReply) {
    // The rows cover the conversion rules: strings lose their quotes, objects are written back
    // without spaces, null and empty entries are left out, and the later of two equal keys wins.
    // The two LANGUAGE keys go to fields of their own and stay out of the values.
    const std::vector<Item> items = {
        {"TEXT", R"("hello")"},
        {"NUM", "5"},
        {"OBJ", R"({"a": [1, 2]})"},
        {"FLOAT", "1.5"},
        {"NULLED", "null"},
        {"MISSING", ""},
        {"TEXT", R"("later")"},
        {"LANGUAGE_CONF", R"({"path": "lang\/x.zip", "md5": "abc"})"},
        {"LANGUAGE_CONF", R"("not an object")"},
        {"LANGUAGE_LIST", R"([{"key": "en-US", "enable": 1}])"},
    };
    auto result = AppConfig::ReadSystemConf(items);
    EXPECT_EQ(result.values.at("TEXT"), "later");
    EXPECT_EQ(result.values.at("NUM"), "5");
    EXPECT_EQ(result.values.at("OBJ"), R"({"a":[1,2]})");
    EXPECT_EQ(result.values.at("FLOAT"), "1.5");
    EXPECT_EQ(result.values.count("NULLED"), 0u);
    EXPECT_EQ(result.values.count("MISSING"), 0u);
    EXPECT_EQ(result.values.count("LANGUAGE_CONF"), 0u);
    EXPECT_EQ(result.values.count("LANGUAGE_LIST"), 0u);
    ASSERT_TRUE(result.languageConf.has_value());  // the bad later entry counts as absent
    EXPECT_EQ(result.languageConf->path, "lang/x.zip");
    EXPECT_EQ(result.languageListJson, R"([{"key":"en-US","enable":1}])");

    AppConfig::system_configs() = result.values;
    EXPECT_EQ(AppConfig::GetSystemValue("NUM"), "5");
    EXPECT_EQ(AppConfig::GetSystemValue("ABSENT"), "");
    AppConfig::SetSystemValue("NEW", "v");
    EXPECT_EQ(AppConfig::GetSystemValue("NEW"), "v");
    AppConfig::system_configs().reset();  // scripts may clear it
    // Once the map has been cleared, setting a value does not create it again: "w" is dropped and
    // the lookup gives an empty string.
    AppConfig::SetSystemValue("NEW", "w");
    EXPECT_EQ(AppConfig::GetSystemValue("NEW"), "");
}

TEST_F(AppConfigTest, UnusableLanguageConfCountsAsAbsent) {
    // Both path and md5 must be present as strings. Each bad text is tried directly and as an
    // entry of the reply, so the two ways in have to agree.
    for (const char* bad : {R"([1])", R"({"path": "p"})", R"({"md5": "m"})", R"({"path": 3, "md5": "m"})",
                            R"({"path": "p", "md5": null})", "{", ""}) {
        EXPECT_FALSE(AppConfig::ReadLanguageConf(bad).has_value()) << bad;
        auto result = AppConfig::ReadSystemConf({{"LANGUAGE_CONF", bad}});
        EXPECT_FALSE(result.languageConf.has_value()) << bad;
    }
}

TEST_F(AppConfigTest, CdnHostsInstallTheFirstNonEmptyHost) {
    std::vector<std::pair<std::string, int32_t>> installed;
    AppConfig::SetContentHostHooks(
        {[] { return std::string("https://cdn.one/"); },
         [&](const std::string& host, int32_t weight) { installed.emplace_back(host, weight); }});
    EXPECT_EQ(AppConfig::GetResourceServerUrl(), "https://cdn.one/");

    AppConfig::SetSystemValue(
        "CDN_HOSTS", R"([{"host": ""}, {"host": "https://cdn.two/"}, {"host": "https://cdn.three/"}])");
    // The call has two results: it returns the full list, including the empty host, and installs
    // one host through the hook. Here the empty first entry is skipped and the second is installed
    // with weight 10.
    auto hosts = AppConfig::GetCDNHost();
    ASSERT_TRUE(hosts.has_value());
    EXPECT_EQ(hosts->size(), 3u);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], (std::pair<std::string, int32_t>{"https://cdn.two/", 10}));

    // Clearing the record first lets the final check prove that none of the bad texts installed a
    // host.
    installed.clear();
    for (const char* bad : {"", R"({"host": "x"})", R"("https://cdn/")", "[1, 2]", "[{", "5"}) {
        AppConfig::SetSystemValue("CDN_HOSTS", bad);
        EXPECT_FALSE(AppConfig::GetCDNHost().has_value()) << bad;
    }
    EXPECT_TRUE(installed.empty());
}

TEST_F(AppConfigTest, IdentityAndSwitches) {
    EXPECT_EQ(AppConfig::PackageName(), "com.drovanne.qalvine");
    EXPECT_STREQ(AppConfig::AppID, "pw1002");
    EXPECT_EQ(AppConfig::channel(), "KRT10003");
    EXPECT_TRUE(AppConfig::IsOfficalPackage());
    EXPECT_FALSE(AppConfig::IsTestPackage());
    AppConfig::useNativeZip = true;
    EXPECT_TRUE(AppConfig::useLZip);
    AppConfig::SetAuditHeaderSwitch(true);
    EXPECT_TRUE(AppConfig::OFFICAL_TO_AUDIT);
    EXPECT_TRUE(AppConfig::IsLuaEditorModel());
    AppConfig::SetScriptsFromArchives(true);
    EXPECT_FALSE(AppConfig::IsLuaEditorModel());
}

}  // namespace

namespace {

TEST(AppConfigSettingsTest, CurServerDefaultsToOne) {
    TesselTest::TempDir dir;
    Engine::Application::SetDataPath(dir.Path());
    // Closing the shared settings after the path changes makes the next access open them under the
    // temporary directory. They are closed again at the end, before that directory goes out of
    // scope.
    Engine::Settings::CloseShared();
    EXPECT_EQ(AppConfig::GetCurServer(), 1);
    AppConfig::SetCurServer(3);
    EXPECT_EQ(AppConfig::GetCurServer(), 3);
    AppConfig::SetCurServer(-1);  // stored -1 reads as 1 too
    EXPECT_EQ(AppConfig::GetCurServer(), 1);
    Engine::Settings::CloseShared();
    Engine::Application::Reset();
}

}  // namespace
