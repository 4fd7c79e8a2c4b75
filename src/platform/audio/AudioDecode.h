// The one decoder of audio files: WAV (our own reader) and Ogg Vorbis
// (libvorbisfile over memory) into interleaved float samples. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// Limits applied to decoded clips, so a hostile header cannot ask for more.
struct AudioLimits {
    static constexpr int kMaxChannels = 8;
    static constexpr int kMaxFrequency = 384000;
    // At most this many interleaved samples (about 20 minutes of 48 kHz stereo).
    static constexpr std::size_t kMaxSamples = std::size_t{1} << 27;
};

struct DecodedAudio {
    std::vector<float> samples;  // interleaved, -1..1
    int channels = 0;
    int frequency = 0;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
    int frames() const {
        return channels > 0 ? static_cast<int>(samples.size() / static_cast<std::size_t>(channels)) : 0;
    }
};

// WAV (PCM 8/16/24/32-bit, IEEE float 32/64) or Ogg Vorbis, told apart by the
// file's own marks. Anything truncated, malformed or over the limits is
// refused with a reason. Any thread.
DecodedAudio DecodeAudio(std::span<const uint8_t> bytes);
DecodedAudio DecodeWav(std::span<const uint8_t> bytes);
DecodedAudio DecodeOggVorbis(std::span<const uint8_t> bytes);

}  // namespace Engine
