// Shape effects on a graphic's geometry, positions only, while active:
// Slant shears it horizontally (x += y · ratio, so the row through the pivot
// stays), SlantY turns a simple image's rectangle into a parallelogram inside
// it (the first six stream vertices move up or down by the offset; later ones
// are left). Numbers that are not finite are kept as 0. Main thread only.
#pragma once

#include "platform/ui/Graphic.h"

namespace TesselFrameWork {

class Slant : public Engine::UI::BaseMeshEffect {
  public:
    float Ratio() const { return m_Ratio; }
    void SetRatio(float ratio);
    void ModifyMesh(Engine::VertexHelper& vertices) override;

    float m_Ratio = 1;
};

class SlantY : public Engine::UI::BaseMeshEffect {
  public:
    // Per stream vertex 0..5, the share of the offset it moves by: RateLeft for
    // offsets ≥ 0 (bottom-left up, top-right down), RateRight below 0.
    static constexpr float RateLeft[6] = {1, 0, -1, -1, 0, 1};
    static constexpr float RateRight[6] = {0, 1, 0, 0, -1, 0};

    float Offset() const { return m_Offset; }
    void SetOffset(float offset);
    void ModifyMesh(Engine::VertexHelper& vertices) override;

    float m_Offset = 0;
};

}  // namespace TesselFrameWork
