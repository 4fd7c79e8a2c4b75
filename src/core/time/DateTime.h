// A calendar date and time of day: 100-ns ticks since 0001-01-01 00:00:00 on
// its own clock, and whether that clock is UTC, local or unstated.
//
// Years run from 1 to 9999 (the proleptic Gregorian calendar); anything outside
// throws std::out_of_range. An unstated (Unspecified) date counts as local time
// wherever it is converted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TesselFrameWork {

enum class DateTimeKind { Unspecified, Utc, Local };

struct DateTime {
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    // Patterns "yyyy", "MM", "dd", "HH", "mm" and "ss"; every other character
    // stands as written ("yyyy-MM-dd HH:mm:ss").
    std::string ToString(std::string_view pattern) const;

    // Reads, after trimming blanks:
    //   yyyy-MM-dd or yyyy/MM/dd, optionally followed by "T" or a blank and
    //   H:mm[:ss[.fraction]], optionally followed by a zone: "Z", "GMT", "UTC",
    //   +HH:mm, +HHmm or +HH (or with "-");
    //   ddd, dd MMM yyyy HH:mm:ss GMT (the HTTP date form).
    // A text with a zone gives a Utc date (converted); one without, Unspecified.
    // Nothing else parses.
    static std::optional<DateTime> Parse(std::string_view text);

    bool operator==(const DateTime&) const = default;
};

}  // namespace TesselFrameWork
