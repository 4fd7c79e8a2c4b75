// Pictures come from downloads and from the user: any bytes must decode or be
// refused, with no crash, no read out of bounds and no unbounded allocation.
// The side limit is lowered so each input stays quick; the checks are the same.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/render/PictureCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const Engine::DecodedPicture picture = Engine::DecodePicture(bytes, 1024);
    if (picture.ok && picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        __builtin_trap();
    return 0;
}
