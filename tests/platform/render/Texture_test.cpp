// Textures and pictures: sampling and wrap modes, pixel access, the memory
// figure, PNG round trips and the decoder's refusals of bad pictures.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <zlib.h>
#include <cstdio>

#include <cmath>
#include <vector>

#include "platform/log/Logger.h"
#include "platform/render/LogCount.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

using namespace Engine;

namespace {

// A JPEG of w x h pixels of one colour, written by the JPEG library itself.
std::vector<uint8_t> MakeJpeg(int w, int h, Color32 c) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, because creation already
    // reports its failures through info.err.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With out null and size 0 the library allocates the buffer itself and replaces it as the data
    // grows. Both variables must stay alive until compression has finished.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so that field is set before this call, and the
    // quality after it, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x)
        row[x * 3] = c.r, row[x * 3 + 1] = c.g, row[x * 3 + 2] = c.b;
    // Each write advances next_scanline by the one row it is given, which ends the loop. The same
    // row buffer serves for the whole picture, since all rows are alike.
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    // Only after jpeg_finish_compress do out and size describe the complete picture, so the copy
    // cannot move further up.
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress leaves the memory destination's buffer to the caller, so it is freed
    // here, after the copy.
    std::free(out);
    return bytes;
}

// Encodes a w x h test picture through the texture's own PNG writer. Each channel grows by a
// different step and wraps at 256, so neighbouring pixels and channels differ: pixel 40 is {24, 8,
// 216, 120}.
std::vector<uint8_t> PngOf(int w, int h) {
    auto t = Texture2D::Create(w, h, TextureFormat::RGBA32, false);
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i * 31),
                 static_cast<uint8_t>(i * 3)};
    t->SetPixels32(px);
    return t->EncodeToPNG();
}

using ErrorCount = TesselTest::LogCount;

}  // namespace

TEST(TextureSampling, PointAndBilinearAtTexelCentresAndMidpoints) {
    // 2x2: bottom row black, white; top row red, blue.
    auto t = Texture2D::Create(2, 2, TextureFormat::RGBA32, false);
    t->SetPixels32({{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}});
    t->SetWrapMode(TextureWrapMode::Clamp);
    struct Case {
        FilterMode filter;
        float u, v;
        Color32 expected;
    };
    // Texel centres lie at (i + 0.5) / 2, so u = 0.5 is halfway between the two columns. At (0.5,
    // 0.5) red is (0 + 255 + 255 + 0) / 4 = 127.5, rounded to 128, and green is 255 / 4 = 63.75,
    // rounded to 64. The point sample at (0.49, 0.5) falls in column 0 (0.98) and row 1 (1.0), the
    // red texel.
    const Case cases[] = {
        {FilterMode::Point, 0.25f, 0.25f, {0, 0, 0, 255}},  // texel centres
        {FilterMode::Point, 0.75f, 0.25f, {255, 255, 255, 255}},
        {FilterMode::Point, 0.25f, 0.75f, {255, 0, 0, 255}},
        {FilterMode::Point, 0.49f, 0.5f, {255, 0, 0, 255}},    // a midpoint picks one texel
        {FilterMode::Bilinear, 0.25f, 0.25f, {0, 0, 0, 255}},  // centres are exact
        {FilterMode::Bilinear, 0.75f, 0.75f, {0, 0, 255, 255}},
        {FilterMode::Bilinear, 0.5f, 0.25f, {128, 128, 128, 255}},  // midpoint of black and white
        {FilterMode::Bilinear, 0.5f, 0.5f, {128, 64, 128, 255}},    // the mean of all four
    };
    for (const Case& c : cases) {
        t->SetFilterMode(c.filter);
        // Sample returns float channels. Converting to bytes first makes the comparison exact and
        // checks the rounding as well.
        EXPECT_EQ(Color32::From(t->Sample(c.u, c.v)), c.expected) << "u=" << c.u << " v=" << c.v;
    }
}

