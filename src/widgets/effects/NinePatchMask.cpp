/*
 * Rebuilds a sliced image's nine quads as a grid of 25: the nine-patch inside a window, ringed by
 * strips that reach the image's edges. The setters store finite numbers and mark the vertices
 * dirty; ModifyMesh then takes the image's corners from the built stream, clamps the window to
 * them, builds the grid with AddGrids and lets InsetStrips adjust the ring before the stream is
 * replaced. The vertex layout of AddQuad and the quad order of AddGrids are relied on by the fixed
 * indices used here.
 */
#include "widgets/effects/NinePatchMask.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "widgets/effects/MeshEffectMath.h"

namespace TesselFrameWork {

void NinePatchMask::SetCenter(Engine::Vector2 center) {
    m_Center = {FiniteOrZero(center.x), FiniteOrZero(center.y)};
    if (Engine::UI::Graphic* g = graphic())
        g->SetVerticesDirty();
}

void NinePatchMask::SetSize(Engine::Vector2 size) {
    m_Size = {FiniteOrZero(size.x), FiniteOrZero(size.y)};
    if (Engine::UI::Graphic* g = graphic())
        g->SetVerticesDirty();
}

void NinePatchMask::AddQuad(std::vector<Engine::UIVertex>& list, float l, float b, float r, float t,
                            float uv_l, float uv_b, float uv_r, float uv_t, Engine::Color color) {
    Engine::UIVertex v;
    v.normal = {};
    v.tangent = {};
    v.color = TruncatedColor32(color);
    const auto add = [&](float x, float y, float u, float w) {
        v.position = {x, y, 0};
        v.uv0 = {u, w};
        list.push_back(v);
    };
    // Two triangles, the first over the top left half and the second over the bottom right,
    // sharing the diagonal from (l, b) to (r, t).
    add(l, b, uv_l, uv_b);
    add(l, t, uv_l, uv_t);
    add(r, t, uv_r, uv_t);
    add(r, t, uv_r, uv_t);
    add(r, b, uv_r, uv_b);
    add(l, b, uv_l, uv_b);
}

void NinePatchMask::AddGrids(std::vector<Engine::UIVertex>& list, const std::vector<Engine::Vector2>& points,
                             const std::vector<Engine::Vector2>& uvs, Engine::Color color) {
    if (points.size() != uvs.size() || points.size() < 2)
        return;
    const size_t n = points.size();
    list.reserve(list.size() + (n - 1) * (n - 1) * 6);
    // Each point serves twice, its x as a column boundary and its y as a row boundary. Four points
    // give 9 quads or 54 vertices, six give 25 quads or 150.
    for (size_t i = 1; i < n; ++i)
        for (size_t j = 1; j < n; ++j)
            AddQuad(list, points[i - 1].x, points[j - 1].y, points[i].x, points[j].y, uvs[i - 1].x,
                    uvs[j - 1].y, uvs[i].x, uvs[j].y, color);
}

void NinePatchMask::ModifyMesh(Engine::VertexHelper& vertices) {
    if (!IsActive())
        return;
    auto* image = GetComponent<Engine::UI::Image>();
    if (!image || image->type() != Engine::UI::Image::Type::Sliced || !image->sprite())
        return;
    const std::vector<Engine::UIVertex> stream = ReadStream(vertices);
    if (stream.size() != 54)
        return;
    // Vertex 0 is the image's bottom left corner and vertex 50 its top right; vertices 2 and 48
    // carry the inner texture boundaries of the slices.
    const Engine::Vector3 p0 = stream[0].position, p3 = stream[50].position;
    const Engine::Vector2 uv0 = stream[0].uv0, uv1 = stream[2].uv0, uv2 = stream[48].uv0,
                          uv3 = stream[50].uv0;
    const Engine::Vector2 center{FiniteOrZero(m_Center.x), FiniteOrZero(m_Center.y)};
    const Engine::Vector2 size{FiniteOrZero(m_Size.x), FiniteOrZero(m_Size.y)};
    // Each side is clamped by itself, so a window over the edge is shortened, not shifted: on an
    // image from 0 to 200, centre 30 and width 100 give -20 to 80, cut to 0 to 80.
    const float l = std::max(center.x - size.x / 2, p0.x);
    const float b = std::max(center.y - size.y / 2, p0.y);
    const float r = std::min(center.x + size.x / 2, p3.x);
    const float t = std::min(center.y + size.y / 2, p3.y);
    // The sprite's borders, as lengths in the image's local space.
    const Engine::Vector4 border = image->sprite()->border();
    const std::vector<Engine::Vector2> points{
        {p0.x, p0.y}, {l, b},      {l + border.x, b + border.y}, {r - border.z, t - border.w},
        {r, t},       {p3.x, p3.y}};
    // The first and last coordinates are doubled to pair with the six points, so the outer columns
    // and rows span no texture and stretch a single line of it.
    const std::vector<Engine::Vector2> uvs{uv0, uv0, uv1, uv2, uv3, uv3};
    std::vector<Engine::UIVertex> list;
    AddGrids(list, points, uvs, image->color());
    InsetStrips(list, uv0, uv3, image->sprite()->texture().get());
    ReplaceStream(vertices, list);
}

void NinePatchMask::InsetStrips(std::vector<Engine::UIVertex>& grid, Engine::Vector2 uv0, Engine::Vector2 uv3,
                                const Engine::Texture* texture) {
    // A constant texture coordinate on the sprite's very edge samples between
    // its outermost texel and whatever lies beyond (the far side of a
    // repeating texture, a neighbour in an atlas): the strips read the centre
    // of the outermost texel instead.
    if (!texture || grid.size() != 25 * 6)
        return;
    const auto inset = [](float from, float to, int texels) {
        // Half a texel in texture units: 64 texels give 0.5 / 64 = 0.0078, so the strips read at
        // 0.0078 and 0.9922 of a full texture. The cap at half the span keeps the two sides from
        // crossing, and the sign follows a mirrored range.
        const float half = 0.5f / static_cast<float>(std::max(texels, 1));
        const float span = std::fabs(to - from);
        return std::min(half, span / 2) * (to >= from ? 1.0f : -1.0f);
    };
    const float du = inset(uv0.x, uv3.x, texture->width());
    const float dv = inset(uv0.y, uv3.y, texture->height());
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 5; ++row) {
            for (int k = 0; k < 6; ++k) {
                // Follows the order of AddGrids, column by column. Quads share no vertices, so
                // moving a strip's coordinates leaves the window beside it alone.
                Engine::UIVertex& v = grid[static_cast<std::size_t>((column * 5 + row) * 6 + k)];
                if (column == 0)
                    v.uv0.x = uv0.x + du;
                else if (column == 4)
                    v.uv0.x = uv3.x - du;
                // Tested apart from the column, so the four corner quads are moved on both axes.
                if (row == 0)
                    v.uv0.y = uv0.y + dv;
                else if (row == 4)
                    v.uv0.y = uv3.y - dv;
            }
        }
}

}  // namespace TesselFrameWork
