// Dressing a character from part atlases: adding atlas files (text or the
// binary atlas record) to the shared part atlas records, composing a costume
// (later part atlases win, mutexes applied), custom slots, atlas constraints
// and the smaller skin members.
#include <algorithm>
#include <exception>

#include "characters/components/SpineManager.h"
#include "characters/components/SpineMono.h"
#include "characters/records/DataReader.h"
#include "characters/records/SpineUtil.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "core/root/GameCenter.h"
#include "platform/archive/Asset.h"
#include "platform/log/Logger.h"
#include "platform/render/Texture.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {
namespace SpineInterface {

// The colour type is read from the atlas name and picks the manager's source material for UI or
// world. Null comes back without a manager or a matching material, and both AddAtlas overloads
// that ask then add no file.
std::shared_ptr<Engine::Material> SpineMono::SourceMaterial(const std::string& atlasName) const {
    SpineManager* manager = SpineManager::Current();
    return manager ? manager->GetMat(isUI, AtlasColorInfo::GetColorType(atlasName)) : nullptr;
}

// Creates the record on first use. m_atlases is dereferenced unchecked, so callers go through
// CanAddAtlas first. A record can stay without files when the adding fails after this call;
// GetAtlas reports such a record as none.
SpineMono::AtlasAsset& SpineMono::RecordOf(const std::string& name) {
    std::shared_ptr<AtlasAsset>& record = (*m_atlases)[name];
    if (!record) {
        record = std::make_shared<AtlasAsset>();
        record->name = name;
    }
    return *record;
}

// At least one texture is required and none may be null: the binary AddAtlas dereferences each of
// them when it passes a recipe on.
bool SpineMono::CanAddAtlas(const Spine::Scene::TextureList& textures) const {
    return IsValid() && DataAsset() && Skeleton() && m_atlases && !textures.empty() &&
           std::none_of(textures.begin(), textures.end(), [](const auto& t) { return t == nullptr; });
}

void SpineMono::AddAtlas(const std::string& name, const std::shared_ptr<Engine::TextAsset>& data,
                         const Spine::Scene::TextureList& textures, float scale) {
    if (!data || !CanAddAtlas(textures))
        return;
    try {
        AtlasAsset& record = RecordOf(name);
        const std::string& file = data->Name();
        // A file already in the record keeps its atlas object and only gets the new textures, so
        // adding it twice makes no second entry.
        if (auto existing = record.Find(file)) {
            existing->ReloadAtlas(textures);
            return;
        }
        std::shared_ptr<Engine::Material> source = SourceMaterial(file);
        if (!source)
            return;
        record.originalAtlases.emplace_back(
            file, Spine::Scene::SpineAtlasAsset::CreateRuntimeInstance(data, textures, *source, true, scale));
    } catch (const std::exception&) {
        // A part atlas that cannot be read adds nothing; what was stored stays.
    }
}

void SpineMono::AddAtlas(const std::string& name, const std::vector<uint8_t>* data,
                         const Spine::Scene::TextureList& textures, float scale) {
    if (!data || !CanAddAtlas(textures))
        return;
    try {
        AtlasAsset& record = RecordOf(name);
        // Only the head is read here, which is enough to tell whether the file is already known.
        // The two integers must be read, though their values are not used, because the reader
        // moves forward and the name follows them.
        DataReader head;
        head.Init(data, 0, static_cast<int32_t>(data->size()));
        head.ReadInt32();  // kind mark
        head.ReadInt32();  // version
        const std::string file = head.ReadString();
        if (auto existing = record.Find(file)) {
            // Recipes are looked up by texture instance id when drawing, so the new textures have
            // to be entered or they would lose the colour set for this part atlas. The recipe is
            // found under the record's name, not the file's.
            auto recipe = m_AtlasToColor.find(name);
            if (recipe != m_AtlasToColor.end())
                for (const auto& texture : textures)
                    m_TextureToColor[texture->GetInstanceID()] = recipe->second;
            existing->ReloadAtlas(textures);
            return;
        }
        // The whole record is decoded only for a file not held yet, and is stored under the name
        // the decoded data carries.
        std::shared_ptr<Spine::AtlasData> atlasData = SpineUtil::LoadAtlasFromBytes(data);
        std::shared_ptr<Engine::Material> source = SourceMaterial(atlasData->name);
        if (!source)
            return;
        record.originalAtlases.emplace_back(
            atlasData->name,
            Spine::Scene::SpineAtlasAsset::CreateRuntimeInstance(atlasData, textures, *source, true, scale));
    } catch (const std::exception&) {
        // A record shorter than its head, or one that cannot be read, adds nothing.
    }
}

// This overload goes to the character's data asset and leaves m_atlases alone, so the costume
// composition does not see the atlas. The caller keeps the returned wrapper to pass it to
// RemoveAtlas later.
std::shared_ptr<Spine::Scene::SpineAtlasAsset> SpineMono::AddAtlas(
    const std::shared_ptr<Spine::Atlas>& atlas, const Spine::Scene::MaterialList& materials) {
    Spine::Scene::SkeletonDataAsset* asset = DataAsset();
    if (!IsValid() || !asset || !atlas)
        return nullptr;
    auto wrapped = Spine::Scene::SpineAtlasAsset::CreateRuntimeInstance(atlas, materials);
    asset->AddAtlas(wrapped);
    return wrapped;
}

void SpineMono::RemoveAtlas(const std::shared_ptr<Spine::Scene::SpineAtlasAsset>& atlasAsset) {
    Spine::Scene::SkeletonDataAsset* asset = DataAsset();
    if (!IsValid() || !asset || !atlasAsset)
        return;
    // Taken out of the data asset before it is disposed, so that the asset does not list a
    // disposed atlas.
    asset->RemoveAtlas(atlasAsset.get());
    atlasAsset->Dispos();
}

// Answers with the name of the first file in the record; a record that has no files counts as
// none.
std::optional<std::string> SpineMono::GetAtlas(const std::string& name) const {
    if (!IsValid() || !DataAsset() || !m_atlases)
        return std::nullopt;
    auto record = m_atlases->find(name);
    if (record == m_atlases->end() || !record->second || record->second->originalAtlases.empty())
        return std::nullopt;
    return record->second->originalAtlases.front().first;
}

void SpineMono::RefreshSkin(const std::vector<std::string>* names, bool, int32_t) {
    // However a composition ends, the character is no longer being dressed:
    // the memory pass may free it again.
    struct Dressed {
        bool& refreshing;
        ~Dressed() { refreshing = false; }
    } dressed{isRefreshing};
    const std::vector<std::string> none;
    const std::vector<std::string>& requested = names ? *names : none;
    const MapManagerFields* maps = MapManagerFields::Current();
    // The character must belong to the map now loaded: sceneName is set when it is popped, and one
    // popped for another map is not dressed.
    if (!IsValid() || !GameCenter::Existing() || IsDispos() || !maps || maps->mapName != sceneName)
        return;
    // Only a costume that was put on completely counts as the same, since skinNames and isCombine
    // are set at the very end.
    if (isCombine && SpineManager::IsSameSkin(std::optional<std::vector<std::string>>(requested), skinNames))
        return;
    Spine::Skeleton* skeleton = Skeleton();
    if (!skeleton)
        return;
    // Emptied only after the checks above, so a call that stops there leaves the tables of the
    // last composition in place.
    m_refreshRegions.clear();
    m_refreshAtlases.clear();
    originalNames.clear();
    if (m_atlases) {
        for (const std::string& skin : requested) {
            if (skin.empty())
                continue;
            auto record = m_atlases->find(skin);
            if (record == m_atlases->end() || !record->second)
                continue;
            for (const AtlasAsset::File& file : record->second->originalAtlases) {
                originalNames.push_back(file.first);
                std::shared_ptr<Spine::Atlas> atlas = file.second ? file.second->GetAtlas() : nullptr;
                if (!atlas)
                    continue;
                // Regions are keyed by name, so a later atlas overwrites an earlier one. If the
                // first and second requested part atlases both hold a region "hat", the second
                // one's is worn.
                for (const auto& region : atlas->regions)
                    if (region)
                        m_refreshRegions[region->name] = region;
                m_refreshAtlases.push_back(atlas);
            }
        }
    }
    // Nothing was found to wear, so the skeleton keeps what it has on.
    if (m_refreshRegions.empty())
        return;
    // The sprites the character shows keep their own regions, under the name
    // their attachments look up.
    for (const auto& [name, sprite] : m_sprites)
        if (sprite.attachment && sprite.attachment->RendererObject)
            m_refreshRegions[sprite.attachment->regionName()] = sprite.attachment->RendererObject;
    // Run once the sprite regions are in, so the rules see those too, and before SetAtlas, which
    // needs the finished table.
    MutexAtlas(m_refreshRegions);
    try {
        Spine::SkinUtilities::SetAtlas(*skeleton, m_refreshRegions);
        // The entries sprites cover wear the new costume when they come back.
        for (const auto& [name, sprite] : m_sprites)
            if (sprite.covered)
                Spine::SkinUtilities::SetAtlas(*sprite.covered, m_refreshRegions);
        // UpdateSkin resets the bones offset by the previous costume, so ConstraintAtlas has to
        // follow it; the other way round, the new offsets would be wiped at once.
        UpdateSkin();
        RefreshSlots();
        ConstraintAtlas(m_refreshAtlases);
    } catch (const std::exception& error) {
        Engine::Logger::Instance().Error(std::string("SpineMono.RefreshSkin: ") + error.what());
        return;  // not dressed: the costume is not recorded
    }
    // Recorded once the costume is on, so that a failed one is composed again.
    skinNames = requested;
    isCombine = true;
}

// The work is done before this returns, on the calling thread. onComplete also runs when
// RefreshSkin skipped or failed, so it does not tell that the costume is on.
void SpineMono::AsyncRefreshSkin(const std::vector<std::string>* names, bool, int32_t maxAtlasSize,
                                 const std::function<void()>& onComplete) {
    RefreshSkin(names, false, maxAtlasSize);
    if (onComplete)
        onComplete();
}

// Rules apply in list order and look at what is left. With "a" excluding "b" and then "b"
// excluding "c", a table of all three loses only "b", since the second rule no longer finds it.
// With the rules swapped, "c" goes first and then "b", leaving "a".
void SpineMono::MutexAtlas(Spine::RegionTable& regions) const {
    SpineManager* manager = SpineManager::Current();
    if (!manager)
        return;
    for (const SpineMutex& rule : manager->Mutexes()) {
        if (!regions.count(rule.name))
            continue;
        for (const std::string& exclude : rule.excludes)
            regions.erase(exclude);
    }
}

void SpineMono::RefreshSlots() {
    Spine::Skeleton* skeleton = Skeleton();
    SpineManager* manager = SpineManager::Current();
    if (!skeleton || !manager)
        return;
    for (const std::string& slot : manager->CustomSlots())
        Spine::SkinUtilities::RefreshSlot(*skeleton, slot);
}

// Atlases come in the order requested, so where two of them constrain the same target, the later
// one's values replace the earlier one's.
void SpineMono::ConstraintAtlas(const std::vector<std::shared_ptr<Spine::Atlas>>& atlases) {
    Spine::Scene::SkeletonDataAsset* asset = DataAsset();
    const float scale = asset ? asset->scale : 1.0f;
    for (const auto& atlas : atlases) {
        if (!atlas || !atlas->Constraints())
            continue;
        for (const Spine::AtlasConstraint& constraint : *atlas->Constraints()) {
            Spine::Skeleton* skeleton = Skeleton();
            if (constraint.name.empty() || !skeleton)
                continue;
            Spine::TransformConstraint* target = skeleton->FindTransformConstraint(constraint.name);
            if (!target)
                continue;
            target->OffsetTranslateMix = constraint.translateMix;
            if (target->bones.empty() || !target->bones[0])
                continue;
            // The offsets go on the parent of the first constrained bone; the mix above is set
            // even when there is no such parent.
            Spine::Bone* parentBone = target->bones[0]->Parent();
            if (!parentBone)
                continue;
            // Two zeros mean no offset is given. Otherwise the wanted position is scaled and
            // stored as the difference from the setup pose: offsetX 500 at scale 0.01 with a setup
            // x of 3 gives 5 - 3 = 2.
            if (constraint.offsetX != 0 || constraint.offsetY != 0) {
                parentBone->OffsetX = constraint.offsetX * scale - parentBone->Data().x;
                parentBone->OffsetY = constraint.offsetY * scale - parentBone->Data().y;
            }
            // Rotation is not scaled: a wanted 30 with a setup rotation of 10 gives 20. Zero
            // leaves the bone's rotation offset alone.
            if (constraint.offsetRotation != 0)
                parentBone->OffsetRotation = constraint.offsetRotation - parentBone->Data().rotation;
            // Each bone is remembered once, so that UpdateSkin can reset it before the next
            // costume is constrained.
            if (std::find(m_offsetBones.begin(), m_offsetBones.end(), parentBone) == m_offsetBones.end())
                m_offsetBones.push_back(parentBone);
        }
    }
}

// Puts each slot back to the attachment its setup names, looked up again in the skeleton so that
// it comes from the current skin. A slot with no setup attachment is left as it is.
void SpineMono::UpdateSkin() {
    Spine::Skeleton* skeleton = Skeleton();
    if (!skeleton)
        return;
    const auto& slots = skeleton->Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        Spine::Slot* slot = slots[i];
        const std::string& setup = slot->Data().attachmentName;
        if (setup.empty())
            continue;
        slot->SetAttachment(skeleton->GetAttachment(static_cast<int>(i), setup));
    }
    for (Spine::Bone* bone : m_offsetBones)
        if (bone)
            bone->ResetOffset();
    m_offsetBones.clear();
    if (const auto& skin = skeleton->GetSkin())
        skin->UpdateFlags = std::make_shared<int>(0);
    if (auto* world = WorldRenderer())
        world->needUpdateTriangles = true;
}

// True before any regions are composed, or when the composed table holds this region name. The
// table is looked at after MutexAtlas, so a region excluded there does not count.
bool SpineMono::IsFlatfoot() const {
    return m_refreshRegions.empty() || m_refreshRegions.count("zj3-pd") != 0;
}

// The name is ignored; the JSON alone decides what is added, and without a data asset nothing is.
void SpineMono::AddSkin(const std::string&, const Spine::JsonValue& json) {
    if (Spine::Scene::SkeletonDataAsset* asset = DataAsset())
        asset->AddSkinData(json);
}

}  // namespace SpineInterface
}  // namespace TesselFrameWork
