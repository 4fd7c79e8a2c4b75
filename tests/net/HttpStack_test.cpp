// The request manager, the message kinds and the entry points against the
// local game server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetFixture.h"
#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/time/TimeTool.h"
#include "net/HttpServerManager.h"
#include "net/HttpTool.h"
#include "platform/device/DeviceFacts.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "resources/crypto/SHA256Tool.h"
#include "resources/download/DownLoaderMgr.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;
using TesselTest::ShownView;

namespace TesselFrameWork {
namespace {

using TesselDev::Failure;

struct Failure3 {
    int32_t code;
    std::string message;
    std::string detail;
};

// What one request's callbacks received.
struct Outcome {
    // Callbacks append rather than overwrite, so a test can tell one report from a report for each
    // try.
    std::vector<std::string> successes;
    std::vector<Failure3> failures;
    int cancels = 0;

    // The callback holds a pointer to this object, so an Outcome has to stay in place for as long
    // as its request may still call back.
    HttpSuccessCallback Success() {
        return [this](const std::string& text) { successes.push_back(text); };
    }
    HttpFailedCallback Failed() {
        return [this](int32_t code, const std::string& message, const std::string& detail) {
            failures.push_back({code, message, detail});
        };
    }
};

// The whole JSON object travels as one text value. The first test shows its fields arriving at the
// server as separate query pairs.
ParamValue Params(const std::string& json) {
    return ParamValue::Text(json);
}

class HttpStackTest : public TesselTest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        // InstallOn needs `root`, which is why the base set-up runs first.
        RecordingViews::InstallOn(root);
    }
    HttpServerManager& Manager() { return *HttpServerManager::Get(); }
    // Looks at the requests in flight and those waiting for a retry, but not at FailedRequests().
    // A request kept after its last try therefore still counts as idle, which the tests with
    // showError rely on.
    bool Idle() { return Manager().SendRequests().empty() && Manager().FailedWaittingRequests().empty(); }
    RecordingViews& Views() { return RecordingViews::Shared(); }
};

TEST_F(HttpStackTest, GameRequestsCarryTheHeaderSetInOrderAndASignTheServerAccepts) {
    Outcome outcome;
    HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, false,
                     Params(R"({"zero":0,"text":"a&b=c+d%e#f","flag":true,"empty":"","ids":[1,2],)"
                            R"("timestamp":"1","nested":[{"k":"v"}]})"),
                     std::string("token-value"));
    // Waiting for either outcome lets a failure end the wait at once, and the assertion below can
    // then print its message.
    ASSERT_TRUE(StepUntil([&] { return !outcome.successes.empty() || !outcome.failures.empty(); }));
    ASSERT_EQ(outcome.successes.size(), 1u) << (outcome.failures.empty() ? "" : outcome.failures[0].message);

    const auto received = server->RequestsTo("/api/v1/batch/init/");
    ASSERT_EQ(received.size(), 1u);
    const auto& request = received[0];
    // Checked apart from signOk, so that a request whose sign the server did not look at cannot
    // pass unnoticed.
    EXPECT_TRUE(request.signChecked);
    EXPECT_TRUE(request.signOk) << request.signProblem;
    // The query arrives as the pairs that were signed: reserved characters are encoded.
    EXPECT_EQ(request.params.find("text")->second, "a&b=c+d%e#f");
    EXPECT_EQ(request.params.find("zero")->second, "0");
    // A JSON true is written as "True" with a capital letter, and the number 0 above is sent
    // although it is zero.
    EXPECT_EQ(request.params.find("flag")->second, "True");
    // A list becomes one "ids[]" pair for each item, so [1,2] gives two. A map inside a list is
    // flattened with its index and key, as in "nested[0][k]".
    EXPECT_EQ(request.params.count("ids[]"), 2u);
    EXPECT_EQ(request.params.find("nested[0][k]")->second, "v");
    EXPECT_EQ(request.params.find("timestamp")->second, "1");
    EXPECT_NE(request.Header("timestamp"), "1") << "the header's time, not the parameter";
    EXPECT_EQ(request.Header("Authorization"), "token-value");
    EXPECT_EQ(request.Header("from"), "10");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
}

