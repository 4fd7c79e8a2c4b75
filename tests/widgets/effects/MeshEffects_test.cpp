// Mesh effects on image geometry: colours and positions per vertex for the
// Parts' cases, the crop of simple and sliced bars, the nine-patch window,
// repeated copies, geometry without extent, and one drawn picture of them all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/archive/ComponentRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiFixture.h"
#include "support/Golden.h"
#include "widgets/effects/ColorImage.h"
#include "widgets/effects/EffectComponents.h"
#include "widgets/effects/Gradient.h"
#include "widgets/effects/MaskProgress.h"
#include "widgets/effects/MultipleImage.h"
#include "widgets/effects/NinePatchMask.h"
#include "widgets/effects/Slant.h"

namespace {

using namespace Engine;
using namespace TesselFrameWork;

// Passes hand-made vertex streams through the mesh effects and compares the positions, uvs and
// colours that come out, then draws some of them for a picture. Rectangle and Sliced produce the
// streams, and Modified packs one into a VertexHelper, runs the effect's ModifyMesh and unpacks
// the result. Everything rests on vertex order: a quad's six vertices run lower left, upper left,
// upper right, upper right, lower right, lower left. Expected values address vertices by that
// order, so the builders and the index arithmetic in the tests must change together.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The six stream vertices of a rectangle (x0, y0)-(x1, y1) with uvs 0..1 and
// its corners told apart by their red channel.
std::vector<UIVertex> Rectangle(float x0, float y0, float x1, float y1) {
    UIVertex quad[4];
    const Vector3 at[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = at[i];
        quad[i].uv0 = uv[i];
        // Reds of 10, 20, 30 and 40 for lower left, upper left, upper right and lower right. In
        // the stream they read 10, 20, 30, 30, 40, 10, which tells a copied vertex from one that
        // kept its own data.
        quad[i].color = Color32{static_cast<uint8_t>(10 * (i + 1)), 200, 200, 255};
    }
    VertexHelper vh;
    vh.AddUIVertexQuad(quad);
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    return stream;
}

// A sliced image's stream: 3 × 3 quads between the column bounds xs (uvs us)
// and row bounds ys (vs), column by column, bottom-up; the centre left out
// when `centre` is false.
std::vector<UIVertex> Sliced(const float (&xs)[4], const float (&ys)[4], const float (&us)[4],
                             const float (&vs)[4], bool centre = true) {
    std::vector<UIVertex> stream;
    // Columns outside, rows inside: the quad of column c and row r starts at vertex (c × 3 + r) ×
    // 6, so each column begins 18 vertices after the last. Columns counts on this.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            // Skipping the centre leaves 8 × 6 = 48 vertices, and the quads after it move up by
            // one, so the index formula no longer holds for them.
            if (!centre && c == 1 && r == 1)
                continue;
            const float l = xs[c], rr = xs[c + 1], b = ys[r], t = ys[r + 1];
            const float ul = us[c], ur = us[c + 1], vb = vs[r], vt = vs[r + 1];
            // The corners are written out in the same order that a quad has after
            // GetUIVertexStream, with the upper right and lower left ones doubled.
            const Vector3 at[6] = {{l, b, 0}, {l, t, 0}, {rr, t, 0}, {rr, t, 0}, {rr, b, 0}, {l, b, 0}};
            const Vector2 uv[6] = {{ul, vb}, {ul, vt}, {ur, vt}, {ur, vt}, {ur, vb}, {ul, vb}};
            for (int k = 0; k < 6; ++k) {
                UIVertex v;
                v.position = at[k];
                v.uv0 = uv[k];
                v.color = {90, 80, 70, 255};
                stream.push_back(v);
            }
        }
    return stream;
}

VertexHelper Helper(const std::vector<UIVertex>& stream) {
    VertexHelper vh;
    vh.AddUIVertexTriangleStream(stream);
    return vh;
}

std::vector<UIVertex> Stream(const VertexHelper& vh) {
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    return stream;
}

// The effect works on a copy inside the helper, so the caller's stream stays as it was and can be
// compared with the result or used again. The result may have another length than the input.
std::vector<UIVertex> Modified(UI::BaseMeshEffect* effect, const std::vector<UIVertex>& stream) {
    VertexHelper vh = Helper(stream);
    effect->ModifyMesh(vh);
    return Stream(vh);
}

