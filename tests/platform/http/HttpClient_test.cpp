/*
 * Runs the HTTP client against a local development server and compares what the client reports
 * with what the server received. A request is built with a completion callback and handed to Send;
 * its outcome is queued, and the callback runs on the test's thread when Pump is called, so the
 * tests poll and pump until it arrives. A reply with any status ends as Finished with a response,
 * while a refusal, time-out, abort or rejected request ends in another state with a null response.
 * The server can be told to fail a path in a chosen way, which drives the error cases.
 */
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <httplib.h>

#include "DevServer.h"
#include "support/Gzip.h"
#include "support/WaitFor.h"

namespace Engine::Http {
namespace {

std::filesystem::path ContentDir() {
    // Without the variable the content is looked up under the working directory, so the tests must
    // then start from the source root.
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "content";
}

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TesselDev::DevServer::Options options;
        options.contentDir = ContentDir();
        server = std::make_unique<TesselDev::DevServer>(options);
        // A fatal failure in SetUp skips the test body, so no test runs against a server that did
        // not start.
        ASSERT_TRUE(server->Start()) << server->Error();
    }
    void TearDown() override {
        // The client goes first, so that no transfer of its own is still using the server when
        // that stops.
        client.Shutdown();
        server->Stop();
    }

    // What one request led to. A null response means that no usable reply came, and calls counts
    // completions so that a repeated or absent one can be noticed.
    struct Outcome {
        RequestPtr request;
        ResponsePtr response;
        int calls = 0;
    };

    // Sends a request made by `fill` and pumps completions until it has called back.
    template <typename Fill>
    Outcome Run(const std::string& path, Method method, Fill fill) {
        // The completion writes into this local through a reference, so returning before it has
        // run would leave the callback with a dangling one.
        Outcome outcome;
        outcome.request = Request::Make(server->BaseUrl() + path, method,
                                        [&outcome](const RequestPtr&, const ResponsePtr& response) {
                                            ++outcome.calls;
                                            outcome.response = response;
                                        });
        fill(*outcome.request);
        client.Send(outcome.request);
        // The second function runs between checks. Without its Pump the completion would stay
        // queued and the condition would never become true.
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
        // Names match without regard to case. The first spelling and position stay and only the
        // value changes, which is why the head below must hold zeta: 3 ahead of alpha.
        r.SetHeader("Zeta", "3");  // replaces in place
        r.SetHeader("empty", "");
        // Asks the request to keep the text of its sent head, which the order checks read.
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
    // Order is checked on the raw head that went out, since looking up a header by name would not
    // show it. The leading line break in each search ties the match to the start of a header line.
    const std::string& head = first.request->sentHead();
    const auto zeta = head.find("\r\nzeta: 3\r\n");
    const auto alpha = head.find("\r\nalpha: 2\r\n");
    const auto empty = head.find("\r\nempty:");
    ASSERT_NE(zeta, std::string::npos) << head;
    EXPECT_LT(zeta, alpha);
    EXPECT_LT(alpha, empty);
    EXPECT_EQ(received[0].Header("alpha"), "2");
    // The port on the client's side belongs to one TCP connection, so equal ports mean that both
    // requests used the same one.
    EXPECT_EQ(received[0].remotePort, received[1].remotePort) << "the kept-alive connection is reused";
    EXPECT_EQ(received[0].Header("Cookie"), "");
    EXPECT_TRUE(first.request->requesting.load()) << "the owner clears the flag, not the client";
}

TEST_F(HttpClientTest, RawAndMultipartBodiesArrive) {
    auto raw = Run("/v3/QlvAdb.php", Method::Post, [](Request& r) {
        r.SetHeader("Content-Type", "application/json");
        // The explicit length keeps the NUL and what follows it: 7 characters of JSON, the NUL and
        // 4 of tail make 12. Built from the literal alone, the string would end at the NUL.
        r.rawBody = std::string("{\"a\":1}\0tail", 12);
    });
    ASSERT_TRUE(raw.response);
    auto form = Run("/v3/QlvAdb.php", Method::Post, [](Request& r) {
        // A multipart type carries the boundary that separates the parts. If this JSON type went
        // out instead, the server could not split the body.
        r.SetHeader("Content-Type", "application/json");  // the form's own type wins
        // The value holds & and =, which would separate fields in a URL-encoded body but are plain
        // data in a multipart one.
        r.formFields = {{"type", "2001"}, {"name", "a&b=c"}};
        r.formFiles = {{"files[]", "one.png", std::string("\x89PNG\0\1", 6)}};
    });
    ASSERT_TRUE(form.response);
    auto received = server->RequestsTo("/v3/QlvAdb.php");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].body, std::string("{\"a\":1}\0tail", 12));
    ASSERT_EQ(received[1].form.size(), 3u);
    // Keyed by name so that the checks do not depend on the order of the parts.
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
    // With a single connection allowed, the second request cannot avoid trouble by opening another
    // beside the first.
    client.SetMaxConnectionsPerHost(1);
    // Raw and multipart bodies are both tried, as each is set through different request fields.
    const std::vector<void (*)(Request&)> bodies = {
        [](Request& r) { r.rawBody = std::string(2000, 'x'); },
        [](Request& r) {
            r.formFiles = {{"files[]", "one.png", std::string(2000, 'y')}};
        },
    };
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        server->ClearRequests();
        // The final 1 limits the failure to one request, so the same post sent again gets status
        // 200.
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

