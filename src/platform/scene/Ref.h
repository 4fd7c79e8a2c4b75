// A stored reference to a scene object or component that never dangles: it
// tests as gone (Get() is null, the handle is false) once the object has been
// destroyed, as the engine's "equals null" does for destroyed objects.
//
// Ref<T> holds a weak reference to the object's shared control block; it does
// not keep the object alive. Main thread only.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/scene/Object.h"

namespace Engine {

template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a live object (or null). T may be an interface the object implements.
    Ref(T* object) { Reset(object); }
    template <typename U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) { Reset(other.Get()); }

    // The object while it is alive, else null.
    T* Get() const {
        if (!raw_ || life_.expired() || !object_->IsAlive())
            return nullptr;
        return raw_;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True for a handle that was set and whose object has been destroyed, and for an empty handle.
    bool IsGone() const { return Get() == nullptr; }

    // Instance id of the referenced object, 0 for an empty handle (kept after destruction).
    int InstanceID() const { return instanceId_; }

    void Reset(T* object = nullptr) {
        raw_ = object;
        object_ = nullptr;
        life_.reset();
        instanceId_ = 0;
        if (!object)
            return;
        if constexpr (std::is_base_of_v<Object, T>) {
            object_ = static_cast<const Object*>(object);
        } else {
            object_ = dynamic_cast<const Object*>(object);
        }
        if (!object_) {
            raw_ = nullptr;
            return;
        }
        life_ = const_cast<Object*>(object_)->weak_from_this();
        instanceId_ = object_->GetInstanceID();
        if (life_.expired()) {
            // Not (or no longer) owned by the scene: nothing to refer to.
            raw_ = nullptr;
            object_ = nullptr;
        }
    }

    // Two handles are equal when they were set to the same object.
    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return instanceId_ == other.InstanceID();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  private:
    T* raw_ = nullptr;
    const Object* object_ = nullptr;
    std::weak_ptr<Object> life_;
    int instanceId_ = 0;
};

}  // namespace Engine
