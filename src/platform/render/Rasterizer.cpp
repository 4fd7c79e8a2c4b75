#include "platform/render/Rasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/render/Texture.h"

namespace Engine {

namespace {

constexpr int kSubPixel = 256;      // fixed-point steps per pixel
constexpr float kGuardBand = 2.0f;  // clip |x|, |y| <= 2w: far outside the viewport, small for fixed point
constexpr int kAttributes = 14;     // 4 uvs (8), colour (4), local (2)
constexpr int kMaxPolygon = 16;     // a triangle clipped by 6 planes has at most 9 corners

struct ClipVertex {
    float p[4];  // x, y, z, w
    float a[kAttributes];
};

ClipVertex ToClip(const RasterVertex& v) {
    ClipVertex c{{v.clip.x, v.clip.y, v.clip.z, v.clip.w}, {}};
    c.a[0] = v.color.r, c.a[1] = v.color.g, c.a[2] = v.color.b, c.a[3] = v.color.a;
    c.a[4] = v.local.x, c.a[5] = v.local.y;
    for (int i = 0; i < 4; ++i) {
        c.a[6 + i * 2] = v.uv[i].x;
        c.a[7 + i * 2] = v.uv[i].y;
    }
    return c;
}

// Distance to one of the clip planes; inside when >= 0.
float PlaneDistance(const ClipVertex& v, int plane) {
    const float x = v.p[0], y = v.p[1], z = v.p[2], w = v.p[3];
    switch (plane) {
        case 0:
            return z + w;  // near
        case 1:
            return w - z;  // far
        case 2:
            return kGuardBand * w - x;
        case 3:
            return kGuardBand * w + x;
        case 4:
            return kGuardBand * w - y;
        default:
            return kGuardBand * w + y;
    }
}

int ClipPolygon(ClipVertex* poly, int count, ClipVertex* scratch) {
    for (int plane = 0; plane < 6 && count > 0; ++plane) {
        int out = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& a = poly[i];
            const ClipVertex& b = poly[(i + 1) % count];
            const float da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
            if (da >= 0)
                scratch[out++] = a;
            if ((da >= 0) != (db >= 0) && out < kMaxPolygon) {
                const float t = da / (da - db);
                ClipVertex& m = scratch[out++];
                for (int k = 0; k < 4; ++k)
                    m.p[k] = a.p[k] + (b.p[k] - a.p[k]) * t;
                for (int k = 0; k < kAttributes; ++k)
                    m.a[k] = a.a[k] + (b.a[k] - a.a[k]) * t;
            }
            if (out >= kMaxPolygon)
                break;
        }
        std::copy(scratch, scratch + out, poly);
        count = out;
    }
    return count;
}

// A vertex ready for scan conversion.
struct ScreenVertex {
    int64_t x, y;  // fixed point
    float invW;
    float a[kAttributes];  // attribute / w
};

constexpr int kInvW = kAttributes;  // the plane of 1/w follows the attributes
constexpr int kValues = kAttributes + 1;

bool StencilPasses(CompareFunction f, uint8_t ref, uint8_t value) {
    switch (f) {
        case CompareFunction::Never:
            return false;
        case CompareFunction::Less:
            return ref < value;
        case CompareFunction::Equal:
            return ref == value;
        case CompareFunction::LessEqual:
            return ref <= value;
        case CompareFunction::Greater:
            return ref > value;
        case CompareFunction::NotEqual:
            return ref != value;
        case CompareFunction::GreaterEqual:
            return ref >= value;
        default:
            return true;
    }
}

uint8_t StencilApply(StencilOp op, uint8_t ref, uint8_t value) {
    switch (op) {
        case StencilOp::Zero:
            return 0;
        case StencilOp::Replace:
            return ref;
        case StencilOp::IncrementSaturate:
            return value == 255 ? 255 : value + 1;
        case StencilOp::DecrementSaturate:
            return value == 0 ? 0 : value - 1;
        case StencilOp::Invert:
            return static_cast<uint8_t>(~value);
        case StencilOp::IncrementWrap:
            return static_cast<uint8_t>(value + 1);
        case StencilOp::DecrementWrap:
            return static_cast<uint8_t>(value - 1);
        default:
            return value;
    }
}

float Saturate(float v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;  // NaN gives 0
}

bool InUnitRange(Color c) {
    return c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 && c.a <= 1;
}

// ---- Integer span code for the built-in programs.
//
// A colour is a wide word: four 16-bit lanes (r, b, g, a from the low end:
// the order two masks of the packed pixel give), each holding a byte. One 64-bit multiply by a byte scales
// all four channels, and the sum of two such products still fits every lane, so a blend is two multiplies and
// one division by 255 for the whole pixel. Products and blends round to nearest, so a texel drawn 1:1 with a
// white multiplier comes out as the same byte.

enum class Sampler { None, Point, Bilinear };

// What multiplies the texel: nothing, one colour for the triangle, or the
// vertex colour stepped along the row; text takes only the texel's alpha.
enum class Tint { White, Flat, Varying, GlyphFlat, GlyphVarying };
constexpr int kTints = 5;

// The per-pixel helpers are inlined into the row loops whatever the
// compiler's size limits say: a call per pixel costs as much as the pixel.
#if defined(__GNUC__) || defined(__clang__)
#define TESSEL_PIXEL_INLINE [[gnu::always_inline]] inline
#else
#define TESSEL_PIXEL_INLINE inline
#endif

using Wide = uint64_t;
constexpr Wide kLaneBytes = 0x00FF00FF00FF00FFull;
constexpr Wide kColourLanes = 0x0000FFFFFFFFFFFFull;  // r, b, g
constexpr Wide Lanes(uint64_t v) {
    return v * 0x0001000100010001ull;
}

constexpr int kLaneOf[4] = {0, 32, 16, 48};  // bit position of r, g, b, a

TESSEL_PIXEL_INLINE Wide Widen(Color32 c) {
    if constexpr (std::endian::native == std::endian::little) {
        const uint32_t v = std::bit_cast<uint32_t>(c);
        return (v & 0x00FF00FFu) | static_cast<Wide>((v >> 8) & 0x00FF00FFu) << 32;
    } else {
        return c.r | static_cast<Wide>(c.b) << 16 | static_cast<Wide>(c.g) << 32 |
               static_cast<Wide>(c.a) << 48;
    }
}

TESSEL_PIXEL_INLINE Color32 Narrow(Wide w) {
    if constexpr (std::endian::native == std::endian::little)
        return std::bit_cast<Color32>(static_cast<uint32_t>(w & 0x00FF00FFu) | static_cast<uint32_t>(w >> 32)
                                                                                   << 8);
    else
        return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 32), static_cast<uint8_t>(w >> 16),
                static_cast<uint8_t>(w >> 48)};
}

