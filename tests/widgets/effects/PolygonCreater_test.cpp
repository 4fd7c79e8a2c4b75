// The outline polygons of props: the dilated mask's outer border traced from
// its first inside pixel, thinned and stripped of its cheapest corners.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/render/Texture.h"
#include "support/PlayerFixture.h"
#include "widgets/effects/PolygonCreater.h"

namespace {

using TesselFrameWork::PolygonCreater;
using Points = std::vector<std::pair<int, int>>;

// The casts drop fractions, so 12.9 would compare equal to 12; the expected lists therefore hold
// whole pixel coordinates.
Points AsPoints(const PolygonCreater::Polygon& polygon) {
    Points points;
    for (const Engine::Vector2& p : polygon)
        points.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
    return points;
}

// A w × h picture, transparent but for `opaque` pixels (or wholly opaque).
std::shared_ptr<Engine::Texture2D> Picture(int w, int h, const Points& opaque, bool allOpaque = false) {
    auto texture = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA32, false);
    // Both fills share the colour 9, 9, 9 and differ only in alpha, so nothing but alpha can
    // separate the "transparent" case from the "opaque" ones.
    std::vector<Engine::Color32> pixels(
        static_cast<size_t>(w * h), allOpaque ? Engine::Color32{9, 9, 9, 255} : Engine::Color32{9, 9, 9, 0});
    for (auto [x, y] : opaque)
        pixels[static_cast<size_t>(y * w + x)] = {200, 10, 10, 255};
    texture->SetPixels32(pixels);
    texture->Apply();
    return texture;
}

class PolygonCreaterTest : public TesselTest::PlayerFixture {};

// The one-pixel case by hand: dilation turns (16, 16) into a square from (12, 12) to (20, 20).
// Along its border (20, 12) lies exactly 8 from the start and is skipped, (20, 13) is √65 away and
// is kept, and (16, 20) is √65 from that and is kept too. (12, 13) is far enough from (16, 20) but
// only 1 from the first point, so it is dropped.
TEST_F(PolygonCreaterTest, OutlinesTheDilatedOpaqueArea) {
    struct Case {
        const char* what;
        int w, h;
        Points opaque;
        bool allOpaque;
        Points expected;
    };
    // Dilation reaches 4 pixels to each side. Opaque pixels at x = 10 and 20 become columns 6 to
    // 14 and 16 to 24, so column 15 parts them and the trace outlines the first alone. At 10 and
    // 19 the columns 6 to 14 and 15 to 23 touch and give one outline that reaches x = 23.
    const Case cases[] = {
        {"one pixel", 32, 32, {{16, 16}}, false, {{12, 12}, {20, 13}, {16, 20}}},
        {"opaque square", 32, 32, {}, true, {{0, 0}, {27, 0}, {31, 25}, {25, 31}, {0, 27}}},
        {"opaque oblong", 100, 60, {}, true, {{0, 0}, {99, 0}, {99, 54}, {92, 59}, {2, 59}}},
        {"nine apart", 40, 30, {{10, 10}, {20, 10}}, false, {{6, 6}, {14, 7}, {10, 14}}},
        {"eight apart", 40, 30, {{10, 10}, {19, 10}}, false, {{6, 6}, {23, 7}, {10, 14}}},
        {"transparent", 20, 20, {}, false, {}},
    };
    for (const Case& c : cases) {
        auto picture = Picture(c.w, c.h, c.opaque, c.allOpaque);
        const auto outline = PolygonCreater::CreatePolygon(picture.get(), 0.1f, 100, 1);
        EXPECT_EQ(AsPoints(outline), c.expected) << c.what;
        EXPECT_EQ(PolygonCreater::CreatePolygon(picture.get(), 0.1f, 5, 9999), outline)
            << c.what << ": max_point and min_area change nothing";
    }
    EXPECT_TRUE(PolygonCreater::CreatePolygon(nullptr, 0.1f, 8, 300).empty());
}

TEST_F(PolygonCreaterTest, TracesTheMaskBorderAndPaintsItIntoTheMaskPicture) {
    auto picture = Picture(32, 32, {{16, 16}});
    PolygonCreater::Polygon border;
    auto mask = PolygonCreater::CreateMask(picture.get(), 0.1f, border);
    ASSERT_TRUE(mask);
    // Four sides of 9 pixels share 4 corners: 4 × 9 − 4 = 32, so the start pixel is not repeated
    // at the end.
    ASSERT_EQ(border.size(), 32u) << "the 9 × 9 square's border pixels";
    EXPECT_EQ(AsPoints({border.front()}), (Points{{12, 12}}));
    EXPECT_EQ(AsPoints({border[1]}), (Points{{13, 12}})) << "heading right first";
    EXPECT_EQ(mask->width(), 32);
    EXPECT_EQ(mask->format(), Engine::TextureFormat::RGBA32);
    EXPECT_EQ(mask->wrapMode(), Engine::TextureWrapMode::Clamp);
    EXPECT_EQ(mask->filterMode(), Engine::FilterMode::Point);
    const auto px = mask->GetPixels32();
    EXPECT_EQ(px[12 * 32 + 12], (Engine::Color32{255, 255, 255, 255})) << "a border point";
    // The centre is off the border and keeps the inside grey: 0.3 × 255 = 76.5, rounded to 77.
    EXPECT_EQ(px[16 * 32 + 16].r, 77) << "inside: grey";
    EXPECT_EQ(px[0], (Engine::Color32{0, 0, 0, 255})) << "outside: black";
    EXPECT_EQ(PolygonCreater::CreateMask(nullptr, 0.1f, border), nullptr);
}

