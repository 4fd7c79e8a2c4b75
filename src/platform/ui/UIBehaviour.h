// The base of the UI system's own components (the scroll views so far): a
// behaviour that takes part in the UI while it is enabled on an active
// object. Scripts see it as the event system's UI behaviour class, between
// the behaviour and the components derived from it.
#pragma once

#include "platform/scene/Behaviour.h"

namespace Engine::EventSystems {

class UIBehaviour : public Behaviour {
  public:
    // Whether the component does its work now; derived components narrow it.
    virtual bool IsActive() const { return IsActiveAndEnabled(); }

  protected:
    UIBehaviour() = default;
    UIBehaviour(const UIBehaviour& other) = default;
};

}  // namespace Engine::EventSystems
