// An audio clip of the engine layer: a name, interleaved float samples and
// the figures players read (length in seconds, channels, frequency). Clips are
// assets held by shared pointer; destroying one drops its samples. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioDecode.h"
#include "platform/scene/Object.h"

namespace Engine {

enum class AudioType { UNKNOWN = 0, WAV = 20, OGGVORBIS = 14, MPEG = 13 };

class AudioClip : public Object {
  public:
    // `samples` interleaved, `channels` per frame.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency);

    AudioClip(std::string name, int lengthSamples, int channels, int frequency);

    // Frames (samples per channel).
    int samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    float length() const {
        return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.f;
    }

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

// A clip named `name` from the file's bytes, or null (with the reason in `error`).
std::shared_ptr<AudioClip> LoadAudioClip(std::span<const uint8_t> bytes, const std::string& name,
                                         std::string* error = nullptr);

}  // namespace Engine
