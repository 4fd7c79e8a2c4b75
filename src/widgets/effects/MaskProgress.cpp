/*
 * Cuts a graphic's triangle stream at a vertical line set by the stored fraction. SetProgress
 * stores the fraction and marks the vertices dirty; on the rebuild ModifyMesh reads the stream,
 * picks the crop by vertex count and writes the result back. Any other count returns before the
 * write, so the helper keeps its geometry.
 */
#include "widgets/effects/MaskProgress.h"

#include <algorithm>

#include "widgets/effects/MeshEffectMath.h"
#include "widgets/effects/NinePatchMask.h"

namespace TesselFrameWork {

void MaskProgress::SetProgress(float progress) {
    m_Progress = progress > 0 ? std::min(progress, 1.0f) : 0.0f;  // NaN too gives 0
    if (Engine::UI::Graphic* g = graphic())
        g->SetVerticesDirty();
}

void MaskProgress::AdjustForNormal(std::vector<Engine::UIVertex>& list, float p) {
    if (list.size() != 6)
        return;
    p = FiniteOrZero(p);
    // Copied before the loop writes to list[2]. Vertices 2 and 3 are the same top right corner;
    // vertex 4 is the bottom right one and keeps its own y and v.
    const Engine::UIVertex v2 = list[2];
    const float x = list[0].position.x + (v2.position.x - list[0].position.x) * p;
    const float u = list[0].uv0.x + (v2.uv0.x - list[0].uv0.x) * p;
    for (int i : {2, 3}) {
        list[i] = v2;
        list[i].position.x = x;
        list[i].uv0.x = u;
    }
    list[4].position.x = x;
    list[4].uv0.x = u;
}

void MaskProgress::AdjustForNinePetch(std::vector<Engine::UIVertex>& list, float p) {
    if (list.size() != 54)
        return;
    p = FiniteOrZero(p);
    // The diagonal of the grid: vertices 0 and 2 are opposite corners of the first quad, 48 and 50
    // of the ninth. Four points give every column and row boundary.
    const Engine::UIVertex c0 = list[0], c1 = list[2], c2 = list[48], c3 = list[50];
    const float x0 = c0.position.x, x1 = c1.position.x, x2 = c2.position.x, x3 = c3.position.x;
    const float u0 = c0.uv0.x, u1 = c1.uv0.x, u2 = c2.uv0.x, u3 = c3.uv0.x;
    const float w = x3 - x0;
    const float cut = x0 + w * p;
    float xs[4], us[4];
    // With x at 0, 10, 90, 100: p 0.05 cuts at 5, halfway through the left cap (0.05 / 0.1); p 0.5
    // cuts at 50, halfway through the centre (0.4 / 0.8). Boundaries past the cut collapse onto
    // it, so the count stays 54.
    if (cut <= x1) {
        const float t = std::clamp(SafeFactor(p, SafeFactor(x1 - x0, w)), 0.0f, 1.0f);
        const float uc = u0 + (u1 - u0) * t;
        xs[0] = x0, xs[1] = xs[2] = xs[3] = cut;
        us[0] = u0, us[1] = us[2] = us[3] = uc;
    } else if (cut <= x2) {
        const float t = SafeFactor(p - SafeFactor(x1 - x0, w), SafeFactor(x2 - x1, w));
        const float uc = u1 + (u2 - u1) * t;
        xs[0] = x0, xs[1] = x1, xs[2] = xs[3] = cut;
        us[0] = u0, us[1] = u1, us[2] = us[3] = uc;
    } else {
        const float t = SafeFactor(p - SafeFactor(x2 - x0, w), SafeFactor(x3 - x2, w));
        const float uc = u2 + (u3 - u2) * t;
        xs[0] = x0, xs[1] = x1, xs[2] = x2, xs[3] = cut;
        us[0] = u0, us[1] = u1, us[2] = u2, us[3] = uc;
    }
    const float ys[4] = {c0.position.y, c1.position.y, c2.position.y, c3.position.y};
    const float vs[4] = {c0.uv0.y, c1.uv0.y, c2.uv0.y, c3.uv0.y};
    std::vector<Engine::Vector2> points, uvs;
    for (int k = 0; k < 4; ++k) {
        points.push_back({xs[k], ys[k]});
        uvs.push_back({us[k], vs[k]});
    }
    list.clear();
    NinePatchMask::AddGrids(list, points, uvs, c0.color.ToColor());
}

void MaskProgress::ModifyMesh(Engine::VertexHelper& vertices) {
    if (!IsActive())
        return;
    std::vector<Engine::UIVertex> list = ReadStream(vertices);
    if (list.size() == 6)
        AdjustForNormal(list, m_Progress);
    else if (list.size() == 54)
        AdjustForNinePetch(list, m_Progress);
    else
        return;
    ReplaceStream(vertices, list);
}

}  // namespace TesselFrameWork
