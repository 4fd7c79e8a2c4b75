// The archives' component registry entry of a scroll view type (the engine's
// or one derived from it): its plain fields. Callers chain what their type adds.
#pragma once

#include "platform/archive/ComponentRegistry.h"
#include "platform/ui/ScrollRect.h"

namespace Engine::UI {

template <class T>
ComponentType<T> ScrollRectFields(const char* name) {
    using Movement = ScrollRect::MovementType;
    using Visibility = ScrollRect::ScrollbarVisibility;
    ComponentType<T> type(name);
    type.template Field<bool>("horizontal", &T::horizontal)
        .template Field<bool>("vertical", &T::vertical)
        .template Field<Movement>("movementType", &T::movementType)
        .template Field<float>("elasticity", &T::elasticity)
        .template Field<bool>("inertia", &T::inertia)
        .template Field<float>("decelerationRate", &T::decelerationRate)
        .template Field<float>("scrollSensitivity", &T::scrollSensitivity)
        .template Field<Visibility>("horizontalScrollbarVisibility", &T::horizontalScrollbarVisibility)
        .template Field<Visibility>("verticalScrollbarVisibility", &T::verticalScrollbarVisibility)
        .template Field<float>("horizontalScrollbarSpacing", &T::horizontalScrollbarSpacing)
        .template Field<float>("verticalScrollbarSpacing", &T::verticalScrollbarSpacing);
    return type;
}

}  // namespace Engine::UI
