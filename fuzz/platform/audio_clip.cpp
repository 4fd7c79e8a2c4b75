// Sound files from archives and downloads: the clip reader must refuse
// anything malformed without crashing or reading outside the input. A WAVE
// input is also read as a file (its chunk headers through seeks), which must
// give the same figures as the bytes do.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include <unistd.h>

#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const Engine::AudioClipReadResult result = Engine::ReadAudioClip(bytes, "fuzz");
    if (result.clip && !(result.clip->length() >= 0))
        __builtin_trap();
    if (Engine::SniffAudioFormat(bytes) != Engine::AudioFormat::Wav)
        return 0;
    // In the working folder the fuzzer runs in, one file per process.
    static const std::string path = "audio_clip_fuzz_" + std::to_string(getpid()) + ".wav";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) == 0 && written) {
            const Engine::AudioClipReadResult fromFile = Engine::ReadAudioClipFile(path, "fuzz");
            if (static_cast<bool>(fromFile.clip) != static_cast<bool>(result.clip) ||
                (result.clip && fromFile.clip->samples() != result.clip->samples()))
                __builtin_trap();
        }
    }
    return 0;
}