// Requests that would not be what they say: another scheme than http(s), or
// a header field with a line break or NUL. They fail without a byte sent.
TEST_F(HttpClientTest, OnlyHttpRequestsWithCleanHeadersAreSent) {
    // The cases cut this address apart: from position 4 it starts at ://, ready for another
    // scheme, and from position 7 only the host and port are left.
    const std::string base = server->BaseUrl();
    const struct {
        const char* what;
        std::string url;
        std::string name, value;
        // Whether the request may reach the server; the expected state, response and request count
        // all follow from it. Cases with an empty name set no header.
        bool sent;
    } cases[] = {
        {"plain", base + "/api/v1/ping.json", "Authorization", "token", true},
        {"upper-case scheme", "HTTP" + base.substr(4) + "/api/v1/ping.json", "", "", true},
        {"file", "file:///etc/hostname", "", "", false},
        {"gopher", "gopher" + base.substr(4) + "/_GET%20/api/v1/ping.json", "", "", false},
        {"dict", "dict" + base.substr(4) + "/x", "", "", false},
        {"no scheme", base.substr(7) + "/api/v1/ping.json", "", "", false},
        {"CR LF in a value", base + "/api/v1/ping.json", "Authorization", "tok\r\nX-Injected: yes", false},
        {"LF in a value", base + "/api/v1/ping.json", "model", "a\nX-Injected: yes", false},
        {"NUL in a value", base + "/api/v1/ping.json", "channel", std::string("a\0b", 3), false},
        {"CR in a name", base + "/api/v1/ping.json", "X-A\r\nX-Injected", "yes", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->ClearRequests();
        Outcome outcome;
        // Built by hand because Run puts the server's address in front of its path, while these
        // cases need full control of the URL.
        outcome.request =
            Request::Make(c.url, Method::Get, [&outcome](const RequestPtr&, const ResponsePtr& r) {
                ++outcome.calls;
                outcome.response = r;
            });
        if (!c.name.empty())
            outcome.request->SetHeader(c.name, c.value);
        client.Send(outcome.request);
        TesselTest::PollUntil([&] { return outcome.calls > 0; }, [&] { client.Pump(); }, "the completion");
        // A rejected request still reports through the pump, and exactly once, so a caller waiting
        // for its completion is not left hanging.
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.response != nullptr, c.sent);
        EXPECT_EQ(outcome.request->state(), c.sent ? State::Finished : State::Error);
        EXPECT_EQ(server->Requests().size(), c.sent ? 1u : 0u);
        if (!c.sent) {
            // A search for empty text matches at position 0 and would fail the check, so cases
            // without a value look for a control character instead.
            EXPECT_EQ(outcome.request->error().find(c.value.empty() ? "\x01" : c.value), std::string::npos)
                << "the value is not repeated";
        }
    }
}

