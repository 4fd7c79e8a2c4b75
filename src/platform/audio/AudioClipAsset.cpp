/*
 * Turns an archive entry's bytes into an audio clip asset through ReadAudioClip, handing back null
 * and the reader's reason when no clip results.
 */
#include "platform/audio/AudioClipAsset.h"

#include <cstdint>
#include <span>

#include "platform/archive/AssetKinds.h"

namespace Engine {

std::shared_ptr<Asset> LoadAudioClipAsset(const AssetEntry& entry, std::string bytes, AssetBundle&,
                                          std::string& error) {
    // Only a view, so bytes must live until the read returns.
    const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    AudioClipReadResult read = ReadAudioClip(view, entry.name);
    if (!read.clip) {
        error = read.error.empty() ? "not a sound file" : read.error;
        return nullptr;
    }
    return std::make_shared<AudioClipAsset>(entry.name, std::move(read.clip));
}

}  // namespace Engine