TEST_F(HttpStackTest, HeaderSetsHaveTheirFieldsInWireOrder) {
    // A HeaderMap is walked in its own order, so comparing the name lists checks the sequence as
    // well as the set.
    auto names = [](const HeaderMap& headers) {
        std::vector<std::string> out;
        for (const auto& [name, value] : headers)
            out.push_back(name);
        return out;
    };
    // An empty token still produces an Authorization field. The next call passes nullopt and an
    // empty content type, and both fields are left out.
    EXPECT_EQ(names(HttpTool::GetRequestHeaders(nullptr, "application/json", std::string(""), false)),
              (std::vector<std::string>{"Content-Type", "from", "noise", "os", "did", "model", "version",
                                        "timestamp", "channel", "Authorization", "package-name", "language",
                                        "dlevel", "sign"}));
    EXPECT_EQ(names(HttpTool::GetRequestHeaders(nullptr, "", std::nullopt, false)),
              (std::vector<std::string>{"from", "noise", "os", "did", "model", "version", "timestamp",
                                        "channel", "package-name", "language", "dlevel", "sign"}));
    // The feedback set has fields of its own: "appid", "nonce" and "ts" appear, while "from",
    // "noise", "os", "model" and "timestamp" do not.
    EXPECT_EQ(names(HttpTool::GetFeedbackRequestHeader(nullptr, "application/json")),
              (std::vector<std::string>{"Content-Type", "appid", "did", "version", "channel", "package-name",
                                        "nonce", "ts", "language", "dlevel", "sign"}));
    const HeaderMap ping = HttpTool::GetEditorPingRequestHeaders();
    // Reading by position ties the value to its place: index 6 has to be the version and index 9
    // the empty Authorization.
    EXPECT_EQ(ping[6], (std::pair<std::string, std::string>{"version", "2022073004"}));
    EXPECT_EQ(ping[9], (std::pair<std::string, std::string>{"Authorization", ""}));
}

TEST_F(HttpStackTest, TheSignCoversTextsAndNumbersAndTheHeaderWins) {
    BusinessData params;
    params["zero"] = ParamValue::Int(0);
    params["amp"] = ParamValue::Text("x&y=z");
    params["flag"] = ParamValue::Bool(true);
    params["empty"] = ParamValue::Text("");
    params["list"] = ParamValue::List({ParamValue::Int(1)});
    params["did"] = ParamValue::Text("from-params");
    params["half"] = ParamValue::Double(0.5);
    const HeaderMap headers = {{"did", "D"}, {"timestamp", "T"}, {"channel", ""}, {"Content-Type", "a/b"}};
    // The signed text holds the pairs sorted by name, with raw values: "x&y=z" is not encoded. The
    // boolean, the list, the empty texts and Content-Type drop out, while zero stays as "0". `did`
    // exists on both sides, and the header's "D" replaces "from-params".
    EXPECT_EQ(HttpTool::GetPublicServerSignature(headers, &params, "key"),
              SHA256Tool::HmacSHA256("amp=x&y=z&did=D&half=0.5&timestamp=T&zero=0", "key"));

    const std::string a = HttpTool::GenerateCheckCodeNum();
    // Read between the two calls, so that the step of one is due to the second call alone.
    const int32_t sequence = HttpTool::m_sequence;
    const std::string b = HttpTool::GenerateCheckCodeNum();
    EXPECT_EQ(HttpTool::m_sequence, sequence + 1);
    for (const std::string& noise : {a, b}) {
        ASSERT_EQ(noise.size(), 6u);
        EXPECT_EQ(noise.find_first_not_of("0123456789"), std::string::npos);
    }
}

