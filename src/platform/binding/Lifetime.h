// How the runtime tells whether a bound object is still alive.
//
// Plain framework objects are alive for as long as they are reachable. Engine
// objects (scene objects, components, assets) can be destroyed while handles to
// them remain: their handles then read as gone. Specialise ObjectLifetime for a
// family of types to teach the runtime about it; EngineObjects.h does so for
// the engine's object base.
#pragma once

#include <memory>
#include <type_traits>

namespace Engine::Binding {

template <class T, class Enable = void>
struct ObjectLifetime {
    static constexpr bool kEngineObject = false;
    static bool Alive(const T*) { return true; }
};

// Objects lent to a script for one call only, such as the event system's event
// data, which lives no longer than its dispatch. A callback argument of such a
// class is pushed as a handle that the call releases when it returns (unless the
// object already had a handle before the call, which then stays its owner's),
// so a script that keeps it finds it gone instead of reading freed memory.
// Specialise LentForOneCall for such a family.
template <class T, class Enable = void>
struct LentForOneCall : std::false_type {};

// Results of sealed engine classes (final in C++, such as the scene object) are
// pushed even when destroyed; every other destroyed engine object pushes nil.
template <class T>
inline constexpr bool kPushWhenDestroyed = !ObjectLifetime<T>::kEngineObject || std::is_final_v<T>;

// The shared ownership of an object that has one (enable_shared_from_this), so
// that a handle keeps it alive; empty otherwise.
template <class T>
std::shared_ptr<void> SharedOwnerOf(T* object) {
    if constexpr (requires { object->weak_from_this(); }) {
        auto owner = object->weak_from_this().lock();
        if (owner)
            return std::shared_ptr<void>(owner, const_cast<void*>(static_cast<const void*>(object)));
    }
    return {};
}

}  // namespace Engine::Binding
