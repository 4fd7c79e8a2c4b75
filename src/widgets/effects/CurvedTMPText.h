// Bends a canvas text along a circle, as an arch: after every rebuild of the
// text's geometry each vertex's x is taken as an arc length on a circle of
// `radius` below the middle of the text, and its height above the circle's
// centre becomes its distance from it. The hook is added before the first
// frame and kept for the component's life. A radius of 0 (or not finite)
// gives turn 0: the vertices line up at the middle's x. Main thread only.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
struct TextInfo;
namespace UI {
class CanvasText;
}
}  // namespace Engine

class CurvedTMPText : public Engine::Component {
  public:
    CurvedTMPText() = default;
    // A copy hooks its own text when it starts.
    CurvedTMPText(const CurvedTMPText& other) : Engine::Component(other), radius(other.radius) {}

    float radius = 1000;

    // The bending, over every slot of every vertex array of the text (spare
    // slots at the origin included in the middle).
    void RingText(Engine::TextInfo& info) const;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    Engine::Ref<Engine::UI::CanvasText> text_;
    int hookToken_ = 0;
};
