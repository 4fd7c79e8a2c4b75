#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "DevServer.h"
#include "support/WaitFor.h"

namespace Engine::Http {
namespace {

std::filesystem::path ContentDir() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "content";
}

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TesselDev::DevServer::Options options;
        options.contentDir = ContentDir();
        server = std::make_unique<TesselDev::DevServer>(options);
        ASSERT_TRUE(server->Start()) << server->Error();
    }
    void TearDown() override {
        client.Shutdown();
        server->Stop();
    }

    struct Outcome {
        RequestPtr request;
        ResponsePtr response;
        int calls = 0;
    };

    // Sends a request made by `fill` and pumps completions until it has called back.
    template <typename Fill>
    Outcome Run(const std::string& path, Method method, Fill fill) {
        Outcome outcome;
        outcome.request = Request::Make(server->BaseUrl() + path, method,
                                        [&outcome](const RequestPtr&, const ResponsePtr& response) {
                                            ++outcome.calls;
                                            outcome.response = response;
                                        });
        fill(*outcome.request);
        client.Send(outcome.request);
        TesselTest::PollUntil([&] { return outcome.calls > 0; }, [&] { client.Pump(); }, "the completion");
        return outcome;
    }
    Outcome Run(const std::string& path, Method method = Method::Get) {
        return Run(path, method, [](Request&) {});
    }

    Client client;
    std::unique_ptr<TesselDev::DevServer> server;
};

TEST_F(HttpClientTest, HeadersGoOutInTheOrderGivenAndConnectionsAreReused) {
    auto first = Run("/api/v1/ping.json", Method::Get, [](Request& r) {
        r.SetHeader("zeta", "1");
        r.SetHeader("alpha", "2");
        r.SetHeader("Zeta", "3");  // replaces in place
        r.SetHeader("empty", "");
        r.keepSentHead = true;
    });
    ASSERT_TRUE(first.response);
    EXPECT_EQ(first.request->state(), State::Finished);
    EXPECT_EQ(first.response->status, 200);
    EXPECT_NE(first.response->body.find("\"code\":0"), std::string::npos);
    auto second = Run("/api/v1/ping.json");
    ASSERT_TRUE(second.response);

    auto received = server->RequestsTo("/api/v1/ping.json");
    ASSERT_EQ(received.size(), 2u);
    const std::string& head = first.request->sentHead();
    const auto zeta = head.find("\r\nzeta: 3\r\n");
    const auto alpha = head.find("\r\nalpha: 2\r\n");
    const auto empty = head.find("\r\nempty:");
    ASSERT_NE(zeta, std::string::npos) << head;
    EXPECT_LT(zeta, alpha);
    EXPECT_LT(alpha, empty);
    EXPECT_EQ(received[0].Header("alpha"), "2");
    EXPECT_EQ(received[0].remotePort, received[1].remotePort) << "the kept-alive connection is reused";
    EXPECT_EQ(received[0].Header("Cookie"), "");
    EXPECT_TRUE(first.request->requesting.load()) << "the owner clears the flag, not the client";
}

TEST_F(HttpClientTest, RawAndMultipartBodiesArrive) {
    auto raw = Run("/v3/QlvAdb.php", Method::Post, [](Request& r) {
        r.SetHeader("Content-Type", "application/json");
        r.rawBody = std::string("{\"a\":1}\0tail", 12);
    });
    ASSERT_TRUE(raw.response);
    auto form = Run("/v3/QlvAdb.php", Method::Post, [](Request& r) {
        r.SetHeader("Content-Type", "application/json");  // the form's own type wins
        r.formFields = {{"type", "2001"}, {"name", "a&b=c"}};
        r.formFiles = {{"files[]", "one.png", std::string("\x89PNG\0\1", 6)}};
    });
    ASSERT_TRUE(form.response);
    auto received = server->RequestsTo("/v3/QlvAdb.php");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].body, std::string("{\"a\":1}\0tail", 12));
    ASSERT_EQ(received[1].form.size(), 3u);
    std::map<std::string, TesselDev::FormPart> parts;
    for (const auto& part : received[1].form)
        parts[part.name] = part;
    EXPECT_EQ(parts["type"].content, "2001");
    EXPECT_EQ(parts["name"].content, "a&b=c");
    EXPECT_EQ(parts["files[]"].fileName, "one.png");
    EXPECT_EQ(parts["files[]"].content, std::string("\x89PNG\0\1", 6));
}

