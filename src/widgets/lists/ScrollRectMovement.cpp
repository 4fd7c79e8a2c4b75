/*
 * MoveTo stores the start, target and duration on a component of the view's own object, and Update
 * interpolates between those fixed ends until the time is used up.
 */
#include "widgets/lists/ScrollRectMovement.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace TesselFrameWork {

void ScrollRectMovement::MoveTo(Engine::UI::ScrollRect* scrollRect, float normalized_x, float normalized_y,
                                float time) {
    if (!scrollRect || !scrollRect->gameObject())
        return;
    Engine::GameObject* object = scrollRect->gameObject();
    auto* movement = object->GetComponent<ScrollRectMovement>();
    if (!movement)
        movement = object->AddComponent<ScrollRectMovement>();
    // A component that is already moving is reused, so a second call replaces the running move and
    // starts from wherever the view is now.
    movement->m_ScrollRect = scrollRect;
    movement->m_MoveStart = scrollRect->normalizedPosition();
    movement->m_MoveTo = {normalized_x, normalized_y};
    // An infinite time would hold t at 0 for ever, so it too counts as 0.
    movement->m_Duration = std::isfinite(time) ? time : 0.0f;
    movement->m_Time = 0;
    movement->SetEnabled(true);
}

void ScrollRectMovement::Update() {
    Engine::UI::ScrollRect* rect = m_ScrollRect.Get();
    if (!rect) {
        SetEnabled(false);
        return;
    }
    // Arrived last frame: this frame still sets the position, then nothing more.
    if (m_Duration <= m_Time)
        SetEnabled(false);
    m_Time += Engine::Time::DeltaTime();
    // The test also keeps a zero duration from dividing.
    const float t = m_Duration > 0 ? Engine::Mathf::Clamp01(m_Time / m_Duration) : 1.0f;
    rect->SetNormalizedPosition(m_MoveStart + (m_MoveTo - m_MoveStart) * t);
}

}  // namespace TesselFrameWork