// The column bounds of a rebuilt nine-quad grid (x of quad c·3's vertices 0 and 2).
std::vector<float> Columns(const std::vector<UIVertex>& grid, float Vector2::*axis = nullptr) {
    std::vector<float> out;
    for (int c = 0; c < 3; ++c)
        out.push_back(axis ? grid[c * 18].uv0.*axis : grid[c * 18].position.x);
    // The first three bounds are left edges, taken from the lowest quad of each column. The last
    // has no column to its right, so it is the right edge of quad 6: vertex 36 + 2 = 38. Without
    // an axis the function reads x positions, with one it reads that uv component.
    out.push_back(axis ? grid[2 * 18 + 2].uv0.*axis : grid[2 * 18 + 2].position.x);
    return out;
}

// Images made by OnImage hang under no canvas; the tests using it hand their vertices straight to
// the effect. Tests that capture a frame build their own canvas and set the resolution first.
class MeshEffectsTest : public TesselTest::UiFixture {
  protected:
    // An effect of type T on an image object (the effect's graphic).
    template <class T>
    T* OnImage(UI::Image** image = nullptr) {
        auto* img = RectTransform::CreateObject("Image")->gameObject()->AddComponent<UI::Image>();
        if (image)
            *image = img;
        return img->gameObject()->AddComponent<T>();
    }
};

TEST_F(MeshEffectsTest, GradientsBlendAlongTheirAxis) {
    auto* gradient = OnImage<Gradient>();
    const std::vector<UIVertex> rect = Rectangle(-50, -50, 50, 50);
    std::vector<UIVertex> out = Modified(gradient, rect);
    const Color32 white{255, 255, 255, 255}, black{0, 0, 0, 255};
    // The defaults are white at the top and black at the bottom. Vertices 1, 2 and 3 are the upper
    // ones, 0, 4 and 5 the lower.
    const Color32 vertical[6] = {black, white, white, white, black, black};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i].color, vertical[i]) << i;
    gradient->SetHorizontal(true);
    out = Modified(gradient, rect);
    // Sideways, the top colour belongs to the left edge and the bottom colour to the right.
    const Color32 horizontal[6] = {white, white, black, black, black, white};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i].color, horizontal[i]) << i;

    // Float setters truncate; out-of-range and NaN channels are held within 0..1.
    gradient->SetTopColor(1, 0.5f, 0, 1);
    // 0.5 × 255 = 127.5 is cut to 127, not rounded up to 128.
    EXPECT_EQ(gradient->TopColor(), (Color32{255, 127, 0, 255}));
    gradient->SetBottomColor(2, -1, kNaN, 0.999f);
    // The 2 is held at 1 and becomes 255, while -1 and NaN become 0. 0.999 × 255 = 254.7 is cut to
    // 254.
    EXPECT_EQ(gradient->BottomColor(), (Color32{255, 0, 0, 254}));

    // A disabled gradient leaves the graphic's own colours.
    gradient->SetEnabled(false);
    out = Modified(gradient, rect);
    EXPECT_EQ(out[1].color, rect[1].color);

    // 90°: the rotated y is x, so the left edge is the bottom colour.
    auto* angle = OnImage<GradientAngle>();
    angle->SetTopColor(Color32{255, 0, 0, 255});
    angle->SetBottomColor(Color32{0, 0, 255, 255});
    angle->SetAngle(90);
    out = Modified(angle, rect);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i].color,
                  rect[i].position.x < 0 ? (Color32{0, 0, 255, 255}) : (Color32{255, 0, 0, 255}))
            << i;
    // The position cache is static, shared by all gradients of this kind, and must match the mesh
    // just built: six vertices, six positions.
    EXPECT_EQ(GradientAngle::s_CachePosition.size(), 6u);
    // A value that is not a number is replaced when it is set, so the getter already returns 0 and
    // the rotation never sees NaN.
    angle->SetAngle(kNaN);
    EXPECT_EQ(angle->Angle(), 0.0f);
    out = Modified(angle, rect);
    EXPECT_EQ(out[1].color, (Color32{255, 0, 0, 255})) << "0°: the top takes the top colour";

    // Geometry without extent along the axis takes factor 0, never NaN.
    const std::vector<UIVertex> flat = Rectangle(-50, 10, 50, 10);
    // Switched on again, because the disabled gradient would leave the colours alone and the check
    // would say nothing about the zero height.
    gradient->SetEnabled(true);
    gradient->SetHorizontal(false);
    // All vertices have y = 10, so the height is 0 and dividing by it would give NaN. Factor 0
    // means the bottom colour.
    for (const UIVertex& v : Modified(gradient, flat))
        EXPECT_EQ(v.color, gradient->BottomColor());
    std::vector<UIVertex> range = rect;
    // The start lies before the list and the end far past its six vertices; both have to be
    // limited before any vertex is touched. The empty list after it has no first vertex to measure
    // from.
    gradient->ApplyGradient(range, -5, 99);  // held inside the list
    std::vector<UIVertex> none;
    gradient->ApplyGradient(none, 0, 6);
    EXPECT_TRUE(none.empty());
}

