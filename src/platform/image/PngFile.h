// PNG files of 8-bit RGBA pixels with rows top first, over the engine layer's
// picture codec (render/PictureCodec.h). Reading checks the whole image, so a
// truncated or damaged file is refused, and refuses images larger than
// kMaxSide on a side before allocating their pixels. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/PictureCodec.h"

namespace Engine {

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top first
    std::string error;          // empty on success
    bool ok() const { return error.empty(); }
};

class PngFile {
  public:
    static constexpr int kMaxSide = kMaxPictureSide;

    // Writes the image atomically (temporary file, then rename). False with a
    // reason in `error` on failure.
    static bool Write(const std::filesystem::path& path, int width, int height,
                      const std::vector<uint8_t>& rgba, std::string* error = nullptr);
    static PngImage Read(const std::filesystem::path& path);
    static PngImage Decode(const uint8_t* data, size_t size);
};

}  // namespace Engine
