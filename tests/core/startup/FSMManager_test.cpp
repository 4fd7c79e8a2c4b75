// The start-up machine's first states and the version decision on a version
// record (the network half runs against the local server in the net tests).
#include "core/startup/FSMManager.h"

#include <gtest/gtest.h>

#include "core/config/AppConfig.h"
#include "core/root/GameCenter.h"
#include "core/util/UtilTool.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"
#include "support/RecordingViews.h"
#include "support/ServiceStubs.h"

using TesselTest::RecordingViews;
using TesselTest::ShownView;

namespace TesselFrameWork {
namespace {

// Drives the start-up machine through its state set-up, its choice between continuing, updating
// and failing, and its reading of server replies. Updates are recorded and not carried out: the
// stub's startHotUpdate stores each order in `orders`, which a test clears before each case it
// counts. SetUp fixes the app version at 1.181.1, and the version cases are measured against that
// value. AppConfig and the shared view recorder outlive a single test, so both are reset before
// and after each one.
class FSMManagerTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        AppConfig::ResetForTests();
        AppConfig::set_version("1.181.1");
        RecordingViews::Shared().Reset();
        resources.startHotUpdate = [this](FSMManager::HotUpdateOrder order) { orders.push_back(order); };
    }
    void TearDown() override {
        RecordingViews::Shared().Reset();
        AppConfig::ResetForTests();
        PlayerFixture::TearDown();
    }
    TesselTest::ResourceServicesStub resources;
    std::vector<FSMManager::HotUpdateOrder> orders;
};

TEST_F(FSMManagerTest, InitBuildsTheEntryRoadToLoginState) {
    auto* root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    (void)root;
    FSMManager manager("Game_FSM");
    FSM::SetApplicationSource([&] { return manager.fSM; });
    int logins = 0;
    manager.Init([&](const std::shared_ptr<State>& state) {
        ++logins;
        EXPECT_EQ(state->s_name, "LoginState");
    });
    auto node = manager.fSM->GetNodeState("AppEntrance");
    ASSERT_NE(node, nullptr);
    // States are looked up by their key in the node, not by `s_name`: the state named
    // DownloadState sits under "New State 1", so asking for it by its own name finds nothing.
    EXPECT_EQ(node->GetState("DownloadState"), nullptr);
    ASSERT_NE(node->GetState("New State 1"), nullptr);
    EXPECT_EQ(node->GetState("New State 1")->s_name, "DownloadState");
    manager.Run();
    Step(3);
    // Three frames give the machine time to reach the login state, and the callback must fire once
    // on arrival, not once per frame.
    EXPECT_EQ(logins, 1);
    // The source captures the local manager by reference, so it is cleared before the manager is
    // destroyed.
    FSM::SetApplicationSource(nullptr);
}

