/*
 * Recolours a graphic's vertices by corner. The setters store corner colours and mark the
 * graphic's vertices dirty through Repaint; when the graphic rebuilds, ModifyMesh reads the vertex
 * stream, overwrites each colour by index and writes the stream back.
 */
#include "widgets/effects/ColorImage.h"

#include "widgets/effects/MeshEffectMath.h"

namespace TesselFrameWork {

// With no graphic the colour is only stored, and shows at the next rebuild.
void ColorImage::Repaint() {
    if (Engine::UI::Graphic* g = graphic())
        g->SetVerticesDirty();
}

void ColorImage::SetLeftBottom(Engine::Color32 color) {
    m_LeftBottom = color;
    Repaint();
}
void ColorImage::SetLeftTop(Engine::Color32 color) {
    m_LeftTop = color;
    Repaint();
}
void ColorImage::SetRightTop(Engine::Color32 color) {
    m_RightTop = color;
    Repaint();
}
void ColorImage::SetRightBottom(Engine::Color32 color) {
    m_RightBottom = color;
    Repaint();
}

void ColorImage::SetLeftRight(Engine::Color32 left, Engine::Color32 right) {
    m_LeftBottom = m_LeftTop = left;
    m_RightTop = m_RightBottom = right;
    Repaint();
}

void ColorImage::SetTopBottom(Engine::Color32 top, Engine::Color32 bottom) {
    m_LeftTop = m_RightTop = top;
    m_LeftBottom = m_RightBottom = bottom;
    Repaint();
}

Engine::Color32 ColorImage::GetVertexColor(int32_t index) const {
    switch (index) {
        case 1:
            return m_LeftTop;
        case 2:
        case 3:
            return m_RightTop;
        case 4:
            return m_RightBottom;
        default:
            return m_LeftBottom;
    }
}

void ColorImage::ModifyMesh(Engine::VertexHelper& vertices) {
    std::vector<Engine::UIVertex> list = ReadStream(vertices);
    // Two triangles of a quad share two corners, hence 2 and 3 match and 5 falls back to the
    // colour of 0. Later indices are held at 5 before the cast.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].color = GetVertexColor(i < 5 ? static_cast<int32_t>(i) : 5);
    ReplaceStream(vertices, list);
}

}  // namespace TesselFrameWork
