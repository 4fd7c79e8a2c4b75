/*
 * Rebuilds a graphic's mesh as strips around a rectangle. SetHole stores the rectangle and marks
 * the graphic dirty; on the rebuild ModifyMesh reads the triangles out, lets CutHole replace them
 * and writes them back. CutHole works on the vector alone and needs no graphic.
 */
#include "views/RectHole.h"

#include <algorithm>
#include <array>

namespace TesselFrameWork {

void RectHole::SetHole(const Engine::Rect& hole) {
    Hole = hole;
    if (Engine::UI::Graphic* drawn = graphic())
        drawn->SetVerticesDirty();
}

void RectHole::ModifyMesh(Engine::VertexHelper& vertices) {
    if (!IsActive())
        return;
    std::vector<Engine::UIVertex> stream;
    vertices.GetUIVertexStream(stream);
    if (stream.size() < 6)
        return;
    CutHole(stream, Hole);
    vertices.Clear();
    vertices.AddUIVertexTriangleStream(stream);
}

void RectHole::CutHole(std::vector<Engine::UIVertex>& stream, const Engine::Rect& hole) {
    if (stream.size() < 6)
        return;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const Engine::UIVertex& vertex : stream) {
        minX = std::min(minX, vertex.position.x);
        minY = std::min(minY, vertex.position.y);
        maxX = std::max(maxX, vertex.position.x);
        maxY = std::max(maxY, vertex.position.y);
    }
    const float width = std::max(0.0f, hole.width);
    const float height = std::max(0.0f, hole.height);
    // Clamping keeps left <= right and bottom <= top even for a hole outside the bounds. With
    // bounds of -100 to 100, a hole at x = -200 of width 50 gives left = right = -100: the left
    // strip is empty and the right strip covers everything.
    const float left = std::min(maxX, std::max(minX, hole.x));
    const float right = std::max(minX, std::min(maxX, hole.x + width));
    const float bottom = std::min(maxY, std::max(minY, hole.y));
    const float top = std::max(minY, std::min(maxY, hole.y + height));

    struct Strip {
        float left, bottom, right, top;
    };
    // The side strips take the full height and the other two only the hole's width, so no two
    // overlap; a translucent overlay would look darker where they did.
    const std::array<Strip, 4> strips{{
        {minX, minY, left, maxY},
        {right, minY, maxX, maxY},
        {left, top, right, maxY},
        {left, minY, right, bottom},
    }};
    const std::array<Engine::UIVertex, 6> source{stream[0], stream[1], stream[2],
                                                 stream[3], stream[4], stream[5]};
    std::vector<Engine::UIVertex> cut;
    cut.reserve(24);
    for (const Strip& strip : strips) {
        if (strip.right - strip.left <= 0 || strip.top - strip.bottom <= 0)
            continue;
        // Two triangles that share the diagonal from lower left to upper right. The source's six
        // vertices must come in this same corner order for their attributes to land on matching
        // corners.
        const std::array<Engine::Vector3, 6> corners{{
            {strip.left, strip.bottom, 0},
            {strip.left, strip.top, 0},
            {strip.right, strip.top, 0},
            {strip.right, strip.top, 0},
            {strip.right, strip.bottom, 0},
            {strip.left, strip.bottom, 0},
        }};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            Engine::UIVertex vertex = source[i];
            vertex.position = corners[i];
            cut.push_back(vertex);
        }
    }
    stream = std::move(cut);
}

}  // namespace TesselFrameWork
