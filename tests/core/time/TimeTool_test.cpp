/*
 * Checks the conversions between Unix seconds, DateTime values and local time text, and the server
 * clock that TimeTool carries forward from a recorded response. That clock adds elapsed uptime to
 * the recorded time, and the tests set the uptime by hand, so nothing has to wait. Zone tests
 * change the TZ variable of the whole process, which the fixture puts back along with the static
 * state. Where the real clock is read, the result is bracketed between two NowUnix calls, because
 * a second may pass in between.
 */
#include "core/time/TimeTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/time/ClockState.h"

using TesselFrameWork::DateTime;
using TesselFrameWork::DateTimeKind;
using TesselFrameWork::TextRef;
using TesselFrameWork::TimeTool;

namespace {

// Runs each test in a fresh state, in the time zone it names (POSIX TZ forms,
// which need no zone database: "CST-8" is UTC+8).
class TimeToolTest : public ::testing::Test {
  protected:
    // The value is copied into a string because a later setenv may invalidate the pointer from
    // getenv. An absent variable is stored as nullopt, which differs from an empty one.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        TimeTool::Reset();
        Engine::ClockState::Get().Reset();
    }
    void TearDown() override {
        if (savedTz_) {
            setenv("TZ", savedTz_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps the zone it last loaded, so it has to reread TZ after the variable
        // is restored.
        tzset();
        TimeTool::Reset();
        Engine::ClockState::Get().Reset();
    }
    static void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    static void SetUptime(double seconds) { Engine::ClockState::Get().realtimeSinceStartup = seconds; }

  private:
    std::optional<std::string> savedTz_;
};

TEST_F(TimeToolTest, ClockReadingsAgree) {
    const int64_t before = TimeTool::NowUnix();
    const int64_t millis = TimeTool::NowMillisecond();
    const int64_t ticks = TimeTool::NowTick();
    const int64_t after = TimeTool::NowUnix();
    EXPECT_LE(before * 1000, millis);
    // NowTick counts 100 ns units from 1970. Counted from year 1, its seconds would exceed 62
    // billion and break the comparison with `after`.
    EXPECT_LE(millis / 1000, ticks / 10000000);
    EXPECT_LE(ticks / 10000000, after);
    EXPECT_GT(before, 1700000000);  // a plausible present, not ticks since year 1
    EXPECT_EQ(TimeTool::epoch, 621355968000000000);
}

// A ServerTime of 0 means that nothing is recorded yet, and ServerNowUnix then answers with the
// device clock.
TEST_F(TimeToolTest, ServerTimeFollowsTheDeviceClockUntilRecorded) {
    EXPECT_EQ(TimeTool::ServerTime(), 0);
    const int64_t before = TimeTool::NowUnix();
    const int64_t server = TimeTool::ServerNowUnix();
    const int64_t after = TimeTool::NowUnix();
    EXPECT_LE(before, server);
    EXPECT_LE(server, after);
}

TEST_F(TimeToolTest, ServerTimeAdvancesWithWholeSecondsOfUptime) {
    const int64_t T = 1700000000;
    SetUptime(12.9);
    TimeTool::SetResponseTime(T);
    EXPECT_EQ(TimeTool::ServerTime(), T);
    EXPECT_EQ(TimeTool::ServerNowUnix(), T);
    // Both uptimes lose their fraction before the subtraction. Subtracting first would give 75.2 -
    // 12.9 = 62.3, hence 62 and not 63.
    SetUptime(75.2);
    EXPECT_EQ(TimeTool::ServerNowUnix(), T + 63);  // 75 - 12
    EXPECT_DOUBLE_EQ(TimeTool::ServerNowUnixToLua(), static_cast<double>(T + 63));

    SetUptime(100.0);
    // A new record replaces the time and the uptime mark together: 101 - 100 adds one second to T
    // + 1000.
    TimeTool::SetResponseTime(T + 1000);
    SetUptime(101.5);
    EXPECT_EQ(TimeTool::ServerNowUnix(), T + 1001);
}

TEST_F(TimeToolTest, ServerTimeFromTextByTable) {
    UseZone("CST-8");
    struct Case {
        TextRef text;
        int64_t expected;  // 0: unchanged
    };
    // The first row is 28800 seconds below the second, since text without a zone is read at UTC+8.
    // In the third, +01:00 takes off 3600 seconds and the fraction .75 is dropped. Missing minutes
    // or seconds count as zero.
    const Case cases[] = {
        {"2024-01-02 03:04:05", 1704135845},  // no zone: local time at UTC+8
        {"2024-01-02T03:04:05Z", 1704164645},
        {"2024-01-02T03:04:05.75+01:00", 1704161045},
        {"2024/1/2 3:04", 1704135840},
        {"Tue, 02 Jan 2024 03:04:05 GMT", 1704164645},
        {"  2024-01-02  ", 1704124800},
        {TextRef::Missing(), 0},
        {"", 0},
        {"yesterday", 0},
        {"2024-02-30 00:00:00", 0},
        {"2024-01-02 25:00", 0},
        {"2024-01-02 03:04:05 +99:00", 0},
        {"Tue, 02 Jan 2024 03:04:05 PST", 0},
    };
    for (const auto& c : cases) {
        TimeTool::Reset();
        SetUptime(0);
        // The earlier record is 7 and not 0, so a refused text that wiped the record would be
        // noticed.
        TimeTool::SetResponseTime(7);  // a known earlier record
        TimeTool::SetResponseTime(c.text);
        EXPECT_EQ(TimeTool::ServerTime(), c.expected == 0 ? 7 : c.expected) << c.text.View();
    }
}

TEST_F(TimeToolTest, UnreadableTextKeepsTheWholeRecord) {
    SetUptime(10.0);
    TimeTool::SetResponseTime(int64_t{5000});
    SetUptime(20.0);
    TimeTool::SetResponseTime("not a date");
    EXPECT_FALSE(TimeTool::ResponseDateTime().has_value());
    // 5000 plus 20 - 10 gives 5010. Had the refused text moved the mark to 20, the answer would be
    // 5000.
    EXPECT_EQ(TimeTool::ServerNowUnix(), 5010);  // the uptime mark was not moved either
}

// Zero does not count as a first value; otherwise it would block 111.
TEST_F(TimeToolTest, ServerConnectTicksKeepsTheFirstNonZeroValue) {
    TimeTool::SetServerConnectTicks(0);
    TimeTool::SetServerConnectTicks(111);
    TimeTool::SetServerConnectTicks(222);
    EXPECT_EQ(TimeTool::ServerConnectTicks(), 111);
}

struct ZoneCase {
    const char* tz;
    int64_t timestamp;
    const char* seconds;
    const char* minutes;
};

TEST_F(TimeToolTest, TimestampsInLocalTimeByTable) {
    // POSIX offsets are positive to the west, so "NST+3:30" is UTC-3:30 and timestamp 0 falls on
    // the previous day. The summer time rows lie in July and January, away from the hour that
    // repeats in autumn, so each local time leads back to one timestamp.
    const ZoneCase cases[] = {
        {"CST-8", 0, "1970-01-01 08:00:00", "1970-01-01 08:00"},
        {"UTC0", 0, "1970-01-01 00:00:00", "1970-01-01 00:00"},
        {"IST-5:30", 0, "1970-01-01 05:30:00", "1970-01-01 05:30"},
        {"NST+3:30", 0, "1969-12-31 20:30:00", "1969-12-31 20:30"},
        {"UTC0", -1, "1969-12-31 23:59:59", "1969-12-31 23:59"},
        {"UTC0", 2147483647, "2038-01-19 03:14:07", "2038-01-19 03:14"},
        // Central Europe keeps summer time from the last Sunday of March.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1719835200, "2024-07-01 14:00:00", "2024-07-01 14:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1704110400, "2024-01-01 13:00:00", "2024-01-01 13:00"},
    };
    for (const auto& c : cases) {
        UseZone(c.tz);
        // The cast picks the signed 32-bit overload; every timestamp in the table fits, the
        // largest being exactly its maximum.
        EXPECT_EQ(TimeTool::TimestampToString(static_cast<int32_t>(c.timestamp)), c.seconds) << c.tz;
        EXPECT_EQ(TimeTool::TimestampToStringMinute(static_cast<int32_t>(c.timestamp)), c.minutes) << c.tz;
        const DateTime date = TimeTool::TimestampToDate(c.timestamp);
        EXPECT_EQ(date.kind, DateTimeKind::Local);
        EXPECT_EQ(TimeTool::GetTimeStamp(date), c.timestamp) << c.tz;  // and back
    }
}

// Read as signed 32-bit values, these two would turn negative: 4294967295 would become -1 and give
// a date in 1969.
TEST_F(TimeToolTest, UnsignedTimestampsReachPast2038) {
    UseZone("UTC0");
    EXPECT_EQ(TimeTool::TimestampToString(4294967295u), "2106-02-07 06:28:15");
    EXPECT_EQ(TimeTool::TimestampToString(2147483648u), "2038-01-19 03:14:08");
}

// 253402300799 is the last second of year 9999 and -62135596800 the first of year 1. Each refused
// value lies one second beyond its limit.
TEST_F(TimeToolTest, DatesOutsideTheCalendarAreRefused) {
    UseZone("UTC0");
    EXPECT_THROW(TimeTool::TimestampToDate(253402300800), std::out_of_range);
    EXPECT_THROW(TimeTool::TimestampToDate(-62135596801), std::out_of_range);
    EXPECT_EQ(TimeTool::TimestampToDate(253402300799).ToString("yyyy-MM-dd HH:mm:ss"), "9999-12-31 23:59:59");
}

// Only the Utc kind is taken as it stands. Local and Unspecified parts are both read in the
// current zone, so at UTC+8 they name a moment 8 hours earlier.
TEST_F(TimeToolTest, GetTimeStampByKind) {
    UseZone("CST-8");
    const DateTime utc = DateTime::FromParts(2024, 1, 2, 3, 4, 5, DateTimeKind::Utc);
    const DateTime local = DateTime::FromParts(2024, 1, 2, 3, 4, 5, DateTimeKind::Local);
    const DateTime plain = DateTime::FromParts(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(TimeTool::GetTimeStamp(utc), 1704164645);
    EXPECT_EQ(TimeTool::GetTimeStamp(local), 1704164645 - 8 * 3600);
    EXPECT_EQ(TimeTool::GetTimeStamp(plain), 1704164645 - 8 * 3600);
}

struct OffsetCase {
    const char* tz;
    int32_t hours;
    int64_t seconds;
};

// GetTimeOffset drops the half hour toward zero: -3:30 gives -3, where rounding down would give
// -4. NewSecondsBeiJ adds the full offset of the current zone, -12600 seconds in that row.
TEST_F(TimeToolTest, LocalOffsetsByTable) {
    const OffsetCase cases[] = {
        {"CST-8", 8, 28800},
        {"IST-5:30", 5, 19800},
        {"NST+3:30", -3, -12600},
        {"UTC0", 0, 0},
    };
    for (const auto& c : cases) {
        UseZone(c.tz);
        EXPECT_EQ(TimeTool::GetTimeOffset(), c.hours) << c.tz;
        const int64_t before = TimeTool::NowUnix();
        const int64_t shifted = TimeTool::NewSecondsBeiJ();
        const int64_t after = TimeTool::NowUnix();
        EXPECT_LE(before + c.seconds, shifted) << c.tz;
        EXPECT_LE(shifted, after + c.seconds) << c.tz;
    }
}

// The text carries no zone, so GetTimeStamp reads the parsed date as local time again, and the
// round trip must land between the two clock readings.
TEST_F(TimeToolTest, LocalTimeTextHasTheFixedForm) {
    UseZone("CST-8");
    const int64_t before = TimeTool::NowUnix();
    const std::string text = TimeTool::GetLocalTime();
    const int64_t after = TimeTool::NowUnix();
    ASSERT_EQ(text.size(), 19u);
    const std::optional<DateTime> parsed = DateTime::Parse(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    const int64_t stamp = TimeTool::GetTimeStamp(*parsed);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

}  // namespace
