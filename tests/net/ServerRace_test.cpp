// The server race: probes to every base at once, the first good one wins;
// error events, the all-failed prompt and the 45 s watchdog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetFixture.h"
#include "net/HttpServerManager.h"
#include "net/HttpTool.h"
#include "net/StaticServer.h"
#include "platform/http/HttpClient.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;
using TesselTest::ShownView;

namespace TesselFrameWork {
namespace {

using TesselDev::Failure;

// The recording views stand in for the real ones on the root: prompts are kept as data whose
// buttons a test can press, and their counts add up over the whole test.
class ServerRaceTest : public TesselTest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        RecordingViews::InstallOn(root);
    }
    // The base of a server that no longer listens: connections are refused.
    std::string RefusingBase() {
        // Taking the address of a server that really ran gives a well-formed base on which nothing
        // listens any more, so a probe there fails at once instead of waiting for a time-out.
        auto gone = MakeServer();
        const std::string base = gone->BaseUrl();
        gone->Stop();
        return base;
    }
    const std::vector<StaticServer::ApiErrorEvent>& Events() { return StaticServer::ReportedApiErrors(); }
    RecordingViews& Views() { return RecordingViews::Shared(); }
};

TEST_F(ServerRaceTest, TheFirstGoodReplyWinsAndOnlyTheBadReplyIsReported) {
    const std::string refusing = RefusingBase();
    auto codeOne = MakeServer();
    // This server answers properly over HTTP but with envelope code 1, which the race has to treat
    // as a failure.
    codeOne->SetReplyData("/ping.json", "", 1, "maintenance");
    server->SetFailure("/ping.json", Failure::Hold, 1);  // the winner answers last

    std::vector<std::string> winners;
    HttpTool::GetServerAddress(
        {refusing, codeOne->BaseUrl(), server->BaseUrl()},
        [&](const std::string& base) { winners.push_back(base); }, "/ping.json");
    // Waits until both losers are counted and the good probe has reached the server, so that the
    // winner is sure to answer last.
    ASSERT_TRUE(StepUntil([&] { return HttpServerManager::failedCount == 2 && server->HeldCount() == 1; }));
    server->ReleaseStalls();
    ASSERT_TRUE(StepUntil([&] { return !winners.empty(); }));

    EXPECT_EQ(winners, (std::vector<std::string>{server->BaseUrl()}));
    // Two probes failed but there is one event: the refused connection only raised failedCount,
    // while the reply with code 1 was also reported.
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].url, codeOne->BaseUrl() + "/ping.json");
    EXPECT_EQ(Events()[0].errorcode, 1);
    EXPECT_EQ(Events()[0].errmsg, "server error!");
    const auto probes = server->RequestsTo("/ping.json");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].Header("sign"), "") << "probes are not signed";
    EXPECT_EQ(probes[0].Header("Content-Type"), "application/json");

    // The watchdog went with the win.
    StepSeconds(HttpTool::CHECK_TIME_OUT + 1);
    // The clock is now a second past the limit, so a watchdog that was still running would have
    // added an event and a prompt.
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(Views().Count(ShownView::Kind::NetworkError), 0u);
    EXPECT_EQ(winners.size(), 1u);
    codeOne->Stop();
}

TEST_F(ServerRaceTest, AWaveWhoseProbesAllFailShowsTheSingleButtonRetry) {
    const std::vector<std::string> bases = {RefusingBase(), RefusingBase()};
    // With two bases, a check of this total against the number of probes would see 7 instead of 2
    // and miss the end of the wave.
    HttpServerManager::failedCount = 5;  // left over from an earlier race: the prompt still comes
    std::vector<std::string> winners;
    HttpTool::GetServerAddress(
        bases, [&](const std::string& base) { winners.push_back(base); }, "/ping.json");
    ASSERT_TRUE(StepUntil([&] { return Views().Count(ShownView::Kind::NetworkError) == 1; }));
    // Two probes were refused, yet there is a single event. It speaks for the race as a whole,
    // which is why its url is the bare path without a base.
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].url, "/ping.json");
    EXPECT_EQ(Events()[0].errorcode, 404);
    EXPECT_EQ(Events()[0].errmsg, "Failed to get server address");
    const ShownView* prompt = Views().Last(ShownView::Kind::NetworkError);
    ASSERT_EQ(prompt->buttons.size(), 1u);
    EXPECT_EQ(prompt->buttons[0].text, "Retry");

    // "Retry" probes every base again, with the long time-out.
    prompt->buttons[0].Press();
    // Checked before any frame runs: the press itself raises the time-out and starts the new
    // wave's count at 0.
    EXPECT_EQ(HttpServerManager::TIME_OUT, 60);
    EXPECT_EQ(HttpServerManager::failedCount, 0);
    // The count includes the first prompt, so 2 means that the second wave failed as well and
    // asked again.
    ASSERT_TRUE(StepUntil([&] { return Views().Count(ShownView::Kind::NetworkError) == 2; }));
    EXPECT_TRUE(winners.empty());
}

TEST_F(ServerRaceTest, TheWatchdogEndsARaceThatFindsNoServerIn45Seconds) {
    // A stalled probe neither answers nor fails, so nothing but the watchdog can end this race.
    server->SetFailure("/ping.json", Failure::Stall);
    std::vector<std::string> winners;
    HttpTool::GetServerAddress(
        {server->BaseUrl()}, [&](const std::string& base) { winners.push_back(base); }, "/ping.json");
    ASSERT_TRUE(StepUntil([&] { return server->CountRequests("/ping.json") == 1; }));
    // Puts up a waiting circle so that the test can see the watchdog take it down.
    Views().PopCircleView({}, -1);
    // 44 s pass without a prompt, and two more bring the clock to 46 s, past the limit of 45. The
    // wait for the probe above used up none of this, as its frames last no time.
    StepSeconds(HttpTool::CHECK_TIME_OUT - 1);
    EXPECT_EQ(Views().Count(ShownView::Kind::NetworkError), 0u);
    StepSeconds(2);
    ASSERT_EQ(Views().Count(ShownView::Kind::NetworkError), 1u);
    EXPECT_FALSE(Views().CircleShowing());
    EXPECT_EQ(Engine::Http::Client::Shared().InFlight(), 0u) << "every request aborted";
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].errorcode, 404);

    // Its "Retry" starts a new race, with a new watchdog.
    server->ClearFailures();
    Views().Last(ShownView::Kind::NetworkError)->buttons[0].Press();
    ASSERT_TRUE(StepUntil([&] { return !winners.empty(); }));
    EXPECT_EQ(winners[0], server->BaseUrl());
    StepSeconds(HttpTool::CHECK_TIME_OUT + 1);
    // Still the one prompt from the first race: the new watchdog ended when the retry found its
    // server.
    EXPECT_EQ(Views().Count(ShownView::Kind::NetworkError), 1u);
}

}  // namespace
}  // namespace TesselFrameWork
