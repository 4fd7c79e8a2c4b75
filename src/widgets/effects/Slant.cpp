/*
 * Both effects edit the mesh as a flat vertex stream: ModifyMesh reads it out, shifts positions
 * and writes it back. The setters only store the number and mark the graphic dirty, so the change
 * shows at its next rebuild.
 */
#include "widgets/effects/Slant.h"

#include <algorithm>

#include "widgets/effects/MeshEffectMath.h"

namespace TesselFrameWork {

void Slant::SetRatio(float ratio) {
    m_Ratio = FiniteOrZero(ratio);
    if (Engine::UI::Graphic* g = graphic())
        g->SetVerticesDirty();
}

void Slant::ModifyMesh(Engine::VertexHelper& vertices) {
    if (!IsActive())
        return;
    // m_Ratio is public and can be set without SetRatio, so it is checked again.
    const float ratio = FiniteOrZero(m_Ratio);
    std::vector<Engine::UIVertex> list = ReadStream(vertices);
    for (Engine::UIVertex& v : list)
        v.position.x += v.position.y * ratio;
    ReplaceStream(vertices, list);
}

void SlantY::SetOffset(float offset) {
    m_Offset = FiniteOrZero(offset);
    if (Engine::UI::Graphic* g = graphic())
        g->SetVerticesDirty();
}

void SlantY::ModifyMesh(Engine::VertexHelper& vertices) {
    if (!IsActive())
        return;
    const float offset = FiniteOrZero(m_Offset);
    // An offset of -10 takes RateRight: vertex 1 drops by 10 and vertex 4 rises by 10.
    const float* rates = offset >= 0 ? RateLeft : RateRight;
    std::vector<Engine::UIVertex> list = ReadStream(vertices);
    for (size_t i = 0; i < std::min<size_t>(list.size(), 6); ++i)
        list[i].position.y += rates[i] * offset;
    ReplaceStream(vertices, list);
}

}  // namespace TesselFrameWork
