/*
 * Reads the device clock in 100-ns ticks, derives seconds and milliseconds from it, and converts
 * between Unix seconds, dates and texts. Conversions to local time take the zone offset from
 * LocalParts; the way back from a local date goes through mktime. The server estimate rests on two
 * static fields that SetResponseTime writes as a pair: the server's time and the uptime at that
 * moment. ServerNowUnix adds the uptime gained since then.
 */
#include "core/time/TimeTool.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include "platform/time/Time.h"

namespace TesselFrameWork {

namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, DateTime::kTicksPerSecond>>;

// Unix seconds of the first and last second of years 1 to 9999.
constexpr int64_t kMinUnixSeconds = -DateTime::kUnixEpochTicks / DateTime::kTicksPerSecond;
constexpr int64_t kMaxUnixSeconds = 253402300799;

std::tm LocalParts(int64_t unixSeconds) {
    // localtime_r is not required to read TZ again by itself, so without this call a changed zone
    // could go unnoticed.
    tzset();  // follow a changed TZ
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    if (localtime_r(&t, &parts) == nullptr)
        throw std::out_of_range("timestamp out of range for local time");
    return parts;
}

}  // namespace

int64_t TimeTool::NowTick() {
    // system_clock counts from 1970, so these ticks lack the epoch offset that DateTime::ticks
    // includes.
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int64_t TimeTool::NowUnix() {
    return NowTick() / DateTime::kTicksPerSecond;
}

int64_t TimeTool::NowMillisecond() {
    // One millisecond is 10000 ticks of 100 ns.
    return NowTick() / 10000;
}

int64_t TimeTool::NewSecondsBeiJ() {
    const int64_t ticks = NowTick();
    const int64_t offset = LocalOffsetSeconds(ticks / DateTime::kTicksPerSecond);
    return (ticks + offset * DateTime::kTicksPerSecond) / DateTime::kTicksPerSecond;
}

int64_t TimeTool::LocalOffsetSeconds(int64_t unixSeconds) {
    return LocalParts(unixSeconds).tm_gmtoff;
}

int64_t TimeTool::UptimeSeconds() {
    return static_cast<int64_t>(Engine::Time::RealtimeSinceStartup());
}

int64_t TimeTool::ServerNowUnix() {
    // Zero marks "nothing recorded", so a recorded time of 0 also falls back to the device clock.
    if (_responseTime == 0)
        return NowUnix();
    // A server time of 1000 recorded at uptime 50 gives 1030 at uptime 80.
    return _responseTime + UptimeSeconds() - _connectClientTicks;
}

void TimeTool::SetResponseTime(int64_t time) {
    _responseTime = time;
    _connectClientTicks = UptimeSeconds();
}

void TimeTool::SetResponseTime(TextRef timestr) {
    if (timestr.IsMissing() || timestr.View().empty())
        return;
    const std::optional<DateTime> parsed = DateTime::Parse(timestr.View());
    if (!parsed)
        return;
    // The numeric overload leaves this date alone, so it can be older than _responseTime.
    _responseDateTime = parsed;
    SetResponseTime(GetTimeStamp(*parsed));
}

int64_t TimeTool::GetTimeStamp(const DateTime& date) {
    if (date.kind == DateTimeKind::Utc)
        return (date.ticks - epoch) / DateTime::kTicksPerSecond;

    std::tm parts{};
    parts.tm_year = date.Year() - 1900;
    parts.tm_mon = date.Month() - 1;
    parts.tm_mday = date.Day();
    parts.tm_hour = date.Hour();
    parts.tm_min = date.Minute();
    parts.tm_sec = date.Second();
    parts.tm_isdst = -1;  // let the zone rules decide
    const std::time_t seconds = std::mktime(&parts);
    // mktime works in whole seconds. Adding the fraction before dividing makes dates before 1970
    // round toward zero as in the Utc branch: -1 s plus half a second gives 0.
    const int64_t fraction = date.ticks % DateTime::kTicksPerSecond;
    return (static_cast<int64_t>(seconds) * DateTime::kTicksPerSecond + fraction) / DateTime::kTicksPerSecond;
}

DateTime TimeTool::TimestampToDate(int64_t timeStamp) {
    if (timeStamp < kMinUnixSeconds || timeStamp > kMaxUnixSeconds) {
        throw std::out_of_range("timestamp out of the date range");
    }
    const std::tm parts = LocalParts(timeStamp);
    const int64_t localSeconds = timeStamp + parts.tm_gmtoff;
    // The offset can push a timestamp near either end out of the range, so the shifted value is
    // checked too.
    if (localSeconds < kMinUnixSeconds || localSeconds > kMaxUnixSeconds) {
        throw std::out_of_range("timestamp out of the date range");
    }
    return DateTime{epoch + localSeconds * DateTime::kTicksPerSecond, DateTimeKind::Local};
}

std::string TimeTool::TimestampToStringMinute(int32_t timeStamp) {
    return TimestampToDate(timeStamp).ToString("yyyy-MM-dd HH:mm");
}

std::string TimeTool::TimestampToString(int32_t timeStamp) {
    return TimestampToDate(timeStamp).ToString("yyyy-MM-dd HH:mm:ss");
}

std::string TimeTool::TimestampToString(uint32_t timeStamp) {
    return TimestampToDate(timeStamp).ToString("yyyy-MM-dd HH:mm:ss");
}

std::string TimeTool::GetLocalTime() {
    return TimestampToDate(NowUnix()).ToString("yyyy-MM-dd HH:mm:ss");
}

int32_t TimeTool::GetTimeOffset() {
    return static_cast<int32_t>(LocalOffsetSeconds(NowUnix()) / 3600);
}

void TimeTool::Reset() {
    _responseTime = 0;
    _connectClientTicks = 0;
    // Zero lets SetServerConnectTicks accept a first value again.
    _serverConnectTicks = 0;
    _responseDateTime.reset();
}

}  // namespace TesselFrameWork
