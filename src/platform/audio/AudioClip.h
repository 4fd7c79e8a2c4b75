// Audio clips and the reader of sound files. A clip is an asset (hold it in a
// std::shared_ptr) that knows its name, length, sample rate and channels.
// Clips come from archives (declared lengths, no samples) or from sound
// files, read for their figures without samples, since playback is headless:
// WAVE (PCM 8/16/24/32-bit, IEEE float 32/64 and other codecs by their block
// size, our own reader) from its chunk headers alone, Ogg Vorbis
// (libvorbisfile) from the stream and MPEG audio (layer I-III, libmpg123)
// scanned frame by frame. Clips made with samples keep them until destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/scene/Object.h"

namespace Engine {

enum class AudioFormat { Unknown, Mpeg, Wav, OggVorbis };

// Limits applied to clips read from files, so a hostile header cannot ask for more.
struct AudioLimits {
    static constexpr int kMaxChannels = 8;
    static constexpr int kMaxFrequency = 384000;
    // At most this many interleaved samples a clip keeps (about 20 minutes of 48 kHz stereo).
    static constexpr std::size_t kMaxSamples = std::size_t{1} << 27;
};

class AudioClip : public Object {
  public:
    // A clip of `lengthSeconds` (negative or non-finite lengths count as 0), without samples.
    AudioClip(std::string name, float lengthSeconds, int frequency = 44100, int channels = 2);
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds, int frequency = 44100,
                                             int channels = 2) {
        return std::make_shared<AudioClip>(std::move(name), lengthSeconds, frequency, channels);
    }
    // A clip of `lengthSamples` frames of silence whose samples can be read and written.
    static std::shared_ptr<AudioClip> CreateWithSamples(std::string name, int64_t lengthSamples, int channels,
                                                        int frequency);

    float length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (length × frequency).
    int64_t samples() const { return samples_; }

    void SetSamples(int64_t samples, int frequency);

    // Interleaved samples from frame `offset` into `out` (its size says how
    // many); false when they do not fit or the clip keeps no samples.
    bool GetData(std::vector<float>& out, int64_t offset) const;
    bool SetData(std::span<const float> data, int64_t offset);
    // The interleaved samples (empty for clips that keep none).
    const std::vector<float>& Data() const { return data_; }
    // Takes decoded interleaved samples; the frame count follows from them.
    void SetDecoded(std::vector<float> interleaved);

  protected:
    void OnAssetDestroyed() override;

  private:
    float length_ = 0;
    int frequency_ = 44100;
    int channels_ = 2;
    int64_t samples_ = 0;
    std::vector<float> data_;
};

struct AudioClipReadResult {
    std::shared_ptr<AudioClip> clip;  // null on failure
    AudioFormat format = AudioFormat::Unknown;
    std::string error;  // why it failed ("" on success)
};

// Reads a sound file's figures. Any thread. A file that is not one of the
// formats, holds no audio frame, breaks AudioLimits, or (Ogg Vorbis and MPEG,
// which are read whole) is larger than kMaxAudioFileBytes is refused with a
// reason; nothing throws.
inline constexpr std::size_t kMaxAudioFileBytes = 64u << 20;
AudioFormat SniffAudioFormat(std::span<const uint8_t> bytes);
AudioClipReadResult ReadAudioClip(std::span<const uint8_t> bytes, const std::string& name);
// The same from a file: of a WAVE file only the chunk headers are read, so a
// long one costs no more than a short one; the others are read whole.
AudioClipReadResult ReadAudioClipFile(const std::filesystem::path& path, const std::string& name);

}  // namespace Engine