TEST(PolygonCreaterTrace, StopsAtDeadEndsAndKeepsCornerTouchingAreasApart) {
    // Two pixels touching only at a corner: the trace from the first finds no
    // edge neighbour and holds the start pixel alone.
    const int w = 4, h = 4;
    PolygonCreater::Mask mask(w * h, Engine::Color{0, 0, 0, 1});
    mask[1 * w + 1] = mask[2 * w + 2] = Engine::Color{0.3f, 0.3f, 0.3f, 1};
    PolygonCreater::Polygon border;
    PolygonCreater::GetImageBorder(mask, w, h, border);
    EXPECT_EQ(AsPoints(border), (Points{{1, 1}}));

    // A single-pixel-wide line walks out and back: the dead end at its tip.
    PolygonCreater::Mask line(w * h, Engine::Color{0, 0, 0, 1});
    for (int x = 0; x < 3; ++x)
        line[x] = Engine::Color{1, 1, 1, 1};
    border.clear();
    PolygonCreater::GetImageBorder(line, w, h, border);
    // Each pixel is listed once: the way back from (2, 0) adds no second (1, 0).
    EXPECT_EQ(AsPoints(border), (Points{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_LE(border.size(), static_cast<size_t>(w * h));

    PolygonCreater::BorderCursor cursor;
    cursor.Init(line, w, h, 0, 0, PolygonCreater::BorderCursor::Direction::Right);
    // Columns run from 0 to 3, so −1 and 4 are outside the mask, while (2, 0) is the white tip of
    // the line.
    EXPECT_FALSE(cursor.CheckPixel(-1, 0));
    EXPECT_FALSE(cursor.CheckPixel(4, 0));
    EXPECT_TRUE(cursor.CheckPixel(2, 0));
}

TEST(PolygonCreaterOptimize, ThinsPointsAndRemovesInwardCornersFirst) {
    using P = PolygonCreater::Polygon;
    EXPECT_TRUE(PolygonCreater::OptimizePoint({}, 8).empty());
    // Kept when strictly farther than 8; the last kept point near the first is dropped.
    const P line{{0, 0}, {8, 0}, {9, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 5}};
    // (8, 0) is exactly 8 from the start and goes. (0, 5) passes at first, being 15 from (0, 20),
    // but is then dropped for lying 5 from (0, 0).
    EXPECT_EQ(AsPoints(PolygonCreater::OptimizePoint(line, 8)),
              (Points{{0, 0}, {9, 0}, {20, 0}, {20, 20}, {0, 20}}));

    // A square with a notch: the inward corner (z > 0) costs |z|, outward 2|z|.
    float cost = 0;
    const P square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Two sides of length 10 at a right angle give |z| = 100, doubled to 200 because the corner
    // points outward.
    EXPECT_EQ(PolygonCreater::GetMinFace(square, cost), 0) << "ties keep the lowest index";
    EXPECT_FLOAT_EQ(cost, 200);
    // With no corner to measure, the cost left over from the call above is overwritten by the
    // starting maximum.
    EXPECT_EQ(PolygonCreater::GetMinFace({}, cost), -1);
    EXPECT_FLOAT_EQ(cost, 4194304);

    const P notched{{0, 0}, {10, 0}, {10, 10}, {5, 9}, {0, 10}};
    // The sides at (5, 9) are (−5, −1) and (−5, 1), so |z| = 10, not doubled since the corner
    // points inward.
    EXPECT_EQ(PolygonCreater::GetMinFace(notched, cost), 3);
    EXPECT_FLOAT_EQ(cost, 10);
    // First (5, 9) goes at cost 10, then the square's corners tie at 200 and index 0, (0, 0),
    // goes. The remaining corners still cost 200, below 300, but three points are the floor.
    EXPECT_EQ(AsPoints(PolygonCreater::OptimizeFace(notched, 16, 300)), (Points{{10, 0}, {10, 10}, {0, 10}}))
        << "corners cheaper than 300 go, down to three points";
    EXPECT_EQ(PolygonCreater::OptimizeFace(notched, 16, 5).size(), 5u) << "all cost 5 or more";
    // Here the count forces the removal, not the cost: 5 points exceed max(4, 0) = 4, so one goes,
    // and no corner costs less than 0.
    EXPECT_EQ(PolygonCreater::OptimizeFace(notched, 0, 0).size(), 4u) << "no more than max(4, n)";
}

}  // namespace