// round(lane / 255) in every lane, for lanes up to 255 * 255.
TESSEL_PIXEL_INLINE Wide Div255(Wide x) {
    x += Lanes(128);
    return ((x + ((x >> 8) & kLaneBytes)) >> 8) & kLaneBytes;
}

// Lanes up to 510 clamped to 255.
TESSEL_PIXEL_INLINE Wide SaturateLanes(Wide v) {
    return (v | ((v >> 8) & Lanes(1)) * 255) & kLaneBytes;
}

// Lane by lane products of two wide colours, divided by 255.
TESSEL_PIXEL_INLINE Wide MulWide(Wide a, Wide b) {
    const Wide l0 = (a & 0xFF) * (b & 0xFF);
    const Wide l1 = ((a >> 16) & 0xFF) * ((b >> 16) & 0xFF);
    const Wide l2 = ((a >> 32) & 0xFF) * ((b >> 32) & 0xFF);
    const Wide l3 = (a >> 48) * (b >> 48);
    return Div255(l0 | l1 << 16 | l2 << 32 | l3 << 48);
}

inline Wide WideFromUnits(float r, float g, float b, float a) {
    return static_cast<Wide>(ChannelToByte(r)) << kLaneOf[0] |
           static_cast<Wide>(ChannelToByte(g)) << kLaneOf[1] |
           static_cast<Wide>(ChannelToByte(b)) << kLaneOf[2] |
           static_cast<Wide>(ChannelToByte(a)) << kLaneOf[3];
}

// The pass's colour `s` over the target's `d`, as BlendMode says, in bytes.
template <BlendMode kBlend>
TESSEL_PIXEL_INLINE Wide BlendWide(Wide s, Wide d) {
    const Wide sa = s >> 48, k = 255 - sa;
    if constexpr (kBlend == BlendMode::Replace)
        return s;
    else if constexpr (kBlend == BlendMode::Alpha)
        return Div255(((s & kColourLanes) | Wide{255} << 48) * sa + d * k);
    else if constexpr (kBlend == BlendMode::Premultiplied)
        return SaturateLanes(s + Div255(d * k));
    else
        return SaturateLanes(d + Div255((s & kColourLanes) * sa));
}

// The multiplier's effect on a texel.
template <Tint kTint>
TESSEL_PIXEL_INLINE Wide Modulate(Wide texel, Wide m) {
    if constexpr (kTint == Tint::White)
        return texel;
    else if constexpr (kTint == Tint::Flat || kTint == Tint::Varying)
        return MulWide(texel, m);
    else
        return (m & kColourLanes) | Div255((texel >> 48) * (m >> 48)) << 48;
}

// The texels a span reads, copied out of the draw so that the pixel writes
// (bytes, which may alias anything) do not make the loop reload them.
struct Texels {
    const Color32* p;
    int w, h;
    TextureWrapMode wrap;
    const Texture* texture;
};

inline Wide FetchPoint(const Texels& t, int ix, int iy) {
    if (static_cast<unsigned>(ix) >= static_cast<unsigned>(t.w))
        ix = Texture::WrapIndex(ix, t.w, t.wrap);
    if (static_cast<unsigned>(iy) >= static_cast<unsigned>(t.h))
        iy = Texture::WrapIndex(iy, t.h, t.wrap);
    return Widen(t.p[static_cast<size_t>(iy) * t.w + ix]);
}

// The four texels weighed by (wx, wy) in 256ths: across first (each lane
// stays below 2^16), then down in two words of 32-bit lanes.
TESSEL_PIXEL_INLINE Wide Bilinear(Color32 c00, Color32 c10, Color32 c01, Color32 c11, Wide wx, Wide wy) {
    const Wide ax = 256 - wx, ay = 256 - wy;
    const Wide h0 = Widen(c00) * ax + Widen(c10) * wx;
    const Wide h1 = Widen(c01) * ax + Widen(c11) * wx;
    constexpr Wide kEven = 0x0000FFFF0000FFFFull, kHalf = 0x0000800000008000ull;
    const Wide rb = (h0 & kEven) * ay + (h1 & kEven) * wy + kHalf;
    const Wide ga = ((h0 >> 16) & kEven) * ay + ((h1 >> 16) & kEven) * wy + kHalf;
    return ((rb >> 16) & 0x000000FF000000FFull) | (ga & 0x00FF000000FF0000ull);
}

