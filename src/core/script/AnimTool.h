// The view framework's animation helper: callbacks timed to the clips that
// an animator's layer plays now (its current clips), and the legacy
// animation's cross-fade with a callback after the clip. Timers live on the
// root's delayed calls and fire once; a timer due after its animator or
// object died still runs its callback (start-up waits on one). Without a
// root the callback runs at once rather than never. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace Engine {
class Animator;
class GameObject;
}  // namespace Engine

namespace TesselFrameWork {

class AnimTool {
  public:
    using Callback = std::function<void()>;

    // The length of the first current clip named `clipName` on `layerIndex`;
    // 0 for a missing animator, an empty name or no such clip.
    static float GetAnimatorLength(Engine::Animator* animator, const std::string& clipName, int layerIndex);
    // After that length through the main-thread queue ("QueueOnMainThread");
    // at once for a length of 0.
    static void SetAnimatorCallback(Engine::Animator* animator, const std::string& clipName, int layerIndex,
                                    const Callback& callback);
    // When `go` exists and is active and the animator on it plays a clip
    // named `clipName` on `layer` whose length is above 0: the root's delayed
    // call clipName + "AnimtorCallback" is replaced by `callback` after the
    // clip's full length. Otherwise `callback` runs at once.
    static void SetAnimatorGoCallback(Engine::GameObject* go, const std::string& clipName, int layer,
                                      const Callback& callback);
    // Cross-fades go's legacy animation to the clip `name` (wrap mode back to
    // the default); with a callback, "PlayAnimation." + name replaces earlier
    // ones and calls it after the clip's length. No animation or no such
    // clip: nothing, and the callback never runs.
    static void PlayAnimation(Engine::GameObject* go, const std::string& name, const Callback& callback);
    // Does not play: for each current clip named clipName, with a callback,
    // the delayed call named clipName + the delay's text + ex_str (replacing
    // earlier ones) after clip length × value.
    static void PlayAnimatorToFunction(Engine::Animator* animator, const std::string& clipName,
                                       int layerIndex, float value, const Callback& callback,
                                       const std::string& ex_str = "");
    // Plays the state clipName, then schedules as PlayAnimatorToFunction for
    // the first current clip of that name; returns the delay (0: none).
    static float PlayAnimator(Engine::Animator* animator, const std::string& clipName, int layerIndex,
                              float value, const Callback& callback, const std::string& ex_str = "");
    // The text form of a delay in timer names ("0.5", "1", "0.25").
    static std::string DelayText(float delay);
};

}  // namespace TesselFrameWork