// A failure the server answers before reading the body must not leave that
// body on the connection, where it would be read as the next request.
TEST_F(HttpClientTest, ARequestAfterAFailedPostGetsItsOwnReply) {
    client.SetMaxConnectionsPerHost(1);
    const std::vector<void (*)(Request&)> bodies = {
        [](Request& r) { r.rawBody = std::string(2000, 'x'); },
        [](Request& r) {
            r.formFiles = {{"files[]", "one.png", std::string(2000, 'y')}};
        },
    };
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        server->ClearRequests();
        server->SetFailure("/v3/QlvAdb.php", TesselDev::Failure::NotFound, 1);
        auto failed = Run("/v3/QlvAdb.php", Method::Post, bodies[i]);
        ASSERT_TRUE(failed.response);
        EXPECT_EQ(failed.response->status, 404);
        auto next = Run("/v3/QlvAdb.php", Method::Post, bodies[i]);
        ASSERT_TRUE(next.response);
        EXPECT_EQ(next.response->status, 200);
        EXPECT_EQ(server->Requests().size(), 2u) << "only the two requests were received";
    }
}

TEST_F(HttpClientTest, FailuresWithoutAReplyGiveNoResponse) {
    server->SetFailure("/api/v1/ping.json", TesselDev::Failure::Refuse);
    auto refused = Run("/api/v1/ping.json");
    EXPECT_FALSE(refused.response);
    EXPECT_EQ(refused.request->state(), State::Error);
    EXPECT_FALSE(refused.request->error().empty());

    server->SetFailure("/api/v1/ping.json", TesselDev::Failure::Stall);
    auto stalled = Run("/api/v1/ping.json", Method::Get, [](Request& r) { r.timeout = 0.3; });
    EXPECT_FALSE(stalled.response);
    EXPECT_EQ(stalled.request->state(), State::TimedOut);

    server->SetFailure("/api/v1/ping.json", TesselDev::Failure::ServerError);
    auto failed = Run("/api/v1/ping.json");
    ASSERT_TRUE(failed.response);
    EXPECT_EQ(failed.response->status, 500);
    EXPECT_FALSE(failed.response->IsSuccess());
    EXPECT_EQ(failed.request->state(), State::Finished);
}

TEST_F(HttpClientTest, AbortsReportOnceOrNotAtAll) {
    server->SetFailure("/stall", TesselDev::Failure::Stall);
    int loud = 0, quiet = 0, all = 0;
    auto a = Request::Make(server->BaseUrl() + "/stall", Method::Get, [&](auto&, auto& r) {
        ++loud;
        EXPECT_FALSE(r);
    });
    auto b = Request::Make(server->BaseUrl() + "/stall", Method::Get, [&](auto&, auto&) { ++quiet; });
    auto c = Request::Make(server->BaseUrl() + "/stall", Method::Get, [&](auto&, auto&) { ++all; });
    client.Send(a);
    client.Send(b);
    client.Send(c);
    TesselTest::PollUntil([&] { return server->CountRequests("/stall") == 3; }, "the stalled requests");
    client.Abort(a);
    client.Abort(b, /*silently=*/true);
    TesselTest::PollUntil([&] { return loud == 1; }, [&] { client.Pump(); }, "the abort's completion");
    EXPECT_EQ(a->state(), State::Aborted);
    client.AbortAll();
    server->ReleaseStalls();
    EXPECT_EQ(client.InFlight(), 0u);
    // A fresh request still goes out and reports; nothing else calls back.
    auto fresh = Run("/api/v1/ping.json");
    EXPECT_TRUE(fresh.response);
    client.Pump();
    EXPECT_EQ(loud, 1);
    EXPECT_EQ(quiet, 0);
    EXPECT_EQ(all, 0);
}

TEST_F(HttpClientTest, StreamedBodiesComeInFragmentsWithProgress) {
    std::string streamed;
    int64_t lastReceived = 0;
    auto outcome = Run("/Lua/Start/AppMain.lua", Method::Get, [&](Request& r) {
        r.onFragment = [&streamed](const char* data, std::size_t size) {
            streamed.append(data, size);
            return true;
        };
        r.onProgress = [&](int64_t received, int64_t) { lastReceived = received; };
    });
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->status, 200);
    EXPECT_TRUE(outcome.response->body.empty());
    EXPECT_NE(streamed.find("AppMain"), std::string::npos);
    EXPECT_LE(lastReceived, static_cast<int64_t>(streamed.size()));

    auto ranged =
        Run("/Lua/Start/AppMain.lua", Method::Get, [](Request& r) { r.SetHeader("Range", "bytes=0-3"); });
    ASSERT_TRUE(ranged.response);
    EXPECT_EQ(ranged.response->status, 206);
    EXPECT_EQ(ranged.response->body, streamed.substr(0, 4));
}

}  // namespace
}  // namespace Engine::Http