// Checks how a texel index outside 0..3 is folded back. Index 5 becomes 1 when repeating (5 mod
// 4), 3 when clamping and 2 when mirroring (7 - 5). Index -1 becomes 3, 0 and 0. MirrorOnce
// matches Clamp for index 5, being already past its single reflection.
TEST(TextureSampling, WrapModesBeyondBothEnds) {
    // 4x1: texels 0, 1, 2, 3 hold red 0, 85, 170, 255.
    auto t = Texture2D::Create(4, 1, TextureFormat::RGBA32, false);
    t->SetPixels32({{0, 0, 0, 255}, {85, 0, 0, 255}, {170, 0, 0, 255}, {255, 0, 0, 255}});
    t->SetFilterMode(FilterMode::Point);
    struct Case {
        TextureWrapMode mode;
        float u;
        uint8_t red;
    };
    // u = 1.25 is texel 5 (x = 5.x), u = -0.25 texel -1.
    const Case cases[] = {
        {TextureWrapMode::Repeat, 1.25f + 0.125f, 85},      {TextureWrapMode::Repeat, -0.25f + 0.125f, 255},
        {TextureWrapMode::Clamp, 1.25f + 0.125f, 255},      {TextureWrapMode::Clamp, -0.25f + 0.125f, 0},
        {TextureWrapMode::Mirror, 1.25f + 0.125f, 170},     {TextureWrapMode::Mirror, -0.25f + 0.125f, 0},
        {TextureWrapMode::MirrorOnce, 1.25f + 0.125f, 255}, {TextureWrapMode::MirrorOnce, -0.25f + 0.125f, 0},
    };
    // The added 0.125 is half a texel, so these samples hit centres, away from rounding at the
    // edges. For u = -0.125 the position is -0.5, which must be floored to -1; cutting it off
    // towards zero would give texel 0 and red 0 under Repeat instead of 255.
    for (const Case& c : cases) {
        t->SetWrapMode(c.mode);
        EXPECT_EQ(Color32::From(t->Sample(c.u, 0.5f)).r, c.red)
            << "mode " << static_cast<int>(c.mode) << " u=" << c.u;
    }
    // Exactly u = 1.25 and -0.25 (the texel edge) with the numbers that bind the scripts.
    EXPECT_EQ(static_cast<int>(TextureWrapMode::MirrorOnce), 3);
    // On an edge the texel to the right is chosen: 1.25 * 4 is exactly 5 and -0.25 * 4 exactly -1,
    // so the results match those at the centres.
    t->SetWrapMode(TextureWrapMode::Repeat);
    EXPECT_EQ(Color32::From(t->Sample(1.25f, 0.5f)).r, 85);
    EXPECT_EQ(Color32::From(t->Sample(-0.25f, 0.5f)).r, 255);
    t->SetWrapMode(TextureWrapMode::Clamp);
    EXPECT_EQ(Color32::From(t->Sample(1.25f, 0.5f)).r, 255);
    EXPECT_EQ(Color32::From(t->Sample(-0.25f, 0.5f)).r, 0);
    // Far off the texture: clamping keeps the edge texel, repeating keeps the period.
    EXPECT_EQ(Color32::From(t->Sample(5000.125f, 0.5f)).r, 255);
    EXPECT_EQ(Color32::From(t->Sample(-5000.0f, 0.5f)).r, 0);
    t->SetWrapMode(TextureWrapMode::Repeat);
    // 4096.375 * 4 = 16385.5, and 16385 mod 4 is 1, the texel holding 85. The value is exact in a
    // float, so no precision is lost at this distance.
    EXPECT_EQ(Color32::From(t->Sample(4096.375f, 0.5f)).r, 85);
}

TEST(Blending, StraightPremultipliedAndReplace) {
    // The half-transparent target makes the alpha formula visible: 0.25 + 128/255 * 0.75 = 0.626,
    // which is 160 in bytes. An opaque target would give 255 whatever the source alpha.
    const Color32 dest{0, 0, 255, 128};
    struct Case {
        BlendMode mode;
        Color source;
        Color32 expected;
    };
    // The Alpha and Premultiplied rows describe the same paint, once with full red still to be
    // weighted by 0.25 and once with red already weighted, so they must agree. Replace ignores the
    // target, its alpha included.
    const Case cases[] = {
        // rgb = s * a + d * (1 - a); a = a_s + a_d * (1 - a_s)
        {BlendMode::Alpha, {1, 0, 0, 0.25f}, {64, 0, 191, 160}},
        // rgb = s + d * (1 - a)
        {BlendMode::Premultiplied, {0.25f, 0, 0, 0.25f}, {64, 0, 191, 160}},
        {BlendMode::Replace, {0.5f, 0.25f, 1, 0}, {128, 64, 255, 0}},
        {BlendMode::Alpha, {2, -1, 0.5f, 1}, {255, 0, 128, 255}},  // out-of-range colours are clamped first
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendPixel(c.mode, c.source, dest), c.expected) << static_cast<int>(c.mode);
}

TEST(TextureLifetime, DestroyedTextureDropsItsPixels) {
    auto t = Texture2D::Create(64, 64);
    // Destroying ends the object's life but not its memory, which t still holds. The calls below
    // therefore reach a dead texture and must answer with empty or neutral results.
    Object::DestroyImmediate(t.get());
    EXPECT_FALSE(t->IsAlive());
    EXPECT_TRUE(t->Pixels().empty());
    EXPECT_TRUE(t->EncodeToPNG().empty());
    // The PNG is a good one, so the refusal can come only from the texture being dead.
    EXPECT_FALSE(t->LoadImage(PngOf(2, 2)));
    EXPECT_EQ(t->Sample(0.5f, 0.5f), Color::Clear());
}

