// Moves a scroll view to a normalized position over a given time: MoveTo
// puts (or finds) the component on the view's object and enables it; each
// frame the position goes linearly from the start to the target, and one
// frame after arriving the component disables itself. Main thread only.
#pragma once

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/ScrollRect.h"

namespace TesselFrameWork {

class ScrollRectMovement : public Engine::Component {
  public:
    // Nothing for a null view. A time ≤ 0 (or not a number) arrives in one frame.
    static void MoveTo(Engine::UI::ScrollRect* scrollRect, float normalized_x, float normalized_y,
                       float time);

    Engine::UI::ScrollRect* scrollRect() const { return m_ScrollRect.Get(); }
    Engine::Vector2 moveStart() const { return m_MoveStart; }
    Engine::Vector2 moveTo() const { return m_MoveTo; }

  protected:
    void Update() override;

  private:
    Engine::Ref<Engine::UI::ScrollRect> m_ScrollRect;
    Engine::Vector2 m_MoveStart;
    Engine::Vector2 m_MoveTo;
    float m_Duration = 0;
    float m_Time = 0;
};

}  // namespace TesselFrameWork
