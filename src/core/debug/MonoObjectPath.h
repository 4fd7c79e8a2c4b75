// A developer component that carries a list of transforms set in the scene
// (scripts read and change the list itself); it has no behaviour of its own.
#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork {

class MonoObjectPath : public Engine::Component {
  public:
    std::vector<Engine::Ref<Engine::Transform>> transformPath;
};

}  // namespace TesselFrameWork