TEST(TexturePixels, RowsBottomUpFormatsAndReadability) {
    auto t = Texture2D::Create(2, 2, TextureFormat::RGB24, false);
    t->SetPixels({{1, 0, 0, 0.2f}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 1}});
    EXPECT_EQ(t->GetPixels32()[0], (Color32{255, 0, 0, 255}));  // RGB24 is opaque
    EXPECT_EQ(t->GetPixel(0, 1), (Color{0, 0, 1, 1}));          // row 1 is the upper row
    // Three bytes per pixel, bottom row first, with no padding after the 6-byte rows: four pixels
    // give 12 bytes. The 0.5 channels are stored as 128.
    EXPECT_EQ(t->GetRawTextureData(), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128}));

    auto argb = Texture2D::Create(1, 1, TextureFormat::ARGB32, false);
    // Raw bytes are taken in the order the format names, so the first byte, 10, is the alpha. The
    // 3-byte load below is one short of the 4 a single pixel needs.
    ASSERT_TRUE(argb->LoadRawTextureData(std::vector<uint8_t>{10, 20, 30, 40}));
    EXPECT_EQ(argb->GetPixels32()[0], (Color32{20, 30, 40, 10}));
    EXPECT_FALSE(argb->LoadRawTextureData(std::vector<uint8_t>{1, 2, 3}));

    ErrorCount log;
    // The second argument gives up read access from code. GetPixels then returns nothing and logs
    // one error, while isReadable adds none.
    t->Apply(false, true);
    EXPECT_FALSE(t->isReadable());
    EXPECT_TRUE(t->GetPixels().empty());
    EXPECT_EQ(log.errors, 1);
    EXPECT_EQ(Color32::From(t->Sample(0.25f, 0.25f)).r, 255);  // drawing still reads it
}

TEST(TextureMemory, EstimateByFormatAndReadability) {
    auto rgb = Texture2D::Create(1024, 1024, TextureFormat::RGB24, false);
    rgb->Apply(false, true);
    // 1024 x 1024 pixels are 2^20, so the figure in MB equals bytes per pixel: 3.5 for the
    // unreadable RGB24 texture. The readable RGBA32 one below counts 8, twice its 4 raw bytes.
    EXPECT_DOUBLE_EQ(rgb->MemoryEstimateMB(), 3.5);
    auto rgba = Texture2D::Create(1024, 1024, TextureFormat::RGBA32, false);
    EXPECT_DOUBLE_EQ(rgba->MemoryEstimateMB(), 8.0);
}

TEST(PictureCodec, PngRoundTripIsExact) {
    for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
        // The odd size catches swapped sides and wrong row strides: an RGB24 row is 111 bytes, not
        // a multiple of four.
        auto t = Texture2D::Create(37, 19, format, false);
        std::vector<Color32> px(37 * 19);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i),
                     static_cast<uint8_t>(i * 5)};
        t->SetPixels32(px);
        const auto png = t->EncodeToPNG();
        auto back = Texture2D::Create(2, 2);
        ASSERT_TRUE(back->LoadImage(png));
        EXPECT_EQ(back->width(), 37);
        EXPECT_EQ(back->height(), 19);
        // The comparison is with what t holds, not with px, because an RGB24 texture has already
        // dropped the alpha values. The 2 x 2 target must have taken the picture's size.
        EXPECT_EQ(back->GetPixels32(), t->GetPixels32()) << "format " << static_cast<int>(format);
    }
}

TEST(PictureCodec, JpegDecodesUprightAndOpaque) {
    auto t = Texture2D::Create(2, 2);
    // Unequal sides show up a swap of width and height. MakeJpeg ignores the alpha it is given, as
    // JPEG stores none, so the 255 below comes from decoding.
    ASSERT_TRUE(t->LoadImage(MakeJpeg(16, 8, {200, 40, 90, 255})));
    EXPECT_EQ(t->width(), 16);
    EXPECT_EQ(t->height(), 8);
    EXPECT_EQ(t->format(), TextureFormat::RGB24);
    const Color32 c = t->GetPixels32()[5];
    // JPEG is lossy even for a flat colour, hence a tolerance of 3 steps instead of equality.
    EXPECT_NEAR(c.r, 200, 3);
    EXPECT_NEAR(c.g, 40, 3);
    EXPECT_NEAR(c.b, 90, 3);
    EXPECT_EQ(c.a, 255);
}