// A reply body kept in memory has a cap, plain or decoded from gzip: an
// endless or inflating body fails that request with a clear error.
TEST_F(HttpClientTest, ReplyBodiesOverTheCapFailTheRequest) {
    TesselDev::DevServer::Options options;
    options.contentDir = ContentDir();
    // A separate server, because the two routes have to be added before it starts and the
    // fixture's is already running.
    TesselDev::DevServer endless(options);
    endless.Http().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        // The provider gives no length and never marks the end, so the body goes on until the
        // client drops the connection. At 64 KiB a block, the 1 MiB cap is reached after 16
        // blocks.
        res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, 'x');
            return sink.write(block.data(), block.size());
        });
    });
    // 3 MiB of zeros shrink to a few kilobytes, so the compressed size stays far below the cap and
    // only a count of the decoded bytes can catch it. It is static so that the handler can use it
    // without a capture.
    static const std::string bomb = TesselTest::Gzip(std::string(3u << 20, '\0'));
    endless.Http().Get("/bomb", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bomb, "application/octet-stream");
    });
    ASSERT_TRUE(endless.Start()) << endless.Error();
    for (const char* path : {"/endless", "/bomb"}) {
        SCOPED_TRACE(path);
        Outcome outcome;
        outcome.request = Request::Make(endless.BaseUrl() + path, Method::Get,
                                        [&outcome](const RequestPtr&, const ResponsePtr& r) {
                                            ++outcome.calls;
                                            outcome.response = r;
                                        });
        outcome.request->maxBodyBytes = 1 << 20;  // the default is larger; the rule is the same
        client.Send(outcome.request);
        TesselTest::PollUntil([&] { return outcome.calls > 0; }, [&] { client.Pump(); }, "the completion");
        EXPECT_EQ(outcome.response, nullptr);
        EXPECT_EQ(outcome.request->state(), State::Error);
        EXPECT_NE(outcome.request->error().find("reply body too large"), std::string::npos)
            << outcome.request->error();
    }
    endless.Stop();
}

TEST_F(HttpClientTest, FailuresWithoutAReplyGiveNoResponse) {
    // With no count given, the failure stays in force for this path until the next SetFailure
    // replaces it.
    server->SetFailure("/api/v1/ping.json", TesselDev::Failure::Refuse);
    auto refused = Run("/api/v1/ping.json");
    EXPECT_FALSE(refused.response);
    EXPECT_EQ(refused.request->state(), State::Error);
    EXPECT_FALSE(refused.request->error().empty());

    server->SetFailure("/api/v1/ping.json", TesselDev::Failure::Stall);
    // The server accepts the request but does not answer, so the request's own short time-out has
    // to end it.
    auto stalled = Run("/api/v1/ping.json", Method::Get, [](Request& r) { r.timeout = 0.3; });
    EXPECT_FALSE(stalled.response);
    EXPECT_EQ(stalled.request->state(), State::TimedOut);

    // A 500 is still a reply: the state is Finished and a response exists. Callers therefore need
    // IsSuccess as well as a null check to know whether the request worked.
    server->SetFailure("/api/v1/ping.json", TesselDev::Failure::ServerError);
    auto failed = Run("/api/v1/ping.json");
    ASSERT_TRUE(failed.response);
    EXPECT_EQ(failed.response->status, 500);
    EXPECT_FALSE(failed.response->IsSuccess());
    EXPECT_EQ(failed.request->state(), State::Finished);
}

