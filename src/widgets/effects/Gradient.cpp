/*
 * Colours the vertices of a UI mesh with a blend of two colours, along x or y (Gradient) or along
 * a turned axis (GradientAngle). ModifyMesh copies the vertices into a list, ApplyGradient
 * measures their extent along the axis and colours each by its place in it, and the list then
 * replaces the stream. The setters only store a value and mark the graphic dirty. GradientAngle
 * works in a static buffer shared by its instances, so its calls must not overlap.
 */
#include "widgets/effects/Gradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "widgets/effects/MeshEffectMath.h"

namespace TesselFrameWork {

namespace {

// start..end held inside the list; false when nothing is left.
bool HoldRange(const std::vector<Engine::UIVertex>& list, int32_t& start, int32_t& end) {
    // Capped before the cast because indices are 32-bit. In a list of 6, the range −2..10 becomes
    // 0..6, while 6..10 leaves nothing.
    const auto size = static_cast<int32_t>(std::min<size_t>(list.size(), INT32_MAX));
    start = std::max(start, 0);
    end = std::min(end, size);
    return start < end;
}

// Least and greatest of `value` over the range, from its first entry: a value
// above the greatest is tested first, and only otherwise one below the least.
template <class Value>
void Span(int32_t start, int32_t end, Value&& value, float& min, float& max) {
    // Reads value(start) at once, so the range must not be empty; the callers make sure of that
    // with HoldRange. Starting from a real entry and not from 0 keeps an extent of 50..80 from
    // stretching down to 0.
    min = max = value(start);
    for (int32_t i = start; i < end; ++i) {
        const float v = value(i);
        if (v > max)
            max = v;
        else if (v < min)
            min = v;
    }
}

// Sine and cosine of an angle in degrees, exact at the quarter turns (so a
// 90° gradient reaches its colours exactly at the edges).
void SinCosDegrees(float degrees, float& sin, float& cos) {
    const double d = std::fmod(static_cast<double>(degrees), 360.0);
    if (d == std::floor(d / 90) * 90) {
        static constexpr float kSin[4] = {0, 1, 0, -1}, kCos[4] = {1, 0, -1, 0};
        // d keeps the sign of the input, so the remainder is shifted to 0..3: −90 gives −1, then
        // 3, hence sine −1 and cosine 0.
        const int quarter = (static_cast<int>(d / 90) % 4 + 4) % 4;
        sin = kSin[quarter];
        cos = kCos[quarter];
        return;
    }
    const double theta = d * std::numbers::pi / 180.0;
    sin = static_cast<float>(std::sin(theta));
    cos = static_cast<float>(std::cos(theta));
}

void Repaint(Engine::UI::Graphic* graphic) {
    // Without a graphic there is nothing to mark, and the setter's value is simply kept.
    if (graphic)
        graphic->SetVerticesDirty();
}

}  // namespace

// ---- Gradient

void Gradient::SetTopColor(Engine::Color32 color) {
    m_TopColor = color;
    Repaint(graphic());
}
void Gradient::SetBottomColor(Engine::Color32 color) {
    m_BottomColor = color;
    Repaint(graphic());
}
// Converts and hands over to the Color32 form, so that both store the colour and ask for the
// repaint in one place.
void Gradient::SetTopColor(float r, float g, float b, float a) {
    SetTopColor(TruncatedColor32({r, g, b, a}));
}
void Gradient::SetBottomColor(float r, float g, float b, float a) {
    SetBottomColor(TruncatedColor32({r, g, b, a}));
}
void Gradient::SetHorizontal(bool horizontal) {
    m_Horizontal = horizontal;
    Repaint(graphic());
}

void Gradient::ApplyGradient(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const {
    if (list.empty())
        return;
    if (m_Horizontal)
        HorizontalEffect(list, start, end);
    else
        VerticalEffect(list, start, end);
}

void Gradient::HorizontalEffect(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const {
    if (!HoldRange(list, start, end))
        return;
    float min, max;
    Span(
        start, end, [&](int32_t i) { return list[i].position.x; }, min, max);
    // The factor runs from 0 at the least x to 1 at the greatest: with x from 10 to 50, a vertex
    // at 20 gets 0.25. The vertex's earlier colour, alpha included, is replaced and not tinted.
    for (int32_t i = start; i < end; ++i)
        list[i].color =
            BlendColor32(m_TopColor, m_BottomColor, SafeFactor(list[i].position.x - min, max - min));
}

void Gradient::VerticalEffect(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const {
    if (!HoldRange(list, start, end))
        return;
    float min, max;
    Span(
        start, end, [&](int32_t i) { return list[i].position.y; }, min, max);
    // The colours are in the opposite order to HorizontalEffect's, because the least y is the
    // bottom edge.
    for (int32_t i = start; i < end; ++i)
        list[i].color =
            BlendColor32(m_BottomColor, m_TopColor, SafeFactor(list[i].position.y - min, max - min));
}

void Gradient::ModifyMesh(Engine::VertexHelper& vertices) {
    if (!IsActive())
        return;
    // The list is a copy, so the new colours reach the mesh only through ReplaceStream.
    std::vector<Engine::UIVertex> list = ReadStream(vertices);
    ApplyGradient(list, 0, static_cast<int32_t>(list.size()));
    ReplaceStream(vertices, list);
}

// ---- GradientAngle

std::vector<Engine::Vector2> GradientAngle::s_CachePosition;

void GradientAngle::SetTopColor(Engine::Color32 color) {
    m_TopColor = color;
    Repaint(graphic());
}
void GradientAngle::SetBottomColor(Engine::Color32 color) {
    m_BottomColor = color;
    Repaint(graphic());
}
void GradientAngle::SetTopColor(float r, float g, float b, float a) {
    SetTopColor(TruncatedColor32({r, g, b, a}));
}
void GradientAngle::SetBottomColor(float r, float g, float b, float a) {
    SetBottomColor(TruncatedColor32({r, g, b, a}));
}
void GradientAngle::SetAngle(float degrees) {
    // A NaN or infinite angle is stored as 0, which gives the plain bottom-to-top gradient.
    m_Angle = FiniteOrZero(degrees);
    Repaint(graphic());
}

void GradientAngle::ApplyGradient(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const {
    if (list.empty())
        return;
    AngleEffect(list, start, end);
}

void GradientAngle::AngleEffect(std::vector<Engine::UIVertex>& list, int32_t start, int32_t end) const {
    if (!HoldRange(list, start, end))
        return;
    float sin, cos;
    SinCosDegrees(FiniteOrZero(m_Angle), sin, cos);
    // Clearing keeps the buffer's memory for the next rebuild. Entry 0 belongs to list[start],
    // hence the i - start below.
    s_CachePosition.clear();
    for (int32_t i = start; i < end; ++i) {
        const Engine::Vector3 p = list[i].position;
        // Turns the point about the origin; only the new y decides the colour. At 0° it equals y,
        // and at 90° it equals x, so m_BottomColor falls on the left and m_TopColor on the right,
        // the reverse of Gradient's horizontal mode.
        s_CachePosition.push_back({p.x * cos - p.y * sin, p.x * sin + p.y * cos});
    }
    float min, max;
    Span(
        0, end - start, [&](int32_t i) { return s_CachePosition[i].y; }, min, max);
    for (int32_t i = start; i < end; ++i)
        list[i].color = BlendColor32(m_BottomColor, m_TopColor,
                                     SafeFactor(s_CachePosition[i - start].y - min, max - min));
}

void GradientAngle::ModifyMesh(Engine::VertexHelper& vertices) {
    // An inactive effect leaves the mesh as it received it.
    if (!IsActive())
        return;
    std::vector<Engine::UIVertex> list = ReadStream(vertices);
    ApplyGradient(list, 0, static_cast<int32_t>(list.size()));
    ReplaceStream(vertices, list);
}

}  // namespace TesselFrameWork
