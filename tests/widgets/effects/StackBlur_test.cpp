// The stack blur: its tables keep every byte of a uniform area, the sliding
// sums give the triangle-weighted mean with the edge pixel repeated, and the
// texture blur makes an opaque copy with transparent areas turned white.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "support/PlayerFixture.h"
#include "widgets/effects/StackBlur.h"

namespace {

using TesselFrameWork::StackBlur;

// The weights of a stack of radius r add up to (r + 1)², for example 1 + 2 + 3 + 2 + 1 = 9 for r =
// 2. Dividing by that is done as a multiplication and a shift: 456 / 2^12 is just above 1/9, so
// 255 × 9 × 456 >> 12 gives 255 again.
TEST(StackBlurTables, KeepEveryByteAndStartAndEndAsPublished) {
    const auto& mul = StackBlur::MulTable();
    const auto& shg = StackBlur::ShgTable();
    const int firstMul[] = {512, 512, 456, 512, 328, 456};
    const int firstShg[] = {9, 11, 12, 13, 13, 14};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(mul[r], firstMul[r]) << r;
        EXPECT_EQ(shg[r], firstShg[r]) << r;
    }
    EXPECT_EQ(mul[252], 263);
    EXPECT_EQ(mul[253], 261);
    EXPECT_EQ(mul[254], 259);
    EXPECT_EQ(shg[254], 24);
    // The factors must err slightly upward but by less than one step at 255. At r = 254 the
    // quotient is about 255.98, which still cuts down to 255. That product, 4294576125, is above
    // the signed 32-bit range, hence the 64-bit arithmetic.
    for (uint64_t r = 1; r <= 254; ++r)
        for (uint64_t p = 0; p <= 255; ++p)
            ASSERT_EQ((p * (r + 1) * (r + 1) * static_cast<uint64_t>(mul[r])) >> shg[r], p) << r << " " << p;
}

// The triangle-weighted sum of one channel along one line, edges repeated.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& in, int w, int h, int radius) {
    // Using the blur's own tables makes the rounding identical, so the results can be compared
    // byte for byte and not within a tolerance.
    const uint64_t mul = static_cast<uint64_t>(StackBlur::MulTable()[radius]);
    const int shg = StackBlur::ShgTable()[radius];
    std::vector<uint8_t> a = in, b = in;
    auto pass = [&](bool rows) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    uint64_t sum = 0;
                    for (int d = -radius; d <= radius; ++d) {
                        // Clamping gives the samples beyond an edge to the edge pixel, so the
                        // weights still total (radius + 1)². In a 1 × 1 picture with radius 3, the
                        // one pixel takes all 16 parts and comes out unchanged.
                        const int sx = rows ? std::clamp(x + d, 0, w - 1) : x;
                        const int sy = rows ? y : std::clamp(y + d, 0, h - 1);
                        sum += static_cast<uint64_t>(radius + 1 - std::abs(d)) * a[(sy * w + sx) * 4 + c];
                    }
                    b[(y * w + x) * 4 + c] = static_cast<uint8_t>((sum * mul) >> shg);
                }
        // Results are gathered in b and copied over at the end, so a pass does not read pixels it
        // has already blurred.
        a = b;
    };
    // Each pass rounds down to a byte, so rows before columns is part of the expected result;
    // swapping them can change single bytes.
    pass(true);
    pass(false);
    return a;
}

