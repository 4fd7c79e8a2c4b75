/*
 * Turns a skeleton source into shared skeleton data with a matching animation mix table, and
 * extends that data later. GetSkeletonData gathers the atlases, picks an attachment loader, reads
 * the source, runs the modifiers and only then stores the result through InitializeWithData. The
 * Add methods parse further animations or skins into data that is already loaded and do nothing
 * before that. Changing the atlas list does not touch existing attachments; RefreshSkin binds them
 * to the new regions.
 */
#include "characters/runtime/scene/SkeletonDataAsset.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "characters/runtime/SkeletonBinary.h"
#include "characters/runtime/SkeletonJson.h"
#include "characters/runtime/SpineException.h"
#include "platform/archive/Asset.h"
#include "platform/log/Logger.h"

namespace Spine {
namespace Scene {

namespace {

// Atlases and scale are set before any source is read, since loading uses both.
std::shared_ptr<SkeletonDataAsset> NewAsset(AtlasAssetList atlasAssets, float scale) {
    auto asset = Engine::ScriptableObject::CreateInstance<SkeletonDataAsset>();
    asset->atlasAssets = std::move(atlasAssets);
    asset->scale = scale;
    return asset;
}

// The loader for skins added after the first load. It gets its own copy of the list, so later
// changes to the caller's list do not reach it.
std::shared_ptr<AttachmentLoader> PartLoader(const AtlasList& atlases) {
    if (atlases.empty())
        return std::make_shared<RegionlessAttachmentLoader>();
    return std::make_shared<PartAtlasAttachmentLoader>(std::make_shared<const AtlasList>(atlases));
}

std::vector<std::string> AnimationNames(const SkeletonData& data) {
    std::vector<std::string> names;
    for (const auto& animation : data.GetAnimations())
        names.push_back(animation->Name());
    return names;
}

}  // namespace

std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::CreateRuntimeInstance(
    std::shared_ptr<const JsonValue> map, AtlasAssetList atlasAssets, bool initialize, float scale) {
    auto asset = NewAsset(std::move(atlasAssets), scale);
    asset->loadSkeletonObj = std::move(map);
    // Loads quietly: a failure is not logged, yet the asset is still returned. Callers check
    // IsLoaded() and loadExceptionMsg.
    if (initialize)
        asset->GetSkeletonData(true);
    return asset;
}

std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::CreateRuntimeInstance(std::vector<uint8_t> bytes,
                                                                            AtlasAssetList atlasAssets,
                                                                            bool initialize, float scale) {
    auto asset = NewAsset(std::move(atlasAssets), scale);
    // Bytes given this way go straight to the binary reader, without the format check that text
    // assets get.
    asset->loadSkeletonObj = std::move(bytes);
    if (initialize)
        asset->GetSkeletonData(true);
    return asset;
}

std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::CreateRuntimeInstance(
    std::shared_ptr<Engine::TextAsset> text, AtlasAssetList atlasAssets, bool initialize, float scale) {
    auto asset = NewAsset(std::move(atlasAssets), scale);
    // Kept as a text asset, so whether it holds JSON or binary is decided at load time.
    asset->skeletonJSON = std::move(text);
    if (initialize)
        asset->GetSkeletonData(true);
    return asset;
}

AtlasList SkeletonDataAsset::GetAtlasArray() const {
    AtlasList atlases;
    for (const auto& asset : atlasAssets) {
        if (!asset || !asset->IsAlive())
            continue;
        // Atlases that give nothing are left out, so positions here need not match those in
        // atlasAssets.
        if (auto atlas = asset->GetAtlas())
            atlases.push_back(std::move(atlas));
    }
    return atlases;
}

std::shared_ptr<SkeletonData> SkeletonDataAsset::ReadFromSource(
    const std::shared_ptr<AttachmentLoader>& loader) {
    const bool hasText = skeletonJSON && skeletonJSON->IsAlive();
    const bool hasObject = !std::holds_alternative<std::monostate>(loadSkeletonObj);
    auto readBytes = [&](std::span<const uint8_t> bytes) {
        SkeletonBinary reader(loader);
        // The scale must be set before reading, because the reader applies it while it builds the
        // data.
        reader.Scale = scale;
        return reader.ReadSkeletonData(bytes);
    };
    auto readMap = [&](const JsonValue& map) {
        SkeletonJson reader(loader);
        reader.Scale = scale;
        return reader.ReadSkeletonData(map);
    };
    // Binary bytes in a text asset. (The text and the bytes of a text asset
    // are one store: a document that is not text reads as bytes when it does
    // not begin as JSON does.)
    if (!hasText || hasObject || skeletonJSON->text().empty()) {
        // An in-memory source wins over the text asset. Since parsed text is stored there too, a
        // reload after Clear() reuses the old map; new text in skeletonJSON is read only once
        // loadSkeletonObj is reset.
        if (const auto* map = std::get_if<std::shared_ptr<const JsonValue>>(&loadSkeletonObj); map && *map)
            return readMap(**map);
        if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&loadSkeletonObj))
            return readBytes(*bytes);
        // Having no source is not an exception: the caller gets null and loadExceptionMsg stays
        // empty.
        return nullptr;
    }
    const std::string& text = skeletonJSON->text();
    // Skips white space and the bytes of a UTF-8 byte order mark. For a mark, one space and then
    // '{', first is 4 and the text is taken as JSON.
    const size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string::npos && text[first] != '{') {
        const auto* data = reinterpret_cast<const uint8_t*>(text.data());
        // The whole text is passed on, not the part from first, because bytes that look like white
        // space can be data in a binary file.
        return readBytes(std::span<const uint8_t>(data, text.size()));
    }
    std::shared_ptr<const JsonValue> parsed = Json::Deserialize(text);
    // Valid JSON with another root, such as an array, is refused as well. The exception ends in
    // GetSkeletonData, which turns it into loadExceptionMsg.
    if (!parsed || !parsed->IsObject()) {
        loadSkeletonObj = std::monostate{};
        throw SpineException("Invalid JSON.");
    }
    loadSkeletonObj = parsed;
    return readMap(*parsed);
}

