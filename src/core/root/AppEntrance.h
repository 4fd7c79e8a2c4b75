// The start effect on the root's object in the start scene: its animator
// plays "LoadingFontOnce"; the root waits for it before the start loading
// screen shows (GameCenter::IsEndStartEffect). Main thread.
#pragma once

#include <functional>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace TesselFrameWork {

class AppEntrance : public Engine::Component {
  public:
    static constexpr const char* kClip = "LoadingFontOnce";

    // The object whose animator plays the start effect (set in the scene).
    Engine::Ref<Engine::GameObject> startEffect;
    bool isFinishPlaying = false;

    // Runs `callback` when the effect ends: one clip length from now while
    // it plays (replacing an earlier pending one), at once otherwise.
    void SetCallback(const std::function<void()>& callback);
    void FinishHotUpdate() {}

  protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace TesselFrameWork
