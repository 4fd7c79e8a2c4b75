/*
 * Converts between calendar dates, tick counts and text. Dates go through a day number relative to
 * 1970, which two inverse functions map to and from year, month and day; the time of day is the
 * remainder of the ticks within a day. Parsing trims the text, picks one of two grammars by its
 * first character, reads it with a cursor and passes the parts to Build, which checks them and
 * shifts zoned times to UTC. Bad text gives an empty optional, while bad parts given to FromParts
 * throw.
 */
#include "core/time/DateTime.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace TesselFrameWork {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year, and January and
    // February belong to the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306
    // and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Gives the days before the month, counted from March: April is month 1, and (153 + 2) / 5 =
    // 31, the length of March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

// Inverse of DaysFromCivil. Day 0 becomes 719468, which splits into era 4 and doe 135080, then yoe
// 369 and doy 306; mp is 10, so the result is January 1 of 369 + 1600 + 1 = 1970.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the count first, so that the division by 365 gives whole years.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool ValidParts(int year, int month, int day, int hour, int minute, int second) {
    // The month is checked before DaysInMonth uses it as an array index, so the order of these
    // tests matters. 2024-02-29 passes and 2023-02-29 fails; a second of 60 fails too.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
           second >= 0 && second < 60;
}

int64_t TicksOf(int year, int month, int day, int hour, int minute, int second) {
    // Dates before 1970 give negative days, which the epoch constant lifts back: 0001-01-01 is day
    // -719162 and comes out as tick 0.
    const int64_t days = DaysFromCivil(year, month, day);
    const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return seconds * DateTime::kTicksPerSecond + DateTime::kUnixEpochTicks;
}

// The last tick of 9999-12-31.
constexpr int64_t kMaxTicks = 3155378975999999999;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = DateTime::kUnixEpochTicks / DateTime::kTicksPerDay;

int64_t SecondsOfDay(int64_t ticks) {
    return (ticks % DateTime::kTicksPerDay) / DateTime::kTicksPerSecond;
}

// A small cursor over the text being parsed.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The zero character at the end matches no digit or separator, so callers need no bounds check
    // of their own.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Take(char c) {
        if (Peek() != c)
            return false;
        ++pos_;
        return true;
    }
    bool TakeWord(std::string_view word) {
        // substr throws when pos_ is past the end, so Skip may pass only characters that Peek has
        // already shown to be there.
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }
    // Between `min` and `max` decimal digits.
    bool Number(int min, int max, int& value, int* digits = nullptr) {
        // Stops at `max` and leaves further digits unread: a four-digit read of "20245-01" yields
        // 2024, and the caller then fails on the "5". Digits read stay consumed even when there
        // are too few.
        int count = 0;
        value = 0;
        while (count < max && std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (text_[pos_++] - '0');
            ++count;
        }
        if (digits)
            *digits = count;
        return count >= min;
    }
    std::string_view Rest() const { return text_.substr(pos_); }
    void Skip(std::size_t n) { pos_ += n; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// "Z", "GMT", "UTC" or a signed offset; sets `offsetSeconds` (east positive).
bool ReadZone(Reader& in, int& offsetSeconds) {
    offsetSeconds = 0;
    if (in.Take('Z') || in.TakeWord("GMT") || in.TakeWord("UTC"))
        return true;
    const char sign = in.Peek();
    if (sign != '+' && sign != '-')
        return false;
    in.Skip(1);
    int hours = 0, minutes = 0, digits = 0;
    if (!in.Number(2, 2, hours))
        return false;
    // With a colon two minute digits are required; without one there may be none or two, so "+05"
    // and "+0530" pass and "+053" fails.
    if (in.Take(':')) {
        if (!in.Number(2, 2, minutes))
            return false;
    } else if (!in.Number(0, 2, minutes, &digits) || (digits != 0 && digits != 2)) {
        return false;
    }
    if (hours > 14 || minutes > 59)
        return false;
    offsetSeconds = (hours * 3600 + minutes * 60) * (sign == '-' ? -1 : 1);
    return true;
}

std::optional<DateTime> Build(int year, int month, int day, int hour, int minute, int second,
                              int64_t fraction, bool zoned, int offsetSeconds) {
    if (!ValidParts(year, month, day, hour, minute, second))
        return std::nullopt;
    int64_t ticks = TicksOf(year, month, day, hour, minute, second) + fraction;
    if (!zoned)
        return DateTime{ticks, DateTimeKind::Unspecified};
    // East is positive, so the offset is subtracted: 12:00+02:00 becomes 10:00 UTC. The shift can
    // push a date at either end of the calendar out of range, hence the check after it.
    ticks -= offsetSeconds * DateTime::kTicksPerSecond;
    if (ticks < 0 || ticks > kMaxTicks)
        return std::nullopt;
    return DateTime{ticks, DateTimeKind::Utc};
}

std::optional<DateTime> ParseIsoLike(std::string_view text) {
    Reader in(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;
    if (!in.Number(4, 4, year))
        return std::nullopt;
    const char separator = in.Peek();
    if (separator != '-' && separator != '/')
        return std::nullopt;
    in.Skip(1);
    // The second separator must equal the first, so "2024-05/01" does not parse.
    if (!in.Number(1, 2, month) || !in.Take(separator) || !in.Number(1, 2, day))
        return std::nullopt;
    bool zoned = false;
    int offset = 0;
    if (!in.AtEnd()) {
        if (!in.Take('T') && !in.Take(' '))
            return std::nullopt;
        if (!in.Number(1, 2, hour) || !in.Take(':') || !in.Number(2, 2, minute))
            return std::nullopt;
        if (in.Take(':')) {
            if (!in.Number(2, 2, second))
                return std::nullopt;
            if (in.Take('.')) {
                int digits = 0;
                int64_t scale = DateTime::kTicksPerSecond;
                while (std::isdigit(static_cast<unsigned char>(in.Peek()))) {
                    // Each digit is worth a tenth of the one before: ".25" adds 2000000 and 500000
                    // ticks. The seventh digit is worth one tick; later ones are read but dropped
                    // without rounding.
                    if (digits < 7) {
                        scale /= 10;
                        fraction += (in.Peek() - '0') * scale;
                    }
                    in.Skip(1);
                    ++digits;
                }
                if (digits == 0)
                    return std::nullopt;
            }
        }
        // One blank may stand before the zone; whatever is left after it must be a zone.
        in.Take(' ');
        if (!in.AtEnd()) {
            if (!ReadZone(in, offset))
                return std::nullopt;
            zoned = true;
        }
    }
    if (!in.AtEnd())
        return std::nullopt;
    return Build(year, month, day, hour, minute, second, fraction, zoned, offset);
}

std::optional<DateTime> ParseHttpDate(std::string_view text) {
    static constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu",
                                                              "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    Reader in(text);
    bool dayName = false;
    // Once a name has matched, the short circuit keeps further names from being consumed. The
    // weekday is not compared with the date.
    for (std::string_view name : kDays)
        dayName = dayName || in.TakeWord(name);
    if (!dayName || !in.Take(',') || !in.Take(' '))
        return std::nullopt;
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!in.Number(1, 2, day) || !in.Take(' '))
        return std::nullopt;
    for (std::size_t i = 0; i < kMonths.size() && month == 0; ++i) {
        if (in.TakeWord(kMonths[i]))
            month = static_cast<int>(i) + 1;
    }
    if (month == 0 || !in.Take(' ') || !in.Number(4, 4, year) || !in.Take(' '))
        return std::nullopt;
    if (!in.Number(2, 2, hour) || !in.Take(':') || !in.Number(2, 2, minute) || !in.Take(':') ||
        !in.Number(2, 2, second) || !in.Take(' ') || !in.TakeWord("GMT") || !in.AtEnd()) {
        return std::nullopt;
    }
    return Build(year, month, day, hour, minute, second, 0, true, 0);
}

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             DateTimeKind kind) {
    if (!ValidParts(year, month, day, hour, minute, second)) {
        throw std::out_of_range("date or time of day out of range");
    }
    // The kind is only attached; no time is shifted for it.
    return DateTime{TicksOf(year, month, day, hour, minute, second), kind};
}

