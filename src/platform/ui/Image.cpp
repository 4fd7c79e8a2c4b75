/*
 * Builds the vertices for sprite and texture graphics and reports their layout sizes. The setters
 * of the sprite graphic only store a changed value and mark what depends on it as dirty; the
 * geometry is made later, when OnPopulateMesh takes the pixel-adjusted rectangle and hands it to
 * the builder for the current type. Those builders share one set of helpers that turn sprite
 * borders into local units and texture pixels into uvs, so positions and uvs are cut at matching
 * places. The texture graphic has a single quad and needs none of that.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace Engine::UI {

namespace {

// Each centre tile is a quad with four corners, so this holds the tiled centre to 64,000 corners.
constexpr int kMaxTiles = 16000;
constexpr float kPi = 3.14159265358979f;

// Pairs uv0 with p0 (lower left) and uv1 with p1 (upper right). A caller that cuts a quad short
// has to cut its uvs by the same share, or the picture is squeezed instead.
void Quad(VertexHelper& vh, Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, Color32 color) {
    UIVertex q[4];
    const Vector2 pos[4] = {{p0.x, p0.y}, {p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}};
    const Vector2 uv[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
    for (int i = 0; i < 4; ++i) {
        q[i].position = {pos[i].x, pos[i].y, 0};
        q[i].uv0 = uv[i];
        q[i].color = color;
    }
    vh.AddUIVertexQuad(q);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// Compares pointers, not contents. A new sprite can change the texture, the preferred size and the
// uvs at once, so everything is marked.
void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite == sprite_)
        return;
    sprite_ = std::move(sprite);
    SetAllDirty();
}

void Image::SetType(Type type) {
    if (type != type_) {
        type_ = type;
        SetVerticesDirty();
    }
}

void Image::SetFillCenter(bool value) {
    if (value != fillCenter_) {
        fillCenter_ = value;
        SetVerticesDirty();
    }
}

// Origin numbers mean different things per method (1 is Top for Vertical but TopLeft for
// Radial90), so a change of method resets the origin to 0. Set the method first and the origin
// second; the other way round loses the origin.
void Image::SetFillMethod(FillMethod method) {
    if (method != fillMethod_) {
        fillMethod_ = method;
        fillOrigin_ = 0;
        SetVerticesDirty();
    }
}

// The number is stored unchecked and read in Filled: linear fills treat every value but 1 as 0,
// while radial fills keep the lowest two bits, so 5 acts as 1 there.
void Image::SetFillOrigin(int origin) {
    if (origin != fillOrigin_) {
        fillOrigin_ = origin;
        SetVerticesDirty();
    }
}

void Image::SetFillAmount(float amount) {
    // NaN would pass through clamp and differ from itself at every comparison, marking the
    // vertices each time. Infinity also becomes 0 here, not 1.
    amount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    if (amount != fillAmount_) {
        fillAmount_ = amount;
        SetVerticesDirty();
    }
}

void Image::SetFillClockwise(bool value) {
    if (value != fillClockwise_) {
        fillClockwise_ = value;
        SetVerticesDirty();
    }
}

void Image::SetPixelsPerUnitMultiplier(float value) {
    if (value > 0 && std::isfinite(value) && value != pixelsPerUnitMultiplier_) {
        pixelsPerUnitMultiplier_ = value;
        SetVerticesDirty();
    }
}

// A sprite with 200 pixels per unit on a canvas with reference 100 gives 2, so 64 sprite pixels
// take 32 local units. Without a canvas the reference is 100.
float Image::pixelsPerUnit() const {
    if (!sprite_)
        return 1;
    const Canvas* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    return reference > 0 ? sprite_->pixelsPerUnit() / reference : 1.0f;
}

// A border of 20 pixels with pixelsPerUnit 2 is 10 local units; a multiplier of 2 halves that to
// 5.
Vector4 Image::LocalBorders() const {
    if (!sprite_)
        return {};
    const float ppu = pixelsPerUnit() * pixelsPerUnitMultiplier_;
    const Vector4 b = sprite_->border();
    return {b.x / ppu, b.y / ppu, b.z / ppu, b.w / ppu};
}

bool Image::hasBorder() const {
    if (!sprite_)
        return false;
    const Vector4 b = sprite_->border();
    return b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0;
}

std::shared_ptr<Texture> Image::mainTexture() const {
    return sprite_ ? sprite_->texture() : nullptr;
}

Vector4 Image::OuterUv() const {
    if (!sprite_)
        return {0, 0, 1, 1};
    const Vector2 a = sprite_->uvMin(), b = sprite_->uvMax();
    return {a.x, a.y, b.x, b.y};
}

// Moves the texture rectangle's edges inward by the borders, in pixels, then divides by the
// texture size. With a 128 wide texture, a rectangle from 32 to 96 and borders of 8, u runs from
// 40/128 = 0.3125 to 88/128 = 0.6875. The size is taken as at least 1 to avoid dividing by zero.
Vector4 Image::InnerUv() const {
    if (!sprite_ || !sprite_->texture())
        return OuterUv();
    const Texture& t = *sprite_->texture();
    const float w = static_cast<float>(std::max(1, t.width())),
                h = static_cast<float>(std::max(1, t.height()));
    const Rect r = sprite_->textureRect();
    const Vector4 b = sprite_->border();
    return {(r.x + b.x) / w, (r.y + b.y) / h, (r.xMax() - b.z) / w, (r.yMax() - b.w) / h};
}

// Each axis shrinks on its own. Borders of 30 and 10 on a width of 20 are scaled by 0.5 to 15 and
// 5, which leaves a middle column of zero width instead of edges that cross.
Vector4 Image::AdjustedBorders(Rect r) const {
    Vector4 b = LocalBorders();
    const float sx = b.x + b.z, sy = b.y + b.w;
    if (sx > r.width && sx > 0) {
        const float k = r.width / sx;
        b.x *= k;
        b.z *= k;
    }
    if (sy > r.height && sy > 0) {
        const float k = r.height / sy;
        b.y *= k;
        b.w *= k;
    }
    return b;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    switch (type_) {
        case Type::Simple:
            Simple(vh, r);
            break;
        case Type::Sliced:
            Sliced(vh, r, fillCenter_);
            break;
        case Type::Tiled:
            Tiled(vh, r);
            break;
        case Type::Filled:
            Filled(vh, r);
            break;
    }
}

void Image::Simple(VertexHelper& vh, Rect r) const {
    const Vector4 uv = OuterUv();
    Quad(vh, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {uv.x, uv.y}, {uv.z, uv.w}, vertexColor());
}

// Pairs four cut positions per axis with four uv cuts. Shrunk borders change only the positions,
// so the border art is squeezed, not cropped. The centre flag is a parameter because Tiled needs
// the frame alone, whatever fillCenter_ says.
void Image::Sliced(VertexHelper& vh, Rect r, bool centre) const {
    const Vector4 b = AdjustedBorders(r);
    const Vector4 outer = OuterUv(), inner = InnerUv();
    const float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
    const float us[4] = {outer.x, inner.x, inner.z, outer.z};
    const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    const Color32 c = vertexColor();
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            if (!centre && x == 1 && y == 1)
                continue;
            Quad(vh, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
        }
    }
}

void Image::Tiled(VertexHelper& vh, Rect r) const {
    if (!sprite_) {
        Simple(vh, r);
        return;
    }
    const Vector4 b = AdjustedBorders(r);
    const Vector4 inner = InnerUv();
    const Rect sr = sprite_->rect();
    const float ppu = pixelsPerUnit() * pixelsPerUnitMultiplier_;
    // Tile size comes from the sprite's own borders, not the shrunk ones, so it does not vary with
    // the rectangle: 64 pixels with borders of 8 and 8 at a scale of 1 make tiles 48 wide.
    float tileW = (sr.width - sprite_->border().x - sprite_->border().z) / ppu;
    float tileH = (sr.height - sprite_->border().y - sprite_->border().w) / ppu;
    const float x0 = r.xMin() + b.x, x1 = r.xMax() - b.z;
    const float y0 = r.yMin() + b.y, y1 = r.yMax() - b.w;
    const float w = x1 - x0, h = y1 - y0;
    const Color32 c = vertexColor();
    if (fillCenter_ && w > 0 && h > 0) {
        // A sprite that is all border has no inner area. One tile then spans the axis, which also
        // keeps the loops below advancing.
        if (!(tileW > 0))
            tileW = w;
        if (!(tileH > 0))
            tileH = h;
        double count = std::ceil(w / tileW) * std::ceil(h / tileH);
        if (count > kMaxTiles) {
            // Growing both sides by k divides the count by about k squared: 64,000 tiles give k =
            // 2. Rounding up partial tiles can still leave too many, so the loop adds 1% until the
            // count fits.
            const float grow = static_cast<float>(std::sqrt(count / kMaxTiles));
            tileW *= grow;
            tileH *= grow;
            while (std::ceil(w / tileW) * std::ceil(h / tileH) > kMaxTiles) {
                tileW *= 1.01f;
                tileH *= 1.01f;
            }
        }
        for (float y = y0; y < y1; y += tileH) {
            const float top = std::min(y + tileH, y1);
            // The share of the tile that fits is also the share of its uv range. On a height of
            // 100 with tiles of 48, the third row is 4 high and shows 4/48 of the inner range.
            const float vTop = Lerp(inner.y, inner.w, (top - y) / tileH);
            for (float x = x0; x < x1; x += tileW) {
                const float right = std::min(x + tileW, x1);
                const float uRight = Lerp(inner.x, inner.z, (right - x) / tileW);
                Quad(vh, {x, y}, {right, top}, {inner.x, inner.y}, {uRight, vTop}, c);
            }
        }
    }
    if (hasBorder()) {
        // The frame as the sliced image draws it, without its centre.
        VertexHelper frame;
        Sliced(frame, r, false);
        // The frame's indices count from its own first vertex, so they are shifted by the vertices
        // already present: with 40 in place, frame index 3 becomes 43. The base must be read
        // before the vertices are added.
        const int base = vh.currentVertCount();
        for (const UIVertex& v : frame.vertices())
            vh.AddVert(v);
        for (size_t i = 0; i + 2 < frame.indices().size(); i += 3)
            vh.AddTriangle(base + frame.indices()[i], base + frame.indices()[i + 1],
                           base + frame.indices()[i + 2]);
    }
}

void Image::Filled(VertexHelper& vh, Rect r) const {
    if (fillAmount_ <= 0)
        return;
    const Vector4 uv = OuterUv();
    const Color32 c = vertexColor();
    // Maps a point to the uv it has in the full quad, so a partial fill uncovers the sprite
    // without stretching it. A zero-sized axis uses its lower uv.
    auto uvAt = [&](Vector2 p) {
        const float tx = r.width != 0 ? (p.x - r.x) / r.width : 0;
        const float ty = r.height != 0 ? (p.y - r.y) / r.height : 0;
        return Vector2{Lerp(uv.x, uv.z, tx), Lerp(uv.y, uv.w, ty)};
    };
    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        Vector2 p0{r.xMin(), r.yMin()}, p1{r.xMax(), r.yMax()};
        if (fillMethod_ == FillMethod::Horizontal) {
            // With a width of 100 and an amount of 0.25, origin 1 keeps the rightmost 25 units;
            // otherwise the leftmost 25 stay.
            const float cut = r.width * fillAmount_;
            if (fillOrigin_ == 1)
                p0.x = r.xMax() - cut;
            else
                p1.x = r.xMin() + cut;
        } else {
            const float cut = r.height * fillAmount_;
            if (fillOrigin_ == 1)
                p0.y = r.yMax() - cut;
            else
                p1.y = r.yMin() + cut;
        }
        Quad(vh, p0, p1, uvAt(p0), uvAt(p1), c);
        return;
    }
    // Radial fills: a fan from the centre along the rectangle's boundary.
    Vector2 centre;
    float start = 0, span = 0;  // degrees; the sweep goes clockwise when fillClockwise
    // Keeps the index within the four-entry tables below.
    const int origin = fillOrigin_ & 3;
    if (fillMethod_ == FillMethod::Radial90) {
        const Vector2 corners[4] = {
            {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        centre = corners[origin];
        // Angles run counter-clockwise from the positive x axis, and each entry points from its
        // corner into the rectangle's quadrant. From BottomLeft, a clockwise fill starts at 45 +
        // 45 = 90 (straight up) and ends at 0.
        const float inward[4] = {45, -45, -135, 135};
        start = inward[origin] + (fillClockwise_ ? 45.0f : -45.0f);
        span = 90;
    } else if (fillMethod_ == FillMethod::Radial180) {
        const Vector2 mids[4] = {{r.center().x, r.yMin()},
                                 {r.xMin(), r.center().y},
                                 {r.center().x, r.yMax()},
                                 {r.xMax(), r.center().y}};
        centre = mids[origin];
        const float inward[4] = {90, 0, -90, 180};
        start = inward[origin] + (fillClockwise_ ? 90.0f : -90.0f);
        span = 180;
    } else {
        centre = r.center();
        const float dirs[4] = {-90, 0, 90, 180};
        start = dirs[origin];
        span = 360;
    }
    const float sweep = span * fillAmount_;
    const float sign = fillClockwise_ ? -1.0f : 1.0f;
    // Casts a ray from the centre and stops at the nearest side it faces. The 1e-6 threshold
    // matters when the centre lies on a side: at 90 degrees the cosine comes out as a tiny nonzero
    // number, and counting it could yield distance 0 and collapse the point onto the centre.
    auto boundary = [&](float degrees) {
        const float a = degrees * kPi / 180.0f;
        const Vector2 d{std::cos(a), std::sin(a)};
        float t = 1e30f;
        if (d.x > 1e-6f)
            t = std::min(t, (r.xMax() - centre.x) / d.x);
        if (d.x < -1e-6f)
            t = std::min(t, (r.xMin() - centre.x) / d.x);
        if (d.y > 1e-6f)
            t = std::min(t, (r.yMax() - centre.y) / d.y);
        if (d.y < -1e-6f)
            t = std::min(t, (r.yMin() - centre.y) / d.y);
        if (t > 1e29f)
            t = 0;
        return Vector2{centre.x + d.x * t, centre.y + d.y * t};
    };
    std::vector<std::pair<float, Vector2>> points;  // (distance along the sweep, point)
    points.emplace_back(0.0f, boundary(start));
    const Vector2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (const Vector2& k : corners) {
        const float dx = k.x - centre.x, dy = k.y - centre.y;
        // In Radial90 one corner is the centre itself and has no direction.
        if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f)
            continue;
        // Turns the corner's angle into degrees travelled from the start. In a clockwise Radial360
        // from Bottom on a square, the top-left corner is at 135, so (135 + 90) * -1 = -225, and
        // adding 360 gives 135. The addition is needed because fmod keeps the sign.
        float rel = (std::atan2(dy, dx) * 180.0f / kPi - start) * sign;
        rel = std::fmod(rel, 360.0f);
        if (rel < 0)
            rel += 360.0f;
        // Corners at either end of the sweep are left out, as the start and end points already
        // cover them and a repeat would add an empty triangle.
        if (rel > 1e-4f && rel < sweep - 1e-4f)
            points.emplace_back(rel, k);
    }
    points.emplace_back(sweep, boundary(start + sign * sweep));
    // Corners were tested in fixed order, but the fan needs sweep order. Their distances lie
    // strictly between 0 and the sweep, so the start stays first and the end last.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int base = vh.currentVertCount();
    vh.AddVert({centre.x, centre.y, 0}, c, uvAt(centre));
    for (const auto& [rel, p] : points)
        vh.AddVert({p.x, p.y, 0}, c, uvAt(p));
    const int n = static_cast<int>(points.size());
    for (int i = 1; i < n; ++i)
        vh.AddTriangle(base, base + i, base + i + 1);
}

// The quad's uvs do not depend on the texture's size, so the vertices stay valid; the preferred
// size does depend on it, hence the layout mark.
void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
    if (texture == texture_)
        return;
    texture_ = std::move(texture);
    SetMaterialDirty();
    SetLayoutDirty();
}

void RawImage::SetUvRect(Rect rect) {
    if (rect == uvRect_)
        return;
    uvRect_ = rect;
    SetVerticesDirty();
    SetLayoutDirty();
}

// A texture 256 wide with a uv width of 0.5 asks for 128 units; a uv width of 2 asks for 512.
float RawImage::preferredWidth() const {
    return texture_ ? static_cast<float>(texture_->width()) * uvRect_.width : 0;
}

float RawImage::preferredHeight() const {
    return texture_ ? static_cast<float>(texture_->height()) * uvRect_.height : 0;
}

void RawImage::SetLayoutDirty() {
    if (auto* rt = rectTransform(); rt && gameObject())
        LayoutRebuilder::MarkLayoutForRebuild(rt);
}

// The pixelsPerUnitMultiplier takes no part: it scales borders and tiles, not the size asked of
// the layout.
float Image::preferredWidth() const {
    const float ppu = pixelsPerUnit();
    return sprite_ ? sprite_->rect().width / (ppu > 0 ? ppu : 1) : 0;
}

float Image::preferredHeight() const {
    const float ppu = pixelsPerUnit();
    return sprite_ ? sprite_->rect().height / (ppu > 0 ? ppu : 1) : 0;
}

void Image::SetLayoutDirty() {
    if (auto* rt = rectTransform(); rt && gameObject())
        LayoutRebuilder::MarkLayoutForRebuild(rt);
}

// The uv rectangle is passed on unclamped, so it may reach outside 0..1.
void RawImage::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    Quad(vh, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {uvRect_.xMin(), uvRect_.yMin()},
         {uvRect_.xMax(), uvRect_.yMax()}, vertexColor());
}

}  // namespace Engine::UI
