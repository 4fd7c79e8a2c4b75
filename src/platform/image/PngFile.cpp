/*
 * Converts between PNG bytes and top-first RGBA rows, reversing the row order each way because the
 * codec's pictures run bottom-up. Reading loads the whole file and hands it to the in-memory
 * decoder, so both routes share the same checks. Writing validates, flips and encodes in memory
 * before the target path is touched.
 */
#include "platform/image/PngFile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <span>

#include "platform/file/AtomicFile.h"
#include "platform/render/PictureCodec.h"

// One picture codec for the engine layer: this file adapts render/PictureCodec
// to whole PNG files with rows top first.

namespace Engine {

PngImage PngFile::Decode(const uint8_t* data, size_t size) {
    PngImage image;
    const std::span<const uint8_t> bytes(data, size);
    // Checked before decoding, so a picture of another kind is refused here whatever the codec can
    // read.
    if (DetectPicture(bytes) != PictureKind::Png) {
        image.error = "not a PNG file";
        return image;
    }
    const DecodedPicture picture = DecodePicture(bytes, kMaxSide);
    if (!picture.ok) {
        image.error = picture.error;
        return image;
    }
    image.width = picture.width;
    image.height = picture.height;
    image.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    // With height 3, y = 0 copies source row 2 and y = 2 copies row 0. The source is indexed in
    // pixels, the destination in bytes.
    for (int y = 0; y < picture.height; ++y) {
        // The decoder's rows run bottom-up.
        std::memcpy(image.rgba.data() + static_cast<size_t>(y) * rowBytes,
                    &picture.pixels[static_cast<size_t>(picture.height - 1 - y) * picture.width], rowBytes);
    }
    return image;
}

PngImage PngFile::Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        PngImage image;
        image.error = "cannot open " + path.string();
        return image;
    }
    // The extra parentheses keep this from parsing as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes.data(), bytes.size());
}

bool PngFile::Write(const std::filesystem::path& path, int width, int height,
                    const std::vector<uint8_t>& rgba, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return fail("bad image size");
    // A 2 by 3 image needs exactly 24 bytes; a shorter buffer would make the row copies read past
    // its end.
    if (rgba.size() != static_cast<size_t>(width) * height * 4)
        return fail("pixel count does not match the size");
    std::vector<Color32> pixels(static_cast<size_t>(width) * height);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(&pixels[static_cast<size_t>(height - 1 - y) * width],
                    rgba.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    const std::vector<uint8_t> png = EncodePng(pixels, width, height, true);
    // An empty result is how an encoding failure shows.
    if (png.empty())
        return fail("cannot encode the image");
    return AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                             false, error);
}

}  // namespace Engine
