// Reading and writing picture files. Pictures come from downloads and from the
// user, so the reader trusts nothing: a malformed or truncated picture, or one
// whose header claims more than `maxSide` pixels on a side (checked before any
// pixel memory is allocated), is refused with a reason. The libraries' error
// exits never leave the decoder: nothing jumps past C++ destructors and no
// picture ends the process. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace Engine {

inline constexpr int kMaxPictureSide = 8192;

enum class PictureKind { Unknown, Png, Jpeg };

struct DecodedPicture {
    bool ok = false;
    std::string error;  // why the picture was refused
    PictureKind kind = PictureKind::Unknown;
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // rows bottom-up
};

// The kind by the file's signature.
PictureKind DetectPicture(std::span<const uint8_t> bytes);
// Decodes a PNG (any colour type and depth, to 8-bit RGBA) or a baseline or
// progressive JPEG (to opaque RGBA).
DecodedPicture DecodePicture(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide);
// An 8-bit PNG of `pixels` (rows bottom-up), with or without the alpha channel.
// Empty when the size is not positive or does not match.
std::vector<uint8_t> EncodePng(std::span<const Color32> pixels, int width, int height, bool withAlpha = true);

}  // namespace Engine
