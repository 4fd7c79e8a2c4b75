// The current time, the estimate of the game server's clock, and conversions
// between Unix timestamps, dates and display texts.
//
// The server estimate follows the server from its last reply on: the recorded
// server time plus the real time the app has run since then (whole seconds of
// Engine::Time::RealtimeSinceStartup), whatever the device clock says. Local
// time is the process's time zone (TZ), read afresh at every conversion.
//
// Main thread only: the recorded server time is read and written without a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/strings/TextRef.h"
#include "core/time/DateTime.h"

namespace TesselFrameWork {

class TimeTool {
  public:
    // Ticks (100 ns) of 1970-01-01 00:00:00 UTC since 0001-01-01.
    static constexpr int64_t epoch = DateTime::kUnixEpochTicks;

    // Unix seconds, milliseconds and 100-ns ticks of the device clock (UTC).
    static int64_t NowUnix();
    static int64_t NowSeconds() { return NowUnix(); }
    static int64_t NowMillisecond();
    static int64_t NowTick();
    // The local wall-clock time counted as if it were UTC: NowUnix() shifted by the local offset.
    static int64_t NewSecondsBeiJ();

    // The estimated server time in Unix seconds; NowUnix() until a server time is recorded.
    static int64_t ServerNowUnix();
    static double ServerNowUnixToLua() { return static_cast<double>(ServerNowUnix()); }

    // Records a server time (Unix seconds) at the current real-time uptime.
    static void SetResponseTime(int64_t time);
    // The same from a date text (see DateTime::Parse; no zone means local time).
    // A missing, empty or unreadable text changes nothing.
    static void SetResponseTime(TextRef timestr);

    // The last recorded server time, 0 while none was received.
    static int64_t ServerTime() { return _responseTime; }
    // The last date read by SetResponseTime from a text.
    static std::optional<DateTime> ResponseDateTime() { return _responseDateTime; }
    // Keeps the first non-zero value it is given (the timestamp of the first
    // configuration reply); scripts only write it.
    static void SetServerConnectTicks(int64_t ticks) {
        if (_serverConnectTicks == 0)
            _serverConnectTicks = ticks;
    }
    static int64_t ServerConnectTicks() { return _serverConnectTicks; }

    // Unix seconds of a date; an Unspecified or Local date counts as local time.
    static int64_t GetTimeStamp(const DateTime& date);

    // The timestamp as local time, "yyyy-MM-dd HH:mm" and "yyyy-MM-dd HH:mm:ss";
    // the unsigned form reaches past 2038.
    static std::string TimestampToStringMinute(int32_t timeStamp);
    static std::string TimestampToString(int32_t timeStamp);
    static std::string TimestampToString(uint32_t timeStamp);
    // The timestamp as a Local date; outside years 1 to 9999 throws std::out_of_range.
    static DateTime TimestampToDate(int64_t timeStamp);

    // The current local time, "yyyy-MM-dd HH:mm:ss".
    static std::string GetLocalTime();
    // The whole hours of the current local UTC offset (+5:30 gives 5, -3:30 gives -3).
    static int32_t GetTimeOffset();

    // The local UTC offset, in seconds east, at a Unix time.
    static int64_t LocalOffsetSeconds(int64_t unixSeconds);

    // Back to the state of a fresh process (no server time recorded).
    static void Reset();

  private:
    static int64_t UptimeSeconds();

    static inline int64_t _responseTime = 0;
    static inline int64_t _connectClientTicks = 0;
    static inline int64_t _serverConnectTicks = 0;
    static inline std::optional<DateTime> _responseDateTime;
};

}  // namespace TesselFrameWork
