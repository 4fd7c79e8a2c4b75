// The story character component and the pickable prop component, in the
// least form the rest of the framework needs so far: the pooled character
// with its model id, and the prop with its instance id. The character
// subsystem's full components replace them.
#pragma once

#include <cstdint>

#include "core/pool/RegenerantMono.h"
#include "platform/scene/Component.h"

namespace TesselFrameWork {

class SpineMono : public RegenerantMono {
  public:
    // The model id of the story character; 0 once reverted for pooling.
    int32_t ModelID = 0;
};

class PropMono : public Engine::Component {
  public:
    PropMono() = default;
    PropMono(const PropMono&) = default;
    // The instance id of a pickable scene prop, set when the prop is initialised.
    int32_t InsID = 0;
};

// Makes characters (kind 1, by model id) and props (kind 2, by instance id)
// pickable by UtilTool::PickObject and registers both components with the
// template loader ("SpineMono", "PropMono"). Once per process.
void InstallCharacterPicking();

}  // namespace TesselFrameWork
