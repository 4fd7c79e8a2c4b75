/*
 * Samples position, scale and rotation curves at one time value and writes the result to a
 * transform. Init does its work once, from Awake or an earlier Play or Stop, and records the start
 * position that the position curves are added to. ResetAnim derives the duration, Update advances
 * the time, and both playing and stopping go through OnTime to write the pose. The enabled flag
 * doubles as the playing state.
 */
#include "views/CurveAnim.h"

#include <algorithm>
#include <cmath>

#include "platform/archive/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"

namespace TesselFrameWork {

Engine::AnimationCurve CurveAnim::Constant(float value) {
    // The last key at 1 counts: an enabled group left at its constants gives a duration of 1.
    return Engine::AnimationCurve({{0, value, 0, 0}, {1, value, 0, 0}});
}

float CurveAnim::GetCurveTime(const Engine::AnimationCurve* curve) {
    return curve ? curve->LastKeyTime() : 0;
}

void CurveAnim::Init() {
    if (m_Init)
        return;
    m_Init = true;
    if (!m_Target)
        m_Target = Engine::Ref<Engine::Transform>(transform());
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(m_Target.Get()))
        m_UITarget = Engine::Ref<Engine::RectTransform>(rect);
    if (Engine::RectTransform* rect = m_UITarget.Get())
        m_InitPosition = rect->anchoredPosition3D();
    else if (Engine::Transform* target = m_Target.Get())
        m_InitPosition = target->LocalPosition();
    // Curves or switches changed later affect the duration only after another ResetAnim.
    ResetAnim();
    if (AutoPlay) {
        OnTime(0);
        SetEnabled(true);
    } else {
        SetEnabled(false);
    }
}

void CurveAnim::ResetAnim() {
    float longest = 0;
    auto take = [&longest](bool on, const Engine::AnimationCurve& x, const Engine::AnimationCurve& y,
                           const Engine::AnimationCurve& z) {
        // Switched-off groups do not count: position curves ending at 2 with PositionAni off and
        // scale curves ending at 0.5 with ScaleAni on give 0.5.
        if (on)
            longest = std::max({longest, GetCurveTime(&x), GetCurveTime(&y), GetCurveTime(&z)});
    };
    take(PositionAni, PositionX, PositionY, PositionZ);
    take(ScaleAni, ScaleX, ScaleY, ScaleZ);
    take(RotateCurve, RotateX, RotateY, RotateZ);
    m_Duration = longest;
}

void CurveAnim::OnTime(float t) {
    m_CurTime = t;
    if (PositionAni) {
        if (Engine::RectTransform* rect = m_UITarget.Get()) {
            // Added to the recorded start, not the current position, so repeated calls do not
            // drift. A curve value of 0.5 at PositionScale 100 moves the target by 50.
            rect->SetAnchoredPosition({m_InitPosition.x + PositionX.Evaluate(t) * PositionScale,
                                       m_InitPosition.y + PositionY.Evaluate(t) * PositionScale});
        } else if (Engine::Transform* target = m_Target.Get()) {
            target->SetLocalPosition(m_InitPosition + Engine::Vector3(PositionX.Evaluate(t),
                                                                      PositionY.Evaluate(t),
                                                                      PositionZ.Evaluate(t)) *
                                                          PositionScale);
        }
    }
    Engine::Transform* target = m_Target.Get();
    if (!target)
        return;
    // Scale and rotation replace the target's own values instead of adding to them; a rotation
    // value of 0.25 gives 90 degrees.
    if (ScaleAni)
        target->SetLocalScale({ScaleX.Evaluate(t), ScaleY.Evaluate(t), ScaleZ.Evaluate(t)});
    if (RotateCurve)
        target->SetLocalEulerAngles(
            {RotateX.Evaluate(t) * 360, RotateY.Evaluate(t) * 360, RotateZ.Evaluate(t) * 360});
}

void CurveAnim::Play(bool stay) {
    // Must come first: without AutoPlay a first Init disables the component and would undo the
    // line below.
    Init();
    SetEnabled(true);
    OnTime(stay ? m_CurTime : 0);
}

void CurveAnim::Stop(bool stay) {
    // Must come first here too, since a first Init with AutoPlay enables the component.
    Init();
    SetEnabled(false);
    if (!stay)
        OnTime(0);
}

void CurveAnim::Update() {
    float t = m_CurTime + Engine::Time::DeltaTime() * Speed;
    if (t >= m_Duration) {
        if (m_Duration > 0 && IsLoop) {
            // Removes whole rounds, so one long frame may skip several: at duration 2, t = 5.5
            // loses 2 × 2 and becomes 1.5.
            t -= m_Duration * std::trunc(t / m_Duration);
        } else {
            // A duration of 0 also ends here, even with IsLoop, which keeps the division above
            // from dividing by zero.
            OnTime(m_Duration);
            SetEnabled(false);
            return;
        }
    }
    OnTime(t);
}

void RegisterCurveAnimComponent() {
    // Start position, duration and current time are not registered, as they are worked out at run
    // time.
    Engine::ComponentType<CurveAnim>("CurveAnim")
        .Field("PositionAni", &CurveAnim::PositionAni)
        .Field("PositionScale", &CurveAnim::PositionScale)
        .Field("PositionX", &CurveAnim::PositionX)
        .Field("PositionY", &CurveAnim::PositionY)
        .Field("PositionZ", &CurveAnim::PositionZ)
        .Field("ScaleAni", &CurveAnim::ScaleAni)
        .Field("ScaleX", &CurveAnim::ScaleX)
        .Field("ScaleY", &CurveAnim::ScaleY)
        .Field("ScaleZ", &CurveAnim::ScaleZ)
        .Field("RotateCurve", &CurveAnim::RotateCurve)
        .Field("RotateX", &CurveAnim::RotateX)
        .Field("RotateY", &CurveAnim::RotateY)
        .Field("RotateZ", &CurveAnim::RotateZ)
        .Field("IsLoop", &CurveAnim::IsLoop)
        .Field("Speed", &CurveAnim::Speed)
        .Field("AutoPlay", &CurveAnim::AutoPlay)
        .Link("m_Target", &CurveAnim::m_Target);
}

}  // namespace TesselFrameWork
