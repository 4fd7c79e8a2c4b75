/*
 * Shakes a transform around a stored rest position. Play records the rest, resets both timers and
 * enables the component; Update then counts time and places new offsets until Finish restores the
 * rest and disables it.
 */
#include "widgets/camera/CameraShakeEffect.h"

#include <cmath>

#include "platform/math/Random.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace TesselFrameWork {

void CameraShakeEffect::Awake() {
    m_InitPositon = transform()->LocalPosition();
    SetEnabled(false);
}

void CameraShakeEffect::Play(float scale, Callback callback) {
    m_InitPositon = transform()->LocalPosition();
    // A non-finite scale becomes 0: nothing moves, but the callback still comes after m_Duration.
    m_Scale = std::isfinite(scale) ? scale : 0;
    m_Time = 0;
    m_ShakeCount = 0;
    m_CallBack = std::move(callback);
    SetEnabled(true);
}

void CameraShakeEffect::Place(Engine::Vector3 position) {
    transform()->SetLocalPosition(position);
    if (Engine::Transform* extra = m_ExtraObject.Get())
        extra->SetLocalPosition(position);
}

void CameraShakeEffect::Finish(bool runCallback) {
    Place(m_InitPositon);
    // Taken out and cleared before it runs, so a callback that calls Play keeps its new callback
    // and enabled state.
    Callback callback = std::move(m_CallBack);
    m_CallBack = nullptr;
    SetEnabled(false);
    if (runCallback && callback)
        callback();
}

void CameraShakeEffect::StopShake(bool complete) {
    Finish(complete);
}

void CameraShakeEffect::Update() {
    const float dt = Engine::Time::DeltaTime();
    m_Time += dt;
    m_ShakeCount += dt;
    if (m_Time >= m_Duration) {
        Finish(true);
        return;
    }
    if (m_ShakeCount >= m_Gap) {
        const Engine::Vector3 offset{Engine::Random::Range(-m_ShakeRange.x, m_ShakeRange.x),
                                     Engine::Random::Range(-m_ShakeRange.y, m_ShakeRange.y),
                                     Engine::Random::Range(-m_ShakeRange.z, m_ShakeRange.z)};
        Place(m_InitPositon + offset * m_Scale);
        // Keeps the remainder: with a gap of 0.1 and frames of 0.04, the third frame reaches 0.12,
        // moves and carries 0.02 over.
        m_ShakeCount -= m_Gap;
    }
}

}  // namespace TesselFrameWork
