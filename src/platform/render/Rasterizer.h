// The CPU rasterizer: triangles in clip space into an RGBA target, one pixel at
// a time on the calling thread, the same bytes on every run.
//
// - Clip space: x, y in -w..w span the viewport, z in -w..w lies between the
//   near and far planes; triangles are clipped against near, far and a guard
//   band around the viewport, then mapped to pixels with y up (row 0 at the bottom).
// - Vertex positions are snapped to 1/256 pixel; a pixel is covered when its
//   centre (x + 0.5, y + 0.5) lies inside, and on shared edges the top-left rule
//   gives the pixel to exactly one triangle. No anti-aliasing.
// - Attributes (uvs, colour, local position) are interpolated perspective-correctly.
// - Per pixel: the optional clip rectangle (in the mesh's local x/y), the
//   stencil test and operation (when the target has a stencil buffer), the
//   fragment program, blending and the colour write mask. Bytes are
//   round(v * 255) with halves up. The built-in programs run as integer code
//   of the same formulas (bytes, bilinear weights in 1/256 texel, each step
//   rounded), which may differ from the float form by up to two levels.
#pragma once

#include <cstdint>
#include <span>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"
#include "platform/render/Shader.h"

namespace Engine {

// The numbers are the engine's stencil enumerations (materials store them as floats).
enum class CompareFunction {
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8
};
enum class StencilOp {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementSaturate = 3,
    DecrementSaturate = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7
};

// Colour write mask bits.
enum ColorWriteMask : uint8_t {
    kWriteAlpha = 1,
    kWriteBlue = 2,
    kWriteGreen = 4,
    kWriteRed = 8,
    kWriteAll = 15
};

struct StencilState {
    uint8_t ref = 0;
    CompareFunction compare = CompareFunction::Always;  // (ref & readMask) compare (buffer & readMask)
    StencilOp pass = StencilOp::Keep;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    bool Active() const {
        return (compare != CompareFunction::Always && compare != CompareFunction::Disabled) ||
               pass != StencilOp::Keep;
    }
};

struct RasterTarget {
    int width = 0;
    int height = 0;
    Color32* color = nullptr;    // width * height, rows bottom-up
    uint8_t* stencil = nullptr;  // null: no stencil buffer (every stencil test passes)
    // The viewport in pixels; also the scissor.
    int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
};

struct RasterVertex {
    Vector4 clip;
    Vector2 uv[4];
    Color color = Color::White();
    Vector2 local;  // position in the mesh's own space, for the clip rectangle
};

struct RasterState {
    const ShaderPass* pass = nullptr;
    const PassInputs* inputs = nullptr;
    StencilState stencil;
    uint8_t colorMask = kWriteAll;
    bool clip = false;
    Rect clipRect;       // local x/y; lower edges inclusive, upper exclusive
    int uvChannels = 4;  // uv channels interpolated (1..4); the others read (0, 0)
};

// Draws indexed triangles; indices naming missing vertices are skipped.
void DrawTriangles(const RasterTarget& target, const RasterState& state,
                   std::span<const RasterVertex> vertices, std::span<const int> indices);

// Blends `source` over `dest` as the blend mode says.
Color32 BlendPixel(BlendMode mode, Color source, Color32 dest);

}  // namespace Engine
