// The framework's log switch: its own log calls do nothing; Open switches the
// engine logger off (the root does so at start-up), SetLogEnable switches it
// back. Main thread.
#pragma once

#include <string>

namespace TesselFrameWork {

class Debugger {
  public:
    static inline std::string mUserName = "K";

    // Logging off (the name notwithstanding).
    static void Open() { SetLogEnable(false); }
    static void SetLogEnable(bool enable);
    static bool IsLogEnable();

    template <typename T>
    static void Log(const T&, const std::string& = {}) {}
    template <typename T>
    static void LogWithColor(const T&, const std::string&) {}
    template <typename T>
    static void LogError(const T&, const std::string& = {}) {}
    template <typename T>
    static void LogWarning(const T&, const std::string& = {}) {}
    static void DebugStack() {}
    static void CheckLogSize() {}
};

}  // namespace TesselFrameWork