// What a stepped frame waits for: every reply or failure queued for the main
// thread, with no pump meanwhile (the frame that would pump is the one
// waiting); the completions run at the next pump. A transfer without a
// time-out of its own ends at the stall limit.
TEST_F(HttpClientTest, WaitForOutcomesReturnsOnceEveryOutcomeIsQueuedForThePump) {
    server->SetFailure("/stall", TesselDev::Failure::Stall);
    server->SetFailure("/api/v1/ping.json", TesselDev::Failure::Refuse);
    client.SetStallLimit(1);
    struct Case {
        std::string url;
        double timeout;
        State state;
    };
    // One case for each way to end: a reply, a refused connection, a rejected scheme and a stall.
    // The first path differs from the one set to refuse. The stalled case has time-out 0, meaning
    // none, so the limit of 1 set above must end it, long before the 60 of the others.
    const std::vector<Case> cases = {
        {server->BaseUrl() + "/ping.json", 60, State::Finished},
        {server->BaseUrl() + "/api/v1/ping.json", 60, State::Error},
        {"ftp://127.0.0.1/x", 60, State::Error},
        {server->BaseUrl() + "/stall", 0, State::TimedOut},
    };
    std::vector<RequestPtr> requests;
    int calls = 0;
    for (const Case& c : cases) {
        requests.push_back(Request::Make(c.url, Method::Get, [&calls](auto&, auto&) { ++calls; }));
        requests.back()->timeout = c.timeout;
        client.Send(requests.back());
    }
    client.WaitForOutcomes();
    EXPECT_EQ(client.AwaitingOutcome(), 0u);
    // The two counts part here: no request awaits its outcome any more, yet all four stay in
    // flight until Pump has run their completions.
    EXPECT_EQ(client.InFlight(), cases.size()) << "no completion runs before the pump";
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(client.HasWaiting());
    client.Pump();
    EXPECT_EQ(calls, static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(requests[i]->state(), cases[i].state) << cases[i].url;
    // Lets go of the request that the server is still holding, before TearDown stops it.
    server->ReleaseStalls();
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
    // Waits until all three have reached the server, so that the aborts hit transfers under way
    // and not requests still waiting to be sent.
    TesselTest::PollUntil([&] { return server->CountRequests("/stall") == 3; }, "the stalled requests");
    client.Abort(a);
    // A silent abort drops the completion altogether, while the plain one above still calls back,
    // with a null response.
    client.Abort(b, /*silently=*/true);
    TesselTest::PollUntil([&] { return loud == 1; }, [&] { client.Pump(); }, "the abort's completion");
    EXPECT_EQ(a->state(), State::Aborted);
    // Ends the remaining request c without a callback, as the zero count for it confirms at the
    // end.
    client.AbortAll();
    server->ReleaseStalls();
    EXPECT_EQ(client.InFlight(), 0u);
    // A fresh request still goes out and reports; nothing else calls back.
    auto fresh = Run("/api/v1/ping.json");
    EXPECT_TRUE(fresh.response);
    // One more pump gives a late completion the chance to run before the counts are compared.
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
    // The fragments went to the callback and are not also collected in the response.
    EXPECT_TRUE(outcome.response->body.empty());
    EXPECT_NE(streamed.find("AppMain"), std::string::npos);
    // The last progress report may precede the last fragment, so the count may lag behind the
    // bytes delivered but not exceed them.
    EXPECT_LE(lastReceived, static_cast<int64_t>(streamed.size()));

    // Both ends of a byte range are included, so 0-3 asks for four bytes. No fragment callback is
    // set here, so they arrive in the response body.
    auto ranged =
        Run("/Lua/Start/AppMain.lua", Method::Get, [](Request& r) { r.SetHeader("Range", "bytes=0-3"); });
    ASSERT_TRUE(ranged.response);
    EXPECT_EQ(ranged.response->status, 206);
    EXPECT_EQ(ranged.response->body, streamed.substr(0, 4));
}

}  // namespace
}  // namespace Engine::Http
