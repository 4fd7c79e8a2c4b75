// Audio clips and the reader of sound files. A clip is an asset (hold it in a
// std::shared_ptr) that knows its name, length, sample rate and channels;
// playback is headless, so no samples are kept. Clips come from archives
// (declared lengths) or from sound files: MPEG audio (layer I-III, read
// frame by frame with libmpg123), RIFF WAVE and Ogg Vorbis.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/scene/Object.h"

namespace Engine {

enum class AudioFormat { Unknown, Mpeg, Wav, OggVorbis };

class AudioClip : public Object {
  public:
    // A clip of `lengthSeconds` (negative or non-finite lengths count as 0).
    AudioClip(std::string name, float lengthSeconds, int frequency = 44100, int channels = 2);
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds, int frequency = 44100,
                                             int channels = 2) {
        return std::make_shared<AudioClip>(std::move(name), lengthSeconds, frequency, channels);
    }

    float length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (length × frequency).
    int64_t samples() const { return samples_; }

    void SetSamples(int64_t samples, int frequency);

  private:
    float length_ = 0;
    int frequency_ = 44100;
    int channels_ = 2;
    int64_t samples_ = 0;
};

struct AudioClipReadResult {
    std::shared_ptr<AudioClip> clip;  // null on failure
    AudioFormat format = AudioFormat::Unknown;
    std::string error;  // why it failed ("" on success)
};

// Reads a sound file's header and frames for its length. Any thread. A file
// that is not one of the formats, holds no audio frame, or is larger than
// kMaxAudioFileBytes is refused with a reason; nothing throws.
inline constexpr std::size_t kMaxAudioFileBytes = 64u << 20;
AudioFormat SniffAudioFormat(std::span<const uint8_t> bytes);
AudioClipReadResult ReadAudioClip(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace Engine
