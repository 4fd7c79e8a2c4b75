// A multicast event of plain callbacks: handlers run in the order they were
// added; a handler added or removed while the event fires takes effect from
// the next firing. Removing takes the first handler a test matches (scripts
// remove their own functions by the callback's identity). Main thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Com::Carrowin::Vexa {

template <typename... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    // An id for Remove; empty handlers are not added (0).
    int Add(Handler handler) {
        if (!handler)
            return 0;
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }
    void Remove(int id) {
        std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
    }
    // Removes the first handler `same` matches; false when none does.
    bool RemoveFirst(const std::function<bool(const Handler&)>& same) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (same(it->second)) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }
    bool HasHandlers() const { return !handlers_.empty(); }
    int Count() const { return static_cast<int>(handlers_.size()); }
    void Clear() { handlers_.clear(); }

    void Invoke(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& [id, handler] : snapshot)
            handler(args...);
    }

  private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

}  // namespace Com::Carrowin::Vexa
