// The archive asset of the audio layer: a sound clip (kind "audio": the
// stored bytes of an MPEG, WAVE or Ogg Vorbis file, read for its length by
// ReadAudioClip). A file that is not a sound gives no asset, with the reader's
// reason. Unloading the asset releases the clip it holds. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/archive/Asset.h"
#include "platform/audio/AudioClip.h"

namespace Engine {

class AudioClipAsset final : public Asset {
  public:
    AudioClipAsset(std::string name, std::shared_ptr<AudioClip> clip)
        : Asset(std::move(name)), clip_(std::move(clip)) {}
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    std::shared_ptr<Object> Held() const override { return clip_; }

  protected:
    void Release() override { clip_.reset(); }

  private:
    std::shared_ptr<AudioClip> clip_;
};

struct AssetEntry;
class AssetBundle;
// The loader of the kind "audio" (built into AssetKinds).
std::shared_ptr<Asset> LoadAudioClipAsset(const AssetEntry& entry, std::string bytes, AssetBundle& bundle,
                                          std::string& error);

}  // namespace Engine
