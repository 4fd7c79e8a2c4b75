// The script host's per-frame looper: a component on its own kept scene object
// ("LuaLooper"), attached when a state starts and destroyed when it closes.
// After every frame's updates it runs the host's collection step, which
// releases the script references queued for delayed release.
#pragma once

#include "platform/scene/Component.h"

namespace TesselFrameWork {

class LuaManager;

class LuaLooper : public Engine::Component {
  public:
    // The host it serves; null once the host let go of it.
    LuaManager* host = nullptr;

  protected:
    void LateUpdate() override;
};

}  // namespace TesselFrameWork
