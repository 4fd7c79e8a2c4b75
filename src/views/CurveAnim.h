// Moves, scales and turns its target along keyframed curves. The target is
// the own transform unless set; a UI rectangle target moves its anchored
// position in x and y only (PositionZ is not used). Per frame while enabled
// the time grows by the frame time × Speed; at Duration it wraps (IsLoop)
// or ends on the exact pose at Duration and disables itself. Rotation
// curves are in turns (1 = 360°). Main thread only.
#pragma once

#include "platform/animation/AnimationClip.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
class RectTransform;
class Transform;
}  // namespace Engine

namespace TesselFrameWork {

class CurveAnim : public Engine::Component {
  public:
    // Keys (0, value) and (1, value).
    static Engine::AnimationCurve Constant(float value);

    bool PositionAni = false;
    float PositionScale = 100;
    Engine::AnimationCurve PositionX = Constant(0);
    Engine::AnimationCurve PositionY = Constant(0);
    Engine::AnimationCurve PositionZ = Constant(0);
    Engine::Vector3 m_InitPosition;
    bool ScaleAni = false;
    Engine::AnimationCurve ScaleX = Constant(1);
    Engine::AnimationCurve ScaleY = Constant(1);
    Engine::AnimationCurve ScaleZ = Constant(1);
    bool RotateCurve = false;
    Engine::AnimationCurve RotateX = Constant(0);
    Engine::AnimationCurve RotateY = Constant(0);
    Engine::AnimationCurve RotateZ = Constant(0);
    float m_Duration = 0;
    bool IsLoop = false;
    float Speed = 1;
    bool AutoPlay = false;
    float m_CurTime = 0;
    bool m_Init = false;
    Engine::Ref<Engine::Transform> m_Target;
    Engine::Ref<Engine::RectTransform> m_UITarget;

    float Duration() const { return m_Duration; }
    bool IsPlaying() const { return Enabled(); }

    // Once per component: target, initial position, ResetAnim; then plays
    // from time 0 with AutoPlay, else disables the component.
    void Init();
    // Duration = the latest last key among the enabled groups' curves (0: none enabled).
    void ResetAnim();
    // Applies the pose at t and keeps t as the current time.
    void OnTime(float t);
    // Enables the component at the current time (stay) or at 0.
    void Play(bool stay);
    // Disables it; without stay it goes back to the pose at 0.
    void Stop(bool stay);
    // The time of the curve's last key; 0 for none or no keys.
    static float GetCurveTime(const Engine::AnimationCurve* curve);

  protected:
    void Awake() override { Init(); }
    void Update() override;
};

// "CurveAnim" in the component registry: its switches and numbers, and the
// curves as (time, value) number pairs.
void RegisterCurveAnimComponent();

}  // namespace TesselFrameWork