TEST_F(FSMManagerTest, TheVersionDecisionContinuesUpdatesOrFails) {
    RecordingViews::InstallOn(Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>());
    // The last three fields are expected call counts. In each row exactly one of them is 1, as a
    // decision either continues, fails or places an order.
    struct Case {
        const char* name;
        std::optional<VersionInfo> version;
        bool showTip;
        int continued;
        int failed;
        std::size_t orders;
    };
    auto make = [](const char* text) {
        VersionInfo info;
        info.version = text;
        return info;
    };
    // Has no resource link and still continues, since an equal version needs no download.
    VersionInfo same = make("1.181.1");
    VersionInfo newer = make("1.181.5");
    // After C++ unescaping the text is res\/1.181.5, a slash escaped as in JSON, which the manager
    // has to resolve itself.
    newer.resource_link = "res\\/1.181.5";
    newer.force_at = 7;
    // Without a link this version fails, or continues when showTip is set. `belowApp` has the same
    // number plus a link and continues without a tip, so a missing link is decided before the
    // patch numbers are compared.
    VersionInfo noLink = make("1.181.0");
    // Versions the archive manager would delete once installed: no update.
    VersionInfo belowApp = make("1.181.0");
    belowApp.resource_link = "res\\/1.181.0";
    // 1.182.3 is higher than the app's 1.181.1 but differs in the middle number, so it places no
    // order. 1.181.5 does, as it shares 1.181 and its patch number 5 is above 1.
    VersionInfo otherMiddle = make("1.182.3");
    otherMiddle.resource_link = "res\\/1.182.3";
    const Case cases[] = {
        {"patch not above the app's", belowApp, false, 1, 0, 0},
        {"another middle number", otherMiddle, true, 1, 0, 0},
        {"current", same, false, 1, 0, 0},
        {"newer resources", newer, false, 0, 0, 1},
        {"no link, no tip", noLink, false, 0, 1, 0},
        {"no link, tip", noLink, true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders.clear();
        // A new manager per case keeps one decision from affecting the next.
        FSMManager manager("Game_FSM");
        int continued = 0, failed = 0;
        std::string message;
        manager.CheckHotUpdate(
            c.version, [&] { ++continued; },
            [&](int32_t code, const std::string& text) {
                ++failed;
                EXPECT_EQ(code, 500);
                message = text;
            },
            c.showTip, 0, "", "", false);
        // No frame is stepped before these checks, so the decision has to be complete when
        // CheckHotUpdate returns.
        EXPECT_EQ(continued, c.continued);
        EXPECT_EQ(failed, c.failed);
        ASSERT_EQ(orders.size(), c.orders);
        if (c.failed) {
            EXPECT_EQ(message, "resource_link is null!");
        }
    }
    // The order: the resource base with the escapes resolved and "/" appended.
    FSMManager manager("Game_FSM");
    int continued = 0;
    orders.clear();
    manager.CheckHotUpdate(
        newer, [&] { ++continued; }, {}, false, 0, "", "", false);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].baseUrl, AppConfig::GetResourceServerUrl() + "res/1.181.5/");
    EXPECT_EQ(orders[0].version, "1.181.5");
    EXPECT_EQ(orders[0].force_at, 7);
    // The order carries the caller's continue callback. `continued` stays 0 while the update is
    // pending and becomes 1 only when the updating side calls the continuation.
    orders[0].continuation();
    EXPECT_EQ(continued, 1);

    // No version record: "Request Warning" with "Retry" and "Close".
    manager.CheckHotUpdate(std::nullopt, {}, {}, false, 0, "", "", false);
    const ShownView* warning = RecordingViews::Shared().Last(ShownView::Kind::PromptBox);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->title, "Request Warning");
    EXPECT_EQ(warning->content, "Request Server Version Failed!");
    ASSERT_EQ(warning->buttons.size(), 2u);
    EXPECT_EQ(warning->buttons[0].text, "Retry");
    EXPECT_EQ(warning->buttons[1].text, "Close");
}

TEST_F(FSMManagerTest, TheResourceLinkIsUnescapedAsTheFrameworkUnescapes) {
    const std::pair<const char*, const char*> cases[] = {
        {"res\\/1.181.5", "res/1.181.5"}, {"a\\u0041\\x41", "aAA"}, {"tab\\there", "tab\there"}};
    for (const auto& [link, want] : cases) {
        SCOPED_TRACE(link);
        VersionInfo v;
        // Above the app's 1.181.1 in the patch number alone, so each link gets as far as an order.
        v.version = "1.181.5";
        v.resource_link = link;
        orders.clear();
        FSMManager manager("Game_FSM");
        manager.CheckHotUpdate(
            v, [] {}, {}, false, 0, "", "", false);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(orders[0].baseUrl, AppConfig::GetResourceServerUrl() + want + "/");
        EXPECT_EQ(UtilTool::GetUnescapeStr(link), want);
    }
}

TEST_F(FSMManagerTest, ConfigRepliesReadOnlyWithSystemValues) {
    // These three replies have no usable sys_conf: empty text, a missing key, and a number in its
    // place. The empty array further down does count as present.
    EXPECT_FALSE(FSMManager::ReadConfigReply("").conf);
    EXPECT_FALSE(FSMManager::ReadConfigReply("{\"data\":{}}").conf);
    EXPECT_FALSE(FSMManager::ReadConfigReply("{\"data\":{\"sys_conf\":5}}").conf);
    const auto reply =
        FSMManager::ReadConfigReply("{\"timestamp\":1e300,\"data\":{\"sys_conf\":[],\"version_info\":{}}}");
    ASSERT_TRUE(reply.conf);
    EXPECT_TRUE(reply.hasVersion);
    // 1e300 is far beyond any 64-bit integer, so the timestamp reads as 0 instead of going through
    // an overflowing conversion.
    EXPECT_EQ(reply.timestamp, 0);
    const auto list = FSMManager::ReadLanguageList(
        "[{\"key\":\"en-US\",\"enable\":1},3,{\"key\":\"fr-FR\",\"name\":\"Fr\",\"enable\":0}]");
    // The bare 3 is not an object and is skipped, which moves fr-FR to index 1. A missing name
    // does not drop an entry, and neither does enable 0.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].key, "fr-FR");
    EXPECT_EQ(list[1].enable, 0);
}

}  // namespace
}  // namespace TesselFrameWork