TEST_F(HttpStackTest, FeedbackPostsGoToTheFeedbackServerWithItsSignAndGzipBodies) {
    Outcome feedback, zipped;
    HttpTool::NewPost("/user/feedback/", feedback.Success(), feedback.Failed(), false, false,
                      Params(R"({"content":"hello","score":5,"ok":false})"));
    HttpTool::NewPost("/check_version/", zipped.Success(), zipped.Failed(), false, false,
                      Params(R"({"branch":"main"})"), std::nullopt, 0, true, /*gzip=*/true);
    // The two replies may come in either order, so the wait adds up both success counts.
    ASSERT_TRUE(StepUntil([&] { return feedback.successes.size() + zipped.successes.size() == 2; }));
    const auto posted = server->RequestsTo("/api/v1/user/feedback/");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted[0].signOk) << posted[0].signProblem;
    EXPECT_EQ(posted[0].Header("appid"), AppConfig::AppID);
    // The header set follows the path: both requests go through NewPost, but the feedback one
    // carries "appid" and has no "noise", for which Header gives an empty text.
    EXPECT_EQ(posted[0].Header("noise"), "");
    EXPECT_EQ(posted[0].body, R"({"content":"hello","score":5,"ok":false})");
    const auto gz = server->RequestsTo("/api/v1/check_version/");
    ASSERT_EQ(gz.size(), 1u);
    ASSERT_GE(gz[0].body.size(), 2u);
    // 0x1f 0x8b are the first two bytes of a gzip stream. The cast is needed because a signed char
    // would make 0x8b negative and the comparison fail.
    EXPECT_EQ(static_cast<unsigned char>(gz[0].body[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(gz[0].body[1]), 0x8b);
    // Zipping leaves the content type as it is; the field describes the JSON inside.
    EXPECT_EQ(gz[0].Header("Content-Type"), "application/json");
    EXPECT_TRUE(gz[0].signOk) << gz[0].signProblem;
}

// Where the wire loses a value's kind (a text "True", a map, a bracketed or
// empty key, a one-item list in a form) the server still accepts the
// client's correct sign.
TEST_F(HttpStackTest, CorrectlySignedRequestsWithAmbiguousValuesAreAccepted) {
    const char* params[] = {
        R"({"t":"True","n":1})",
        R"({"f":"False"})",
        R"({"m":{"a":1,"b":"x"},"s":"y"})",
        R"({"a[b":"x","c":"d"})",
        R"({"":"empty key"})",
        R"({"l":["one"],"t":"True"})",
        R"({"l":["x","y"],"m":{"k":[1]}})",
    };
    for (const char* json : params) {
        SCOPED_TRACE(json);
        // Empties the server's record, so that the counts of one below refer to this round's
        // parameters alone.
        server->ClearRequests();
        Outcome get;
        HttpTool::NewGet("/check_version/", get.Success(), get.Failed(), false, false, Params(json));
        ASSERT_TRUE(StepUntil([&] { return !get.successes.empty() || !get.failures.empty(); }));
        const auto gets = server->RequestsTo("/api/v1/check_version/");
        ASSERT_EQ(gets.size(), 1u);
        EXPECT_TRUE(gets[0].signOk) << gets[0].signProblem << " " << gets[0].query;

        int keys = 0, errors = 0;
        // The same parameters go out a second time as form fields of an upload, since the query
        // and the form lose the kind of a value in different ways.
        HttpTool::NewUpload(
            {{"face.png", std::string("\x89PNG", 4)}}, UploadType::Report, Params(json),
            [&](const std::string&) { ++keys; }, [&] { ++errors; });
        ASSERT_TRUE(StepUntil([&] { return keys + errors > 0; }));
        const auto uploads = server->RequestsTo("/api/v1/upload/oss/");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_TRUE(uploads[0].signOk) << uploads[0].signProblem;
        EXPECT_EQ(keys, 1);
    }
}

TEST_F(HttpStackTest, AWrongSignGetsTheErrorEnvelope) {
    KeyStore::Instance().SetOverrideFile({});  // the client falls back to a key file that does not exist
    setenv("TESSEL_KEYS_FILE", "/nonexistent/keys.json", 1);
    Outcome outcome;
    HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, false);
    ASSERT_TRUE(StepUntil([&] { return !outcome.failures.empty(); }));
    // The variable belongs to the whole process, so it is removed once the reply is in; left set,
    // it would reach the tests that run afterwards.
    unsetenv("TESSEL_KEYS_FILE");
    EXPECT_EQ(outcome.failures[0].code, TesselDev::DevServer::SIGN_ERROR_CODE);
    // The request did arrive and was judged, so the failure above is the server's answer and not a
    // local refusal to send. at() throws if there is no record, where [] would be undefined.
    EXPECT_FALSE(server->RequestsTo("/api/v1/batch/init/").at(0).signOk);
}

// A reply that has arrived is handled in the next frame: the engine client's
// completion runs in the player's frame and the manager's one hop through the
// main-thread queue is drained in the same frame. Sequential requests, as the
// start-up road makes them, cost one frame each.
TEST_F(HttpStackTest, AnArrivedReplyIsDeliveredWithinOneFrame) {
    // Three requests in a row show that each costs one frame, not just the first.
    for (int i = 0; i < 3; ++i) {
        Outcome outcome;
        HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, false,
                         Params("{\"i\":" + std::to_string(i) + "}"));
        // No frame runs while the reply travels.
        ASSERT_TRUE(TesselTest::PollUntil([] { return Engine::Http::Client::Shared().HasWaiting(); },
                                          "the reply to reach the client"));
        StepStill(1);
        ASSERT_EQ(outcome.successes.size(), 1u) << "request " << i << " needed more than one frame";
        EXPECT_TRUE(outcome.failures.empty());
    }
}

