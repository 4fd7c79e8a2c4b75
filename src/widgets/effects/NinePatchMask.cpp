#include "widgets/effects/NinePatchMask.h"

#include <algorithm>

#include "platform/render/Sprite.h"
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
    const Engine::Vector3 p0 = stream[0].position, p3 = stream[50].position;
    const Engine::Vector2 uv0 = stream[0].uv0, uv1 = stream[2].uv0, uv2 = stream[48].uv0,
                          uv3 = stream[50].uv0;
    const Engine::Vector2 center{FiniteOrZero(m_Center.x), FiniteOrZero(m_Center.y)};
    const Engine::Vector2 size{FiniteOrZero(m_Size.x), FiniteOrZero(m_Size.y)};
    const float l = std::max(center.x - size.x / 2, p0.x);
    const float b = std::max(center.y - size.y / 2, p0.y);
    const float r = std::min(center.x + size.x / 2, p3.x);
    const float t = std::min(center.y + size.y / 2, p3.y);
    // The sprite's borders, as lengths in the image's local space.
    const Engine::Vector4 border = image->sprite()->border();
    const std::vector<Engine::Vector2> points{
        {p0.x, p0.y}, {l, b},      {l + border.x, b + border.y}, {r - border.z, t - border.w},
        {r, t},       {p3.x, p3.y}};
    const std::vector<Engine::Vector2> uvs{uv0, uv0, uv1, uv2, uv3, uv3};
    std::vector<Engine::UIVertex> list;
    AddGrids(list, points, uvs, image->color());
    ReplaceStream(vertices, list);
}

}  // namespace TesselFrameWork