TEST(StackBlurPixels, MatchTheWeightedMeanWithEdgesRepeated) {
    struct Case {
        int w, h, radius;
    };
    // The later cases have stacks far wider than the picture: radius 254 spans 509 samples over 5
    // pixels.
    const Case cases[] = {{7, 5, 1}, {7, 5, 2}, {3, 9, 4}, {1, 1, 3}, {16, 2, 20}, {5, 5, 254}};
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        std::vector<uint8_t> px(static_cast<size_t>(c.w * c.h * 4));
        for (uint8_t& v : px) {
            // The unsigned product wraps modulo 2^32 and the top byte is taken, as the low bits of
            // such a generator repeat quickly. The seed runs on from case to case, so reordering
            // the cases changes their bytes.
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<uint8_t>(seed >> 24);
        }
        const auto expected = Reference(px, c.w, c.h, c.radius);
        StackBlur::stackBlurRGBA(px, c.w, c.h, c.radius);
        EXPECT_EQ(px, expected) << c.w << "x" << c.h << " r" << c.radius;
    }
    std::vector<uint8_t> uniform(6 * 4 * 4, 77);
    StackBlur::stackBlurRGBA(uniform, 6, 4, 3);
    EXPECT_TRUE(std::all_of(uniform.begin(), uniform.end(), [](uint8_t v) { return v == 77; }));
}

TEST(StackBlurPixels, RefusesWhatTheTablesOrBufferCannotHoldBeforeChangingAByte) {
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint8_t>(i);
    const auto before = px;
    EXPECT_THROW(StackBlur::stackBlurRGBA(px, 4, 4, 255), std::out_of_range);
    // A 4 × 5 picture needs 80 bytes and the buffer has 64.
    EXPECT_THROW(StackBlur::stackBlurRGBA(px, 4, 5, 2), std::out_of_range) << "a buffer too short";
    StackBlur::stackBlurRGBA(px, 4, 4, 0);
    StackBlur::stackBlurRGBA(px, 4, 4, -3);
    // One comparison covers the four calls above: both refusals come before a write, and a radius
    // of 0 or less returns quietly without one.
    EXPECT_EQ(px, before);
}

class StackBlurTexture : public TesselTest::PlayerFixture {};

TEST_F(StackBlurTexture, MakesAnOpaqueBlurredCopyWithTransparencyWhite) {
    auto source = Engine::Texture2D::Create(4, 1, Engine::TextureFormat::RGBA32, false);
    source->SetPixels32({{0, 0, 0, 0}, {10, 20, 30, 128}, {0, 0, 0, 255}, {200, 100, 50, 0}});
    source->Apply();
    // Radius 0 still yields a new texture, which shows the flattening by itself: alpha 0 turns
    // white whatever its colour, and alpha 128 keeps its colour and becomes 255.
    auto flat = StackBlur::Blur(source.get(), 0);
    ASSERT_TRUE(flat);
    EXPECT_NE(flat.get(), source.get());
    EXPECT_EQ(flat->format(), Engine::TextureFormat::RGBA32);
    const std::vector<Engine::Color32> opaque{
        {255, 255, 255, 255}, {10, 20, 30, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}};
    EXPECT_EQ(flat->GetPixels32(), opaque);

    auto blurred = StackBlur::Blur(source.get(), 1);
    std::vector<uint8_t> expected;
    for (const Engine::Color32& c : opaque)
        expected.insert(expected.end(), {c.r, c.g, c.b, c.a});
    // The expected bytes are blurred after flattening, so the white of transparent pixels bleeds
    // into their neighbours.
    StackBlur::stackBlurRGBA(expected, 4, 1, 1);
    EXPECT_EQ(blurred->GetRawTextureData(), expected);
    EXPECT_EQ(source->GetPixels32()[0].a, 0) << "the source is not changed";

    EXPECT_THROW(StackBlur::Blur(source.get(), 300), std::out_of_range);
    EXPECT_THROW(StackBlur::Blur(nullptr, 2), std::invalid_argument);
}

}  // namespace

namespace {

TEST(StackBlurPixels, TheColourOnlyBlurLeavesEveryFourthByte) {
    std::vector<uint8_t> px(9 * 7 * 4);
    uint32_t seed = 99;
    for (uint8_t& v : px) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(seed >> 24);
    }
    auto expected = px;
    StackBlur::stackBlurRGBA(expected, 9, 7, 3);
    const auto before = px;
    StackBlur::stackBlurRGB(px, 9, 7, 3);
    // The colours must equal those of the four-channel blur, so the fourth byte is neither written
    // nor used to weight them.
    for (size_t i = 0; i < px.size(); ++i)
        EXPECT_EQ(px[i], i % 4 == 3 ? before[i] : expected[i]) << i;
    EXPECT_THROW(StackBlur::stackBlurRGB(px, 9, 7, 255), std::out_of_range);
}

