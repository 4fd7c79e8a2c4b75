/*
 * Rebuilds an image's mesh so that it covers only the part of a text that the current rate has
 * reached. A rate change only marks the graphic's vertices dirty, and the cutting happens when
 * ModifyMesh is called for the rebuild. ModifyMesh measures the reveal as one distance along all
 * lines laid end to end, then turns it into quads through AddQuad. Both scratch lists are static
 * and are cleared at the start of each cut, so nothing in them may be kept between rebuilds.
 */
#include "widgets/effects/TextMask.h"

#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "widgets/effects/MeshEffectMath.h"

using Engine::UIVertex;

std::vector<UIVertex> TextMask::CacheVertexList = [] {
    std::vector<UIVertex> list;
    list.reserve(6);
    return list;
}();

std::vector<UIVertex> TextMask::AllCacheVertexList = [] {
    std::vector<UIVertex> list;
    list.reserve(12);
    return list;
}();

void TextMask::SetMaskEnable(bool e) {
    if (auto* image = GetComponent<Engine::UI::Image>())
        image->SetEnabled(e);
    if (auto* mask = GetComponent<Engine::UI::Mask>())
        mask->SetEnabled(e);
    SetEnabled(e);
}

void TextMask::SetMaskRate(float r) {
    m_Rate = r;
    UpdateMask();
}

void TextMask::UpdateMask() {
    if (Engine::UI::Graphic* g = graphic())
        g->SetVerticesDirty();
}

void TextMask::AddQuad(float x0, float y0, float x1, float y1, const std::vector<UIVertex>& source,
                       std::vector<UIVertex>& output) {
    TesselFrameWork::AppendCornerQuad(x0, y0, x1, y1, source, output);
}

void TextMask::ModifyMesh(Engine::VertexHelper& vertices) {
    Engine::UI::CanvasText* text = m_Target.Get();
    if (!IsActive() || !text)
        return;
    const Engine::TextInfo& info = text->textInfo();
    const int lines = info.lineCount;
    // Returning here leaves the image's mesh whole, whereas a line count of 0 passes and ends with
    // an empty mesh.
    if (lines < 0 || static_cast<int>(info.lineInfo.size()) < lines)
        return;
    CacheVertexList.clear();
    AllCacheVertexList.clear();
    vertices.GetUIVertexStream(CacheVertexList);
    // The quads copy corners of the image's own rectangle; without one there is
    // nothing to cut down.
    if (CacheVertexList.size() < 6)
        return;
    const Engine::Vector3 p0 = CacheVertexList[0].position;
    const Engine::Vector3 p2 = CacheVertexList[2].position;

    const float rate = std::isfinite(m_Rate) ? m_Rate : 0.0f;
    float total = 0;
    for (int i = 0; i < lines; ++i)
        total += info.lineInfo[i].lineExtents.max.x - info.lineInfo[i].lineExtents.min.x;
    // With line widths 100 and 50, rate 0.5 gives 76, so the first line is shown 76 units wide.
    // Rate 1 gives 151, and the extra unit keeps rounding from leaving the last line incomplete.
    float f = total * rate + 1;
    int e = 0;
    while (e < lines) {
        const Engine::Extents& x = info.lineInfo[e].lineExtents;
        const float w = x.max.x - x.min.x;
        if (f < w)
            break;
        f -= w;
        ++e;
    }
    // The complete lines: the image's full width from the bottom of the last of
    // them to the image's top.
    if (e > 0)
        AddQuad(p0.x, info.lineInfo[e - 1].lineExtents.min.y, p2.x, p2.y, CacheVertexList,
                AllCacheVertexList);
    // The loop stopped with f below this line's width, so the quad ends inside the line.
    if (e < lines) {
        const Engine::Extents& x = info.lineInfo[e].lineExtents;
        AddQuad(x.min.x, x.min.y, x.min.x + f, x.max.y, CacheVertexList, AllCacheVertexList);
    }
    vertices.Clear();
    vertices.AddUIVertexTriangleStream(AllCacheVertexList);
}
