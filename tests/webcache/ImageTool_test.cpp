// Image helpers on real pixels: loading, fitting thumbnails, cropping,
// recolouring, atlas region export and resizing, against small fixtures.
#include "webcache/ImageTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "characters/runtime/Atlas.h"
#include "platform/file/ReadFile.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/Texture.h"
#include "support/PlayerFixture.h"

namespace TesselFrameWork {
namespace {

using Engine::Color32;

// Write and Read pass pictures through real PNG files in the fixture's data folder, so the
// path-based helpers are tested on encoded files and not on raw pixel arrays.
class ImageToolTest : public TesselTest::PlayerFixture {
  protected:
    // The pixels in rows run row after row, w * h of them, and the full path comes back ready to
    // hand to a loader.
    std::string Write(const std::string& name, const std::vector<Color32>& rows, int w, int h) {
        const std::string path = (dataDir().Path() / name).string();
        const auto png = Engine::EncodePng(rows, w, h);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return path;
    }
    // The result says through ok whether the bytes decoded; tests assert it before they index the
    // pixels.
    Engine::DecodedPicture Read(const std::string& path) {
        std::string bytes;
        Engine::ReadWholeFile(path, bytes);
        return Engine::DecodePicture(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
};

// The width is widened before the multiplication so the pixel count is computed as std::size_t
// rather than int.
std::vector<Color32> Solid(int w, int h, Color32 c) {
    return std::vector<Color32>(static_cast<std::size_t>(w) * h, c);
}

// The picture is deliberately not square, so a swap of width and height would show.
TEST_F(ImageToolTest, LoadTexture2DGivesAReadableBilinearTextureOfThePicturesSize) {
    auto tex = ImageTool::LoadTexture2D(Write("p.png", Solid(300, 200, {1, 2, 3, 255}), 300, 200));
    EXPECT_EQ(tex->width(), 300);
    EXPECT_EQ(tex->height(), 200);
    EXPECT_TRUE(tex->isReadable());
    EXPECT_EQ(tex->filterMode(), Engine::FilterMode::Bilinear);
    // A missing file is reported by an exception, not by a null texture, so callers need no null
    // check but must be ready for the throw.
    EXPECT_THROW(ImageTool::LoadTexture2D((dataDir().Path() / "missing.png").string()), std::runtime_error);
}

TEST_F(ImageToolTest, FittingCentresTheScaledPictureBetweenTheMarginsOnTransparentBlack) {
    auto src = Engine::Texture2D::Create(400, 200, Engine::TextureFormat::RGBA32, false);
    src->SetPixels32(Solid(400, 200, {255, 0, 0, 255}));
    src->Apply();
    // Margins of 10 leave an 80 x 80 box. The scale is the smaller of 80/400 and 80/200, so 0.2,
    // giving 80 x 40. The 40 rows left over are split evenly, which puts the first row at 10 + 20
    // = 30.
    auto thumb = ImageTool::BuildThumb(*src, 100, 100, 10, 10, 10, 10);
    ASSERT_TRUE(thumb);
    const Color32 red{255, 0, 0, 255}, clear{0, 0, 0, 0};
    // The 80 x 40 picture covers (10, 30) .. (89, 69).
    const std::tuple<int, int, Color32> probes[] = {{10, 30, red},   {89, 69, red},   {50, 50, red},
                                                    {9, 30, clear},  {90, 69, clear}, {10, 29, clear},
                                                    {10, 70, clear}, {0, 0, clear}};
    // Red probes sit on the picture's corners and middle. The clear ones lie one pixel beyond each
    // of its four sides, plus the thumbnail's own corner, so an offset wrong by one fails.
    for (auto [x, y, c] : probes)
        EXPECT_EQ(thumb->GetPixels32()[static_cast<std::size_t>(y) * 100 + x], c) << x << "," << y;
}

TEST_F(ImageToolTest, ThumbSizesFollowScaleAndLongestSide) {
    const std::string path = Write("tall.png", Solid(300, 600, {9, 9, 9, 255}), 300, 600);
    // Each row is scale, longest side allowed, expected width and height. A limit of 100 on a 300
    // x 600 picture divides both sides by 6. A limit of 0 means none, so only the scale of 0.5
    // counts. A limit of 1000 does not enlarge the picture.
    const std::tuple<float, int, int, int> cases[] = {
        {1, 100, 50, 100}, {0.5f, 0, 150, 300}, {1, 1000, 300, 600}};
    for (auto [scale, max, w, h] : cases) {
        // This overload takes a file path and returns encoded PNG bytes, so the size has to be
        // read back by decoding.
        const auto png = ImageTool::BuildThumb(path, scale, max);
        auto picture = Engine::DecodePicture(png);
        ASSERT_TRUE(picture.ok);
        EXPECT_EQ(picture.width, w);
        EXPECT_EQ(picture.height, h);
    }
}

TEST_F(ImageToolTest, ClipBorderCropsToTheVisiblePixelsAndLeavesEmptyPicturesAlone) {
    auto tex = Engine::Texture2D::Create(5, 3, Engine::TextureFormat::RGBA32, false);
    auto pixels = Solid(5, 3, {0, 0, 0, 0});
    // Only column 2 is visible, and its alpha differs per row (100, 101, 102), so the check below
    // can tell whether the rows kept their order.
    for (int y = 0; y < 3; ++y)
        pixels[static_cast<std::size_t>(y) * 5 + 2] = {10, 20, 30, static_cast<uint8_t>(100 + y)};
    tex->SetPixels32(pixels);
    // The texture is cropped in place: the same object shrinks from 5 x 3 to 1 x 3.
    ImageTool::ClipBorder(*tex, 0);
    ASSERT_EQ(tex->width(), 1);
    ASSERT_EQ(tex->height(), 3);
    // With a width of 1 the index equals the row, so index 2 is the last row, with alpha 102.
    EXPECT_EQ(tex->GetPixels32()[2], (Color32{10, 20, 30, 102}));

    auto empty = Engine::Texture2D::Create(4, 4, Engine::TextureFormat::RGBA32, false);
    // The colour is not black but alpha is 0 everywhere. Visibility goes by alpha alone, so there
    // is no visible box to crop to and the size stays 4.
    empty->SetPixels32(Solid(4, 4, {5, 5, 5, 0}));
    ImageTool::ClipBorder(*empty, 0);
    EXPECT_EQ(empty->width(), 4);
}

TEST_F(ImageToolTest, RecolouringChangesOnlyPixelsOfAlphaOneHundredthOrMore) {
    // Bottom row: a full red mask pixel, a pixel of alpha 1/255 (below 0.01), one of alpha 3/255 (above).
    const std::string src = Write("mask.png", {{255, 0, 0, 255}, {255, 0, 0, 1}, {3, 0, 0, 3}}, 3, 1);
    const std::string dst = (dataDir().Path() / "out.png").string();
    ImageTool::SaveColorImage(src, dst, Engine::Color{0, 1, 0, 0.5f}, Engine::Color{0, 0, 1, 1});
    auto out = Read(dst);
    ASSERT_TRUE(out.ok);
    // mr = 1, k = 0: green x 1.5 plus back x 1, alpha restored.
    EXPECT_EQ(out.pixels[0], (Color32{0, 255, 255, 255}));
    // Below the threshold the pixel is written back unchanged, mask colour included.
    EXPECT_EQ(out.pixels[1], (Color32{255, 0, 0, 1}));
    // The mask is divided by its alpha: 3/255 over 3/255 is again 1, so the faint pixel gets the
    // same full green as the opaque one and keeps its own alpha of 3.
    EXPECT_EQ(out.pixels[2].g, 255);
    EXPECT_EQ(out.pixels[2].a, 3);

    // Two masks: k = (1 - mr)(1 - mg) with mr = 0.5, mg = 1 (premultiplied by a = 0.5).
    const Engine::Color r{1, 0, 0, 0}, g{0, 1, 0, 0};
    // A null colour leaves that mask channel out. The red mask is 0.25 / 0.5 = 0.5 and the green
    // mask 0.5 / 0.5 = 1, which are the red and green values expected below.
    const Engine::Color two = ImageTool::MaskColor({0.25f, 0.5f, 0, 0.5f}, &r, &g, nullptr, {0, 0, 1, 1});
    EXPECT_FLOAT_EQ(two.r, 0.5f);
    EXPECT_FLOAT_EQ(two.g, 1.0f);
    EXPECT_FLOAT_EQ(two.b, 0.5f);  // back x (0 + 0.5 x 1 x 1)
    // Alpha passes through from the mask pixel and does not come from the colours.
    EXPECT_FLOAT_EQ(two.a, 0.5f);
}

TEST_F(ImageToolTest, AtlasRegionsAreCutOutPlainAndRotatedAndNamesStayInTheFolder) {
    // A 4 x 4 page whose pixel (x, y) from the bottom is (60x, 60y, 7, 255).
    auto page = Engine::Texture2D::Create(4, 4, Engine::TextureFormat::RGBA32, false);
    std::vector<Color32> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back({static_cast<uint8_t>(60 * x), static_cast<uint8_t>(60 * y), 7, 255});
    page->SetPixels32(pixels);
    page->Apply();
    // The original size is set equal to the packed size, so no trimmed border has to be put back
    // around the cut-out.
    auto region = [](std::string name, int x, int y, int w, int h, bool rotate) {
        auto r = std::make_shared<Spine::AtlasRegion>();
        r->name = std::move(name), r->x = x, r->y = y, r->width = w, r->height = h, r->rotate = rotate;
        r->originalWidth = w, r->originalHeight = h;
        return r;
    };
    // The test does not create this folder itself; the export has to do so before it writes.
    const std::string folder = (dataDir().Path() / "parts").string();
    ImageTool::SaveAtlasTitle(folder, *page,
                              {region("plain", 1, 0, 2, 1, false), region("turned", 0, 0, 2, 1, true),
                               region("../escape", 0, 0, 1, 1, false)},
                              1.0f);
    // Region rows count from the top of the page while the texture's count from the bottom, so
    // region y 0 on a page 4 high is texture row 3, with green 3 * 60 = 180.
    auto plain = Read(folder + "/plain.png");
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.width, 2);
    EXPECT_EQ(plain.pixels[0], (Color32{60, 180, 7, 255}));  // page (1, 3): the top row
    EXPECT_EQ(plain.pixels[1], (Color32{120, 180, 7, 255}));
    // A rotated region of 2 x 1 takes up one column and two rows on the page. The export turns it
    // back, so the left pixel is the lower of the two page pixels.
    auto turned = Read(folder + "/turned.png");
    ASSERT_TRUE(turned.ok);
    EXPECT_EQ(turned.pixels[0], (Color32{0, 120, 7, 255}));  // page (0, 2)
    EXPECT_EQ(turned.pixels[1], (Color32{0, 180, 7, 255}));  // page (0, 3)
    // The folder is one level below the data folder, so a name followed literally would have
    // landed exactly here.
    EXPECT_FALSE(std::filesystem::exists(dataDir().Path() / "escape.png"));
}

TEST_F(ImageToolTest, ResizeTextureScalesInPlace) {
    auto tex = Engine::Texture2D::Create(2, 2, Engine::TextureFormat::RGBA32, false);
    tex->SetPixels32(Solid(2, 2, {40, 80, 120, 255}));
    tex->Apply();
    // The caller's texture object is resized itself, so existing pointers to it stay valid.
    ImageTool::ResizeTexture(*tex, 6, 4);
    EXPECT_EQ(tex->width(), 6);
    EXPECT_EQ(tex->height(), 4);
    // Blending equal colours gives the same colour, so this holds whichever filter does the
    // scaling; a pixel left unfilled would fail.
    for (auto c : tex->GetPixels32())
        EXPECT_EQ(c, (Color32{40, 80, 120, 255}));
}

}  // namespace
}  // namespace TesselFrameWork
