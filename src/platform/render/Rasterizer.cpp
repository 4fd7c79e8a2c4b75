#include "platform/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
// Channel values are 16-bit units (65535 is 1; a byte b is b * 257, exactly
// b / 255). Products and blends round to nearest, so a texel drawn 1:1 with a
// white multiplier and Replace comes out as the same byte.

enum class Sampler { None, Point, Bilinear };

// floor() for |v| < 2^31 without a library call.
inline int FloorToInt(float v) {
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

inline uint32_t Unit16(float v) {
    return static_cast<uint32_t>(Saturate(v) * 65535.0f + 0.5f);
}

inline uint32_t Mul16(uint32_t a, uint32_t b) {
    return (a * b + 32767u) / 65535u;
}

inline uint8_t ByteOf16(uint32_t v) {
    return static_cast<uint8_t>((v + 128u) / 257u);
}

// round(num / (65535 * 257)), at most 255: a blend's sum of 16-bit products as a byte.
constexpr uint64_t kBlendUnit = 65535ull * 257ull;
inline uint8_t BlendByte(uint64_t num) {
    const uint64_t v = (2 * num + kBlendUnit) / (2 * kBlendUnit);
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// What a draw of a built-in program needs for the integer span code.
struct FastDraw {
    bool enabled = false;
    Sampler sampler = Sampler::None;  // None: the texture reads white
    bool alphaOnly = false;           // only the texture's alpha is used (text)
    bool varying = false;             // the multiplier is the vertex colour times `tint`
    Color tint;
    uint32_t constant[4] = {65535, 65535, 65535, 65535};  // the multiplier when not varying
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
        f.constant[0] = Unit16(multiplier.r), f.constant[1] = Unit16(multiplier.g);
        f.constant[2] = Unit16(multiplier.b), f.constant[3] = Unit16(multiplier.a);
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
    uint32_t colour[4];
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

// The texels a span reads, copied out of the draw so that the pixel writes
// (bytes, which may alias anything) do not make the loop reload them.
struct Texels {
    const Color32* p;
    int w, h;
    TextureWrapMode wrap;
    const Texture* texture;
};

inline void FetchPoint(const Texels& t, int ix, int iy, uint32_t out[4]) {
    if (static_cast<unsigned>(ix) >= static_cast<unsigned>(t.w))
        ix = Texture::WrapIndex(ix, t.w, t.wrap);
    if (static_cast<unsigned>(iy) >= static_cast<unsigned>(t.h))
        iy = Texture::WrapIndex(iy, t.h, t.wrap);
    const Color32 c = t.p[static_cast<size_t>(iy) * t.w + ix];
    out[0] = c.r * 257u, out[1] = c.g * 257u, out[2] = c.b * 257u, out[3] = c.a * 257u;
}

// (sx, sy): the point in 256ths of a texel, less half a texel.
inline void FetchBilinear(const Texels& t, int sx, int sy, uint32_t out[4]) {
    const int ix = sx >> 8, iy = sy >> 8;
    const uint64_t wx = static_cast<uint64_t>(sx & 255), wy = static_cast<uint64_t>(sy & 255);
    const Color32 *p00, *p10, *p01, *p11;
    if (static_cast<unsigned>(ix) < static_cast<unsigned>(t.w - 1) &&
        static_cast<unsigned>(iy) < static_cast<unsigned>(t.h - 1)) {
        p00 = t.p + static_cast<size_t>(iy) * t.w + ix;
        p10 = p00 + 1;
        p01 = p00 + t.w;
        p11 = p01 + 1;
    } else {
        const size_t x0 = static_cast<size_t>(Texture::WrapIndex(ix, t.w, t.wrap));
        const size_t x1 = static_cast<size_t>(Texture::WrapIndex(ix + 1, t.w, t.wrap));
        const size_t y0 = static_cast<size_t>(Texture::WrapIndex(iy, t.h, t.wrap)) * t.w;
        const size_t y1 = static_cast<size_t>(Texture::WrapIndex(iy + 1, t.h, t.wrap)) * t.w;
        p00 = t.p + y0 + x0, p10 = t.p + y0 + x1;
        p01 = t.p + y1 + x0, p11 = t.p + y1 + x1;
    }
    // Two channels a word, 32 bits each: a byte times 256 times 256 stays below 2^24,
    // and times 257 below 2^32, so no lane carries into the other.
    auto rb = [](const Color32* c) {
        return static_cast<uint64_t>(c->r) | static_cast<uint64_t>(c->b) << 32;
    };
    auto ga = [](const Color32* c) {
        return static_cast<uint64_t>(c->g) | static_cast<uint64_t>(c->a) << 32;
    };
    const uint64_t ax = 256 - wx, ay = 256 - wy;
    constexpr uint64_t kHalf = 0x0000800000008000ull, kLanes = 0x0000FFFF0000FFFFull;
    const uint64_t vrb = (rb(p00) * ax + rb(p10) * wx) * ay + (rb(p01) * ax + rb(p11) * wx) * wy;
    const uint64_t vga = (ga(p00) * ax + ga(p10) * wx) * ay + (ga(p01) * ax + ga(p11) * wx) * wy;
    const uint64_t crb = ((vrb * 257u + kHalf) >> 16) & kLanes, cga = ((vga * 257u + kHalf) >> 16) & kLanes;
    out[0] = static_cast<uint32_t>(crb), out[2] = static_cast<uint32_t>(crb >> 32);
    out[1] = static_cast<uint32_t>(cga), out[3] = static_cast<uint32_t>(cga >> 32);
}

// The texel colour at (u, v) in 16-bit units, as Texture::Sample filters it
// (bilinear weights in 1/256 of a texel). Far-off coordinates, and those that
// are not numbers, go through the texture's own sampling.
template <Sampler kSampler>
inline void SampleTexels(const Texels& t, float u, float v, uint32_t out[4]) {
    constexpr float kNear = 4194304.0f;  // 2^22 texels: 256ths still fit an int
    const float fx =
        kSampler == Sampler::Point ? u * static_cast<float>(t.w) : u * static_cast<float>(t.w) - 0.5f;
    const float fy =
        kSampler == Sampler::Point ? v * static_cast<float>(t.h) : v * static_cast<float>(t.h) - 0.5f;
    if (!(std::fabs(u) < 1024.0f && std::fabs(v) < 1024.0f && std::fabs(fx) < kNear &&
          std::fabs(fy) < kNear)) {
        const Color c = t.texture->Sample(u, v);
        out[0] = Unit16(c.r), out[1] = Unit16(c.g), out[2] = Unit16(c.b), out[3] = Unit16(c.a);
        return;
    }
    if constexpr (kSampler == Sampler::Point)
        FetchPoint(t, FloorToInt(fx), FloorToInt(fy), out);
    else
        FetchBilinear(t, FloorToInt(fx * 256.0f + 0.5f), FloorToInt(fy * 256.0f + 0.5f), out);
}

template <BlendMode kBlend>
inline Color32 BlendInteger(const uint32_t s[4], Color32 d) {
    if constexpr (kBlend == BlendMode::Replace) {
        return {ByteOf16(s[0]), ByteOf16(s[1]), ByteOf16(s[2]), ByteOf16(s[3])};
    } else {
        const uint64_t sa = s[3], k = 65535u - s[3];
        auto dest = [](uint8_t b) { return static_cast<uint64_t>(b) * 257u; };
        if constexpr (kBlend == BlendMode::Additive) {
            return {BlendByte(s[0] * sa + dest(d.r) * 65535u), BlendByte(s[1] * sa + dest(d.g) * 65535u),
                    BlendByte(s[2] * sa + dest(d.b) * 65535u), d.a};
        } else {
            const uint64_t alpha = sa * 65535u + dest(d.a) * k;
            if constexpr (kBlend == BlendMode::Premultiplied) {
                return {BlendByte(s[0] * 65535ull + dest(d.r) * k),
                        BlendByte(s[1] * 65535ull + dest(d.g) * k),
                        BlendByte(s[2] * 65535ull + dest(d.b) * k), BlendByte(alpha)};
            } else {
                if (sa == 65535)
                    return {ByteOf16(s[0]), ByteOf16(s[1]), ByteOf16(s[2]), 255};
                return {BlendByte(s[0] * sa + dest(d.r) * k), BlendByte(s[1] * sa + dest(d.g) * k),
                        BlendByte(s[2] * sa + dest(d.b) * k), BlendByte(alpha)};
            }
        }
    }
}

// A built-in program in integers: no call, no float colour per pixel. Every
// value the loop reads is a local, since the byte writes may alias anything.
template <Sampler kSampler, BlendMode kBlend>
void ShadeSpanFast(const TriangleContext& t, const Span& s) {
    const RasterState& state = *t.state;
    const FastDraw& f = *t.fast;
    const bool tests = state.clip || t.useStencil;
    const uint8_t mask = state.colorMask;
    const bool affine = t.affine, alphaOnly = f.alphaOnly;
    const bool flat = t.flatColour;  // the multiplier is the same over the triangle
    const bool white = flat && (t.colour[0] & t.colour[1] & t.colour[2] & t.colour[3]) == 65535;
    const uint32_t flat0 = t.colour[0], flat1 = t.colour[1], flat2 = t.colour[2], flat3 = t.colour[3];
    const float q0 = s.base[kInvW], dq = s.slope[kInvW];
    const float u0 = s.base[6], du = s.slope[6], v0 = s.base[7], dv = s.slope[7];
    float c0[4], dc[4];
    for (int c = 0; c < 4; ++c)
        c0[c] = s.base[c], dc[c] = s.slope[c];
    const Texels texels{f.texels, f.texWidth, f.texHeight, f.wrap, f.texture};
    Color32* const row = s.row;
    const int xStart = s.x, count = s.count;
    // Without perspective the texel position is linear along the row: stepped
    // in fixed point (32 fraction bits) when the whole span lies near the texture.
    bool stepped = false;
    int64_t tx = 0, ty = 0, tdx = 0, tdy = 0;
    if constexpr (kSampler != Sampler::None) {
        if (affine) {
            const double last = count - 1;
            const double ua = u0, ub = u0 + last * du, va = v0, vb = v0 + last * dv;
            const double half = kSampler == Sampler::Point ? 0.0 : 0.5;
            const double xa = ua * texels.w - half, xb = ub * texels.w - half;
            const double ya = va * texels.h - half, yb = vb * texels.h - half;
            constexpr double kNear = 4194304.0;
            stepped = std::fabs(ua) < 1024 && std::fabs(ub) < 1024 && std::fabs(va) < 1024 &&
                      std::fabs(vb) < 1024 && std::fabs(xa) < kNear && std::fabs(xb) < kNear &&
                      std::fabs(ya) < kNear && std::fabs(yb) < kNear;
            if (stepped) {
                constexpr double kOne = 4294967296.0;
                // Bilinear reads 256ths: start half a 256th on, so the cut rounds.
                const double round = kSampler == Sampler::Point ? 0.0 : 0.5 / 256.0;
                tx = static_cast<int64_t>(std::floor((xa + round) * kOne));
                ty = static_cast<int64_t>(std::floor((ya + round) * kOne));
                tdx = static_cast<int64_t>(std::llround(static_cast<double>(du) * texels.w * kOne));
                tdy = static_cast<int64_t>(std::llround(static_cast<double>(dv) * texels.h * kOne));
            }
        }
    }
    for (int i = 0; i < count; ++i, tx += tdx, ty += tdy) {
        const float fi = static_cast<float>(i);
        const float q = affine ? 1.0f : 1.0f / (q0 + fi * dq);
        const int x = xStart + i;
        if (tests &&
            !PixelPassesTests(t, s, x, (s.base[4] + fi * s.slope[4]) * q, (s.base[5] + fi * s.slope[5]) * q))
            continue;
        if (mask == 0)
            continue;
        uint32_t m[4];
        if (flat) {
            m[0] = flat0, m[1] = flat1, m[2] = flat2, m[3] = flat3;
        } else {
            for (int c = 0; c < 4; ++c)
                m[c] = Unit16((c0[c] + fi * dc[c]) * q);
        }
        uint32_t src[4];
        if constexpr (kSampler == Sampler::None) {
            src[0] = m[0], src[1] = m[1], src[2] = m[2], src[3] = m[3];
        } else {
            uint32_t texel[4];
            if (!stepped)
                SampleTexels<kSampler>(texels, (u0 + fi * du) * q, (v0 + fi * dv) * q, texel);
            else if constexpr (kSampler == Sampler::Point)
                FetchPoint(texels, static_cast<int>(tx >> 32), static_cast<int>(ty >> 32), texel);
            else
                FetchBilinear(texels, static_cast<int>(tx >> 24), static_cast<int>(ty >> 24), texel);
            if (alphaOnly) {
                src[0] = m[0], src[1] = m[1], src[2] = m[2];
                src[3] = Mul16(texel[3], m[3]);
            } else if (white) {
                src[0] = texel[0], src[1] = texel[1], src[2] = texel[2], src[3] = texel[3];
            } else {
                src[0] = Mul16(texel[0], m[0]), src[1] = Mul16(texel[1], m[1]),
                src[2] = Mul16(texel[2], m[2]);
                src[3] = Mul16(texel[3], m[3]);
            }
        }
        Color32& d = row[x];
        if constexpr (kBlend == BlendMode::Alpha || kBlend == BlendMode::Premultiplied) {
            if (src[3] == 0 && (kBlend == BlendMode::Alpha || (src[0] | src[1] | src[2]) == 0))
                continue;  // leaves the pixel as it is
        }
        WriteMasked(d, BlendInteger<kBlend>(src, d), mask);
    }
}

using SpanShader = void (*)(const TriangleContext&, const Span&);

template <Sampler kSampler>
SpanShader FastShaderFor(BlendMode blend) {
    switch (blend) {
        case BlendMode::Replace:
            return ShadeSpanFast<kSampler, BlendMode::Replace>;
        case BlendMode::Premultiplied:
            return ShadeSpanFast<kSampler, BlendMode::Premultiplied>;
        case BlendMode::Additive:
            return ShadeSpanFast<kSampler, BlendMode::Additive>;
        default:
            return ShadeSpanFast<kSampler, BlendMode::Alpha>;
    }
}

SpanShader FastShaderFor(Sampler sampler, BlendMode blend) {
    switch (sampler) {
        case Sampler::None:
            return FastShaderFor<Sampler::None>(blend);
        case Sampler::Point:
            return FastShaderFor<Sampler::Point>(blend);
        default:
            return FastShaderFor<Sampler::Bilinear>(blend);
    }
}

// An opaque colour over plain pixels: the span is one fill.
void FillSpan(const TriangleContext& t, const Span& s) {
    const uint32_t* c = t.colour;
    std::fill(s.row + s.x, s.row + s.x + s.count,
              Color32{ByteOf16(c[0]), ByteOf16(c[1]), ByteOf16(c[2]), ByteOf16(c[3])});
}

void RasterizeTriangle(const RasterTarget& target, const RasterState& state, const FastDraw& fast,
                       SpanShader fastShader, const ScreenVertex* v0, const ScreenVertex* v1,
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
    const SpanShader shade = fastShader ? fastShader : ShadeSpanWithProgram;
    // The values shaded: the attributes (for the span code colour, local and
    // the first uv), and 1/w unless it is the same at every corner.
    int used[kValues];
    int values = 0;
    for (int k = 0; k < (fastShader ? 8 : t.attributes); ++k)
        used[values++] = k;
    if (!t.affine)
        used[values++] = kInvW;

    // Each value is a plane over the pixels: (sum of E_i(p) * value at corner i) / area,
    // where E_i is corner i's edge function. Perspective-correct: the attributes
    // were divided by w per corner; those and 1/w are the planes, divided per
    // pixel (when w is the same everywhere, the planes are scaled by it at once).
    const float tint[4] = {fast.tint.r, fast.tint.g, fast.tint.b, fast.tint.a};
    const bool tinted = fastShader && fast.varying;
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
    std::copy(fast.constant, fast.constant + 4, t.colour);
    if (fastShader && fast.varying && t.affine) {
        t.flatColour = true;
        for (int c = 0; c < 4 && t.flatColour; ++c)
            t.flatColour = v0->a[c] == v1->a[c] && v1->a[c] == v2->a[c];
        for (int c = 0; c < 4 && t.flatColour; ++c)
            t.colour[c] = Unit16(static_cast<float>(v0->a[c] * scale) * tint[c]);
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
    SpanShader fastShader = nullptr;
    if (fast.enabled) {
        const BlendMode blend = state.pass->blend;
        const bool opaque =
            blend == BlendMode::Replace ||
            ((blend == BlendMode::Alpha || blend == BlendMode::Premultiplied) && fast.constant[3] == 65535);
        if (fast.sampler == Sampler::None && !fast.varying && opaque && !state.clip && !useStencil &&
            state.colorMask == kWriteAll)
            fastShader = FillSpan;
        else
            fastShader = FastShaderFor(fast.sampler, blend);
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
        bool fastFits = fastShader != nullptr;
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
            RasterizeTriangle(target, state, fast, fastFits ? fastShader : nullptr, &screen[0], &screen[k],
                              &screen[k + 1]);
    }
}

}  // namespace Engine
