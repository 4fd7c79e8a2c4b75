/*
 * Follows statistics events from the call that raises them to what a local development server
 * decodes. The fixture starts the server, gives StaticServer its address and an empty data folder,
 * and a test then raises events and collects them with Events or Eids. Sending is asynchronous:
 * posts finish while the test pumps the shared client, so results are read after a wait. The
 * client and StaticServer keep their state between tests, which is why setup and teardown both
 * reset them.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DevServer.h"
#include "core/config/KeyStore.h"
#include "net/StaticServer.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "platform/http/HttpClient.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

// Falls back to the current directory when the variable is unset, which works when the tests run
// from the source root.
std::filesystem::path SourceDir() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    return source ? source : ".";
}

// One decoded event record.
struct Event {
    rapidjson::Document doc;
    int eid() const { return doc["eid"].GetInt(); }
    std::string Text(const char* key) const { return doc[key].GetString(); }
};

class StatisticsSendingTest : public ::testing::Test {
  protected:
    // The server must be running before its base address is taken for m_url. The screen size set
    // here comes back in the app start event as "720_1280".
    void SetUp() override {
        TesselDev::DevServer::Options options;
        options.contentDir = SourceDir() / "content";
        server = std::make_unique<TesselDev::DevServer>(options);
        ASSERT_TRUE(server->Start()) << server->Error();
        Engine::Application::SetDataPath(data.Path());
        KeyStore::Instance().SetOverrideFile(SourceDir() / "content/config/keys.json");
        Engine::Screen::SetResolution(720, 1280);
        // One connection: the server sees the events in the order they were sent.
        client().SetMaxConnectionsPerHost(1);
        StaticServer::Reset();
        StaticServer::ClearReportedApiErrors();
        StaticServer::m_url = server->BaseUrl() + StaticServer::kPath;
    }
    // The client shuts down while the server is still up, and its connection limit goes back to
    // the default because later tests share the same client.
    void TearDown() override {
        client().Shutdown();
        client().SetMaxConnectionsPerHost(Engine::Http::Client::kDefaultMaxConnectionsPerHost);
        server->Stop();
        StaticServer::Reset();
        StaticServer::m_url.clear();
        KeyStore::Instance().SetOverrideFile({});
    }
    static Engine::Http::Client& client() { return Engine::Http::Client::Shared(); }

    // Waits until the server has `count` statistics posts and every reply has come back.
    std::vector<Event> Events(size_t count) {
        // Waiting for InFlight to reach zero as well lets a surplus post arrive before the list is
        // read. Otherwise a test expecting one event could miss a second one still on its way.
        TesselTest::PollUntil(
            [&] { return server->StatisticsReports().size() >= count && client().InFlight() == 0; },
            [] { client().Pump(); }, "the statistics posts");
        std::vector<Event> events;
        for (const auto& report : server->StatisticsReports()) {
            EXPECT_TRUE(report.decoded) << report.problem;
            EXPECT_EQ(report.platformHeader, "ios");
            rapidjson::Document list;
            list.Parse(report.eventsJson.c_str());
            // Every post carries a list of exactly one event.
            EXPECT_TRUE(list.IsArray() && list.Size() == 1) << report.eventsJson;
            Event event;
            // The copy uses the event's own allocator, because the parsed list and its memory go
            // away at the end of this pass of the loop.
            event.doc.CopyFrom(list[0], event.doc.GetAllocator());
            events.push_back(std::move(event));
        }
        return events;
    }
    std::vector<int> Eids(size_t count) {
        std::vector<int> eids;
        for (const auto& event : Events(count))
            eids.push_back(event.eid());
        return eids;
    }
    void Start() {
        StaticServer::Reset();
        StaticServer::initData();
    }

    TesselTest::TempDir data;
    std::unique_ptr<TesselDev::DevServer> server;
};

// The first start sends event 2 for funnel step 1, then event 13 for the app start. The archive
// then remembers the mark, so the next start sends 13 alone, until damage to the file makes the
// install new again.
TEST_F(StatisticsSendingTest, StartsSendTheFunnelStepOnceAndTheAppStartEveryTime) {
    Start();
    const auto first = Events(2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].eid(), 2);
    EXPECT_EQ(first[1].eid(), 13);
    // Kept as a copy because each later Start sets installId again.
    const int id = StaticServer::installId;
    EXPECT_EQ(first[0].doc["install_id"].GetInt(), id);
    EXPECT_EQ(first[0].Text("parm8"), "new_user_funnel");
    EXPECT_EQ(first[0].doc["parm4"].GetInt(), 1);
    EXPECT_FALSE(first[0].doc.HasMember("parm6"));
    EXPECT_EQ(first[1].Text("parm7"), "720_1280");
    EXPECT_EQ(first[1].Text("parm9"), "none");
    EXPECT_EQ(first[1].Text("parm10"), "device_get");
    EXPECT_EQ(first[1].Text("language"), "English");
    EXPECT_EQ(first[1].doc["run_id"].GetInt(), StaticServer::runId);

    // Clearing the reports makes the next count start from zero; the earlier two would otherwise
    // satisfy the wait at once.
    server->ClearRequests();
    Start();
    EXPECT_EQ(Eids(1), std::vector<int>{13}) << "a second start sends only the app start";
    EXPECT_EQ(StaticServer::installId, id);

    server->ClearRequests();
    std::ofstream(data.Path() / "GameArchive" / "static_data.archive", std::ios::trunc) << "damaged";
    Start();
    const auto again = Events(2);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].eid(), 2) << "a damaged archive makes a first start";
    EXPECT_NE(again[0].doc["install_id"].GetInt(), id);
}

TEST_F(StatisticsSendingTest, ApiErrorEventCarriesThePathAndCodeButNotTheMessage) {
    StaticServer::APIErrorReport("/ping.json", 404, "secret-ish message");
    const auto events = Events(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eid(), 8);
    EXPECT_EQ(events[0].Text("parm6"), "/ping.json");
    EXPECT_EQ(events[0].doc["parm2"].GetInt(), 404);
    EXPECT_EQ(events[0].doc["parm1"].GetInt(), 1001);
    EXPECT_FALSE(events[0].doc.HasMember("parm4"));
    // Searches the whole request body, so the message can't hide in another field either.
    EXPECT_EQ(server->StatisticsReports()[0].json.find("secret-ish"), std::string::npos);
    ASSERT_EQ(StaticServer::ReportedApiErrors().size(), 1u);
}

// The platform is Android only during the call and Linux again before the post is awaited, so a
// value of 1 shows that the record takes the platform when the event is raised. The header stays
// "ios" regardless.
TEST_F(StatisticsSendingTest, AndroidRecordsSayAndroidWhileTheHeaderSaysIos) {
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    StaticServer::appStartEvent();
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Linux);
    const auto events = Events(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].doc["platform"].GetInt(), 1);
    EXPECT_EQ(server->StatisticsReports()[0].platformHeader, "ios");
}

TEST_F(StatisticsSendingTest, HttpSendReportsTheOutcome) {
    struct Result {
        int calls = 0;
        // Starts at a value that no outcome below expects, so a callback that never set the code
        // can't pass for success.
        int code = 99;
        std::string text;
    };
    auto send = [&](const std::string& url) {
        // The callback shares ownership of the result, so a late reply still has somewhere to
        // write after this function has returned.
        auto result = std::make_shared<Result>();
        StaticServer::HttpSend(url, "{\"list\":\"[]\",\"ctime\":1}",
                               [result](int32_t code, const std::string& text) {
                                   ++result->calls;
                                   result->code = code;
                                   result->text = text;
                               });
        TesselTest::PollUntil([&] { return result->calls > 0; }, [] { client().Pump(); }, "the callback");
        return *result;
    };
    const Result ok = send(StaticServer::m_url);
    EXPECT_EQ(ok.code, 0);
    // HttpSend hands over the reply still packed; unpacking is left to the caller.
    EXPECT_EQ(StaticServer::Base64Unzip(ok.text), "{\"code\":0,\"message\":\"ok\"}");

    server->SetFailure(StaticServer::kPath, TesselDev::Failure::Refuse);
    const Result refused = send(StaticServer::m_url);
    EXPECT_EQ(refused.code, -1);
    EXPECT_EQ(refused.text, "Connect TimedOut");
    // A refused request must report once, not once for the error and again for the end of the
    // request.
    EXPECT_EQ(refused.calls, 1);

    const Result none = send("");
    EXPECT_EQ(none.code, -1) << "no endpoint, nothing sent";
}

}  // namespace
}  // namespace TesselFrameWork