TEST(StackBlurPixels, AUniformPictureKeepsItsColourForEveryRadius) {
    for (int r = 1; r <= 254; ++r) {
        std::vector<uint8_t> px(5 * 3 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = 201;
            px[i + 1] = 7;
            px[i + 2] = 128;
            px[i + 3] = 255;
        }
        const auto before = px;
        // For most of these radii the stack reaches past both edges of the 5 × 3 picture, so this
        // also checks that repeated edge pixels fill the full weight.
        StackBlur::stackBlurRGBA(px, 5, 3, r);
        ASSERT_EQ(px, before) << r;
    }
}

TEST_F(StackBlurTexture, RenderTexturesAndAtlasSpritesBlurAsTheirPixelsDo) {
    // A 10 × 6 sprite at (8, 4) of a 24 × 16 atlas with a pattern and holes.
    auto atlas = Engine::Texture2D::Create(24, 16, Engine::TextureFormat::RGBA32, false);
    std::vector<Engine::Color32> pixels(24 * 16);
    // The casts wrap modulo 256. Holes fall on every fifth index, and since 24 is no multiple of 5
    // they shift from row to row.
    for (int i = 0; i < 24 * 16; ++i)
        pixels[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i * 3),
                     static_cast<uint8_t>(i % 5 == 0 ? 0 : 255)};
    atlas->SetPixels32(pixels);
    atlas->Apply();
    auto sprite = Engine::Sprite::Create(atlas, Engine::Rect(8, 4, 10, 6), {0.5f, 0.5f});
    ASSERT_TRUE(sprite);
    auto part = Engine::Texture2D::Create(10, 6, Engine::TextureFormat::RGBA32, false);
    std::vector<Engine::Color32> partPixels;
    for (int y = 4; y < 10; ++y)
        for (int x = 8; x < 18; ++x)
            partPixels.push_back(pixels[y * 24 + x]);
    part->SetPixels32(partPixels);
    part->Apply();
    auto fromAtlas = StackBlur::BlurByAtlas(sprite.get(), 3);
    ASSERT_EQ(fromAtlas->width(), 10);
    ASSERT_EQ(fromAtlas->height(), 6);
    // The cut-out has no neighbours, so equal bytes mean the sprite's own edge pixels are repeated
    // and no atlas pixels around it leak in.
    EXPECT_EQ(fromAtlas->GetRawTextureData(), StackBlur::Blur(part.get(), 3)->GetRawTextureData());

    auto target = Engine::RenderTexture::Create(24, 16);
    Engine::Graphics::Blit(atlas.get(), target.get());
    // The active target is cleared first, so that the null check after the blur has a known state
    // to compare with.
    Engine::RenderTexture::SetActive(nullptr);
    const int out = Engine::RenderTexture::TemporaryOutCount();
    auto fromTarget = StackBlur::BlurByRenderTexture(target.get(), 2);
    // Equal bytes also require the same row order, and alpha kept through the target, or the holes
    // would not turn white.
    EXPECT_EQ(fromTarget->GetRawTextureData(), StackBlur::Blur(atlas.get(), 2)->GetRawTextureData());
    EXPECT_EQ(Engine::RenderTexture::TemporaryOutCount(), out) << "the temporary is given back";
    EXPECT_EQ(Engine::RenderTexture::active(), nullptr) << "the active target is restored";

    EXPECT_THROW(StackBlur::BlurByAtlas(nullptr, 2), std::invalid_argument);
    EXPECT_THROW(StackBlur::BlurByRenderTexture(nullptr, 2), std::invalid_argument);
    EXPECT_THROW(StackBlur::BlurByAtlas(sprite.get(), 255), std::out_of_range);
}

}  // namespace