std::shared_ptr<SkeletonData> SkeletonDataAsset::GetSkeletonData(bool quiet) {
    // Once loaded, changes to the source, scale, atlases or modifiers have no effect until
    // Clear(). Failures are not remembered, so each later call tries again.
    if (skeletonData_)
        return skeletonData_;
    loadExceptionMsg.clear();
    std::shared_ptr<SkeletonData> loaded;
    try {
        // Inside the try block so that an exception from loading an atlas is reported like a
        // reading error.
        const AtlasList atlases = GetAtlasArray();
        std::shared_ptr<AttachmentLoader> loader;
        if (atlases.empty())
            loader = std::make_shared<RegionlessAttachmentLoader>();
        else
            loader = std::make_shared<AtlasAttachmentLoader>(std::make_shared<const AtlasList>(atlases));
        loaded = ReadFromSource(loader);
        if (loaded) {
            // Modifiers run in list order on data not yet stored. If one throws, the half-modified
            // data is discarded and the asset stays unloaded.
            for (const auto& modifier : skeletonDataModifiers) {
                if (modifier)
                    modifier->Apply(*loaded);
            }
        }
    } catch (const std::exception& e) {
        loadExceptionMsg =
            "Error reading skeleton JSON file for SkeletonData asset: " + Name() + "\n" + e.what() + "\n";
        if (!quiet)
            Engine::Logger::Instance().Error(loadExceptionMsg);
        return nullptr;
    }
    if (!loaded)
        return nullptr;
    InitializeWithData(loaded);
    return skeletonData_;
}

// Replaces whatever was loaded. The modifiers are not applied to data handed in here.
std::shared_ptr<SkeletonData> SkeletonDataAsset::GetSkeletonData(std::shared_ptr<SkeletonData> data) {
    InitializeWithData(std::move(data));
    return skeletonData_;
}

void SkeletonDataAsset::InitializeWithData(std::shared_ptr<SkeletonData> data) {
    skeletonData_ = std::move(data);
    // The mix table is built for this very data object, so the two are always replaced together.
    // Null data clears both.
    stateData_ = skeletonData_ ? std::make_shared<AnimationStateData>(skeletonData_) : nullptr;
    FillStateData();
}

std::shared_ptr<AnimationStateData> SkeletonDataAsset::GetAnimationStateData() {
    // Loads on demand and, unlike the runtime factories, logs a failure. The result can still be
    // null.
    if (!stateData_)
        GetSkeletonData(false);
    return stateData_;
}

void SkeletonDataAsset::FillStateData() {
    if (!stateData_)
        return;
    stateData_->DefaultMix = defaultMix;
    // The three lists are parallel and may differ in length; with 3, 3 and 2 entries only the
    // first two pairs are used. Nothing here removes entries, so a pair deleted from the lists
    // stays in an existing table.
    const size_t n = std::min({fromAnimation.size(), toAnimation.size(), duration.size()});
    for (size_t i = 0; i < n; ++i) {
        if (fromAnimation[i].empty() || toAnimation[i].empty())
            continue;
        try {
            stateData_->SetMix(fromAnimation[i], toAnimation[i], duration[i]);
        } catch (const SpineException&) {
            // A pair naming a missing animation mixes with the default.
        }
    }
}