// (sx, sy): the point in 256ths of a texel, less half a texel; both texel
// pairs lie inside the texture.
TESSEL_PIXEL_INLINE Wide FetchBilinearInside(const Texels& t, int sx, int sy) {
    const Color32* p = t.p + static_cast<size_t>(sy >> 8) * t.w + (sx >> 8);
    return Bilinear(p[0], p[1], p[t.w], p[t.w + 1], static_cast<Wide>(sx & 255), static_cast<Wide>(sy & 255));
}

TESSEL_PIXEL_INLINE bool BilinearInside(const Texels& t, int sx, int sy) {
    return static_cast<unsigned>(sx >> 8) < static_cast<unsigned>(t.w - 1) &&
           static_cast<unsigned>(sy >> 8) < static_cast<unsigned>(t.h - 1);
}

inline Wide FetchBilinear(const Texels& t, int sx, int sy) {
    if (BilinearInside(t, sx, sy))
        return FetchBilinearInside(t, sx, sy);
    const int ix = sx >> 8, iy = sy >> 8;
    const size_t x0 = static_cast<size_t>(Texture::WrapIndex(ix, t.w, t.wrap));
    const size_t x1 = static_cast<size_t>(Texture::WrapIndex(ix + 1, t.w, t.wrap));
    const size_t y0 = static_cast<size_t>(Texture::WrapIndex(iy, t.h, t.wrap)) * t.w;
    const size_t y1 = static_cast<size_t>(Texture::WrapIndex(iy + 1, t.h, t.wrap)) * t.w;
    return Bilinear(t.p[y0 + x0], t.p[y0 + x1], t.p[y1 + x0], t.p[y1 + x1], static_cast<Wide>(sx & 255),
                    static_cast<Wide>(sy & 255));
}

