// Sound files from archives and downloads: the clip reader must refuse
// anything malformed without crashing or reading outside the input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Engine::AudioClipReadResult result =
        Engine::ReadAudioClip(std::span<const uint8_t>(data, size), "fuzz");
    if (result.clip && !(result.clip->length() >= 0))
        __builtin_trap();
    return 0;
}
