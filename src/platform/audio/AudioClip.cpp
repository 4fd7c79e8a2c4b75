#include "platform/audio/AudioClip.h"

#include <algorithm>

namespace Engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
    return std::make_shared<AudioClip>(std::move(name), lengthSamples, channels, frequency);
}

AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency)
    : Object(std::move(name)),
      samples_(std::max(lengthSamples, 0)),
      channels_(std::clamp(channels, 0, AudioLimits::kMaxChannels)),
      frequency_(std::max(frequency, 0)) {
    data_.assign(static_cast<std::size_t>(samples_) * static_cast<std::size_t>(channels_), 0.0f);
}

bool AudioClip::GetData(std::vector<float>& out, int offset) const {
    if (offset < 0 || channels_ <= 0 || !IsAlive())
        return false;
    const std::size_t start = static_cast<std::size_t>(offset) * static_cast<std::size_t>(channels_);
    if (start > data_.size() || out.size() > data_.size() - start)
        return false;
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), out.size(), out.begin());
    return true;
}

bool AudioClip::SetData(std::span<const float> data, int offset) {
    if (offset < 0 || channels_ <= 0 || !IsAlive())
        return false;
    const std::size_t start = static_cast<std::size_t>(offset) * static_cast<std::size_t>(channels_);
    if (start > data_.size() || data.size() > data_.size() - start)
        return false;
    std::copy(data.begin(), data.end(), data_.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

void AudioClip::OnAssetDestroyed() {
    std::vector<float>().swap(data_);
}

std::shared_ptr<AudioClip> LoadAudioClip(std::span<const uint8_t> bytes, const std::string& name,
                                         std::string* error) {
    DecodedAudio decoded = DecodeAudio(bytes);
    if (!decoded.ok()) {
        if (error)
            *error = decoded.error;
        return nullptr;
    }
    auto clip = AudioClip::Create(name, decoded.frames(), decoded.channels, decoded.frequency);
    decoded.samples.resize(static_cast<std::size_t>(decoded.frames()) * decoded.channels);
    clip->SetData(decoded.samples, 0);
    return clip;
}

}  // namespace Engine
