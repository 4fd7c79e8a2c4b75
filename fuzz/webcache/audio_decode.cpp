// Audio files the web cache downloads (WAV and Ogg Vorbis) through the one decoder.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/AudioDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::DecodedAudio decoded = Engine::DecodeAudio(std::span(data, size));
    if (decoded.ok() && (decoded.channels < 1 || decoded.frequency < 1))
        __builtin_trap();
    return 0;
}
