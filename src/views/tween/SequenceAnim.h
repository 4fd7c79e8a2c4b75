// A component that chains the tweens of tween objects, intervals and
// callbacks into one library sequence, which lives and dies with the
// component: destroying it kills the sequence without completing. Main thread.
#pragma once

#include <memory>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "views/tween/TweenAnim.h"

namespace TesselFrameWork {

class SequenceAnim : public Engine::Component {
  public:
    Engine::Tweening::SequencePtr mySequece;

    // Makes an empty sequence when there is none.
    void Init();
    void AppendAnimation(const std::shared_ptr<TweenAnim>& anim);
    void InsertAnimation(float atPosition, const std::shared_ptr<TweenAnim>& anim);
    void JoinAnimation(const std::shared_ptr<TweenAnim>& anim);
    void PrependAnimation(const std::shared_ptr<TweenAnim>& anim);
    void AppendInterval(float val);
    void PrependInterval(float val);
    void AppendCallback(Engine::Tweening::TweenCallback callback);
    void PrependCallback(Engine::Tweening::TweenCallback callback);

    virtual void Play();
    virtual void Restart(bool includeDelay = true, float changeDelayTo = -1);
    virtual void Rewind(bool includeDelay = true);
    virtual void SmoothRewind();
    virtual void Goto(float to, bool andPlay = false);
    virtual void PlayBackwards();
    virtual void PlayForward();
    virtual void Parse();
    // Kills the sequence (completing it first when asked) and forgets it.
    virtual void Kill(bool complete = false);
    virtual void SetAutoKill(bool autoKill);
    virtual void SetRelative(bool relative);
    virtual void SetRecyclable(bool recyclable);
    virtual void SetCallback(Engine::Tweening::TweenCallback callback);
    void Complete();
    void SetSpeed(float speed);

  protected:
    void OnDestroy() override;
};

}  // namespace TesselFrameWork
