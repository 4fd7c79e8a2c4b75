// Arithmetic shared by the mesh effects: factors that stay finite on geometry
// without extent, float-to-byte colours by truncation, the colour blend of the
// gradients, and the rectangle copied from an image's own corners.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/ui/VertexHelper.h"

namespace TesselFrameWork {

// The number, or 0 when it is NaN or infinite (values from scripts and layouts).
inline float FiniteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// a / b, or 0 where that is no finite number (a bar, window or gradient over
// geometry of no width): never NaN on its way to a byte or a position.
inline float SafeFactor(float a, float b) {
    return FiniteOrZero(a / b);
}

// A channel held within 0..1, times 255, whole part (NaN gives 0).
inline uint8_t TruncatedByte(float v) {
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    return static_cast<uint8_t>(v * 255.0f);
}

inline Engine::Color32 TruncatedColor32(Engine::Color c) {
    return {TruncatedByte(c.r), TruncatedByte(c.g), TruncatedByte(c.b), TruncatedByte(c.a)};
}

// Per channel the whole part of a + (b − a) · t, t held within 0..1 (NaN as 0).
Engine::Color32 BlendColor32(Engine::Color32 a, Engine::Color32 b, float t);

// Appends the rectangle (x0, y0)-(x1, y1) as six vertices copied from the
// source stream's vertices 0, 1, 2, 2, 4 and 0 (each keeps that corner's
// colour, texture coordinates, normal and tangent), positions replaced, z 0.
// A source of fewer than six vertices adds nothing.
void AppendCornerQuad(float x0, float y0, float x1, float y1, const std::vector<Engine::UIVertex>& source,
                      std::vector<Engine::UIVertex>& output);

// The graphic's triangle stream, and the helper refilled from one.
std::vector<Engine::UIVertex> ReadStream(const Engine::VertexHelper& vertices);
void ReplaceStream(Engine::VertexHelper& vertices, const std::vector<Engine::UIVertex>& stream);

}  // namespace TesselFrameWork