TEST_F(MeshEffectsTest, ColorImageGivesEveryVertexItsCornerEvenWhenDisabled) {
    UI::Image* image = nullptr;
    auto* colors = OnImage<ColorImage>(&image);
    // The default corner is 1 in bytes, almost black and almost transparent, not white. An image
    // with this component therefore needs its colours set before it shows anything.
    EXPECT_EQ(colors->LeftTop(), (Color32{1, 1, 1, 1}));
    const Color32 lb{1, 0, 0, 255}, lt{0, 1, 0, 255}, rt{0, 0, 1, 255}, rb{9, 9, 9, 255};
    colors->SetLeftBottom(lb);
    colors->SetLeftTop(lt);
    colors->SetRightTop(rt);
    colors->SetRightBottom(rb);
    const float xs[4] = {0, 20, 180, 200}, ys[4] = {0, 10, 30, 40}, us[4] = {0, 0.3f, 0.7f, 1},
                vs[4] = {0, 0.25f, 0.75f, 1};
    // Being disabled makes no difference to this effect, unlike the gradient, so the colours must
    // still arrive.
    colors->SetEnabled(false);
    const std::vector<UIVertex> out = Modified(colors, Sliced(xs, ys, us, vs));
    ASSERT_EQ(out.size(), 54u);
    // Corner colours go by the index in the stream, not by position. Only the first five vertices
    // get their own; from index 5 on each takes the lower left colour. A rectangle's sixth vertex
    // is its lower left corner, but on a sliced image the remaining eight quads end up in one
    // colour.
    const Color32 first[5] = {lb, lt, rt, rt, rb};
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i].color, i < 5 ? first[i] : lb) << i;
    // An index before the stream falls back to the same colour as one past the fifth vertex.
    EXPECT_EQ(colors->GetVertexColor(-1), lb);
    // The first colour goes to both left corners and the second to both right ones. SetTopBottom
    // likewise takes the top colour first.
    colors->SetLeftRight(lt, rt);
    EXPECT_TRUE(colors->LeftBottom() == lt && colors->LeftTop() == lt && colors->RightTop() == rt &&
                colors->RightBottom() == rt);
    colors->SetTopBottom(rb, lb);
    EXPECT_TRUE(colors->LeftTop() == rb && colors->RightTop() == rb && colors->LeftBottom() == lb &&
                colors->RightBottom() == lb);
}

TEST_F(MeshEffectsTest, SlantsShearAndNarrowTheRectangle) {
    auto* slantY = OnImage<SlantY>();
    struct Case {
        float offset;
        Vector2 corners[4];  // stream vertices 0, 1, 2, 4
    };
    // The corners run lower left, upper left, upper right, lower right. An offset of 10 raises the
    // left side's foot to 10 and lowers the right side's head to 30, so both sides are 30 high and
    // the shape stays within the original 40. A negative offset swaps the roles, and NaN counts as
    // 0.
    const Case cases[] = {
        {10, {{0, 10}, {0, 40}, {100, 30}, {100, 0}}},
        {-10, {{0, 0}, {0, 30}, {100, 40}, {100, 10}}},
        {kNaN, {{0, 0}, {0, 40}, {100, 40}, {100, 0}}},
    };
    for (const Case& c : cases) {
        slantY->SetOffset(c.offset);
        const std::vector<UIVertex> out = Modified(slantY, Rectangle(0, 0, 100, 40));
        const int at[4] = {0, 1, 2, 4};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ((Vector2{out[at[k]].position.x, out[at[k]].position.y}), c.corners[k])
                << "offset " << c.offset << " corner " << k;
        // The doubled corners must move with their partners, or the quad's two triangles would
        // come apart along the diagonal.
        EXPECT_EQ(out[3].position, out[2].position);
        EXPECT_EQ(out[5].position, out[0].position);
    }
    // Vertices past the first six are left.
    slantY->SetOffset(10);
    const float xs[4] = {0, 1, 2, 3}, ys[4] = {0, 1, 2, 3}, uv[4] = {0, 0, 0, 1};
    const std::vector<UIVertex> sliced = Sliced(xs, ys, uv, uv);
    const std::vector<UIVertex> out = Modified(slantY, sliced);
    // A sliced image is therefore changed in its first quad only, the lower left one.
    for (size_t i = 6; i < out.size(); ++i)
        EXPECT_EQ(out[i].position, sliced[i].position) << i;

    auto* slant = OnImage<Slant>();
    EXPECT_EQ(slant->Ratio(), 1.0f);
    // The rectangle is centred on y = 0. At ratio 1 a vertex moves sideways by its own y: the top
    // edge at 20 goes from -50 to -30 and from 50 to 70, the bottom edge at -20 the other way.
    const std::vector<UIVertex> sheared = Modified(slant, Rectangle(-50, -20, 50, 20));
    EXPECT_EQ(sheared[1].position.x, -30) << "the top edge moves right by 20";
    EXPECT_EQ(sheared[2].position.x, 70);
    EXPECT_EQ(sheared[0].position.x, -70) << "the bottom edge left by 20";
    EXPECT_EQ(sheared[4].position.x, 30);
    slant->SetRatio(kInf);
    // An infinite ratio counts as 0, so the corner keeps its x of -50.
    EXPECT_EQ(Modified(slant, Rectangle(-50, -20, 50, 20))[1].position.x, -50);
}