TEST_F(HttpStackTest, ASecondSendOfARequestInFlightIsDropped) {
    // Holding the first reply back keeps the message in flight while it is sent a second time.
    server->SetFailure("/api/v1/batch/init/", Failure::Hold, 1);
    // Built by hand, so that one and the same message object can be passed to the manager twice.
    auto message = std::make_shared<HttpRequestMessageGet>();
    Outcome outcome;
    message->url = "/batch/init/";
    message->successCallback = outcome.Success();
    message->Request(message, false);
    Manager().SendRequest(message, Engine::Http::Method::Get, nullptr, nullptr);
    EXPECT_EQ(Manager().SendRequests().size(), 1u);
    // The dropped send does not count as a try either.
    EXPECT_EQ(message->requestNum, 1);
    // The held reply is released only after the server has the request; a release before that
    // would find nothing to let go.
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
    server->ReleaseStalls();
    ASSERT_TRUE(StepUntil([&] { return !outcome.successes.empty(); }));
    // Counted at the server after the reply is in: a second send that had only been delayed would
    // show up here.
    EXPECT_EQ(server->CountRequests("/api/v1/batch/init/"), 1u);
}

TEST_F(HttpStackTest, RetriesWithoutAReplySendFourTimesAndReportEachFailure) {
    // Without a count the failure applies to every request until it is cleared.
    server->SetFailure("/api/v1/batch/init/", Failure::Refuse);
    Outcome outcome;
    std::vector<int> timeOuts;  // the time-out the next send takes
    const int first = HttpServerManager::TIME_OUT;
    HttpTool::NewGet(
        "/batch/init/", nullptr,
        [&](int32_t code, const std::string& message, const std::string& detail) {
            outcome.failures.push_back({code, message, detail});
            timeOuts.push_back(HttpServerManager::TIME_OUT);
        },
        false, false, {}, std::nullopt, 3);
    // One first send and three retries make four failures. Idle() is needed as well, because the
    // fourth report alone does not say that nothing is queued any more.
    ASSERT_TRUE(StepUntil([&] { return outcome.failures.size() == 4 && Idle(); }));
    // Gives a fifth send the frames to show itself before the counts are checked.
    Step(3);
    EXPECT_EQ(server->CountRequests("/api/v1/batch/init/"), 4u);
    EXPECT_EQ(outcome.failures.size(), 4u);
    EXPECT_EQ(outcome.failures[0].code, HttpServerManager::ERROR_CODE);
    EXPECT_EQ(outcome.failures[0].message, "Connection Failed");
    EXPECT_EQ(first, 15);
    // The time-out is already 60 when the first failure is reported, so it is raised from 15
    // before the callback runs. It is one value shared by the requests and not a setting of this
    // one.
    EXPECT_EQ(timeOuts, (std::vector<int>{60, 60, 60, 60}));
    // Without showError the request is given up after its last try: nothing is kept for a later
    // resend and no tip appears.
    EXPECT_TRUE(Manager().FailedRequests().empty());
    EXPECT_EQ(Views().Count(ShownView::Kind::Tip), 0u);
}

TEST_F(HttpStackTest, AnEnvelopeErrorShowsItsMessageAsATipUnlessItsCodeIsTheQuietOne) {
    struct Case {
        int code;
        bool tip;
    } cases[] = {{7, true}, {140101, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        server->SetReplyData("/api/v1/batch/init/", "{}", c.code, "told");
        // The recorded views are shared by both rounds, so a round is measured by what it adds:
        // code 7 adds one tip, code 140101 none.
        const size_t before = Views().Count(ShownView::Kind::Tip);
        Outcome outcome;
        HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, true, {}, std::nullopt,
                         3);
        // Idle() also makes sure that this round's request is gone before the next reply is set.
        ASSERT_TRUE(StepUntil([&] { return !outcome.failures.empty() && Idle(); }));
        EXPECT_EQ(outcome.failures[0].code, c.code);
        EXPECT_EQ(Views().Count(ShownView::Kind::Tip), before + (c.tip ? 1 : 0));
        if (c.tip) {
            EXPECT_EQ(Views().Last(ShownView::Kind::Tip)->content, "told");
        }
    }
}

