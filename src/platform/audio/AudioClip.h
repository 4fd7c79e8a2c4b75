// An audio clip of the engine layer: a name, interleaved float samples and
// the figures players read (length in seconds, channels, frequency). Clips are
// assets held by shared pointer; destroying one drops its samples. Main
// thread, except the decoder (any thread).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/scene/Object.h"

namespace Engine {

enum class AudioType { UNKNOWN = 0, WAV = 20, OGGVORBIS = 14, MPEG = 13 };

class AudioClip : public Object {
  public:
    // `samples` interleaved, `channels` per frame.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);

    AudioClip(std::string name, int lengthSamples, int channels, int frequency);

    // Frames (samples per channel).
    int samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.f; }

    // Interleaved samples from frame `offset`; false when they do not fit.
    bool GetData(std::vector<float>& out, int offset) const;
    bool SetData(std::span<const float> data, int offset);
    const std::vector<float>& Data() const { return data_; }

  protected:
    void OnAssetDestroyed() override;

  private:
    int samples_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    std::vector<float> data_;
};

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
    int frames() const { return channels > 0 ? static_cast<int>(samples.size() / static_cast<std::size_t>(channels)) : 0; }
};

// WAV (PCM 8/16/24/32-bit, IEEE float 32/64) or Ogg Vorbis, told apart by the
// file's own marks. Anything truncated, malformed or over the limits is
// refused with a reason. Any thread.
DecodedAudio DecodeAudio(std::span<const uint8_t> bytes);
DecodedAudio DecodeWav(std::span<const uint8_t> bytes);
DecodedAudio DecodeOggVorbis(std::span<const uint8_t> bytes);

// A clip named `name` from the file's bytes, or null (with the reason in `error`).
std::shared_ptr<AudioClip> LoadAudioClip(std::span<const uint8_t> bytes, const std::string& name,
                                         std::string* error = nullptr);

}  // namespace Engine
