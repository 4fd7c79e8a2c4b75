/*
 * Checks the record that tracks one load: its clamped progress, its callbacks, and the ways it
 * counts as done, which are full progress, an error or a time-out. Asking is not passive, since
 * IsError, IsTimeout and IsDone run the matching callback each time they find the condition. Time
 * comes from the shared engine clock, which the fixture resets around each test.
 */
#include "resources/progress/Progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/ClockState.h"

using TesselFrameWork::IProgress;
using TesselFrameWork::Progress;

namespace {

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override { Engine::ClockState::Get().Reset(); }
    void TearDown() override { Engine::ClockState::Get().Reset(); }
    // Moves the clock by hand, so time-outs are tested without waiting.
    void AdvanceRealtime(double seconds) {
        auto& clock = Engine::ClockState::Get().realtimeSinceStartup;
        clock = clock.load() + seconds;
    }
};

TEST_F(ProgressTest, UpdateProgressClampsStoresAndReports) {
    std::vector<float> reported;
    Progress<int> p(30.0f, [&](float v) { reported.push_back(v); });
    // Each row is input and expected value. NaN needs its own row because it fails every ordered
    // comparison, so a clamp made of plain comparisons could let it through.
    const float cases[][2] = {
        {1.5f, 1.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.4f, 0.4f}};
    for (const auto& c : cases) {
        p.UpdateProgress(c[0]);
        EXPECT_EQ(p.progress(), c[1]);
        EXPECT_EQ(reported.back(), c[1]);
    }
    EXPECT_EQ(reported.size(), 4u);
}

TEST_F(ProgressTest, ZeroedRecordIsDoneAndTimedOutAtOnce) {
    Progress<std::string> zeroed;
    EXPECT_TRUE(zeroed.IsDone());
    EXPECT_TRUE(zeroed.IsTimeout());
    EXPECT_FALSE(zeroed.DoSucCallback("x"));
}

TEST_F(ProgressTest, TimeoutFromTheIntervalOnCallingBackEachTime) {
    // Starting at 100 shows that the time-out counts from the making of the record: 129.5 is 29.5
    // seconds in and too early, 130 is exactly 30 and already timed out.
    AdvanceRealtime(100.0);
    int timeouts = 0;
    Progress<int> p(30.0f, nullptr);
    p.timeoutCallback = [&] { ++timeouts; };
    AdvanceRealtime(29.5);
    EXPECT_FALSE(p.IsTimeout());
    EXPECT_FALSE(p.IsDone());
    EXPECT_EQ(timeouts, 0);
    AdvanceRealtime(0.5);
    EXPECT_TRUE(p.IsTimeout());
    EXPECT_TRUE(p.isExecuteException());
    EXPECT_TRUE(p.IsTimeout());
    EXPECT_EQ(timeouts, 2);
    EXPECT_TRUE(p.IsDone());  // through the time-out
    EXPECT_EQ(timeouts, 3);
}

TEST_F(ProgressTest, ErrorTextCallsTheErrorCallback) {
    Progress<int> p(30.0f, nullptr);
    std::vector<std::string> errors;
    p.erroCallback = [&](const std::string& e) { errors.push_back(e); };
    EXPECT_FALSE(p.IsError());
    EXPECT_TRUE(errors.empty());
    p.setError("assetBundle为空");
    EXPECT_TRUE(p.IsError());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "assetBundle为空");
    EXPECT_TRUE(p.IsDone());
    // IsDone looks at the error as well, which makes the second call.
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(ProgressTest, DoneClearsTheExceptionMarkOnceProgressReachesItsMaximum) {
    // An interval of 0 is over at once, so the first IsDone sets the mark. Full progress then
    // clears it, although the interval is still over.
    Progress<int> p(0.0f, nullptr);
    p.timeoutCallback = [] {};
    EXPECT_TRUE(p.IsDone());  // timed out
    EXPECT_TRUE(p.isExecuteException());
    p.UpdateProgress(1.0f);
    EXPECT_TRUE(p.IsDone());
    EXPECT_FALSE(p.isExecuteException());
}

TEST_F(ProgressTest, CopiesReportOnlyThroughCallbacks) {
    int got = 0;
    Progress<int> original;
    original.set_sucCallback([&](int v) { got = v; });
    // Copied after the callback is set, so the copy carries it; progress belongs to each copy.
    Progress<int> copy = original;  // what a loader is handed
    IProgress<int>& view = copy;
    view.UpdateProgress(1.0f);
    EXPECT_TRUE(view.DoSucCallback(42));
    EXPECT_EQ(got, 42);
    EXPECT_EQ(original.progress(), 0.0f);  // the requester's own record is untouched
}

}  // namespace