TEST_F(HttpStackTest, WithShowErrorTheRequestIsKeptAfterSevenSendsAndRetrySendsItAgain) {
    server->SetFailure("/api/v1/batch/init/", Failure::Refuse);
    Outcome outcome;
    HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, true, {}, std::nullopt, 3);
    // The same retry count of 3 gave four sends without showError; with it the request goes out
    // seven times before it is put aside.
    ASSERT_TRUE(StepUntil([&] { return outcome.failures.size() == 7 && Idle(); }));
    Step(3);
    EXPECT_EQ(server->CountRequests("/api/v1/batch/init/"), 7u);
    // The request stays in this list after its tries, and that is where ResendFailedMessage finds
    // it.
    ASSERT_EQ(Manager().FailedRequests().size(), 1u);
    EXPECT_EQ(Views().Count(ShownView::Kind::Tip), 7u) << "each failure's message as a tip";
    EXPECT_EQ(Views().Last(ShownView::Kind::Tip)->content, "Connection Failed");

    server->ClearFailures();
    Manager().ResendFailedMessage();  // what every "Retry" runs
    ASSERT_TRUE(StepUntil([&] { return !outcome.successes.empty(); }));
    EXPECT_EQ(server->CountRequests("/api/v1/batch/init/"), 8u);
    // A success puts the shared time-out back from 60 to 15, so later requests do not inherit the
    // longer wait.
    EXPECT_EQ(HttpServerManager::TIME_OUT, 15);
}

// The download watchdog's pass over the HTTP lists, with the client's
// composition of the net layer: frames are stepped, so the client's own
// time-out (in real time) never fires within the test.
TEST_F(HttpStackTest, TheDownloadWatchdogAbortsAStalledRequestAndTheRotationSendsItAgain) {
    server->SetFailure("/api/v1/batch/init/", Failure::Stall, 1);
    Outcome outcome;
    HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, false, {}, std::nullopt, 3);
    // Only once the server has the request is it really in flight; the clock must not be moved
    // before that.
    ASSERT_TRUE(StepUntil([&] { return server->CountRequests("/api/v1/batch/init/") == 1; }));
    // The component is added by the test and its update() is called directly, so the pass runs at
    // a known point after each jump of the clock.
    auto* watchdog = root->gameObject()->AddComponent<DownLoaderMgr>();
    // In flight for less than the time-out: left alone.
    StepSeconds(DownLoaderMgr::CHECK_INTERVAL + 1);
    watchdog->update();
    Step(10);
    EXPECT_EQ(server->CountRequests("/api/v1/batch/init/"), 1u);
    EXPECT_TRUE(outcome.successes.empty());
    // Past the time-out: aborted, and the retry rotation sends it again.
    StepSeconds(HttpServerManager::TIME_OUT);
    watchdog->update();
    ASSERT_TRUE(StepUntil([&] { return !outcome.successes.empty(); }, "the request sent again"));
    // Only the first request was set to stall: the aborted one and its resend make two.
    EXPECT_EQ(server->CountRequests("/api/v1/batch/init/"), 2u);
    EXPECT_EQ(outcome.failures.size(), 1u) << "the aborted attempt is reported, as every failed attempt is";
}

