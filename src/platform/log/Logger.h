// The engine's logger: typed messages, a switch that start-up turns off, and a
// message event that may fire on any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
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

    // Any thread.
    bool Enabled() const { return enabled_.load(); }
    void SetEnabled(bool enabled) { enabled_.store(enabled); }

    // Writes to standard error (when enabled) and raises the message event.
    // The event fires whether or not the logger is enabled, as subscribers
    // (error logs, consoles) decide for themselves.
    void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    void Error(std::string_view message) { Write(LogType::Error, message); }
    void Warning(std::string_view message) { Write(LogType::Warning, message); }
    void Info(std::string_view message) { Write(LogType::Log, message); }

    // Returns an id for Unsubscribe.
    int Subscribe(Handler handler);
    // Once this returns the handler is never called again and no call of it
    // is still running on another thread (so what it captures may go). A
    // handler may unsubscribe itself: only calls on other threads are waited
    // for.
    void Unsubscribe(int id);

  private:
    struct Slot {
        int id = 0;
        Handler handler;
        int running = 0;       // calls in progress; guarded by mutex_
        bool removed = false;  // guarded by mutex_
    };

    Logger() = default;
    std::atomic<bool> enabled_{true};
    std::mutex mutex_;
    std::condition_variable idle_;  // a call of some handler ended
    int nextId_ = 1;
    std::vector<std::shared_ptr<Slot>> handlers_;
};

}  // namespace Engine
