// The view framework's animation helper, in the least form the start effect
// needs: a callback timed to the end of the clip an animator is playing.
#pragma once

#include <functional>
#include <string>

namespace Engine {
class GameObject;
}

namespace TesselFrameWork {

class AnimTool {
  public:
    // When `go` exists and is active and the animator on it plays a clip
    // named `clipName` on `layer` whose length is above 0: the root's delayed
    // call clipName + "AnimtorCallback" is replaced by `callback` after the
    // clip's full length. Otherwise `callback` runs at once.
    static void SetAnimatorGoCallback(Engine::GameObject* go, const std::string& clipName, int layer,
                                      const std::function<void()>& callback);
};

}  // namespace TesselFrameWork