// A request kept after its tries is sent again by the watchdog's pass once
// nothing is in flight, not only by a "Retry".
TEST_F(HttpStackTest, TheDownloadWatchdogSendsAKeptRequestAgainOnceNothingIsInFlight) {
    server->SetFailure("/api/v1/batch/init/", Failure::Refuse, 1);
    Outcome outcome;
    // With no retries and showError on, a single refusal is enough to put the request among the
    // kept ones.
    HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, true, {}, std::nullopt, 0);
    ASSERT_TRUE(StepUntil([&] { return outcome.failures.size() == 1 && Idle(); }));
    ASSERT_EQ(Manager().FailedRequests().size(), 1u);
    auto* watchdog = root->gameObject()->AddComponent<DownLoaderMgr>();
    StepSeconds(DownLoaderMgr::CHECK_INTERVAL + 1);
    // Nothing calls ResendFailedMessage here, so the second send can only come from this pass.
    watchdog->update();
    ASSERT_TRUE(StepUntil([&] { return !outcome.successes.empty(); }, "the kept request sent again"));
    EXPECT_EQ(server->CountRequests("/api/v1/batch/init/"), 2u);
    // A kept request leaves the list when it is sent again; otherwise a later pass would send it
    // once more.
    EXPECT_TRUE(Manager().FailedRequests().empty());
}

TEST_F(HttpStackTest, AFirst403ResyncsTheServerTimeAndEarnsOneMoreTry) {
    // The fixed server time is far from the local clock, so a second send that still used the
    // local time would be recognised by its header.
    server->SetServerTime(1700000000);
    server->SetFailure("/api/v1/batch/init/", Failure::Forbidden, 1);
    Outcome outcome;
    HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, false);
    ASSERT_TRUE(StepUntil([&] { return !outcome.successes.empty(); }));
    EXPECT_EQ(server->CountRequests("/api/v1/batch/init/"), 2u);
    // The 403 is reported to the failure callback although the request goes on to succeed, so a
    // caller can get both callbacks for one request.
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].code, 403);
    EXPECT_EQ(TimeTool::ServerTime(), 1700000000);
    // Both sends are on record in order of arrival, so index 1 is the one made after the clock was
    // corrected.
    const auto sends = server->RequestsTo("/api/v1/batch/init/");
    // Only the first four digits are compared, so a few seconds passing between the two sends do
    // not matter.
    EXPECT_EQ(sends[1].Header("timestamp").substr(0, 4), "1700")
        << "the second send carries the server's clock";
}

TEST_F(HttpStackTest, UnreadableRepliesBecomeLocalCodes) {
    struct Case {
        Failure failure;
        int32_t code;
        const char* message;
    };
    const char* serverText = "Cannot connect to the server, please try again later.";
    // Naming Case in each element is necessary: a range-for cannot deduce a type from bare nested
    // braces. Bodies that cannot be read as JSON, foreign or cut short, give -2 with an empty
    // message. A 500 keeps its status and reason, while a 404 turns into -3 with the text meant
    // for the player.
    for (const Case& c : {Case{Failure::NotJson, -2, ""}, Case{Failure::Truncated, -2, ""},
                          Case{Failure::ServerError, 500, "Internal Server Error"},
                          Case{Failure::NotFound, -3, serverText}}) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        server->SetFailure("/api/v1/batch/init/", c.failure, 1);
        Outcome outcome;
        HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, false);
        // Waits for an empty queue, so that nothing left from this case can use up the single
        // failure set for the next one.
        ASSERT_TRUE(StepUntil([&] { return !outcome.failures.empty() && Idle(); }));
        EXPECT_EQ(outcome.failures[0].code, c.code);
        EXPECT_EQ(outcome.failures[0].message, c.message);
        if (c.code == -3) {
            EXPECT_EQ(outcome.failures[0].detail, serverText);
        }
        EXPECT_TRUE(outcome.successes.empty());
    }
}

