/*
 * Wraps the clip read from an entry's bytes in an asset under the entry's name, or returns null
 * and hands on the reader's reason when there is no clip.
 */
#include "platform/archive/AudioAssets.h"

#include <span>

#include "platform/archive/AssetKinds.h"

namespace Engine {

std::shared_ptr<Asset> LoadAudioClipAsset(const AssetEntry& entry, std::string bytes, AssetBundle&,
                                          std::string& error) {
    AudioClipReadResult read = ReadAudioClip(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), entry.name);
    if (!read.clip) {
        error = read.error;
        return nullptr;
    }
    return std::make_shared<AudioClipAsset>(entry.name, std::move(read.clip));
}

}  // namespace Engine