// floor() for |v| < 2^31 without a library call.
inline int FloorToInt(float v) {
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// The texel colour at (u, v), as Texture::Sample filters it (bilinear weights
// in 1/256 of a texel). Far-off coordinates, and those that are not numbers,
// go through the texture's own sampling.
template <Sampler kSampler>
inline Wide SampleTexels(const Texels& t, float u, float v) {
    constexpr float kNear = 4194304.0f;  // 2^22 texels: 256ths still fit an int
    const float fx =
        kSampler == Sampler::Point ? u * static_cast<float>(t.w) : u * static_cast<float>(t.w) - 0.5f;
    const float fy =
        kSampler == Sampler::Point ? v * static_cast<float>(t.h) : v * static_cast<float>(t.h) - 0.5f;
    if (!(std::fabs(u) < 1024.0f && std::fabs(v) < 1024.0f && std::fabs(fx) < kNear &&
          std::fabs(fy) < kNear)) {
        const Color c = t.texture->Sample(u, v);
        return WideFromUnits(c.r, c.g, c.b, c.a);
    }
    if constexpr (kSampler == Sampler::Point)
        return FetchPoint(t, FloorToInt(fx), FloorToInt(fy));
    else
        return FetchBilinear(t, FloorToInt(fx * 256.0f + 0.5f), FloorToInt(fy * 256.0f + 0.5f));
}

// Without perspective the texel position is linear along the row: stepped in
// fixed point (32 fraction bits) when the whole span lies near the texture.
struct TexelSteps {
    bool stepped = false;
    int64_t x = 0, y = 0, dx = 0, dy = 0;
};

template <Sampler kSampler>
TexelSteps StepTexels(const Texels& texels, double u0, double du, double v0, double dv, int count) {
    TexelSteps s;
    const double last = count - 1;
    const double ua = u0, ub = u0 + last * du, va = v0, vb = v0 + last * dv;
    const double half = kSampler == Sampler::Point ? 0.0 : 0.5;
    const double xa = ua * texels.w - half, xb = ub * texels.w - half;
    const double ya = va * texels.h - half, yb = vb * texels.h - half;
    constexpr double kNear = 4194304.0;
    s.stepped = std::fabs(ua) < 1024 && std::fabs(ub) < 1024 && std::fabs(va) < 1024 &&
                std::fabs(vb) < 1024 && std::fabs(xa) < kNear && std::fabs(xb) < kNear &&
                std::fabs(ya) < kNear && std::fabs(yb) < kNear;
    if (s.stepped) {
        constexpr double kOne = 4294967296.0;
        // Bilinear reads 256ths: start half a 256th on, so the cut rounds.
        const double round = kSampler == Sampler::Point ? 0.0 : 0.5 / 256.0;
        s.x = static_cast<int64_t>(std::floor((xa + round) * kOne));
        s.y = static_cast<int64_t>(std::floor((ya + round) * kOne));
        s.dx = static_cast<int64_t>(std::llround(du * texels.w * kOne));
        s.dy = static_cast<int64_t>(std::llround(dv * texels.h * kOne));
    }
    return s;
}

// What a draw of a built-in program needs for the integer span code.
struct FastDraw {
    bool enabled = false;
    Sampler sampler = Sampler::None;  // None: the texture reads white
    bool alphaOnly = false;           // only the texture's alpha is used (text)
    bool varying = false;             // the multiplier is the vertex colour times `tint`
    Color tint;
    Wide constant = Lanes(255);  // the multiplier when not varying
    const Texture* texture = nullptr;
    const Color32* texels = nullptr;
    int texWidth = 0, texHeight = 0;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
};

FastDraw PlanFastDraw(const RasterState& state) {
    FastDraw f;
    const PassInputs& in = *state.inputs;
    const Color tint = in.colors[0];
    Color multiplier = Color::White();
    bool textured = true;
    switch (RecipeOf(state.pass->program)) {
        case FragmentRecipe::Custom:
            return f;
        case FragmentRecipe::TextureVertexTint:
            f.varying = true;
            break;
        case FragmentRecipe::TextGlyph:
            f.varying = true;
            f.alphaOnly = true;
            break;
        case FragmentRecipe::TextureOnly:
            break;
        case FragmentRecipe::TextureTint:
            multiplier = tint;
            break;
        case FragmentRecipe::TintOnly:
            multiplier = tint;
            textured = false;
            break;
        case FragmentRecipe::Fade:
            multiplier = {1, 1, 1, in.floats[0]};
            break;
        case FragmentRecipe::Filter:
            multiplier = {tint.r, tint.g, tint.b, 1};
            break;
    }
    if (f.varying) {
        if (!std::isfinite(tint.r) || !std::isfinite(tint.g) || !std::isfinite(tint.b) ||
            !std::isfinite(tint.a))
            return f;
        f.tint = tint;
    } else {
        // Out-of-range multipliers saturate only after the product: the general path.
        if (!InUnitRange(multiplier))
            return f;
        f.constant = WideFromUnits(multiplier.r, multiplier.g, multiplier.b, multiplier.a);
    }
    const Texture* texture = textured ? in.textures[0] : nullptr;
    if (texture) {
        if (texture->Pixels().empty())
            return f;  // a destroyed texture samples clear: the general path
        f.texture = texture;
        f.texels = texture->Pixels().data();
        f.texWidth = texture->width();
        f.texHeight = texture->height();
        f.wrap = texture->wrapMode();
        f.sampler = texture->filterMode() == FilterMode::Point ? Sampler::Point : Sampler::Bilinear;
    }
    f.enabled = true;
    return f;
}

// One row's covered span, ready to shade: pixels [x, x + count) of `row`, and
// per value its plane at the first pixel and its step along the row.
struct Span {
    Color32* row;
    uint8_t* stencilRow;
    int x, count;
    const float* base;
    const float* slope;
};

struct TriangleContext {
    const RasterState* state;
    const FastDraw* fast;
    int attributes;
    bool flatColour;  // the span code's multiplier is `colour` over the whole triangle
    Wide colour;
    bool affine;  // the attribute planes are the attributes themselves (w is the same at every corner)
    bool useStencil;
    uint8_t stencilRef;
};

inline bool PixelPassesTests(const TriangleContext& t, const Span& s, int x, float localX, float localY) {
    const RasterState& state = *t.state;
    if (state.clip && !state.clipRect.Contains({localX, localY}))
        return false;
    if (t.useStencil) {
        const StencilState& st = state.stencil;
        uint8_t& value = s.stencilRow[x];
        if (!StencilPasses(st.compare, t.stencilRef, value & st.readMask))
            return false;
        const uint8_t next = StencilApply(st.pass, st.ref, value);
        value = static_cast<uint8_t>((value & ~st.writeMask) | (next & st.writeMask));
    }
    return true;
}

inline void WriteMasked(Color32& d, Color32 out, uint8_t mask) {
    if (mask == kWriteAll) {
        d = out;
        return;
    }
    if (mask & kWriteRed)
        d.r = out.r;
    if (mask & kWriteGreen)
        d.g = out.g;
    if (mask & kWriteBlue)
        d.b = out.b;
    if (mask & kWriteAlpha)
        d.a = out.a;
}

// Any program: the attributes per pixel from their planes, then the program and BlendPixel.
void ShadeSpanWithProgram(const TriangleContext& t, const Span& s) {
    const RasterState& state = *t.state;
    const ShaderPass& pass = *state.pass;
    for (int i = 0; i < s.count; ++i) {
        const float fi = static_cast<float>(i);
        const float q = t.affine ? 1.0f : 1.0f / (s.base[kInvW] + fi * s.slope[kInvW]);
        float attr[kAttributes] = {};
        for (int k = 0; k < t.attributes; ++k)
            attr[k] = (s.base[k] + fi * s.slope[k]) * q;
        const int x = s.x + i;
        if (!PixelPassesTests(t, s, x, attr[4], attr[5]))
            continue;
        if (state.colorMask == 0)
            continue;
        Fragment f;
        for (int c = 0; c < 4; ++c)
            f.uv[c] = {attr[6 + c * 2], attr[7 + c * 2]};
        f.color = {attr[0], attr[1], attr[2], attr[3]};
        const Color c = pass.program(f, *state.inputs);
        Color32& d = s.row[x];
        WriteMasked(d, BlendPixel(pass.blend, c, d), state.colorMask);
    }
}

// A built-in program in integers, for spans with per-pixel tests, a colour
// write mask, perspective or far-off texture coordinates: each of those is
// checked per pixel.
template <Sampler kSampler, BlendMode kBlend>
void ShadeSpanChecked(const TriangleContext& t, const Span& s) {
    const RasterState& state = *t.state;
    const FastDraw& f = *t.fast;
    const bool tests = state.clip || t.useStencil;
    const uint8_t mask = state.colorMask;
    const bool affine = t.affine, alphaOnly = f.alphaOnly, flat = t.flatColour;
    const Wide flatColour = t.colour;
    const float q0 = s.base[kInvW], dq = s.slope[kInvW];
    const float u0 = s.base[6], du = s.slope[6], v0 = s.base[7], dv = s.slope[7];
    float c0[4], dc[4];
    for (int c = 0; c < 4; ++c)
        c0[c] = s.base[c], dc[c] = s.slope[c];
    const Texels texels{f.texels, f.texWidth, f.texHeight, f.wrap, f.texture};
    Color32* const row = s.row;
    const int xStart = s.x, count = s.count;
    TexelSteps steps;
    if constexpr (kSampler != Sampler::None) {
        if (affine)
            steps = StepTexels<kSampler>(texels, u0, du, v0, dv, count);
    }
    int64_t tx = steps.x, ty = steps.y;
    for (int i = 0; i < count; ++i, tx += steps.dx, ty += steps.dy) {
        const float fi = static_cast<float>(i);
        const float q = affine ? 1.0f : 1.0f / (q0 + fi * dq);
        const int x = xStart + i;
        if (tests &&
            !PixelPassesTests(t, s, x, (s.base[4] + fi * s.slope[4]) * q, (s.base[5] + fi * s.slope[5]) * q))
            continue;
        if (mask == 0)
            continue;
        const Wide m = flat ? flatColour
                            : WideFromUnits((c0[0] + fi * dc[0]) * q, (c0[1] + fi * dc[1]) * q,
                                            (c0[2] + fi * dc[2]) * q, (c0[3] + fi * dc[3]) * q);
        Wide src = m;
        if constexpr (kSampler != Sampler::None) {
            Wide texel;
            if (!steps.stepped)
                texel = SampleTexels<kSampler>(texels, (u0 + fi * du) * q, (v0 + fi * dv) * q);
            else if constexpr (kSampler == Sampler::Point)
                texel = FetchPoint(texels, static_cast<int>(tx >> 32), static_cast<int>(ty >> 32));
            else
                texel = FetchBilinear(texels, static_cast<int>(tx >> 24), static_cast<int>(ty >> 24));
            src = alphaOnly ? Modulate<Tint::GlyphFlat>(texel, m) : Modulate<Tint::Flat>(texel, m);
        }
        Color32& d = row[x];
        WriteMasked(d, Narrow(BlendWide<kBlend>(src, Widen(d))), mask);
    }
}

// A built-in program in integers over a plain span: no perspective, no
// per-pixel tests, all channels written. The texel position and the colour
// are stepped in fixed point; only the pixels whose texels wrap round the
// texture's edge (at most a few at either end of a sprite's row) look up the
// wrap mode.
template <Sampler kSampler, BlendMode kBlend, Tint kTint>
void ShadeSpanPlain(const TriangleContext& t, const Span& s) {
    const FastDraw& f = *t.fast;
    const int count = s.count;
    const Texels texels{f.texels, f.texWidth, f.texHeight, f.wrap, f.texture};
    TexelSteps steps;
    if constexpr (kSampler != Sampler::None) {
        steps = StepTexels<kSampler>(texels, s.base[6], s.slope[6], s.base[7], s.slope[7], count);
        if (!steps.stepped)
            return ShadeSpanChecked<kSampler, kBlend>(t, s);
    }
    constexpr bool kVarying = kTint == Tint::Varying || kTint == Tint::GlyphVarying;
    // The colour in 1/65536 of a byte level, clamped at both ends (so all
    // between stay in range too).
    int32_t colour[4] = {}, colourStep[4] = {};
    if constexpr (kVarying) {
        for (int c = 0; c < 4; ++c) {
            constexpr double kScale = 255.0 * 65536.0;
            const double first = std::clamp(static_cast<double>(s.base[c]) * kScale, 0.0, kScale);
            const double last = std::clamp(
                (static_cast<double>(s.base[c]) + (count - 1.0) * s.slope[c]) * kScale, 0.0, kScale);
            colour[c] = static_cast<int32_t>(first) + 32768;
            colourStep[c] = count > 1 ? static_cast<int32_t>((last - first) / (count - 1)) : 0;
        }
    }
    const Wide flat = t.colour;
    Color32* const row = s.row + s.x;
    // The pass's colour for pixel i from its texel, blended into the row.
    auto put = [&](int i, Wide texel) {
        Wide m = flat;
        if constexpr (kVarying) {
            m = 0;
            for (int c = 0; c < 4; ++c)
                m |= static_cast<Wide>(static_cast<uint32_t>(colour[c] + i * colourStep[c]) >> 16)
                     << kLaneOf[c];
        }
        Wide src;
        if constexpr (kSampler == Sampler::None)
            src = kTint == Tint::White ? Lanes(255) : m;
        else
            src = Modulate<kTint>(texel, m);
        row[i] = Narrow(BlendWide<kBlend>(src, Widen(row[i])));
    };
    if constexpr (kSampler == Sampler::None) {
        for (int i = 0; i < count; ++i)
            put(i, 0);
        return;
    } else {
        const int64_t tdx = steps.dx, tdy = steps.dy;
        auto inside = [&](int64_t x, int64_t y) {
            if constexpr (kSampler == Sampler::Point)
                return static_cast<uint64_t>(x >> 32) < static_cast<uint64_t>(texels.w) &&
                       static_cast<uint64_t>(y >> 32) < static_cast<uint64_t>(texels.h);
            else
                return BilinearInside(texels, static_cast<int>(x >> 24), static_cast<int>(y >> 24));
        };
        auto fetch = [&](int64_t x, int64_t y) {
            if constexpr (kSampler == Sampler::Point)
                return FetchPoint(texels, static_cast<int>(x >> 32), static_cast<int>(y >> 32));
            else
                return FetchBilinear(texels, static_cast<int>(x >> 24), static_cast<int>(y >> 24));
        };
        // The pixels whose texels wrap round the edge come first and last (the
        // position is linear): those look up the wrap mode, the run between does not.
        int i = 0;
        int64_t x = steps.x, y = steps.y;
        for (; i < count && !inside(x, y); ++i, x += tdx, y += tdy)
            put(i, fetch(x, y));
        int end = count;
        while (end > i && !inside(x + (end - 1 - i) * tdx, y + (end - 1 - i) * tdy))
            --end;
        const int sx = static_cast<int>(x >> 24), sy = static_cast<int>(y >> 24);
        const Wide wx = static_cast<Wide>(sx & 255), wy = static_cast<Wide>(sy & 255);
        if (tdy == 0 && (kSampler == Sampler::Point || (tdx == int64_t{1} << 32 && wx == 0 && wy == 0))) {
            // Along one texel row, a whole texel a pixel or texel centres on pixel centres.
            const Color32* const texelRow = texels.p + static_cast<size_t>(y >> 32) * texels.w;
            for (; i < end; ++i, x += tdx)
                put(i, Widen(texelRow[x >> 32]));
        } else if (kSampler == Sampler::Bilinear && tdy == 0 && tdx == int64_t{1} << 32 && i < end) {
            // A texel a pixel with the same weights throughout: each texel column
            // is weighed down once and serves two pixels.
            const Color32* top = texels.p + static_cast<size_t>(sy >> 8) * texels.w + (sx >> 8);
            const Color32* bottom = top + texels.w;
            const Wide ax = 256 - wx, ay = 256 - wy;
            constexpr Wide kEven = 0x0000FFFF0000FFFFull, kHalf = 0x0000800000008000ull;
            Wide left = Widen(*top) * ay + Widen(*bottom) * wy;
            for (; i < end; ++i) {
                ++top, ++bottom;
                const Wide right = Widen(*top) * ay + Widen(*bottom) * wy;
                const Wide even = (left & kEven) * ax + (right & kEven) * wx + kHalf;
                const Wide odd = ((left >> 16) & kEven) * ax + ((right >> 16) & kEven) * wx + kHalf;
                put(i, ((even >> 16) & 0x000000FF000000FFull) | (odd & 0x00FF000000FF0000ull));
                left = right;
            }
        } else {
            for (; i < end; ++i, x += tdx, y += tdy) {
                if constexpr (kSampler == Sampler::Point)
                    put(i, Widen(texels.p[static_cast<size_t>(y >> 32) * texels.w + (x >> 32)]));
                else
                    put(i, FetchBilinearInside(texels, static_cast<int>(x >> 24), static_cast<int>(y >> 24)));
            }
        }
        x = steps.x + end * tdx, y = steps.y + end * tdy;
        for (; i < count; ++i, x += tdx, y += tdy)
            put(i, fetch(x, y));
    }
}

using SpanShader = void (*)(const TriangleContext&, const Span&);
constexpr int kBlends = 4;  // BlendMode's values

// The span code of every sampler, blend and tint, chosen once per triangle.
struct SpanShaders {
    SpanShader checked[3][kBlends];
    SpanShader plain[3][kBlends][kTints];
};

template <Sampler kSampler, BlendMode kBlend, int... kTint>
constexpr void FillPlain(SpanShaders& table, std::integer_sequence<int, kTint...>) {
    ((table.plain[static_cast<int>(kSampler)][static_cast<int>(kBlend)][kTint] =
          ShadeSpanPlain<kSampler, kBlend, static_cast<Tint>(kTint)>),
     ...);
}

template <Sampler kSampler, int... kBlend>
constexpr void FillSampler(SpanShaders& table, std::integer_sequence<int, kBlend...>) {
    ((table.checked[static_cast<int>(kSampler)][kBlend] =
          ShadeSpanChecked<kSampler, static_cast<BlendMode>(kBlend)>),
     ...);
    (FillPlain<kSampler, static_cast<BlendMode>(kBlend)>(table, std::make_integer_sequence<int, kTints>()),
     ...);
}

constexpr SpanShaders MakeSpanShaders() {
    SpanShaders table{};
    FillSampler<Sampler::None>(table, std::make_integer_sequence<int, kBlends>());
    FillSampler<Sampler::Point>(table, std::make_integer_sequence<int, kBlends>());
    FillSampler<Sampler::Bilinear>(table, std::make_integer_sequence<int, kBlends>());
    return table;
}
constexpr SpanShaders kSpanShaders = MakeSpanShaders();

// An opaque colour over plain pixels: the span is one fill.
void FillSpan(const TriangleContext& t, const Span& s) {
    std::fill(s.row + s.x, s.row + s.x + s.count, Narrow(t.colour));
}

void RasterizeTriangle(const RasterTarget& target, const RasterState& state, const FastDraw& fast,
                       bool fastFits, bool fill, const ScreenVertex* v0, const ScreenVertex* v1,
                       const ScreenVertex* v2) {
    int64_t area = (v1->x - v0->x) * (v2->y - v0->y) - (v1->y - v0->y) * (v2->x - v0->x);
    if (area == 0)
        return;
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }
    const ScreenVertex* corner[3] = {v0, v1, v2};
    // Edge i runs from corner (i+1) to corner (i+2), opposite corner i.
    int64_t stepX[3], stepY[3], rowStart[3], bias[3];
    const int minPx = std::max(target.viewX, 0);
    const int minPy = std::max(target.viewY, 0);
    const int maxPx = std::min(target.viewX + target.viewWidth, target.width) - 1;
    const int maxPy = std::min(target.viewY + target.viewHeight, target.height) - 1;
    const int64_t loX = std::min({v0->x, v1->x, v2->x}), hiX = std::max({v0->x, v1->x, v2->x});
    const int64_t loY = std::min({v0->y, v1->y, v2->y}), hiY = std::max({v0->y, v1->y, v2->y});
    const int x0 = std::max<int64_t>(minPx, loX / kSubPixel - 1);
    const int x1 = static_cast<int>(std::min<int64_t>(maxPx, hiX / kSubPixel + 1));
    const int y0 = std::max<int64_t>(minPy, loY / kSubPixel - 1);
    const int y1 = static_cast<int>(std::min<int64_t>(maxPy, hiY / kSubPixel + 1));
    if (x0 > x1 || y0 > y1)
        return;
    const int64_t px0 = static_cast<int64_t>(x0) * kSubPixel + kSubPixel / 2;
    const int64_t py0 = static_cast<int64_t>(y0) * kSubPixel + kSubPixel / 2;
    for (int i = 0; i < 3; ++i) {
        const ScreenVertex* a = corner[(i + 1) % 3];
        const ScreenVertex* b = corner[(i + 2) % 3];
        const int64_t dx = b->x - a->x, dy = b->y - a->y;
        // E(p) = dx * (p.y - a.y) - dy * (p.x - a.x): positive inside (counter-clockwise, y up).
        const int64_t e = dx * (py0 - a->y) - dy * (px0 - a->x);
        const bool topLeft = dy < 0 || (dy == 0 && dx < 0);
        bias[i] = topLeft ? 0 : 1;  // a centre exactly on this edge belongs to the neighbour
        rowStart[i] = e - bias[i];
        stepX[i] = -dy * kSubPixel;
        stepY[i] = dx * kSubPixel;
    }

    TriangleContext t;
    t.state = &state;
    t.fast = &fast;
    t.attributes = 6 + 2 * std::clamp(state.uvChannels, 1, 4);
    t.affine = v0->invW == v1->invW && v1->invW == v2->invW;
    t.useStencil = target.stencil && state.stencil.Active();
    t.stencilRef = state.stencil.ref & state.stencil.readMask;
    // The values shaded: the attributes (for the span code colour, local and
    // the first uv), and 1/w unless it is the same at every corner.
    int used[kValues];
    int values = 0;
    for (int k = 0; k < (fastFits ? 8 : t.attributes); ++k)
        used[values++] = k;
    if (!t.affine)
        used[values++] = kInvW;

    // Each value is a plane over the pixels: (sum of E_i(p) * value at corner i) / area,
    // where E_i is corner i's edge function. Perspective-correct: the attributes
    // were divided by w per corner; those and 1/w are the planes, divided per
    // pixel (when w is the same everywhere, the planes are scaled by it at once).
    const float tint[4] = {fast.tint.r, fast.tint.g, fast.tint.b, fast.tint.a};
    const bool tinted = fastFits && fast.varying;
    double at[kValues] = {}, perX[kValues] = {}, perY[kValues] = {};
    const double invArea = 1.0 / static_cast<double>(area);
    const double scale = t.affine ? 1.0 / static_cast<double>(v0->invW) : 1.0;
    for (int n = 0; n < values; ++n) {
        const int k = used[n];
        double sum = 0, sumX = 0, sumY = 0;
        for (int i = 0; i < 3; ++i) {
            double value = k == kInvW ? corner[i]->invW : corner[i]->a[k];
            if (tinted && k < 4)
                value *= tint[k];
            sum += static_cast<double>(rowStart[i] + bias[i]) * value;
            sumX += static_cast<double>(stepX[i]) * value;
            sumY += static_cast<double>(stepY[i]) * value;
        }
        at[k] = sum * invArea * scale;
        perX[k] = sumX * invArea * scale;
        perY[k] = sumY * invArea * scale;
    }
    float base[kValues] = {}, slope[kValues] = {};
    for (int n = 0; n < values; ++n)
        slope[used[n]] = static_cast<float>(perX[used[n]]);
    // A multiplier that is a constant, or a vertex colour the same at every corner.
    t.flatColour = !fast.varying;
    t.colour = fast.constant;
    if (fastFits && fast.varying && t.affine) {
        t.flatColour = true;
        for (int c = 0; c < 4 && t.flatColour; ++c)
            t.flatColour = v0->a[c] == v1->a[c] && v1->a[c] == v2->a[c];
        if (t.flatColour)
            t.colour = WideFromUnits(static_cast<float>(v0->a[0] * scale) * tint[0],
                                     static_cast<float>(v0->a[1] * scale) * tint[1],
                                     static_cast<float>(v0->a[2] * scale) * tint[2],
                                     static_cast<float>(v0->a[3] * scale) * tint[3]);
    }
    // The span code, chosen once for the triangle.
    SpanShader shade = ShadeSpanWithProgram;
    if (fastFits && fill) {
        shade = FillSpan;
    } else if (fastFits) {
        const int sampler = static_cast<int>(fast.sampler), blend = static_cast<int>(state.pass->blend);
        if (t.affine && !state.clip && !t.useStencil && state.colorMask == kWriteAll) {
            const Tint tintKind = t.flatColour ? (fast.alphaOnly           ? Tint::GlyphFlat
                                                  : t.colour == Lanes(255) ? Tint::White
                                                                           : Tint::Flat)
                                               : (fast.alphaOnly ? Tint::GlyphVarying : Tint::Varying);
            shade = kSpanShaders.plain[sampler][blend][static_cast<int>(tintKind)];
        } else {
            shade = kSpanShaders.checked[sampler][blend];
        }
    }

    for (int y = y0; y <= y1;
         ++y, rowStart[0] += stepY[0], rowStart[1] += stepY[1], rowStart[2] += stepY[2]) {
        // The covered span of the row, from the edge values: a pixel is inside
        // when all three are >= 0, and each is linear along the row.
        int64_t first = 0, last = x1 - x0;
        for (int i = 0; i < 3 && first <= last; ++i) {
            const int64_t e = rowStart[i], s = stepX[i];
            if (s > 0) {
                if (e < 0)
                    first = std::max(first, (-e + s - 1) / s);
            } else if (s < 0) {
                if (e < 0)
                    last = -1;
                else
                    last = std::min(last, e / -s);
            } else if (e < 0) {
                last = -1;
            }
        }
        if (first > last)
            continue;
        const double row = y - y0, column = static_cast<double>(first);
        for (int n = 0; n < values; ++n) {
            const int k = used[n];
            base[k] = static_cast<float>(at[k] + row * perY[k] + column * perX[k]);
        }
        Span span;
        span.row = target.color + static_cast<size_t>(y) * target.width;
        span.stencilRow = target.stencil ? target.stencil + static_cast<size_t>(y) * target.width : nullptr;
        span.x = x0 + static_cast<int>(first);
        span.count = static_cast<int>(last - first + 1);
        span.base = base;
        span.slope = slope;
        shade(t, span);
    }
}

}  // namespace

