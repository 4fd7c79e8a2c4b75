// The pickable story prop component, in the least form the framework needs
// so far: the instance id its pick kind reports.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace TesselFrameWork {

class PropMono : public Engine::Component {
  public:
    PropMono() = default;
    PropMono(const PropMono&) = default;
    // The instance id of a pickable scene prop, set when the prop is initialised.
    int32_t InsID = 0;
};

}  // namespace TesselFrameWork
