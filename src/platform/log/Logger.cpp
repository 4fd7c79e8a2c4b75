#include "platform/log/Logger.h"

#include <algorithm>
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

namespace {

// The handlers whose calls are in progress on this thread, innermost last.
thread_local std::vector<const void*> callingNow;

}  // namespace

Logger& Logger::Instance() {
    static Logger logger;
    return logger;
}

void Logger::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    if (enabled_) {
        std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(message.size()),
                     message.data());
    }
    std::vector<std::shared_ptr<Slot>> slots;
    {
        std::lock_guard lock(mutex_);
        slots = handlers_;
    }
    if (slots.empty())
        return;
    const std::string text(message), trace(stackTrace);
    for (const auto& slot : slots) {
        {
            std::lock_guard lock(mutex_);
            if (slot->removed)
                continue;  // unsubscribed since the copy was taken
            ++slot->running;
        }
        // Ends the call even when the handler throws.
        struct CallEnd {
            Logger& logger;
            Slot& slot;
            ~CallEnd() {
                callingNow.pop_back();
                {
                    std::lock_guard lock(logger.mutex_);
                    --slot.running;
                }
                logger.idle_.notify_all();
            }
        };
        callingNow.push_back(slot.get());
        CallEnd end{*this, *slot};
        slot->handler(text, trace, type);
    }
}

int Logger::Subscribe(Handler handler) {
    auto slot = std::make_shared<Slot>();
    slot->handler = std::move(handler);
    std::lock_guard lock(mutex_);
    slot->id = nextId_++;
    handlers_.push_back(std::move(slot));
    return handlers_.back()->id;
}

void Logger::Unsubscribe(int id) {
    std::unique_lock lock(mutex_);
    auto it =
        std::find_if(handlers_.begin(), handlers_.end(), [id](const auto& slot) { return slot->id == id; });
    if (it == handlers_.end())
        return;
    std::shared_ptr<Slot> slot = *it;
    handlers_.erase(it);
    slot->removed = true;
    // Calls of this handler on this thread (it unsubscribes itself) are not
    // waited for: they are below us on the stack.
    const int mine = static_cast<int>(std::count(callingNow.begin(), callingNow.end(), slot.get()));
    idle_.wait(lock, [&] { return slot->running <= mine; });
}

}  // namespace Engine
