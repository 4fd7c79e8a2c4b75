// The owner of a per-owner message list: a scene object, held by a reference
// that tests as gone once the object has been destroyed. Owners are keyed by
// identity (the object's instance id, kept after destruction).
#pragma once

#include <cstddef>
#include <functional>

#include "platform/scene/Ref.h"

namespace Engine {
class GameObject;
}

namespace TesselFrameWork {

using MessageOwner = Engine::Ref<Engine::GameObject>;

inline bool IsOwnerAlive(const MessageOwner& owner) {
    return static_cast<bool>(owner);
}

struct MessageOwnerHash {
    size_t operator()(const MessageOwner& owner) const { return std::hash<int>()(owner.InstanceID()); }
};

}  // namespace TesselFrameWork
