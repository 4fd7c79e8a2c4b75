/*
 * Links a component to its scene object, the World and the routine runner. Enabling is passed to
 * World and routines to RoutineRunner, with this component as their owner. Queries are answered
 * from the owner pointer and flags.
 */
#include "platform/scene/Component.h"

#include "platform/log/Logger.h"
#include "platform/routine/RoutineRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace Engine {

Component::Component() : Object("") {}

// Only the base data and enabled_ are copied; the owner, life-cycle flags and routine count start
// at their defaults.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

GameObject* Component::gameObject() const {
    return IsAlive() ? owner_ : nullptr;
}

Transform* Component::transform() const {
    GameObject* go = gameObject();
    return go ? go->transform() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    World::Get().SetEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const {
    return IsAlive() && enabled_ && owner_ && owner_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // The weak pointer is expired inside a constructor, before a shared_ptr owns the component;
    // the runner needs it to track the owner's life.
    if (!IsAlive() || IsDying() || !owner_ || weak_from_this().expired()) {
        Logger::Instance().Error("A routine cannot be started on a destroyed component");
        return {};
    }
    if (!owner_->ActiveInHierarchy()) {
        Logger::Instance().Error("A routine cannot be started: the object \"" + owner_->Name() +
                                 "\" is inactive");
        return {};
    }
    return RoutineRunner::Get().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    RoutineRunner::Get().Stop(handle, *this);
}

void Component::StopAllRoutines() {
    RoutineRunner::Get().StopAllOf(*this);
}

std::shared_ptr<Component> Component::Clone() const {
    // AddComponent sets cloner_ only for copy-constructible classes; otherwise the result is null.
    return cloner_ ? cloner_(*this) : nullptr;
}

}  // namespace Engine