TEST_F(MeshEffectsTest, ProgressCropsASimpleImageAtTheCut) {
    auto* bar = OnImage<MaskProgress>();
    // Pairs of the value written and the value read back. Positive infinity counts as a full bar,
    // while NaN and negative infinity count as an empty one.
    const float writes[][2] = {{-0.2f, 0}, {1.7f, 1}, {0.25f, 0.25f}, {kNaN, 0}, {kInf, 1}, {-kInf, 0}};
    for (const auto& [written, read] : writes) {
        bar->SetProgress(written);
        EXPECT_EQ(bar->Progress(), read) << written;
    }
    bar->SetProgress(0.25f);
    const std::vector<UIVertex> rect = Rectangle(-50, 0, 50, 20);
    const std::vector<UIVertex> out = Modified(bar, rect);
    ASSERT_EQ(out.size(), 6u);
    // These are the vertices of the right edge. A quarter of the width from -50 to 50 puts the cut
    // at -25, and the uv is cut at 0.25 as well, so the picture is cropped and not squeezed.
    for (int i : {2, 3, 4}) {
        EXPECT_EQ(out[i].position.x, -25) << i;
        EXPECT_EQ(out[i].uv0.x, 0.25f) << i;
    }
    EXPECT_EQ(out[3].color, rect[2].color) << "vertex 3 is a copy of vertex 2";
    EXPECT_EQ(out[4].color, rect[4].color) << "vertex 4 keeps its own data";
    EXPECT_EQ(out[4].position.y, 0);
    EXPECT_EQ(out[1].position, rect[1].position);
    // A static call with a number that is not finite crops at 0; other counts are left.
    std::vector<UIVertex> list = rect;
    // The static functions take the number as it is, without the setter's limits, so they need a
    // check of their own. Cropped at 0, the rectangle has no width and its right edge falls on x =
    // -50.
    MaskProgress::AdjustForNormal(list, kNaN);
    EXPECT_EQ(list[2].position.x, -50);
    // Five vertices do not make a rectangle, so the right edge has to stay at 50 although the
    // progress is one half.
    std::vector<UIVertex> five(rect.begin(), rect.begin() + 5);
    MaskProgress::AdjustForNormal(five, 0.5f);
    EXPECT_EQ(five[2].position.x, 50);
}

