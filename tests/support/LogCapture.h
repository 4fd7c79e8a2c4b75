// Collects the engine log's lines while alive (any thread), for tests that check
// what an operation reported.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log/Logger.h"

namespace TesselTest {

class LogCapture {
  public:
    LogCapture() {
        id_ = Engine::Logger::Instance().Subscribe(
            [this](const std::string& text, const std::string&, Engine::LogType) {
                std::lock_guard lock(mutex_);
                lines_.push_back(text);
            });
    }
    ~LogCapture() { Engine::Logger::Instance().Unsubscribe(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Number of lines that contain `part`.
    int Count(const std::string& part) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int id_ = 0;
};

}  // namespace TesselTest
