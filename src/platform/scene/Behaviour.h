// The kind of component scripts switch on and off (`enabled`) and ask whether
// it takes part in the frame (`isActiveAndEnabled`); both are Component's.
// The camera is one.
#pragma once

#include "platform/scene/Component.h"

namespace Engine {

class Behaviour : public Component {
  protected:
    Behaviour() = default;
    Behaviour(const Behaviour& other) = default;
};

}  // namespace Engine
