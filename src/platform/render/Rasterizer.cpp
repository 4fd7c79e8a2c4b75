#include "platform/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

void RasterizeTriangle(const RasterTarget& target, const RasterState& state, const ScreenVertex* v0,
                       const ScreenVertex* v1, const ScreenVertex* v2) {
    int64_t area = (v1->x - v0->x) * (v2->y - v0->y) - (v1->y - v0->y) * (v2->x - v0->x);
    if (area == 0)
        return;
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }
    const ScreenVertex* corner[3] = {v0, v1, v2};
    // Edge i runs from corner (i+1) to corner (i+2), opposite corner i.
    int64_t stepX[3], stepY[3], rowStart[3];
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
        int64_t e = dx * (py0 - a->y) - dy * (px0 - a->x);
        const bool topLeft = dy < 0 || (dy == 0 && dx < 0);
        if (!topLeft)
            e -= 1;  // a centre exactly on this edge belongs to the neighbour
        rowStart[i] = e;
        stepX[i] = -dy * kSubPixel;
        stepY[i] = dx * kSubPixel;
    }

    const float invArea = 1.0f / static_cast<float>(area);
    const int attributes = 6 + 2 * std::clamp(state.uvChannels, 1, 4);
    const ShaderPass& pass = *state.pass;
    const StencilState& st = state.stencil;
    const bool useStencil = target.stencil && st.Active();
    const uint8_t stencilRef = st.ref & st.readMask;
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
        int64_t e0 = rowStart[0] + first * stepX[0], e1 = rowStart[1] + first * stepX[1],
                e2 = rowStart[2] + first * stepX[2];
        Color32* row = target.color + static_cast<size_t>(y) * target.width;
        uint8_t* stencilRow =
            target.stencil ? target.stencil + static_cast<size_t>(y) * target.width : nullptr;
        const int spanEnd = x0 + static_cast<int>(last);
        for (int x = x0 + static_cast<int>(first); x <= spanEnd;
             ++x, e0 += stepX[0], e1 += stepX[1], e2 += stepX[2]) {
            if ((e0 | e1 | e2) < 0)
                continue;
            // Undo the tie bias for the weights (it is at most one unit in 2^16 per pixel area).
            const float b0 = static_cast<float>(e0) * invArea, b1 = static_cast<float>(e1) * invArea;
            const float b2 = 1.0f - b0 - b1;
            // Perspective-correct: attributes were divided by w per vertex; interpolate
            // those and 1/w linearly in screen space, then divide.
            const float norm = 1.0f / (b0 * v0->invW + b1 * corner[1]->invW + b2 * corner[2]->invW);
            float attr[kAttributes] = {};
            for (int k = 0; k < attributes; ++k)
                attr[k] = (b0 * v0->a[k] + b1 * corner[1]->a[k] + b2 * corner[2]->a[k]) * norm;
            if (state.clip && !state.clipRect.Contains({attr[4], attr[5]}))
                continue;
            if (useStencil) {
                uint8_t& s = stencilRow[x];
                if (!StencilPasses(st.compare, stencilRef, s & st.readMask))
                    continue;
                const uint8_t next = StencilApply(st.pass, st.ref, s);
                s = static_cast<uint8_t>((s & ~st.writeMask) | (next & st.writeMask));
            }
            if (state.colorMask == 0)
                continue;
            Fragment f;
            for (int i = 0; i < 4; ++i)
                f.uv[i] = {attr[6 + i * 2], attr[7 + i * 2]};
            f.color = {attr[0], attr[1], attr[2], attr[3]};
            const Color c = pass.program(f, *state.inputs);
            Color32& d = row[x];
            const Color32 out = BlendPixel(pass.blend, c, d);
            if (state.colorMask == kWriteAll) {
                d = out;
            } else {
                if (state.colorMask & kWriteRed)
                    d.r = out.r;
                if (state.colorMask & kWriteGreen)
                    d.g = out.g;
                if (state.colorMask & kWriteBlue)
                    d.b = out.b;
                if (state.colorMask & kWriteAlpha)
                    d.a = out.a;
            }
        }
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
        for (int k = 0; k < count; ++k) {
            const ClipVertex& c = poly[k];
            const float w = c.p[3];
            if (!(w > 1e-20f) || !std::isfinite(c.p[0]) || !std::isfinite(c.p[1])) {
                finite = false;
                break;
            }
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
            RasterizeTriangle(target, state, &screen[0], &screen[k], &screen[k + 1]);
    }
}

}  // namespace Engine