Color32 BlendPixel(BlendMode mode, Color s, Color32 dest) {
    s = {Saturate(s.r), Saturate(s.g), Saturate(s.b), Saturate(s.a)};
    if (mode == BlendMode::Replace)
        return Color32::From(s);
    const Color d = dest.ToColor();
    const float k = 1.0f - s.a;
    switch (mode) {
        case BlendMode::Premultiplied:
            return Color32::From({s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k});
        case BlendMode::Additive:
            return Color32::From({s.r * s.a + d.r, s.g * s.a + d.g, s.b * s.a + d.b, d.a});
        default:
            return Color32::From(
                {s.r * s.a + d.r * k, s.g * s.a + d.g * k, s.b * s.a + d.b * k, s.a + d.a * k});
    }
}

void DrawTriangles(const RasterTarget& target, const RasterState& state,
                   std::span<const RasterVertex> vertices, std::span<const int> indices) {
    if (!state.pass || !state.pass->program || !state.inputs || !target.color || target.viewWidth <= 0 ||
        target.viewHeight <= 0)
        return;
    const bool useStencil = target.stencil && state.stencil.Active();
    if (state.colorMask == 0 && !useStencil)
        return;  // nothing would be written
    // Built-in programs run as integer span code; an opaque colour over
    // untested pixels is a fill.
    const FastDraw fast = PlanFastDraw(state);
    bool fill = false;
    if (fast.enabled) {
        const BlendMode blend = state.pass->blend;
        const bool opaque =
            blend == BlendMode::Replace ||
            ((blend == BlendMode::Alpha || blend == BlendMode::Premultiplied) && fast.constant >> 48 == 255);
        fill = fast.sampler == Sampler::None && !fast.varying && opaque && !state.clip && !useStencil &&
               state.colorMask == kWriteAll;
    }
    ClipVertex poly[kMaxPolygon], scratch[kMaxPolygon];
    ScreenVertex screen[kMaxPolygon];
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const int i = indices[t + k];
            if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
                valid = false;
                break;
            }
            poly[k] = ToClip(vertices[static_cast<size_t>(i)]);
        }
        if (!valid)
            continue;
        const int count = ClipPolygon(poly, 3, scratch);
        if (count < 3)
            continue;
        bool finite = true;
        // The span code's multiplier stays within 0..1 only when every corner's does.
        bool fastFits = fast.enabled;
        for (int k = 0; k < count; ++k) {
            const ClipVertex& c = poly[k];
            const float w = c.p[3];
            if (!(w > 1e-20f) || !std::isfinite(c.p[0]) || !std::isfinite(c.p[1])) {
                finite = false;
                break;
            }
            if (fast.varying && fastFits)
                fastFits = InUnitRange(Color{c.a[0], c.a[1], c.a[2], c.a[3]} * fast.tint);
            const double sx = target.viewX + (c.p[0] / w * 0.5 + 0.5) * target.viewWidth;
            const double sy = target.viewY + (c.p[1] / w * 0.5 + 0.5) * target.viewHeight;
            ScreenVertex& s = screen[k];
            s.x = std::llround(sx * kSubPixel);
            s.y = std::llround(sy * kSubPixel);
            s.invW = 1.0f / w;
            for (int a = 0; a < kAttributes; ++a)
                s.a[a] = c.a[a] * s.invW;
        }
        if (!finite)
            continue;
        for (int k = 1; k + 1 < count; ++k)
            RasterizeTriangle(target, state, fast, fastFits, fill, &screen[0], &screen[k], &screen[k + 1]);
    }
}

}  // namespace Engine