TEST_F(MeshEffectsTest, ProgressKeepsTheCapsOfASlicedBar) {
    const float xs[4] = {0, 20, 180, 200}, ys[4] = {0, 10, 30, 40};
    const float us[4] = {0, 0.25f, 0.75f, 1}, vs[4] = {0, 0.25f, 0.75f, 1};
    const std::vector<UIVertex> bar = Sliced(xs, ys, us, vs);
    struct Case {
        float progress;
        std::vector<float> columns, u;
    };
    // The bar is 200 wide with caps of 20. At 0.05 the cut lies at 10, halfway through the left
    // cap, so u is 0.25 / 2 = 0.125. At 0.5 it lies at 100, which is (100 - 20) / 160 = half of
    // the middle, so u is 0.25 + 0.5 × 0.5 = 0.5.
    const Case cases[] = {
        {0.05f, {0, 10, 10, 10}, {0, 0.125f, 0.125f, 0.125f}},  // in the left cap: halfway across it
        {0.5f, {0, 20, 100, 100}, {0, 0.25f, 0.5f, 0.5f}},
        {1, {0, 20, 180, 200}, {0, 0.25f, 0.75f, 1}},
    };
    auto* effect = OnImage<MaskProgress>();
    for (const Case& c : cases) {
        effect->SetProgress(c.progress);
        const std::vector<UIVertex> out = Modified(effect, bar);
        // The number of vertices stays 54. Columns past the cut are not removed; their edges are
        // moved onto the cut, so they have no width.
        ASSERT_EQ(out.size(), 54u) << c.progress;
        const std::vector<float> columns = Columns(out), u = Columns(out, &Vector2::x);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(columns[k], c.columns[k], 1e-4) << c.progress << " column " << k;
            EXPECT_NEAR(u[k], c.u[k], 1e-5) << c.progress << " u " << k;
        }
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(out[r * 6].position.y, ys[r]) << "rows stay";
        EXPECT_EQ(out[0].color, bar[0].color);
    }
    // A full bar has to come out bit for bit equal to its input, which is why this comparison uses
    // no tolerance.
    effect->SetProgress(1);
    const std::vector<UIVertex> whole = Modified(effect, bar);
    for (size_t i = 0; i < bar.size(); ++i) {
        EXPECT_EQ(whole[i].position, bar[i].position) << i;
        EXPECT_EQ(whole[i].uv0, bar[i].uv0) << i;
    }
    // Without its centre (48 vertices) the bar is left whole; so is a bar of no width.
    effect->SetProgress(0.5f);
    const std::vector<UIVertex> open = Sliced(xs, ys, us, vs, false);
    ASSERT_EQ(open.size(), 48u);
    EXPECT_EQ(Modified(effect, open)[12].position, open[12].position);
    const float zero[4] = {5, 5, 5, 5};
    std::vector<UIVertex> thin = Sliced(zero, ys, us, vs);
    // All columns lie at x = 5, so the total and the column widths are 0 and a division by them
    // would give NaN or infinity. The 3.0 gets past the setter because the static function is
    // called directly, and must be harmless too.
    for (float p : {0.0f, 0.5f, 1.0f, 3.0f}) {
        std::vector<UIVertex> list = thin;
        MaskProgress::AdjustForNinePetch(list, p);
        ASSERT_EQ(list.size(), 54u);
        for (const UIVertex& v : list)
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.uv0.x)) << p;
    }
}

TEST_F(MeshEffectsTest, NinePatchWindowIsClampedToTheImage) {
    UI::Image* image = nullptr;
    auto* mask = OnImage<NinePatchMask>(&image);
    image->SetColor({1, 0.5f, 0, 1});
    const float xs[4] = {0, 10, 190, 200}, ys[4] = {0, 10, 90, 100};
    const float us[4] = {0, 0.25f, 0.75f, 1}, vs[4] = {0, 0.25f, 0.75f, 1};
    const std::vector<UIVertex> sliced = Sliced(xs, ys, us, vs);
    EXPECT_EQ(Modified(mask, sliced).size(), 54u) << "a simple image without sprite is drawn as built";

    auto texture = Texture2D::Create(40, 40, TextureFormat::RGBA32, false);
    // A border of 10 on a 40 × 40 sprite matches both the columns of the stream, 10 wide at each
    // end, and its uvs, since 10 / 40 = 0.25.
    image->SetSprite(Sprite::Create(texture, {0, 0, 40, 40}, {0.5f, 0.5f}, 100, 0, SpriteMeshType::FullRect,
                                    {10, 10, 10, 10}));
    image->SetType(UI::Image::Type::Sliced);
    struct Case {
        Vector2 center, size;
        float columns[6];
    };
    // Bounds of the five columns: the strip left of the window, the window's three parts and the
    // strip on the right. With centre 100 and width 100 the window runs from 50 to 150, and
    // borders of 10 give 60 and 140. With the centre at 0 a width of 60 would reach from -30 to
    // 30; the part outside is cut off and the window is not shifted, which leaves 0 to 30.
    const Case cases[] = {
        {{100, 50}, {1000, 1000}, {0, 0, 10, 190, 200, 200}},  // clamped: the outer strips have no width
        {{100, 50}, {100, 60}, {0, 50, 60, 140, 150, 200}},
        {{kNaN, kInf}, {60, 60}, {0, 0, 10, 20, 30, 200}},  // not finite: kept as 0
    };
    for (const Case& c : cases) {
        mask->SetCenter(c.center);
        mask->SetSize(c.size);
        const std::vector<UIVertex> out = Modified(mask, sliced);
        // A grid of 5 × 5 quads replaces the 3 × 3 ones, column by column again, so a new column
        // starts every 30 vertices.
        ASSERT_EQ(out.size(), 25u * 6) << c.center.x;
        for (int col = 0; col < 5; ++col) {
            EXPECT_EQ(out[col * 30].position.x, c.columns[col]) << col;
            EXPECT_EQ(out[col * 30 + 2].position.x, c.columns[col + 1]) << col;
        }
        // The vertices are rebuilt with the image's own colour, not the colour the stream carried.
        // The green of 0.5 × 255 = 127.5 is cut to 127.
        EXPECT_EQ(out[0].color, (Color32{255, 127, 0, 255})) << "the image's tint, truncated";
        // Half a texel in from the edge is the centre of the first of 40 texels, where filtering
        // has nothing else to mix in.
        EXPECT_EQ(out[0].uv0, (Vector2{0.5f / 40, 0.5f / 40})) << "the outer strips read the outermost texel";
        EXPECT_EQ(out[6].uv0.x, out[0].uv0.x) << "all along the left";
        // Quad 6 is column 1, row 1, the window's lower left part. Here the uv starts at the
        // sprite's true edge and not half a texel inside it.
        EXPECT_EQ(out[6 * 6].uv0, (Vector2{0, 0})) << "the window's own corner starts at the sprite's corner";
    }
    // A sliced image without centre is drawn as built.
    EXPECT_EQ(Modified(mask, Sliced(xs, ys, us, vs, false)).size(), 48u);
    std::vector<UIVertex> list;
    // Two positions but one uv: walking along the longer list would read past the end of the
    // shorter one.
    NinePatchMask::AddGrids(list, {{0, 0}, {1, 1}}, {{0, 0}}, {1, 1, 1, 1});
    EXPECT_TRUE(list.empty()) << "lists of different lengths add nothing";
}

