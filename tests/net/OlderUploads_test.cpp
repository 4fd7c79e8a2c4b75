// The older upload manager: ten in flight, the rest deferred in order;
// removal by view; the looping uploads of HttpTool.Upload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetFixture.h"
#include "net/HttpServer.h"
#include "net/HttpTool.h"
#include "platform/http/HttpClient.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;

namespace TesselFrameWork {
namespace {

using TesselDev::Failure;

constexpr const char* kPath = "/api/v1/upload/oss/";

// Each upload carries a number that its callbacks record, so a test can tell which uploads ended,
// in what order and with what code.
class OlderUploadsTest : public TesselTest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        RecordingViews::InstallOn(root);
    }
    HttpServer& Older() { return *HttpServer::Get(); }
    // The number goes into both the file name and the parameters: n = 3 sends "f3.png" with
    // {"n":3}. `loop` is the delay in seconds before the upload repeats, and 0 sends it once;
    // needRemove ties it to the view that is current at the call.
    void Upload(int n, bool needRemove = false, float loop = 0) {
        HttpTool::Upload(
            "/upload/oss/", [this, n](const std::string&) { successes.push_back(n); },
            [this, n](int32_t code, const std::string&) {
                failures.push_back({n, code});
            },
            false, false, {{"f" + std::to_string(n) + ".png", "bytes"}},
            ParamValue::Text("{\"n\":" + std::to_string(n) + "}"), std::nullopt, nullptr, loop,
            UploadType::Head, needRemove);
    }
    std::vector<int> successes;
    std::vector<std::pair<int, int32_t>> failures;
};

TEST_F(OlderUploadsTest, TenGoOutAndTheRestFollowInArrivalOrder) {
    server->SetFailure(kPath, Failure::Hold);
    // The client's own limit per host has to be above ten here; a lower one would keep some
    // uploads from the server, and the wait for ten held requests would fail.
    Engine::Http::Client::Shared().SetMaxConnectionsPerHost(16);  // all ten reach the server
    for (int n = 0; n < 12; ++n)
        Upload(n);
    // Of the twelve uploads ten take the places and two wait: 10 + 2.
    EXPECT_EQ(Older().request_Num(), 10);
    EXPECT_EQ(Older().DeferredCount(), 2u);
    ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 10; }));
    // The failure is cleared before the held replies go, because the two deferred uploads start as
    // places come free and would otherwise be held in turn.
    server->ClearFailures();
    server->ReleaseStalls();
    ASSERT_TRUE(StepUntil([&] { return successes.size() == 12; }));
    EXPECT_EQ(Older().request_Num(), 0);
    const auto sent = server->RequestsTo(kPath);
    ASSERT_EQ(sent.size(), 12u);
    for (const auto& request : sent) {
        EXPECT_TRUE(request.signOk) << request.signProblem;
        EXPECT_EQ(request.Header("Content-Type").rfind("multipart/form-data", 0), 0u);
    }
}

TEST_F(OlderUploadsTest, LeavingAViewAbortsItsUploadsAndFreesTheirPlacesOnce) {
    RecordingViews::Shared().viewStateName = "A";
    // The view name is read when the upload is made, so this one belongs to "A" although "B" is
    // current when it ends.
    Upload(100, /*needRemove=*/true);  // completes while another view is current
    RecordingViews::Shared().viewStateName = "B";
    ASSERT_TRUE(StepUntil([&] { return successes.size() == 1; }));
    EXPECT_EQ(Older().RegisteredCount("A"), 1u) << "still registered under its own view";

    server->SetFailure(kPath, Failure::Hold);
    RecordingViews::Shared().viewStateName = "C";
    for (int n = 0; n < 10; ++n)
        Upload(n, /*needRemove=*/true);
    EXPECT_EQ(Older().request_Num(), 10);
    // The upload is still listed under "A" but gave its place back when it finished. Giving it
    // back a second time would drop the count to 9, and Upload(10) below would go out as an
    // eleventh instead of being deferred.
    HttpTool::RemoveKeepingQueue("A");  // the finished upload holds no place
    EXPECT_EQ(Older().request_Num(), 10);
    Upload(10);
    EXPECT_EQ(Older().DeferredCount(), 1u) << "the limit of ten still holds";

    // Ten places come free and the one waiting upload takes one, so the count goes from 10 to 0 to
    // 1 within this call, before any frame runs.
    HttpTool::RemoveKeepingQueue("C");  // aborts the ten: the deferred upload goes out at once
    EXPECT_EQ(Older().request_Num(), 1);
    EXPECT_EQ(Older().DeferredCount(), 0u);
    server->ClearFailures();
    server->ReleaseStalls();
    ASSERT_TRUE(StepUntil([&] { return successes.size() == 2; }));
    // A few more frames give a stray callback of an aborted upload the chance to show up before
    // the lists are compared.
    Step(5);
    EXPECT_EQ(successes, (std::vector<int>{100, 10}));
    EXPECT_TRUE(failures.empty()) << "aborted uploads call nothing";
}

TEST_F(OlderUploadsTest, LoopingUploadsRepeatAfterTheirDelayAndAt404AtOnce) {
    Upload(1, false, 5.0f);
    ASSERT_TRUE(StepUntil([&] { return successes.size() == 1; }));
    // 4.5 s is short of the 5 s delay, so there is still one request; the next second brings the
    // clock to 5.5 s and the second round is due.
    StepSeconds(4.5);
    EXPECT_EQ(server->CountRequests(kPath), 1u);
    StepSeconds(1);
    ASSERT_TRUE(StepUntil([&] { return successes.size() == 2; }));

    server->SetFailure(kPath, Failure::NotFound);
    StepSeconds(5.5);  // the next round, its delay after the second success; a 404 repeats at once
    // The frames of this wait last no game time, so three failures can only gather if a 404
    // repeats without its 5 s delay.
    ASSERT_TRUE(StepUntil([&] { return failures.size() >= 3; }));
    EXPECT_EQ(failures[0].second, 404);
    HttpTool::set_open(false);  // ends the loop
    Step(5);
    // The switch is static and outlives the test, so it has to be turned on again for the tests
    // that follow.
    HttpTool::set_open(true);
}

TEST_F(OlderUploadsTest, FailuresWithoutAReplyRaiseTheTimeOutUntilASuccess) {
    // Only the first request is refused, so Upload(1) fails with -1, the code for no reply at all,
    // and raises the time-out to 60. Upload(2) gets its answer and brings it back to 15.
    server->SetFailure(kPath, Failure::Refuse, 1);
    Upload(1);
    ASSERT_TRUE(StepUntil([&] { return failures.size() == 1; }));
    EXPECT_EQ(failures[0].second, -1);
    EXPECT_EQ(HttpServer::TIME_OUT, 60);
    Upload(2);
    ASSERT_TRUE(StepUntil([&] { return successes.size() == 1; }));
    EXPECT_EQ(HttpServer::TIME_OUT, 15);
}

}  // namespace
}  // namespace TesselFrameWork