TEST_F(HttpStackTest, TheConnectionFailedWindowRetriesOrCancelsOnce) {
    // Two failures, one for each of the two requests, so the resends after "Retry" succeed.
    server->SetFailure("/api/v1/batch/init/", Failure::NotJson, 2);
    Outcome first, second;
    // The lambda copies the pointer `outcome`; a reference to the loop variable would dangle once
    // the loop moves on.
    for (Outcome* outcome : {&first, &second})
        HttpTool::NewGet("/batch/init/", outcome->Success(), outcome->Failed(), true, true, {}, std::nullopt,
                         0, true, [outcome] { ++outcome->cancels; });
    ASSERT_TRUE(StepUntil([&] { return Views().Count(ShownView::Kind::PromptBox) == 2; }));
    // Takes the first recorded view if it is a prompt box and the last prompt box otherwise. It is
    // a copy, so it stays usable whatever a button press adds to the record.
    const ShownView cancelWindow = Views().ShownViews()[0].kind == ShownView::Kind::PromptBox
                                       ? Views().ShownViews()[0]
                                       : *Views().Last(ShownView::Kind::PromptBox);
    EXPECT_EQ(cancelWindow.title, "Connection failed!");
    EXPECT_EQ(cancelWindow.content, "program exception");
    ASSERT_EQ(cancelWindow.buttons.size(), 2u);
    EXPECT_EQ(cancelWindow.buttons[1].text, "Cancel");
    cancelWindow.buttons[1].Press();
    // Only the request whose window was used is cancelled; the other one's callback stays silent.
    EXPECT_EQ(first.cancels + second.cancels, 1);

    // "Retry" sends every kept request again.
    Views().Last(ShownView::Kind::PromptBox)->buttons[0].Press();
    ASSERT_TRUE(StepUntil([&] { return first.successes.size() + second.successes.size() == 2; }));
    // Two first sends and two resends. The cancelled request is among the resent ones: "Cancel"
    // ran its callback but did not take it out of the kept list.
    EXPECT_EQ(server->CountRequests("/api/v1/batch/init/"), 4u);
    EXPECT_EQ(first.cancels + second.cancels, 1);
    EXPECT_FALSE(Views().CircleShowing());
}

TEST_F(HttpStackTest, OfflineRequestsFailAtOnceOrAfterThePromptDuringStartUp) {
    Engine::Network::SetReachability(Engine::NetworkReachability::NotReachable);
    root->isStartLoading = false;
    Outcome get, post;
    HttpTool::NewGet("/batch/init/", get.Success(), get.Failed(), false, false);
    HttpTool::NewPost("/check_version/", post.Success(), post.Failed(), false, false);
    // No frame has been stepped since the calls, so outside start-up the failure comes from within
    // NewGet and NewPost themselves. GET reports -5 and POST -1.
    ASSERT_EQ(get.failures.size(), 1u);
    EXPECT_EQ(get.failures[0].code, -5);
    EXPECT_EQ(get.failures[0].message, "Network Unavailable!");
    EXPECT_EQ(get.failures[0].detail, "");
    ASSERT_EQ(post.failures.size(), 1u);
    EXPECT_EQ(post.failures[0].code, -1);

    root->isStartLoading = true;
    Outcome loading;
    HttpTool::NewGet("/batch/init/", loading.Success(), loading.Failed(), false, false);
    const ShownView* prompt = Views().Last(ShownView::Kind::PromptBoxOneButton);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title, "Network Unavailable!");
    ASSERT_EQ(prompt->buttons.size(), 1u);
    EXPECT_EQ(prompt->buttons[0].text, "Retry");
    // During start-up the failure waits behind the prompt: nothing at 2.8 s, one failure by 2.8 +
    // 0.4 = 3.2 s. The prompt's button is not pressed, so the delay alone triggers it.
    StepSeconds(2.8);
    EXPECT_TRUE(loading.failures.empty());
    StepSeconds(0.4);
    ASSERT_EQ(loading.failures.size(), 1u);
    EXPECT_EQ(loading.failures[0].code, -5);
    // Nothing reached the server; the offline check comes before the send.
    EXPECT_EQ(server->Requests().size(), 0u);
}

TEST_F(HttpStackTest, LeavingAViewRemovesItsRequestsWithTheNoticeWhenAsked) {
    // Stalled replies keep the requests in flight, so they are still in the list when their view
    // is left.
    server->SetFailure("/api/v1/batch/init/", Failure::Stall);
    // A request belongs to the view whose name is set when it is made: the next two go to "A", the
    // third to "B".
    Views().viewStateName = "A";
    Outcome quiet, notified, other;
    HttpTool::NewGet("/batch/init/", quiet.Success(), quiet.Failed(), false, false);
    // The last argument asks for a notice on removal; it is the only difference from the request
    // above.
    HttpTool::NewGet("/batch/init/", notified.Success(), notified.Failed(), false, false, {}, std::nullopt, 0,
                     true, nullptr, true);
    Views().viewStateName = "B";
    HttpTool::NewGet("/batch/init/", other.Success(), other.Failed(), false, false);
    EXPECT_EQ(Manager().SendRequests().size(), 3u);
    HttpTool::RemoveKeepingQueue("A");
    // Two of the three belonged to "A", so the one made under "B" is left.
    EXPECT_EQ(Manager().SendRequests().size(), 1u);
    EXPECT_TRUE(quiet.failures.empty());
    ASSERT_EQ(notified.failures.size(), 1u);
    // Only the request that asked for it hears of its removal, with code -4 and the same number as
    // its message.
    EXPECT_EQ(notified.failures[0].code, -4);
    EXPECT_EQ(notified.failures[0].message, "-4");
    HttpTool::RemoveKeepingQueue("B", true);
    EXPECT_TRUE(Manager().SendRequests().empty());
    // Frames for late completions of the removed requests; none of them may reach a callback any
    // more.
    Step(5);
    EXPECT_TRUE(other.failures.empty());
}