// A bad picture fails like an unreadable file: false, an error logged, the
// texture unchanged. Under AddressSanitizer an attempt to allocate the claimed
// 100000 x 100000 pixels (40 GB) would abort the test.
TEST(PictureCodec, BadPicturesAreRefusedWithoutTouchingTheTexture) {
    const auto png = PngOf(32, 32);
    std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + static_cast<long>(png.size() / 2));

    std::vector<uint8_t> hugePng = png;  // IHDR width and height at bytes 16..23 (CRC left stale)
    const uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};  // 100000
    // PNG stores its numbers with the high byte first, so the four bytes 00 01 86 A0 read as
    // 100000.
    std::copy(side, side + 4, hugePng.begin() + 16);
    std::copy(side, side + 4, hugePng.begin() + 20);
    // With a correct CRC too, so only the size limit refuses it.
    std::vector<uint8_t> hugePngGoodCrc = hugePng;
    {
        // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset
        // 12. It is stored right behind them, at bytes 29 to 32, high byte first.
        uLong crc = crc32(0, hugePngGoodCrc.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            hugePngGoodCrc[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    }

    const auto jpeg = MakeJpeg(64, 64, {10, 200, 30, 255});
    std::vector<uint8_t> truncatedJpeg(jpeg.begin(), jpeg.end() - 40);  // cut inside the scan data
    std::vector<uint8_t> corruptJpeg = jpeg;
    // Starting at 2 keeps the start-of-image marker, so the data still begins like a JPEG and
    // fails further in.
    for (size_t i = 2; i < 40 && i < corruptJpeg.size(); ++i)
        corruptJpeg[i] = 0xFF;  // markers destroyed

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"truncated PNG", truncatedPng},
                          {"huge PNG", hugePng},
                          {"huge PNG with a good CRC", hugePngGoodCrc},
                          {"truncated JPEG", truncatedJpeg},
                          {"corrupt JPEG", corruptJpeg},
                          {"not a picture", {1, 2, 3, 4, 5}},
                          {"empty", {}}};
    for (const Case& c : cases) {
        auto t = Texture2D::Create(3, 3);
        // A marked pixel shows that the old contents survive, which the width alone would not.
        t->SetPixel(1, 1, {1, 0, 0, 1});
        // A new counter for each case, so that exactly one error is demanded of every bad picture
        // and not of the loop as a whole.
        ErrorCount log;
        EXPECT_FALSE(t->LoadImage(c.bytes)) << c.name;
        EXPECT_EQ(log.errors, 1) << c.name;
        EXPECT_EQ(t->width(), 3) << c.name;
        EXPECT_EQ(t->GetPixel(1, 1), (Color{1, 0, 0, 1})) << c.name;
    }
    // LoadImage reports just false, so the decoder is asked directly. Its message proves that the
    // size limit did the refusing, not a damaged chunk.
    const DecodedPicture huge = DecodePicture(hugePngGoodCrc);
    EXPECT_FALSE(huge.ok);
    EXPECT_NE(huge.error.find("exceeds the limit of 8192"), std::string::npos) << huge.error;
}

TEST(TextureReadBack, ReadPixelsSkipsWhatLiesOutsideEitherPicture) {
    auto source = RenderTexture::Create(4, 4, 0);
    source->Clear(false, true, {0, 1, 0, 1});
    // ReadPixels reads from whichever render texture is active, so the source is made active
    // first.
    RenderTexture::SetActive(source.get());
    auto t = Texture2D::Create(4, 4, TextureFormat::RGBA32, false);
    t->ReadPixels(Rect(2, 2, 10, 10), 1, 0);  // 2 x 2 of the source land at (1..2, 0..1)
    // The target column lies far beyond the 4-pixel width, so nothing may be written. The next
    // call has a left edge that is not a number and a width no int can hold, and must copy nothing
    // either.
    t->ReadPixels(Rect(0, 0, 4, 4), 2147483000, 0);
    t->ReadPixels(Rect(std::nanf(""), 0, 1e30f, 4), 0, 0);
    // The active target is shared state set from a plain pointer, so it is cleared before source
    // goes out of scope.
    RenderTexture::SetActive(nullptr);
    int green = 0;
    for (const Color32& c : t->GetPixels32())
        green += c == Color32{0, 255, 0, 255};
    // Four green pixels are the 2 x 2 overlap of the first call alone; one more would mean a later
    // call had written something.
    EXPECT_EQ(green, 4);
    EXPECT_EQ(t->GetPixel(1, 0), (Color{0, 1, 0, 1}));
    EXPECT_EQ(t->GetPixel(3, 0), (Color{0, 0, 0, 0}));
}
