// Clip events mapped to callbacks by clip name. AnimatorController holds its
// object's animator, plays the controller's first clip and turns the events
// "StartCallback" and "EndCallback" that AddEvent puts on shared clips into
// the actions registered for that clip (the first registered action stays;
// every AddEvent adds one more event). AnimatorEvent (outside the framework's
// namespace) maps the events "AniEvent" by clip name. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace TesselFrameWork {

class AnimatorController : public Engine::Component, public Engine::IAnimationEventReceiver {
  public:
    using Action = std::function<void()>;

    Engine::Ref<Engine::Animator> anim;
    std::shared_ptr<Engine::AnimationClip> firstClip;
    std::map<std::string, Action> startActions;
    std::map<std::string, Action> endActions;

    void Show();
    void Hide();
    // progress 0: at the clip's start, 1: at its end; anything else does nothing.
    void AddEvent(Action action, const std::string& clipName, int progress = 0);
    void StartCallback(const std::string& clipName);
    void EndCallback(const std::string& clipName);
    void SetBool(const std::string& key, bool value);
    // Empties both maps and removes every event of the controller's clips
    // (also those others added); a failure logs "清除事件失败".
    void CleanAllEvent();

    void OnAnimationEvent(const Engine::AnimationEvent& event) override;

  protected:
    void Awake() override;
    void OnDestroy() override;
};

// "AnimatorController" in the component registry.
void RegisterAnimatorComponents();

}  // namespace TesselFrameWork

class AnimatorEvent : public Engine::Component, public Engine::IAnimationEventReceiver {
  public:
    std::map<std::string, std::function<void()>> allCilp;

    void SetAniEvent(const std::string& clipName, std::function<void()> action) {
        allCilp[clipName] = std::move(action);
    }
    void RemoveEvent(const std::string& clipName) { allCilp.erase(clipName); }
    void AniEvent(const std::string& clipName);
    void OnAnimationEvent(const Engine::AnimationEvent& event) override;
};
