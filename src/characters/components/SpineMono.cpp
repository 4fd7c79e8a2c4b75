// The character component: set-up and sharing, the reset of the pools,
// destruction and the texture records. Dressing is in SpineDressing.cpp.
#include "characters/components/SpineMono.h"

#include <exception>

#include "characters/components/CharacterCrash.h"
#include "characters/components/SpineManager.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/SkeletonGraphic.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "core/root/GameCenter.h"
#include "core/util/UtilTool.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {
namespace SpineInterface {

namespace {

// Binds a character to the renderer on its object, then manages what it shares or borrows: counted
// atlas records, a common animation map and texture entries of the web cache. InitSkeleton has to
// run first, because the renderer, skeleton and validity getters all read the reference it stores.
// Revert resets looks and pose between uses, while Dispos, DestroyAll and OnDestroy end in
// ReleaseParts, guarded by the disposed flag so that atlas counts drop once. Texture records enter
// through AddTexture, are marked by RemoveTexture or UnlockAll, and are freed later by Unload.
bool EntryLive(const WebDataPtr& entry) {
    return entry && !entry->IsDestroy();
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length test comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// ---- Records ----

std::shared_ptr<Spine::Scene::SpineAtlasAsset> SpineMono::AtlasAsset::Find(const std::string& file) const {
    for (const File& entry : originalAtlases)
        if (entry.first == file)
            return entry.second;
    return nullptr;
}

void SpineMono::AtlasAsset::Release() {
    // Compares the count before the decrement: with two holders the first call sees 2, leaves 1
    // and returns, and the second sees 1, leaves 0 and disposes the files.
    if (m_Count-- != 1)
        return;
    for (File& entry : originalAtlases) {
        if (entry.second) {
            entry.second->Dispos();
            entry.second->Clear();
        }
    }
    originalAtlases.clear();
}

// ---- Set-up and state ----

void SpineMono::InitSkeleton(bool is_ui, SpineMono* sameMono, const std::optional<std::string>&) {
    instanceId(gameObject() ? gameObject()->GetInstanceID() : 0);
    isUI = is_ui;
    Engine::Component* renderer = nullptr;
    // The world renderer wins if both are present; with neither, the reference stays null and the
    // character reads as not valid.
    if (auto* world = GetComponent<Spine::Scene::SkeletonAnimation>())
        renderer = world;
    else if (auto* ui = GetComponent<Spine::Scene::SkeletonGraphic>())
        renderer = ui;
    m_skeletonAnimation = renderer;
    m_animationState = renderer;
    Spine::Scene::SkeletonDataAsset* asset = DataAsset();
    m_skeletonData = asset ? asset->GetSkeletonData(false) : nullptr;

    // A disposed character has already given up its map and records, so it counts as no source at
    // all.
    if (sameMono && sameMono->IsDispos())
        sameMono = nullptr;
    // The old records are set aside and released only after the new ones are retained; a record
    // found in both maps goes, for example, from 2 to 3 and back to 2.
    std::optional<AtlasRecords> previous = std::move(m_atlases);
    if (!sameMono || !sameMono->m_animations || !sameMono->m_atlases) {
        m_animations = std::make_shared<AnimationRecords>();
        m_atlases.emplace();
    } else {
        // The animation map is shared by pointer, so an addition shows in every sharer. The atlas
        // map is copied and only its records are shared, which is why each one needs its own
        // Retain: m_Count is separate from the shared_ptr count.
        m_animations = sameMono->m_animations;
        m_atlases = *sameMono->m_atlases;
        for (auto& [name, record] : *m_atlases)
            if (record)
                record->Retain();
    }
    if (previous)
        for (auto& [name, record] : *previous)
            if (record)
                record->Release();

    if (IsValid()) {
        if (Spine::Skeleton* skeleton = Skeleton(); skeleton && m_skeletonData)
            skeleton->SetSkin(m_skeletonData->defaultSkin, false);
    } else if (asset && !asset->loadExceptionMsg.empty()) {
        ReportCharacterCrash(std::string(kCrashPrefix) + asset->loadExceptionMsg);
    }

    // The hooks stay on the renderer after this call, so they hold a Ref and test it each time;
    // once the character is gone they do nothing, and the UI one returns no material.
    Engine::Ref<SpineMono> self(this);
    if (auto* world = WorldRenderer()) {
        world->onMaterialsChanged = [self] {
            if (self)
                self->RefreshPartColor();
        };
    } else if (auto* ui = UIRenderer()) {
        ui->onCreateMaterial = [self](const std::shared_ptr<Engine::Texture>& texture) {
            return self ? self->CreateUIMaterial(texture) : nullptr;
        };
        ui->OnRefreshPartColor = [self](Engine::Material* material, Engine::Texture* texture) {
            if (self)
                self->RefreshUIPartColor(material, texture);
        };
    }
}

Spine::Scene::SkeletonAnimation* SpineMono::WorldRenderer() const {
    // Null for the UI kind and for an unset reference; IsValid, DataAsset and Skeleton rely on
    // this to pick their branch.
    return dynamic_cast<Spine::Scene::SkeletonAnimation*>(m_skeletonAnimation.Get());
}

Spine::Scene::SkeletonGraphic* SpineMono::UIRenderer() const {
    return dynamic_cast<Spine::Scene::SkeletonGraphic*>(m_skeletonAnimation.Get());
}

bool SpineMono::IsValid() const {
    if (auto* world = WorldRenderer())
        return world->valid();
    if (auto* ui = UIRenderer())
        return ui->IsValid();
    return false;
}

int32_t SpineMono::GetModelType(const std::string& res_id) {
    if (res_id.empty())
        return 0;
    const bool front = res_id.find("turn-front_left") != std::string::npos;
    struct Model {
        const char* text;
        int32_t type;
        int32_t frontType;
    };
    // The first match wins, and "famale_" contains "male_", so it must stay ahead of it. A name
    // with "famale_" gives 1, or 0 with "turn-front_left" in it, the same value as for no match;
    // "male_" gives 3 or 2.
    static constexpr Model kModels[] = {{"famale_", 1, 0}, {"male_", 3, 2}, {"child_", 5, 4},
                                        {"cat_", 6, 6},    {"dog_", 7, 7},  {"wolf_", 8, 8}};
    for (const Model& model : kModels)
        if (res_id.find(model.text) != std::string::npos)
            return front ? model.frontType : model.type;
    return 0;
}

Spine::Scene::SkeletonDataAsset* SpineMono::DataAsset() const {
    if (auto* world = WorldRenderer())
        return world->skeletonDataAsset.get();
    if (auto* ui = UIRenderer())
        return ui->skeletonDataAsset.get();
    return nullptr;
}

Spine::Skeleton* SpineMono::Skeleton() const {
    // An exception from the renderer becomes a report and a null result, so callers need only a
    // null check.
    try {
        if (auto* world = WorldRenderer())
            return world->skeleton();
        if (auto* ui = UIRenderer())
            return ui->Skeleton();
    } catch (const std::exception& error) {
        ReportCharacterCrash(std::string(kCrashPrefix) + "SpineMono.Skeleton Get Exception:" + error.what());
    }
    return nullptr;
}

Spine::AnimationState* SpineMono::AnimationState() const {
    if (auto* world = dynamic_cast<Spine::Scene::SkeletonAnimation*>(m_animationState.Get()))
        return world->state();
    if (auto* ui = dynamic_cast<Spine::Scene::SkeletonGraphic*>(m_animationState.Get()))
        return ui->AnimationState();
    return nullptr;
}

Engine::MeshRenderer* SpineMono::MeshRenderer() {
    // Looked up on first use and then kept; while nothing is found, each call searches again.
    if (!_meshRender && m_skeletonAnimation)
        _meshRender = GetComponent<Engine::MeshRenderer>();
    return _meshRender.Get();
}

bool SpineMono::IsCanPick() const {
    Engine::GameObject* collider = ColliderObj.Get();
    return collider && collider->ActiveSelf();
}

void SpineMono::IsCanPick(bool pick) {
    if (Engine::GameObject* collider = ColliderObj.Get())
        collider->SetActive(pick);
}

// ---- Pool and destruction ----

void SpineMono::Revert(Engine::Transform* parent, int layer) {
    // Leaving here also skips the base reset, so the parent and layer are not passed on for such a
    // character.
    if (!IsValid())
        return;
    HideSlot(nullptr);
    ClearBoneIgnoreTSR();
    RemoveAllSprite();
    RestoreSetupColors();  // skin tints do not outlast a reset
    ClearAllAtlasColor();
    if (Spine::AnimationState* state = AnimationState()) {
        state->ClearTracks();
        state->TimeScale = 1;
    }
    ModelID = 0;
    if (Engine::GameObject* collider = ColliderObj.Get())
        collider->SetActive(false);
    SetBrightness(0, 0, 0, 0);
    // Written straight to the fields, so RefreshBrightnessColor must follow for the renderer to
    // show them.
    m_BrightnessDark = {0, 0, 0, 1};
    m_BrightnessLight = {1, 1, 1, 1};
    RefreshBrightnessColor();
    if (Spine::Skeleton* skeleton = Skeleton()) {
        // Clearing the tracks leaves bones and slots where the last animation put them, so the
        // pose is restored separately. The skeleton's own colour is not part of the setup pose and
        // is reset on the next line.
        skeleton->SetToSetupPose();
        skeleton->r = skeleton->g = skeleton->b = skeleton->a = 1;
    }
    // Only dead entries go; live textures and their unloadable marks carry over to the next use.
    std::erase_if(spineWebDatas, [](const auto& record) { return !EntryLive(record.second.webData); });
    ResetCustomBones();
    RegenerantMono::Revert(parent, layer);
}

void SpineMono::ReleaseParts() {
    if (GameCenter::Existing()) {
        if (WebTextrueMgr* cache = WebTextrueMgr::Current()) {
            for (auto& [url, record] : spineWebDatas)
                if (EntryLive(record.webData))
                    cache->spineTexDatas[url] = record.webData;
        }
    }
    spineWebDatas.clear();
    // The sprites' materials go with the character.
    for (auto& [name, sprite] : m_sprites)
        if (sprite.material)
            Engine::Object::DestroyImmediate(sprite.material.get());
    m_sprites.clear();
    m_TextureToColor.clear();
    m_AtlasToColor.clear();
    isCombine = false;
    skinNames.reset();
    // Drops only this character's hold; others sharing the map keep their animations.
    m_animations.reset();
    if (m_atlases) {
        // The count must be lowered by hand, since destroying the map would drop the pointers
        // without telling the other holders.
        for (auto& [name, record] : *m_atlases)
            if (record)
                record->Release();
        m_atlases.reset();
    }
    m_skeletonAnimation.Reset();
    m_animationState.Reset();
}

void SpineMono::Dispos() {
    if (IsDispos())
        return;
    ReleaseParts();
    RegenerantMono::Dispos();
}

float SpineMono::Destroy() {
    if (!IsDispos())
        Dispos();
    // Nothing is counted as freed, because live textures were passed to the cache rather than
    // disposed.
    return 0;
}

float SpineMono::DestroyAll() {
    if (IsDispos())
        return 0;
    float freed = 0;
    for (auto& [url, record] : spineWebDatas)
        if (EntryLive(record.webData))
            freed += record.webData->Dispos();
    // Cleared before Dispos so that ReleaseParts finds no disposed entry to hand to the cache.
    spineWebDatas.clear();
    Dispos();
    return freed;
}

float SpineMono::Unload() {
    if (!GameCenter::Existing())
        return 0;
    float freed = 0;
    // Needs both the mark from RemoveTexture or UnlockAll and the entry's own consent. The record
    // itself stays in the map until a Revert finds its entry dead.
    for (auto& [url, record] : spineWebDatas)
        if (record.unloadable && EntryLive(record.webData) && record.webData->disposable())
            freed += record.webData->Dispos();
    return freed;
}

void SpineMono::OnDestroy() {
    // The object went by other means: the same release, without a second destroy.
    if (IsDispos())
        return;
    ReleaseParts();
    // Set by hand because the base's Dispos is not called on this path; a later Dispos or Destroy
    // then does nothing more.
    mIsUsed = false;
    isDispos = true;
}

// ---- Texture records ----

std::optional<SpineMono::SpineWebData> SpineMono::AddTexture(const std::string& url,
                                                             const std::shared_ptr<Engine::Texture>&) {
    if (!GameCenter::Existing() || IsDispos())
        return std::nullopt;
    WebTextrueMgr* cache = WebTextrueMgr::Current();
    // Without the version tag, different versions of one URL share a single record, and the
    // lookups below strip it in the same way.
    const std::string key = UtilTool::RemoveVersion(url);
    WebDataPtr entry = cache ? cache->PushSpineWebData(key) : nullptr;
    if (!entry)
        return std::nullopt;
    SpineWebData& record = spineWebDatas[key];
    // Adding a texture again cancels an earlier removal mark.
    record.unloadable = false;
    record.webData = std::move(entry);
    return record;
}

void SpineMono::RemoveTexture(const std::string& url) {
    auto found = spineWebDatas.find(UtilTool::RemoveVersion(url));
    // Only marks the record; the texture lives on until Unload.
    if (found != spineWebDatas.end())
        found->second.unloadable = true;
}

bool SpineMono::IsRemoveTexture(const std::string& url) const {
    auto found = spineWebDatas.find(UtilTool::RemoveVersion(url));
    // An unknown URL, a dead entry and a marked one all count as removed.
    return found == spineWebDatas.end() || !EntryLive(found->second.webData) || found->second.unloadable;
}

void SpineMono::UnlockAll(bool unlockUsed) {
    if (!GameCenter::Existing())
        return;
    std::vector<const Engine::Texture*> used;
    bool collected = false;
    // Worn textures are spared only when asked for and when a costume and atlas records exist;
    // otherwise every matching record below is marked.
    if (!unlockUsed && skinNames && m_atlases) {
        collected = true;
        for (const std::string& name : *skinNames) {
            auto record = m_atlases->find(name);
            if (record == m_atlases->end() || !record->second)
                continue;
            for (const AtlasAsset::File& file : record->second->originalAtlases) {
                if (!file.second)
                    continue;
                for (const auto& material : file.second->materials)
                    if (material)
                        used.push_back(material->mainTexture().get());
            }
        }
    }
    for (auto& [url, record] : spineWebDatas) {
        // Atlas records and paths not ending in ".png" keep whatever mark they had.
        if (!record.webData || record.isAtals || !EndsWith(record.webData->Path(), ".png"))
            continue;
        if (collected) {
            const Engine::Texture* texture = record.webData->texture().get();
            // Matched by address against the worn materials' textures. With a.png worn and b.png
            // not, a call with false marks only b.png; a mark already on a.png is not cleared.
            if (texture && std::find(used.begin(), used.end(), texture) != used.end())
                continue;
        }
        record.unloadable = true;
    }
}

}  // namespace SpineInterface
}  // namespace TesselFrameWork
