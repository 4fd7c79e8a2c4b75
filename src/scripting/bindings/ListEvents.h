// Glue shared by the list bindings: script handlers joining and leaving the
// list package's events (each entry of a combined callback on its own, a
// removal taking the first matching entry), and the adapters' live list of
// visible holders.
#pragma once

#include <functional>
#include <stdexcept>

#include "platform/binding/Convert.h"
#include "scripting/registry/DelegateFactory.h"
#include "widgets/lists/vexa/Event.h"
#include "widgets/lists/vexa/Vexa.h"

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

// The adapter's own list of visible holders, not a copy: every call gives the
// same list object, whose contents change as the list scrolls and recycles.
// The list object keeps the list alive after its adapter is gone.
template <class C>
std::shared_ptr<Com::Carrowin::Vexa::Core::HolderList> VisibleItems(C* adapter) {
    return adapter->GetVisibleItems();
}

// The class of that list object in a state (call before the first push):
// `list[i]` from 0, `list.Length`, `#list` and `list:ToTable()`. Scripts read
// it only: the adapter places and recycles the holders in it.
inline void PrepareVisibleItems(lua_State* L) {
    using namespace Engine::Binding;
    using H = std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder>;
    PrepareArrayClass(
        L, typeid(Com::Carrowin::Vexa::Core::HolderList), &Detail::ArrayIndex<H>,
        [](lua_State* Ls) {
            return Protect(Ls, []() -> int { throw ScriptError("the list of visible items is read-only"); });
        },
        &Detail::ArrayLength<H>);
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
