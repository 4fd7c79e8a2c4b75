// Two-colour gradients over a graphic's geometry: Gradient along x or y,
// GradientAngle along any direction. Each vertex takes the blend of the two
// colours at its own position along the axis (replacing its colour, not
// tinting it), so the inner vertices of sliced or tiled images and of text
// quads follow the gradient too. Both work only while active; a change of a
// colour asks the graphic to rebuild. Geometry without extent along the axis
// takes the first colour of the blend (factor 0). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/ui/Graphic.h"

namespace TesselFrameWork {

class Gradient : public Engine::UI::BaseMeshEffect {
  public:
    Engine::Color32 TopColor() const { return m_TopColor; }
    void SetTopColor(Engine::Color32 color);
    Engine::Color32 BottomColor() const { return m_BottomColor; }
    void SetBottomColor(Engine::Color32 color);
    // Channels 0..1, each stored as the whole part of 255 × value (held within 0..1).
    void SetTopColor(float r, float g, float b, float a);
    void SetBottomColor(float r, float g, float b, float a);
    bool Horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool horizontal);

    // Over stream indices start..end − 1 (held inside the list); nothing for an empty list.
    void ApplyGradient(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const;
    // Left edge the top colour, right edge the bottom colour.
    void HorizontalEffect(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const;
    // Bottom edge the bottom colour, top edge the top colour.
    void VerticalEffect(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const;

    void ModifyMesh(Engine::VertexHelper& vertices) override;

    Engine::Color32 m_TopColor{255, 255, 255, 255};
    Engine::Color32 m_BottomColor{0, 0, 0, 255};
    bool m_Horizontal = false;
};

class GradientAngle : public Engine::UI::BaseMeshEffect {
  public:
    // The rotated positions of the last rebuild, shared by every instance.
    static std::vector<Engine::Vector2> s_CachePosition;

    Engine::Color32 TopColor() const { return m_TopColor; }
    void SetTopColor(Engine::Color32 color);
    Engine::Color32 BottomColor() const { return m_BottomColor; }
    void SetBottomColor(Engine::Color32 color);
    void SetTopColor(float r, float g, float b, float a);
    void SetBottomColor(float r, float g, float b, float a);
    // Degrees; positive angles turn the x axis towards the y axis. Not finite: 0.
    float Angle() const { return m_Angle; }
    void SetAngle(float degrees);

    void ApplyGradient(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const;
    // The bottom colour where the rotated y is least, the top colour where it is greatest.
    void AngleEffect(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const;

    void ModifyMesh(Engine::VertexHelper& vertices) override;

    Engine::Color32 m_TopColor{255, 255, 255, 255};
    Engine::Color32 m_BottomColor{0, 0, 0, 255};
    float m_Angle = 0;
};

}  // namespace TesselFrameWork
