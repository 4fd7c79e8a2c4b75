// The factory of tween objects and the state they share (the registry for
// reuse by id, the global speed, the current tween), the sequences, and the
// global set-up and control of the tweening library. Scripts see it as
// DoTweenTool. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "views/tween/TweenAnim.h"

namespace TesselFrameWork {

class SequenceAnim;

class MavrelTool {
  public:
    static constexpr const char* BUTTON_ID = "button_id";

    // The tween of the most recent animating operation.
    static Engine::Tweening::TweenPtr currentTweener;
    // The time scale given to every tween at the end of each animating operation.
    static float speed;
    // The objects that reuse by id scans, in order. An object stands in it once;
    // an entry nothing else refers to whose tween is dead or none is dropped.
    static std::vector<std::shared_ptr<TweenAnim>> allActiveTweens;

    static std::shared_ptr<TweenAnim> GetTweenAnim();
    static std::shared_ptr<TweenAnim> GetTweenAnim(const std::string& id);
    static std::shared_ptr<TweenAnim> GetTweenAnim(const std::string& id, bool autoKill,
                                                   bool autoPlay = true);
    static std::shared_ptr<TweenAnim> GetGlobalTweenAnim(const std::string& id, bool autoKill = false,
                                                         bool autoPlay = true);
    static void SetCurrentTween(const Engine::Tweening::TweenPtr& tween);
    static void ChangeSpeed(float newSpeed);
    // The global speed as scripts set it: a negative or non-finite one is
    // refused (logged, the old one kept).
    static bool SetSpeed(float newSpeed);
    static float GetSpeed();
    // Appends the object unless it stands in the registry already; drops the
    // entries only the registry refers to whose tween is dead or none.
    static void Register(const std::shared_ptr<TweenAnim>& anim);

    static SequenceAnim* CreateSequence(Engine::GameObject* target, bool isCreate = false);
    static void DestroySequence(SequenceAnim* sequence);

    static void InitDT(bool recycleAllByDefault = true, bool useSafeMode = true);
    static void InitDT(bool recycle, bool useSafeMode, int tweensCap, int seqCap);
    static void DisposAllTween(bool complete = false);
    static void CompleteAllTweens(bool withCallback = false);
    static void ClearCachedTweens();
    static void ClearAllTweens(bool destroy = false);
    static float Evaluate(Engine::Tweening::Ease easeType, float time, float duration,
                          float overshootOrAmplitude = Engine::Tweening::kDefaultOvershoot,
                          float period = Engine::Tweening::kDefaultPeriod,
                          const Engine::Tweening::EaseFunction& customEase = nullptr);

    // Back to the start state (tests, restarts).
    static void Reset();
};

}  // namespace TesselFrameWork
