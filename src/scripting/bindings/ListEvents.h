// Glue shared by the list bindings: script handlers joining and leaving the
// list package's events (each entry of a combined callback on its own, a
// removal taking the first matching entry).
#pragma once

#include <functional>
#include <stdexcept>

#include "scripting/registry/DelegateFactory.h"
#include "widgets/lists/vexa/Event.h"

namespace TesselFrameWork::ListBindings {

template <class... Args>
void AddToEvent(Com::Carrowin::Vexa::Event<Args...>& event, const std::function<void(Args...)>& callback) {
    for (auto& entry : DelegateFactory::Entries(callback))
        event.Add(entry);
}

template <class... Args>
void RemoveFromEvent(Com::Carrowin::Vexa::Event<Args...>& event,
                     const std::function<void(Args...)>& callback) {
    for (auto& entry : DelegateFactory::Entries(callback))
        event.RemoveFirst([&](const std::function<void(Args...)>& held) {
            return DelegateFactory::SameEntry(held, entry);
        });
}

// The pointer event a handler was given; nil is refused.
template <class T>
T& Need(T* value) {
    if (!value)
        throw std::invalid_argument("the pointer event is nil");
    return *value;
}

// Add and Remove glue of one event member: TESSEL_LIST_EVENT(Owner, Member, Args...).
#define TESSEL_LIST_EVENT(Owner, Member, ...)                                            \
    void Add##Member(Owner* self, const std::function<void(__VA_ARGS__)>& callback) {    \
        ::TesselFrameWork::ListBindings::AddToEvent(self->Member, callback);             \
    }                                                                                    \
    void Remove##Member(Owner* self, const std::function<void(__VA_ARGS__)>& callback) { \
        ::TesselFrameWork::ListBindings::RemoveFromEvent(self->Member, callback);        \
    }

}  // namespace TesselFrameWork::ListBindings
