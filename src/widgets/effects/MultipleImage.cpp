/*
 * Replaces a graphic's geometry with one rectangle per record, each copied from the corners of the
 * original stream. SetImageCount sizes the list first, then UpdateImage fills the records and
 * triggers the rebuild in which ModifyMesh runs.
 */
#include "widgets/effects/MultipleImage.h"

#include "widgets/effects/MeshEffectMath.h"

using TesselFrameWork::FiniteOrZero;

void MultipleImage::SetImageCount(int32_t count) {
    if (count < 0 || count > kMaxImages)
        return;
    // Growing keeps the existing records and adds zero-sized ones, which cover no area until
    // UpdateImage sets them.
    m_Infos.resize(static_cast<size_t>(count));
}

void MultipleImage::UpdateImage(int32_t index, float x, float y, float w, float h) {
    if (index < 0 || static_cast<size_t>(index) >= m_Infos.size())
        return;
    m_Infos[static_cast<size_t>(index)] = {FiniteOrZero(x), FiniteOrZero(y), FiniteOrZero(w),
                                           FiniteOrZero(h)};
    if (Engine::UI::Graphic* g = graphic())
        g->SetVerticesDirty();
}

void MultipleImage::AddImage(std::vector<Engine::UIVertex>& output,
                             const std::vector<Engine::UIVertex>& source, const ImageInfo& info) {
    // Centre (10, 20) with size 4 × 6 spans x 8 to 12 and y 17 to 23.
    const float hw = info.w / 2, hh = info.h / 2;
    TesselFrameWork::AppendCornerQuad(info.x - hw, info.y - hh, info.x + hw, info.y + hh, source, output);
}

void MultipleImage::ModifyMesh(Engine::VertexHelper& vertices) {
    if (m_Infos.empty()) {
        vertices.Clear();
        return;
    }
    // Read once before the helper is refilled, so every copy starts from the original corners and
    // not from an earlier copy.
    const std::vector<Engine::UIVertex> source = TesselFrameWork::ReadStream(vertices);
    std::vector<Engine::UIVertex> output;
    output.reserve(m_Infos.size() * 6);
    for (const ImageInfo& info : m_Infos)
        AddImage(output, source, info);
    TesselFrameWork::ReplaceStream(vertices, output);
}
