// The engine's logger: typed messages, a switch that start-up turns off, and a
// message event that may fire on any thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

class Logger {
  public:
    // condition, stack trace, type. Called on the thread that logged.
    using Handler = std::function<void(const std::string&, const std::string&, LogType)>;

    static Logger& Instance();

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Writes to standard error (when enabled) and raises the message event.
    // The event fires whether or not the logger is enabled, as subscribers
    // (error logs, consoles) decide for themselves.
    void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    void Error(std::string_view message) { Write(LogType::Error, message); }
    void Warning(std::string_view message) { Write(LogType::Warning, message); }
    void Info(std::string_view message) { Write(LogType::Log, message); }

    // Returns an id for Unsubscribe.
    int Subscribe(Handler handler);
    void Unsubscribe(int id);

  private:
    Logger() = default;
    bool enabled_ = true;
    std::mutex mutex_;
    int nextId_ = 1;
    std::vector<std::pair<int, Handler>> handlers_;
};

}  // namespace Engine