// The source and settings stay, so the next GetSkeletonData call loads again. Holders of the old
// shared pointers keep their data.
void SkeletonDataAsset::Clear() {
    skeletonData_ = nullptr;
    stateData_ = nullptr;
}

std::vector<std::string> SkeletonDataAsset::AddAnimationData(std::string_view json) {
    auto map = Json::Deserialize(json);
    // Unusable text changes nothing and returns the names already present.
    if (!map || !map->IsObject())
        return skeletonData_ ? AnimationNames(*skeletonData_) : std::vector<std::string>{};
    return AddAnimationData(*map);
}

std::vector<std::string> SkeletonDataAsset::AddAnimationData(const JsonValue& map) {
    // Does not trigger a load: without data there is nothing to extend.
    if (!skeletonData_)
        return {};
    SkeletonJson reader(std::make_shared<const AtlasList>());
    // The same scale as the base data, so the added motion fits the bones already loaded.
    reader.Scale = scale;
    return reader.AddAnimation(&map, "", *skeletonData_);
}

std::vector<std::string> SkeletonDataAsset::AddSkinData(std::string_view json) {
    if (!skeletonData_)
        return {};
    // Built from the current atlas list, so an atlas that the new skin needs has to be added
    // first. This happens before the lock, which keeps atlas loading out of the locked section.
    SkeletonJson reader(PartLoader(GetAtlasArray()));
    reader.Scale = scale;
    // A background animation read may be walking the skin list.
    std::lock_guard lock(skeletonData_->Mutex());
    return reader.AddSkin(json, *skeletonData_);
}

std::vector<std::string> SkeletonDataAsset::AddSkinData(const JsonValue& map) {
    if (!skeletonData_)
        return {};
    SkeletonJson reader(PartLoader(GetAtlasArray()));
    reader.Scale = scale;
    // A background animation read may be walking the skin list.
    std::lock_guard lock(skeletonData_->Mutex());
    return reader.AddSkin(map, *skeletonData_);
}

void SkeletonDataAsset::AddAtlas(std::shared_ptr<AtlasAssetBase> atlas) {
    // The list is grown as a copy and swapped in at the end, so a failed allocation leaves
    // atlasAssets as it was. Loaded attachments keep their regions until a refresh.
    AtlasAssetList grown = atlasAssets;
    grown.push_back(std::move(atlas));
    atlasAssets = std::move(grown);
}

void SkeletonDataAsset::RemoveAtlas(const AtlasAssetBase* atlas) {
    if (atlasAssets.empty())
        return;
    AtlasAssetList kept;
    for (const auto& entry : atlasAssets) {
        // Compares by identity and removes every matching entry, including repeats. The rest keep
        // their search order.
        if (entry.get() != atlas)
            kept.push_back(entry);
    }
    atlasAssets = std::move(kept);
}

void SkeletonDataAsset::RefreshAllSkins() {
    if (!skeletonData_)
        return;
    for (const auto& skin : skeletonData_->skins) {
        if (skin)
            RefreshSkin(*skin);
    }
}

void SkeletonDataAsset::RefreshSkin(Skin& skin) {
    const AtlasList atlases = GetAtlasArray();
    // Looks regions up in the atlases as they are now, so call this after AddAtlas or RemoveAtlas.
    PartAtlasAttachmentLoader loader(std::make_shared<const AtlasList>(atlases));
    for (const auto& entry : skin.Attachments()) {
        Attachment* attachment = entry.second.get();
        if (!attachment)
            continue;
        if (auto* region = dynamic_cast<RegionAttachment*>(attachment)) {
            auto found = loader.FindRegionEx(skin, region->regionName());
            // A region that is not found leaves the old one in place, so attachments of a removed
            // atlas keep what they had. An unchanged region skips the recalculation.
            if (found && found != region->RendererObject) {
                ApplyRegion(*region, found);
                // The offsets derive from the region, so they are recomputed after it is applied;
                // for meshes the same holds for the texture coordinates.
                region->UpdateOffset();
            }
        } else if (auto* mesh = dynamic_cast<MeshAttachment*>(attachment)) {
            auto found = loader.FindRegionEx(skin, mesh->regionName());
            if (found && found != mesh->RendererObject) {
                ApplyRegion(*mesh, found);
                mesh->UpdateUVs();
            }
        }
    }
}

}  // namespace Scene
}  // namespace Spine
