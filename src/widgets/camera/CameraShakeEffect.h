// A per-frame jitter of the object's local position (and of an extra object
// that follows it) around a rest position: a new random offset within
// ±m_ShakeRange × m_Scale every m_Gap seconds, back to rest after
// m_Duration seconds with the callback run once. On only while shaking.
// Main thread only.
#pragma once

#include <functional>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Transform;
}  // namespace Engine

namespace TesselFrameWork {

class CameraShakeEffect : public Engine::Behaviour {
  public:
    using Callback = std::function<void()>;

    Engine::Vector3 m_InitPositon;
    Engine::Ref<Engine::Transform> m_ExtraObject;
    float m_Time = 0;
    float m_ShakeCount = 0;
    Callback m_CallBack;
    float m_Gap = 0.1f;
    float m_Duration = 1;
    Engine::Vector3 m_ShakeRange{1, 1, 1};
    float m_Scale = 1;

    // Starts from the current local position as rest; an earlier callback is
    // dropped unrun.
    void Play(float scale, Callback callback);
    // Back to rest; the callback runs when `complete`, and is forgotten.
    void StopShake(bool complete);
    void UpdateInitPositon(float x, float y, float z) { m_InitPositon = {x, y, z}; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    void Place(Engine::Vector3 position);
    void Finish(bool runCallback);
};

}  // namespace TesselFrameWork
