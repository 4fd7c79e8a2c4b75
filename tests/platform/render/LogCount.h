// Counts the errors and warnings the engine logger reports while alive.
#pragma once

#include <string>

#include "platform/log/Logger.h"

namespace TesselTest {

struct LogCount {
    LogCount() {
        // The callback holds this object's address, so the object must not be copied or moved and
        // has to unsubscribe before it goes.
        id = Engine::Logger::Instance().Subscribe(
            [this](const std::string&, const std::string&, Engine::LogType type) {
                if (type == Engine::LogType::Error)
                    ++errors;
                if (type == Engine::LogType::Warning)
                    ++warnings;
            });
    }
    // A copy would end the same subscription a second time.
    ~LogCount() { Engine::Logger::Instance().Unsubscribe(id); }
    LogCount(const LogCount&) = delete;
    LogCount& operator=(const LogCount&) = delete;
    int id = 0;
    int errors = 0;
    int warnings = 0;
};

}  // namespace TesselTest
