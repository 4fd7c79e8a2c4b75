#include "platform/log/Logger.h"

#include <cstdio>

namespace Engine {

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

Logger& Logger::Instance() {
    static Logger logger;
    return logger;
}

void Logger::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    if (enabled_) {
        std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(message.size()),
                     message.data());
    }
    std::vector<Handler> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers.reserve(handlers_.size());
        for (auto& [id, handler] : handlers_)
            handlers.push_back(handler);
    }
    if (handlers.empty())
        return;
    const std::string text(message), trace(stackTrace);
    for (auto& handler : handlers)
        handler(text, trace, type);
}

int Logger::Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

void Logger::Unsubscribe(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace Engine
