// UI events: a list of listeners called in order by Invoke. Persistent
// listeners are the ones a template sets; run-time listeners are added by
// code and scripts. RemoveAllListeners removes the run-time ones only. Any
// arity (the UI uses 0 to 3 arguments). A listener added or removed during
// Invoke takes effect from the next Invoke. A listener's exception is logged
// and the others still run. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/Logger.h"

namespace Engine::UI {

template <typename... Args>
class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener. A non-zero `key` names the listener's
    // source (a script function, say) for RemoveListenerWithKey.
    int AddListener(Listener listener, std::uintptr_t key = 0) {
        return Add(std::move(listener), false, key);
    }
    // Removes the run-time listeners added under `key`; true when one went.
    bool RemoveListenerWithKey(std::uintptr_t key) {
        return key != 0 &&
               std::erase_if(entries_, [key](const Entry& e) { return e.key == key && !e.persistent; }) > 0;
    }
    void RemoveListener(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id && !e.persistent; });
    }
    void RemoveAllListeners() {
        std::erase_if(entries_, [](const Entry& e) { return !e.persistent; });
    }
    int AddPersistentListener(Listener listener) { return Add(std::move(listener), true, 0); }
    int GetPersistentEventCount() const {
        int n = 0;
        for (const auto& e : entries_)
            n += e.persistent ? 1 : 0;
        return n;
    }
    int ListenerCount() const { return static_cast<int>(entries_.size()); }

    void Invoke(Args... args) const {
        const auto snapshot = entries_;
        for (const auto& e : snapshot) {
            if (!e.listener)
                continue;
            try {
                e.listener(args...);
            } catch (const std::exception& ex) {
                Logger::Instance().Error(std::string("UI event listener: ") + ex.what());
            }
        }
    }

    // Invoke without the guard: the first listener that throws ends the call
    // and the exception goes to the caller (triggers that stop their dispatch).
    void InvokeRaising(Args... args) const {
        const auto snapshot = entries_;
        for (const auto& e : snapshot) {
            if (e.listener)
                e.listener(args...);
        }
    }

  private:
    struct Entry {
        int id;
        bool persistent;
        Listener listener;
        std::uintptr_t key;
    };
    int Add(Listener listener, bool persistent, std::uintptr_t key) {
        const int id = nextId_++;
        entries_.push_back({id, persistent, std::move(listener), key});
        return id;
    }
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace Engine::UI