int DateTime::Year() const {
    return CivilFromDays(ticks / kTicksPerDay - kEpochDays).year;
}
int DateTime::Month() const {
    return CivilFromDays(ticks / kTicksPerDay - kEpochDays).month;
}
int DateTime::Day() const {
    return CivilFromDays(ticks / kTicksPerDay - kEpochDays).day;
}
int DateTime::Hour() const {
    // For 15:04:05 the seconds of the day are 54245: 54245 / 3600 is 15, 54245 / 60 % 60 is 4 and
    // 54245 % 60 is 5.
    return static_cast<int>(SecondsOfDay(ticks) / 3600);
}
int DateTime::Minute() const {
    return static_cast<int>(SecondsOfDay(ticks) / 60 % 60);
}
int DateTime::Second() const {
    return static_cast<int>(SecondsOfDay(ticks) % 60);
}

std::string DateTime::ToString(std::string_view pattern) const {
    const Civil date = CivilFromDays(ticks / kTicksPerDay - kEpochDays);
    std::string out;
    char buffer[16];
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        // Stays -1 when no pattern matches here, and the character is then copied as it is. Zero
        // cannot serve as the mark, since it is a real hour, minute or second.
        int value = -1;
        int width = 2;
        if (rest.starts_with("yyyy")) {
            value = date.year;
            width = 4;
        } else if (rest.starts_with("MM")) {
            value = date.month;
        } else if (rest.starts_with("dd")) {
            value = date.day;
        } else if (rest.starts_with("HH")) {
            value = Hour();
        } else if (rest.starts_with("mm")) {
            value = Minute();
        } else if (rest.starts_with("ss")) {
            value = Second();
        }
        if (value < 0) {
            out += pattern[i++];
            continue;
        }
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
        out += buffer;
        // The width printed is also the length of the pattern just matched, so this steps past it.
        i += static_cast<std::size_t>(width);
    }
    return out;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    text = Trim(text);
    // Must come before front(), which is undefined on an empty view.
    if (text.empty())
        return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(text.front())))
        return ParseIsoLike(text);
    return ParseHttpDate(text);
}

}  // namespace TesselFrameWork
