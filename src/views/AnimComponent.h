// Frame-by-frame sprites of a UI image. PlayAnimation starts a sequence that
// shows the sprites in turn, one every `speed` seconds, looping, until
// StopAnimation, the object's deactivation or a dead image; each call starts
// a sequence of its own. An empty list ends at once. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Sprite;
namespace UI {
class Image;
}
}  // namespace Engine

namespace TesselFrameWork {

class AnimComponent : public Engine::Component {
  public:
    Engine::Ref<Engine::UI::Image> image;
    std::vector<std::shared_ptr<Engine::Sprite>> animationSprites;
    bool stop = false;
    float speed = 0.03f;

    void PlayAnimation();
    void StopAnimation() { stop = true; }

  private:
    Engine::Routine Sequence();
};

}  // namespace TesselFrameWork