TEST_F(HttpStackTest, ClosedTrafficSendsNothing) {
    HttpTool::set_open(false);
    Outcome outcome;
    HttpTool::NewGet("/batch/init/", outcome.Success(), outcome.Failed(), false, false);
    HttpTool::NewPost("/batch/init/", outcome.Success(), outcome.Failed(), false, false);
    Step(3);
    // The switch is static, so it is opened again before the checks and the tests that follow can
    // send.
    HttpTool::set_open(true);
    EXPECT_TRUE(Manager().SendRequests().empty());
    // Closed traffic is silent: unlike the offline case, not even the failure callback runs.
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(HttpStackTest, NewUploadSendsItsFilesAndType) {
    std::vector<std::string> keys;
    int errors = 0;
    HttpTool::NewUpload(
        {{"face.png", std::string("\x89PNG", 4)}}, UploadType::Report, Params(R"({"story":"7"})"),
        [&](const std::string& key) { keys.push_back(key); }, [&] { ++errors; });
    ASSERT_TRUE(StepUntil([&] { return !keys.empty() || errors > 0; }));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "uploads/face.png");
    const auto sent = server->RequestsTo("/api/v1/upload/oss/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].signOk) << sent[0].signProblem;
    // Indexed by field name for the checks below; if a name came twice, the last part would win.
    std::map<std::string, TesselDev::FormPart> parts;
    for (const auto& part : sent[0].form)
        parts[part.name] = part;
    // The upload type travels as its number in text form, as one more form field beside the
    // parameters.
    EXPECT_EQ(parts["type"].content, "2003");
    EXPECT_EQ(parts["story"].content, "7");
    EXPECT_EQ(parts["files[]"].fileName, "face.png");
    EXPECT_EQ(parts["files[]"].content, std::string("\x89PNG", 4));
}

TEST_F(HttpStackTest, TokensKeysAndSignsNeverReachTheLog) {
    std::vector<std::string> lines;
    // The listener refers to the local `lines`, so it has to be unsubscribed before the test ends.
    // Message and trace are joined, because a secret could turn up in either.
    const int id =
        Engine::Logger::Instance().Subscribe([&](const std::string& message, const std::string& trace,
                                                 Engine::LogType) { lines.push_back(message + trace); });
    // Both requests are made to fail in different ways, since error paths are where a request's
    // details are most likely to be logged.
    server->SetFailure("/api/v1/batch/init/", Failure::NotJson, 1);
    server->SetFailure("/api/v1/check_version/", Failure::Refuse, 1);
    Outcome a, b;
    HttpTool::NewGet("/batch/init/", a.Success(), a.Failed(), true, true, {}, std::string("secret-token-77"));
    HttpTool::NewPost("/check_version/", b.Success(), b.Failed(), true, true, {},
                      std::string("secret-token-77"));
    ASSERT_TRUE(StepUntil([&] { return !a.failures.empty() && !b.failures.empty(); }));
    Engine::Logger::Instance().Unsubscribe(id);
    std::vector<std::string> secrets = {"secret-token-77"};
    for (const char* name : {KeyNames::kHttpPubKey, KeyNames::kHttpSpmPubKey})
        secrets.push_back(KeyStore::Instance().GetText(name).value);
    // Signs differ from request to request, so they are collected from what the server received.
    for (const auto& request : server->Requests())
        secrets.push_back(request.Header("sign"));
    for (const auto& line : lines)
        for (const auto& secret : secrets) {
            // An empty text is found at position 0 of every line, so an unset key or a missing
            // sign would fail the test without any leak.
            if (!secret.empty()) {
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            }
        }
}

}  // namespace
}  // namespace TesselFrameWork