// Drawn, the strips around the window show the sprite's outermost texels:
// with four corner colours each outer corner of the image shows its own,
// never a blend with the sprite's other side.
TEST_F(MeshEffectsTest, NinePatchStripsShowTheirOwnCornersColour) {
    constexpr int W = 200, H = 120;
    Screen::SetResolution(W, H);
    Canvas* canvas = MakeCanvas();
    const Color32 bottomLeft{230, 20, 20, 255}, bottomRight{250, 150, 20, 255}, topLeft{130, 40, 200, 255},
        topRight{250, 120, 200, 255};
    // Four quarters of 15 × 15 texels. Each 10-texel corner of the sliced sprite lies wholly
    // inside one quarter, and the colours change in the middle of the stretched parts.
    auto texture = Texture2D::Create(30, 30, TextureFormat::RGBA32, false);
    std::vector<Color32> pixels(30 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            pixels[static_cast<size_t>(y) * 30 + x] =
                y < 15 ? (x < 15 ? bottomLeft : bottomRight) : (x < 15 ? topLeft : topRight);
    texture->SetPixels32(pixels);
    texture->Apply();
    UI::Image* image = AddImage("Sliced", canvas->transform(), 0, 0, W, H);
    image->SetSprite(Sprite::Create(texture, {0, 0, 30, 30}, {0.5f, 0.5f}, 100, 0, SpriteMeshType::FullRect,
                                    {10, 10, 10, 10}));
    image->SetType(UI::Image::Type::Sliced);
    auto* mask = image->gameObject()->AddComponent<NinePatchMask>();
    // The window covers x 70 to 170 and y 20 to 80 of the 200 × 120 image, which leaves a strip on
    // every side. The strips on the left and right are 70 and 30 wide, so the two directions
    // cannot be mixed up unnoticed.
    mask->SetCenter({120, 50});
    mask->SetSize({100, 60});
    const std::vector<Color32> drawn = CaptureNextFrame();
    struct Case {
        const char* strip;
        int x, y;
        Color32 expected;
    };
    // Four points lie in the outer corners, four beside or above and below the window, where the
    // sprite's edge is stretched. At y = 35 the left strip reads texel row 10 + 5 / 40 × 10 =
    // 11.25, below the change at 15, so the lower colour is expected; at y = 65 it is 18.75, so
    // the upper one.
    const Case cases[] = {
        {"bottom left", 20, 10, bottomLeft}, {"bottom right", 185, 10, bottomRight},
        {"top left", 20, 100, topLeft},      {"top right", 185, 100, topRight},
        {"left, low", 30, 35, bottomLeft},   {"right, high", 180, 65, topRight},
        {"below, left", 85, 10, bottomLeft}, {"above, right", 165, 100, topRight},
    };
    for (const Case& c : cases) {
        const Color32 p = At(drawn, c.x, c.y);
        // The channels are unsigned bytes, but subtraction promotes them to int, so a negative
        // difference does not wrap round before std::abs.
        EXPECT_LE(std::abs(p.r - c.expected.r), 2) << c.strip;
        EXPECT_LE(std::abs(p.g - c.expected.g), 2) << c.strip;
        EXPECT_LE(std::abs(p.b - c.expected.b), 2) << c.strip;
    }
}

TEST_F(MeshEffectsTest, MultipleImageCopiesTheRectanglePerRecord) {
    auto* copies = OnImage<MultipleImage>();
    const std::vector<UIVertex> rect = Rectangle(0, 0, 10, 10);
    EXPECT_TRUE(Modified(copies, rect).empty()) << "no record: nothing drawn";
    copies->SetImageCount(3);
    for (int i = 0; i < 3; ++i)
        copies->UpdateImage(i, 20.0f * i, 5, 10, 4);
    // Both counts are refused outright and not limited to the range, so the three records made
    // before must survive. The largest count accepted is 1000, tried at the end of the test.
    for (int32_t refused : {1001, -1})
        copies->SetImageCount(refused);
    // The valid indices are 0 to 2. The ones just before and just after are ignored and must
    // neither change a record nor add one.
    copies->UpdateImage(-1, 1, 1, 1, 1);
    copies->UpdateImage(3, 1, 1, 1, 1);
    ASSERT_EQ(copies->Infos().size(), 3u);
    const std::vector<UIVertex> out = Modified(copies, rect);
    ASSERT_EQ(out.size(), 18u);
    // Which vertex of the source each copied vertex takes its uv from. The four corners are source
    // vertices 0, 1, 2 and 4; the doubled ones repeat 2 and 0.
    const int from[6] = {0, 1, 2, 2, 4, 0};
    for (int i = 0; i < 3; ++i) {
        // A record holds the centre and the size: with x = 20i, y = 5, width 10 and height 4 the
        // copy reaches from 20i - 5 to 20i + 5 and from 3 to 7.
        EXPECT_EQ(out[i * 6].position, (Vector3{20.0f * i - 5, 3, 0}));
        EXPECT_EQ(out[i * 6 + 2].position, (Vector3{20.0f * i + 5, 7, 0}));
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(out[i * 6 + k].uv0, rect[from[k]].uv0);
    }
    // Coordinates that are not finite are stored as 0, while the width and height given beside
    // them are valid.
    copies->UpdateImage(0, kNaN, kInf, 10, 4);
    EXPECT_EQ(copies->Infos()[0].x, 0);
    EXPECT_EQ(copies->Infos()[0].y, 0);
    // The fourth corner is read from stream index 4, which a list of four vertices does not have.
    EXPECT_TRUE(Modified(copies, std::vector<UIVertex>(rect.begin(), rect.begin() + 4)).empty())
        << "a stream short of its rectangle draws nothing";
    copies->SetImageCount(1000);
    EXPECT_EQ(copies->Infos().size(), 1000u);
    copies->SetImageCount(0);
    EXPECT_TRUE(copies->Infos().empty());
}

TEST_F(MeshEffectsTest, LayoutsSetTheEffectsThroughTheirSetters) {
    // The types have to be registered before Find can return them.
    RegisterEffectComponents();
    UI::Image* image = nullptr;
    auto* gradient = OnImage<Gradient>(&image);
    const ComponentRegistry::Type* type = ComponentRegistry::Find("Gradient");
    ASSERT_TRUE(type);
    // Returns false both for an unknown field and for a value the field refuses, so a true result
    // shows that the name exists and the value was taken.
    const auto set = [](const ComponentRegistry::Type* t, const char* field, Component& c, FieldValue v) {
        auto it = t->fields.find(field);
        return it != t->fields.end() && it->second(c, v);
    };
    // Three numbers are a colour without alpha, and the missing alpha becomes 255.
    EXPECT_TRUE(set(type, "m_TopColor", *gradient, std::vector<double>{255, 127, 0}));
    EXPECT_EQ(gradient->TopColor(), (Color32{255, 127, 0, 255}));
    // 256 does not fit a byte, and 0.5 in the next check is no whole number. A refused list must
    // leave the previous colour complete, with no channel written in part.
    EXPECT_FALSE(set(type, "m_TopColor", *gradient, std::vector<double>{256, 0, 0}));
    EXPECT_FALSE(set(type, "m_TopColor", *gradient, std::vector<double>{0.5, 0, 0}));
    EXPECT_EQ(gradient->TopColor(), (Color32{255, 127, 0, 255}));
    auto* bar = image->gameObject()->AddComponent<MaskProgress>();
    // The 1.7 is accepted and limited to 1, as with a direct call of SetProgress. A value out of
    // range is not refused here, unlike a colour's channel.
    EXPECT_TRUE(set(ComponentRegistry::Find("MaskProgress"), "m_Progress", *bar, 1.7));
    EXPECT_EQ(bar->Progress(), 1);
    for (const char* name :
         {"GradientAngle", "ColorImage", "Slant", "SlantY", "NinePatchMask", "MultipleImage"})
        EXPECT_TRUE(ComponentRegistry::Find(name)) << name;
}

// The effects as a reader sees them, one image each on a dark screen: a
// vertical gradient, a 45° gradient, four corner colours, a slant, a
// parallelogram, a bar at 60 % and three copies of one square.
TEST_F(MeshEffectsTest, DrawnEffects) {
    constexpr int W = 360, H = 80;
    Screen::SetResolution(W, H);
    Canvas* canvas = MakeCanvas();
    AddImage("Back", canvas->transform(), 0, 0, W, H, {0.1f, 0.1f, 0.15f, 1});
    UI::Image* gradientImage = AddImage("Gradient", canvas->transform(), 10, 15, 40, 50);
    gradientImage->gameObject()->AddComponent<Gradient>();
    auto* angle =
        AddImage("Angle", canvas->transform(), 60, 15, 40, 50)->gameObject()->AddComponent<GradientAngle>();
    angle->SetTopColor(Color32{255, 60, 0, 255});
    angle->SetBottomColor(Color32{0, 80, 255, 255});
    angle->SetAngle(45);
    auto* corners =
        AddImage("Corners", canvas->transform(), 110, 15, 40, 50)->gameObject()->AddComponent<ColorImage>();
    corners->SetLeftBottom(Color32{255, 0, 0, 255});
    corners->SetLeftTop(Color32{0, 255, 0, 255});
    corners->SetRightTop(Color32{0, 0, 255, 255});
    corners->SetRightBottom(Color32{255, 255, 0, 255});
    UI::Image* slantImage = AddImage("Slant", canvas->transform(), 170, 15, 30, 50, {0.9f, 0.8f, 0.3f, 1});
    // The shear goes by the height above or below the pivot, so the pivot is moved to the middle
    // and the position with it: 170 + 30 / 2 = 185 and 15 + 50 / 2 = 40. The image stays in place,
    // and at ratio 0.3 its top and bottom shift by 25 × 0.3 = 7.5 in opposite directions.
    slantImage->rectTransform()->SetPivot({0.5f, 0.5f});
    slantImage->rectTransform()->SetAnchoredPosition({185, 40});
    slantImage->gameObject()->AddComponent<Slant>()->SetRatio(0.3f);
    AddImage("SlantY", canvas->transform(), 215, 15, 40, 50, {0.4f, 0.9f, 0.5f, 1})
        ->gameObject()
        ->AddComponent<SlantY>()
        ->SetOffset(12);
    // A grey bar of the same size behind the blue one, so the part that is cropped away shows as
    // grey.
    AddImage("BarBack", canvas->transform(), 265, 55, 85, 10, {0.3f, 0.3f, 0.3f, 1});
    AddImage("Bar", canvas->transform(), 265, 55, 85, 10, {0.2f, 0.8f, 1, 1})
        ->gameObject()
        ->AddComponent<MaskProgress>()
        ->SetProgress(0.6f);
    auto* copies = AddImage("Copies", canvas->transform(), 265, 10, 85, 35, {1, 0.5f, 0.8f, 1})
                       ->gameObject()
                       ->AddComponent<MultipleImage>();
    // The count comes first, because updating a record that does not exist yet is ignored.
    copies->SetImageCount(3);
    // Centres at 12, 42 and 72 with a width of 20 leave gaps from 22 to 32 and from 52 to 62.
    for (int i = 0; i < 3; ++i)
        copies->UpdateImage(i, 12.0f + 30 * i, 17, 20, 20);
    const std::vector<Color32> pixels = CaptureNextFrame();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(W * H));

    // The default gradient: its top row white, its bottom row black (within 3).
    for (int x = 10; x < 50; ++x) {
        // The image covers rows 15 to 64. A pixel is sampled at its centre, half a row inside the
        // edge, so the outermost rows miss pure white and black by 0.5 / 50 × 255 = 2.55, hence
        // the margin of 3.
        const Color32 top = At(pixels, x, 64), bottom = At(pixels, x, 15);
        EXPECT_GE(std::min({top.r, top.g, top.b}), 252) << x;
        EXPECT_LE(std::max({bottom.r, bottom.g, bottom.b}), 3) << x;
    }
    // Three copies in one graphic: the square's middle is pink, the gaps dark.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(At(pixels, 265 + 12 + 30 * i, 27).r, 200) << i;
        // Three squares have only two gaps between them. The point at 27 + 30i is the middle of
        // each gap, where the dark backdrop has a red of about 25.
        if (i < 2) {
            EXPECT_LT(At(pixels, 265 + 27 + 30 * i, 27).r, 60) << i;
        }
    }
    // The bar stops at 60 %.
    EXPECT_GT(At(pixels, 265 + 40, 60).b, 200);
    // The bar is 85 wide and ends at 0.6 × 85 = 51. The point 40 from its left is still blue; the
    // one at 60 shows the grey behind, whose blue is about 76.
    EXPECT_LT(At(pixels, 265 + 60, 60).b, 100);
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, W, H, "tests/widgets/effects/golden/mesh_effects.png", 2));
}

}  // namespace
