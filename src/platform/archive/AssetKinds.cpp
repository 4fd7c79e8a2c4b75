/*
 * Keeps the table that turns a kind name into the loader for its bytes. The table is filled with
 * the built-in kinds on first use, whether Register or Find comes first, so a later Register can
 * replace a built-in and is not overwritten by it.
 */
#include "platform/archive/AssetKinds.h"

#include <map>

#include "platform/archive/AudioAssets.h"
#include "platform/archive/RenderAssets.h"

namespace Engine {

namespace {

std::map<std::string, AssetKinds::Loader, std::less<>>& Kinds() {
    static std::map<std::string, AssetKinds::Loader, std::less<>> kinds = [] {
        std::map<std::string, AssetKinds::Loader, std::less<>> built;
        auto text = [](const AssetEntry& entry, std::string bytes, AssetBundle&, std::string&) {
            return std::shared_ptr<Asset>(std::make_shared<TextAsset>(entry.name, std::move(bytes)));
        };
        built["text"] = text;
        built["bytes"] = text;
        built["template"] = [](const AssetEntry& entry, std::string bytes, AssetBundle&,
                               std::string& error) -> std::shared_ptr<Asset> {
            // Parse yields either an error text or the node tree; the text alternative has to be
            // ruled out first, since std::get on the wrong alternative throws.
            auto parsed = GameObjectTemplate::Parse(bytes);
            if (auto* why = std::get_if<std::string>(&parsed)) {
                error = *why;
                return nullptr;
            }
            return std::make_shared<GameObjectTemplate>(entry.name,
                                                        std::get<TemplateNode>(std::move(parsed)));
        };
        built["texture"] = LoadTextureAsset;
        built["sprite"] = LoadSpriteAsset;
        built["material"] = LoadMaterialAsset;
        built["audio"] = LoadAudioClipAsset;
        return built;
    }();

    return kinds;
}

}  // namespace

void AssetKinds::Register(const std::string& kind, Loader loader) {
    Kinds()[kind] = std::move(loader);
}

const AssetKinds::Loader* AssetKinds::Find(std::string_view kind) {
    auto& kinds = Kinds();
    auto it = kinds.find(kind);
    // The pointer leads into the map, so it survives the adding of other kinds, but registering
    // the same kind again changes the loader behind it.
    return it == kinds.end() ? nullptr : &it->second;
}

}  // namespace Engine
