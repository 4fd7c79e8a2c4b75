/*
 * Pins the calendar arithmetic behind DateTime: date parts to ticks and back, range checks,
 * pattern output and text parsing. The first table holds literal tick counts, so the arithmetic is
 * measured against fixed numbers. The parsing test builds its expectations with FromParts and so
 * leans on that table.
 */
#include "core/time/DateTime.h"

#include <gtest/gtest.h>

#include <stdexcept>

using TesselFrameWork::DateTime;
using TesselFrameWork::DateTimeKind;

namespace {

struct PartsCase {
    int year, month, day, hour, minute, second;
    int64_t ticks;
};

// A tick is 100 ns counted from 0001-01-01, which gives 0. The 1969 row lies 10,000,000 ticks, one
// second, below the 1970 row.
TEST(DateTimeTest, PartsAndTicksAgreeByTable) {
    const PartsCase cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, 621355968000000000},
        {2000, 2, 29, 12, 30, 15, 630874242150000000},
        {1969, 12, 31, 23, 59, 59, 621355967990000000},
        {9999, 12, 31, 23, 59, 59, 3155378975990000000},
    };
    for (const auto& c : cases) {
        const DateTime date = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(date.ticks, c.ticks) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(date.Year(), c.year);
        EXPECT_EQ(date.Month(), c.month);
        EXPECT_EQ(date.Day(), c.day);
        EXPECT_EQ(date.Hour(), c.hour);
        EXPECT_EQ(date.Minute(), c.minute);
        EXPECT_EQ(date.Second(), c.second);
    }
}

// 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one. Hour 24
// is refused, not carried into the next day.
TEST(DateTimeTest, RefusesImpossibleDates) {
    EXPECT_THROW(DateTime::FromParts(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime::FromParts(1900, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime::FromParts(0, 1, 1), std::out_of_range);
    EXPECT_THROW(DateTime::FromParts(10000, 1, 1), std::out_of_range);
    EXPECT_THROW(DateTime::FromParts(2024, 1, 1, 24, 0, 0), std::out_of_range);
    EXPECT_NO_THROW(DateTime::FromParts(2000, 2, 29));
}

TEST(DateTimeTest, FormatsWithPatterns) {
    const DateTime date = DateTime::FromParts(987, 3, 4, 5, 6, 7);
    EXPECT_EQ(date.ToString("yyyy-MM-dd HH:mm:ss"), "0987-03-04 05:06:07");
    EXPECT_EQ(date.ToString("dd/MM/yyyy [HH]"), "04/03/0987 [05]");
}

TEST(DateTimeTest, ParsesZonesToUtc) {
    const auto zoned = DateTime::Parse("2024-01-02T03:04:05-0230");
    ASSERT_TRUE(zoned.has_value());
    EXPECT_EQ(zoned->kind, DateTimeKind::Utc);
    // An offset of -02:30 lies behind UTC, so 03:04:05 gains 2:30 and becomes 05:34:05.
    EXPECT_EQ(*zoned, DateTime::FromParts(2024, 1, 2, 5, 34, 5, DateTimeKind::Utc));

    const auto plain = DateTime::Parse("2024-01-02 03:04:05.1234567");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->kind, DateTimeKind::Unspecified);
    // Seven fraction digits are whole ticks, so .1234567 adds 1234567.
    EXPECT_EQ(plain->ticks, DateTime::FromParts(2024, 1, 2, 3, 4, 5).ticks + 1234567);

    // A zone that moves the date below year 1 is refused, not wrapped.
    EXPECT_FALSE(DateTime::Parse("0001-01-01 00:00:00+01:00").has_value());
    EXPECT_FALSE(DateTime::Parse("2024-01-02 03:04:05.").has_value());
    EXPECT_FALSE(DateTime::Parse("2024-01-02x").has_value());
    EXPECT_FALSE(DateTime::Parse("2024-01/02").has_value());
}

}  // namespace
