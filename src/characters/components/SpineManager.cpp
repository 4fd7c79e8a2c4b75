/*
 * Keeps characters in two pools, one for the world and one for UI, and builds new ones for them.
 * Registration stores a builder under the resource address without its version; the builder loads
 * bytes or JSON through the web cache, or copies the skeleton data of a live character with the
 * same id. Both ways end in one CreateSpine, which makes the game object, sets up its SpineMono
 * and caches it. Pops then mark the character with its role and scene before the caller gets it.
 * The source materials, mutex rules and custom slots used in dressing and colouring are also
 * served from here.
 */
#include "characters/components/SpineManager.h"

#include <algorithm>
#include <exception>

#include "characters/components/CharacterCrash.h"
#include "characters/components/SkeletonAnimationFixedTimestep.h"
#include "characters/runtime/SkeletonData.h"
#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/scene/SkeletonGraphic.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/runtime/scene/SkeletonSceneExtensions.h"
#include "core/config/AppConfig.h"
#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "core/util/UtilTool.h"
#include "native/SdkSingleton.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "resources/loading/SharedLoadingState.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {

// Without an SDK instance the report is dropped.
void ReportCharacterCrash(const std::string& text) {
    if (SdkSingleton* sdk = SdkSingleton::Instance())
        sdk->ReportCrash(text);
}

namespace {

// The length is compared first because sizes are unsigned: for a four-character address, 4 - 6
// would wrap round to a huge offset.
bool EndsWithBytes(const std::string& url) {
    static const std::string tail = ".bytes";
    return url.size() >= tail.size() && url.compare(url.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

SpineManager::SpineManager(Engine::Transform* _parent)
    : parent(_parent), spinePool(_parent), uiSpinePool(_parent) {}

// Null while there is no game center or it holds no manager, so callers test the result each time.
// The game center owns the manager.
SpineManager* SpineManager::Current() {
    GameCenter* root = GameCenter::Existing();
    return root ? root->mSpineManager.get() : nullptr;
}

// ---- Registration and pops ----

SpineMono* SpineManager::SameMono(MixPoolMono<SpineMono>& pool, const std::string& id) {
    // Finds a character whose skeleton data can be copied. The registered handles may outlive
    // their characters, so those that read as none, are disposed or have no game object are passed
    // over.
    auto regs = pool.lisRegs.find(id);
    if (regs == pool.lisRegs.end())
        return nullptr;
    for (const Engine::Ref<SpineMono>& ref : regs->second) {
        SpineMono* mono = ref.Get();
        if (mono && !mono->IsDispos() && mono->getGo())
            return mono;
    }
    return nullptr;
}

void SpineManager::Register(MixPoolMono<SpineMono>& pool, bool isUI, const std::string& http,
                            const std::string& md5, const std::string& localPath) {
    // The id drops the version, so two addresses that differ only in it share one registration,
    // and the first one stays. The full address is kept for the download.
    const std::string id = UtilTool::RemoveVersion(http);
    if (pool.IsExsit(id))
        return;
    // The builder may finish long after this call, so it holds the pool by address; the pools are
    // members of this manager and live exactly as long as it does.
    MixPoolMono<SpineMono>* poolPtr = &pool;
    pool.Add(id, [this, poolPtr, isUI, http, md5, localPath,
                  id](std::function<void(SpineMono*, bool)> deliver) {
        const bool binary = EndsWithBytes(http);
        // A load can outlast the manager. This weak handle is tested before anything of the
        // manager is touched, and when it has expired the delivery is not made.
        std::weak_ptr<bool> alive = alive_;
        auto build = [this, alive, poolPtr, isUI, http, id, binary, deliver](WebBytes bytes, WebJson json) {
            if (alive.expired())
                return;  // the manager is gone
            // Looked up again and not taken from before the load, because a character with this id
            // may have appeared or gone in the meantime.
            SpineMono* same = SameMono(*poolPtr, id);
            // Reported only for world characters, and only when there is neither loaded data nor a
            // character to copy from. The building goes on regardless, so the pool still gets its
            // delivery.
            if (!isUI && !bytes && !json && !same)
                ReportCharacterCrash(std::string(kLoadFault) + http);
            SpineMono* made = binary ? CreateSpine(std::move(bytes), isUI, same, id)
                                     : CreateSpine(std::move(json), isUI, same, id);
            deliver(made, true);
        };
        // With a live character of the same id nothing is downloaded: the builder is run with no
        // data and copies from that character.
        if (SameMono(*poolPtr, id)) {
            build(nullptr, nullptr);
            return;
        }
        WebTextrueMgr* cache = WebTextrueMgr::Current();
        // Without a cache the builder runs with no data, so that the pool is not left waiting.
        if (!cache) {
            build(nullptr, nullptr);
            return;
        }
        if (binary) {
            cache->LoadBytes(
                http, md5, "", localPath, [build](WebBytes bytes) { build(std::move(bytes), nullptr); },
                false, "", true, 0);
        } else {
            // A result that is not a JSON object is passed on as null, the same as a failed load.
            cache->LoadSpineJson(
                http, md5, "", localPath,
                [build](WebJson json) { build(nullptr, json && json->IsObject() ? json : nullptr); }, false,
                "", true, 0);
        }
    });
}

void SpineManager::AddMixPool(const std::string& http, const std::string& md5, const std::string& localPath) {
    Register(spinePool, false, http, md5, localPath);
}

// The bytes are already at hand, so no cache is involved. The builder keeps a share of them and
// can build from them again each time the pool asks.
void SpineManager::AddMixPool(const std::string& http, std::shared_ptr<const Bytes> bytes,
                              const std::string&) {
    const std::string id = UtilTool::RemoveVersion(http);
    if (spinePool.IsExsit(id))
        return;
    spinePool.Add(id, [this, id, bytes](std::function<void(SpineMono*, bool)> deliver) {
        deliver(CreateSpine(bytes, false, SameMono(spinePool, id), id), true);
    });
}

void SpineManager::AddUIMixPool(const std::string& http, const std::string& md5,
                                const std::string& localPath) {
    Register(uiSpinePool, true, http, md5, localPath);
}

void SpineManager::PopFrom(MixPoolMono<SpineMono>& pool, const std::string& resKey,
                           const std::optional<std::vector<std::string>>& skins, bool isChange,
                           float maxAtlasSize, bool localAtlas, int32_t roleId, int32_t suit_id,
                           Engine::Transform* parentTransform, Callback callback) {
    // A full match wears the same skins, while any character at all is accepted as a partial one.
    // When no skins are given, IsSameSkin is false and there is no full match.
    auto full = [skins](SpineMono* mono) { return IsSameSkin(skins, mono->skinNames); };
    auto partial = [](SpineMono*) { return true; };
    pool.PutOutSpine(resKey, parentTransform, full, partial,
                     [isChange, maxAtlasSize, localAtlas, roleId, suit_id, callback](SpineMono* mono) {
                         if (!mono) {
                             // Nothing to set up: the caller hears none.
                             if (callback)
                                 callback(nullptr);
                             return;
                         }
                         mono->roleId = roleId;
                         mono->suit_id = suit_id;
                         mono->isChange = isChange;
                         const MapManagerFields* maps = MapManagerFields::Current();
                         // RefreshSkin compares this with the current map name and dresses nothing
                         // on a mismatch, so it has to be set before the callback can ask for a
                         // costume.
                         mono->sceneName = GameCenter::Existing() && maps ? maps->mapName : std::string();
                         // With a local atlas, size 512 sets isPassersRole and leaves isCostar
                         // alone, while 1024 clears the first and sets the second. Without one, a
                         // character that is not a change becomes a costar whatever the size. A
                         // change below 1024 sets isPassersRole, and one of 1024 or more leaves
                         // both flags as a reused character had them.
                         if (localAtlas) {
                             mono->isPassersRole = maxAtlasSize < 1024;
                             if (maxAtlasSize >= 1024)
                                 mono->isCostar = true;
                         } else if (!isChange) {
                             mono->isPassersRole = false;
                             mono->isCostar = true;
                         } else if (maxAtlasSize < 1024) {
                             mono->isPassersRole = true;
                         }
                         if (callback)
                             callback(mono);
                     });
}

void SpineManager::Pop(const std::string& resKey, const std::optional<std::vector<std::string>>& skins,
                       bool isChange, float maxAtlasSize, int32_t, bool localAtlas, int32_t roleId,
                       int32_t suit_id, Engine::Transform* parentTransform, Callback callback) {
    PopFrom(spinePool, resKey, skins, isChange, maxAtlasSize, localAtlas, roleId, suit_id, parentTransform,
            std::move(callback));
}

void SpineManager::PopUI(const std::string& resKey, const std::optional<std::vector<std::string>>& skins,
                         bool isChange, float maxAtlasSize, int32_t, bool localAtlas, int32_t roleId,
                         int32_t suit_id, Engine::Transform* parentTransform, Callback callback) {
    PopFrom(uiSpinePool, resKey, skins, isChange, maxAtlasSize, localAtlas, roleId, suit_id, parentTransform,
            std::move(callback));
}

// The pool is chosen by the caller: isUI is not looked at, so world characters go through here and
// UI characters through PushUI.
void SpineManager::Push(SpineMono* mono) {
    spinePool.PutInSpine(mono, nullptr);
}

void SpineManager::PushUI(SpineMono* mono) {
    uiSpinePool.PutInSpine(mono, nullptr);
}

// ---- Building ----

SpineMono* SpineManager::CreateSpine(std::shared_ptr<const Spine::JsonValue> json, bool isUI, SpineMono* data,
                                     const std::string& resId) {
    // With a usable character to copy from, the asset is created with false for this flag, since
    // the CreateSpine below fills it with the copied data instead.
    const bool copy = data && !data->IsDispos() && data->IsValid();
    return CreateSpine(
        Spine::Scene::SkeletonDataAsset::CreateRuntimeInstance(std::move(json), {}, !copy, 0.01f), isUI, data,
        resId);
}

SpineMono* SpineManager::CreateSpine(std::shared_ptr<const Bytes> bytes, bool isUI, SpineMono* data,
                                     const std::string& resId) {
    const bool copy = data && !data->IsDispos() && data->IsValid();
    // Null bytes become an empty array, so a failed load still goes through the same path.
    return CreateSpine(
        Spine::Scene::SkeletonDataAsset::CreateRuntimeInstance(bytes ? *bytes : Bytes{}, {}, !copy, 0.01f),
        isUI, data, resId);
}

SpineMono* SpineManager::CreateSpine(std::shared_ptr<Spine::Scene::SkeletonDataAsset> dataAsset, bool isUI,
                                     SpineMono* data, const std::string& resId) {
    // A disposed character can serve neither as the source of a copy nor for InitSkeleton.
    if (data && data->IsDispos())
        data = nullptr;
    if (data && data->IsValid() && dataAsset) {
        Spine::Scene::SkeletonDataAsset* source = data->DataAsset();
        // The character's own skeleton data is preferred; the asset's is used only when it has
        // none.
        const std::shared_ptr<Spine::SkeletonData>& original =
            data->SkeletonData() ? data->SkeletonData() : source->skeletonData();
        auto copied = std::make_shared<Spine::SkeletonData>();
        Spine::SkinUtilities::CopyTo(*original, *copied);
        // Not the sprites and tints the live character wears: the new one
        // could never take them off.
        data->UndoLooksInCopy(*original, *copied);
        // The asset receives the copy only after the live character's looks have been taken out of
        // it. The load message is cleared because the data now comes from the copy and not from
        // loading.
        dataAsset->GetSkeletonData(copied);
        dataAsset->loadExceptionMsg.clear();
        if (source) {
            dataAsset->loadSkeletonObj = source->loadSkeletonObj;
            dataAsset->skeletonJSON = source->skeletonJSON;
        }
    } else {
        // Nothing can be copied, so a cached instance of this id is looked for. It is only handed
        // to InitSkeleton; the data asset stays as it was loaded. The cast gives null for an empty
        // handle or another type.
        data = nullptr;
        if (WebTextrueMgr* cache = WebTextrueMgr::Current())
            data = dynamic_cast<SpineMono*>(cache->GetCachSpineInstance(resId, isUI).Get());
    }

    Engine::GameObject* object = nullptr;
    if (isUI) {
        auto* graphic = Spine::Scene::SkeletonGraphic::NewSkeletonGraphicGameObject(dataAsset, parent.Get(),
                                                                                    GetUISpineMat(0));
        graphic->allowMultipleCanvasRenderers = true;
        object = graphic->gameObject();
    } else {
        object =
            Spine::Scene::SkeletonAnimation::NewSkeletonAnimationGameObject(dataAsset, true)->gameObject();
    }
    Engine::Transform* t = object->transform();
    // The world object was created without a parent, so it is attached here, and the UI object
    // goes through the same step. The position and scale are set after attaching because they are
    // relative to the parent.
    t->SetParent(parent.Get(), false);
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    SpineMono* mono = object->GetComponent<SpineMono>();
    if (!mono)
        mono = object->AddComponent<SpineMono>();
    try {
        // An exception here is reported and not passed on: the object is still finished, cached
        // and returned, so the caller gets a character whose set-up may be incomplete.
        mono->InitSkeleton(isUI, data, resId);
    } catch (const std::exception& error) {
        ReportCharacterCrash(std::string(kCrashPrefix) + "SpineMono.InitSkeleton Exception:" + error.what());
    }
    mono->isUI = isUI;
    // UI characters are not limited. The settings are copied into the component, so changing them
    // on the manager later does not reach characters already built.
    if (LimitEnable && !isUI) {
        auto* limiter = object->GetComponent<SkeletonAnimationFixedTimestep>();
        if (!limiter)
            limiter = object->AddComponent<SkeletonAnimationFixedTimestep>();
        limiter->frameDeltaTime = FrameDeltaTime;
        limiter->maxFrameSkip = MaxFrameSkip;
        limiter->frameskipMeshUpdate = FrameSkipMeshUpdate;
        limiter->timeOffset = TimeOffset;
        limiter->onlyAnimationUpdate = OnlyAnimationUpdate;
    }
    // Cached last, so the lookup above cannot find the character that is being built; later builds
    // of the same id can.
    if (WebTextrueMgr* cache = WebTextrueMgr::Current())
        cache->CachSpineInstance(SpineWebUserPtr(mono));
    return mono;
}

// ---- Questions ----

bool SpineManager::IsPasserby(int32_t identity) const {
    // The script side decides. Without a game center or script host the answer is false, and
    // GetMaxAtlasSize likewise answers 0.
    GameCenter* root = GameCenter::Existing();
    LuaManager* host = root ? root->mLuaManager() : nullptr;
    return host ? host->InvokeFunction<bool>("SpineUtility.IsPasserby", identity) : false;
}

int32_t SpineManager::GetMaxAtlasSize(int32_t identity) const {
    GameCenter* root = GameCenter::Existing();
    LuaManager* host = root ? root->mLuaManager() : nullptr;
    return host ? host->InvokeFunction<int32_t>("SpineUtility.GetMaxAtlasSize", identity) : 0;
}

// True as soon as a second material turns up among the attachments. Materials are compared by
// address, so two equal copies count as different; a null skin, or one with a single material,
// needs no combining.
bool SpineManager::IsNeedCombine(const Spine::Skin* skin) {
    if (!skin)
        return false;
    const Engine::Material* first = nullptr;
    for (const auto& entry : skin->Attachments()) {
        if (!entry.second)
            continue;
        std::shared_ptr<Engine::Material> material =
            Spine::Scene::SkeletonExtensions::GetMaterial(*entry.second);
        if (!material)
            continue;
        if (!first)
            first = material.get();
        else if (material.get() != first)
            return true;
    }
    return false;
}

// The order of the names does not matter: {"a", "b"} is the same as {"b", "a"}. A missing list
// matches nothing, not even another missing one, while two empty lists are the same.
bool SpineManager::IsSameSkin(const std::optional<std::vector<std::string>>& a,
                              const std::optional<std::vector<std::string>>& b) {
    if (!a || !b || a->size() != b->size())
        return false;
    return std::all_of(a->begin(), a->end(), [&](const std::string& name) {
        return std::find(b->begin(), b->end(), name) != b->end();
    });
}

std::shared_ptr<Engine::Material> SpineManager::SourceMat(const MaterialList& table, int32_t type) const {
    if (table.empty())
        return nullptr;
    // The prop type has a material of its own outside the table, so it is answered before the
    // range test. For other types, a table of four accepts 0 to 3 and gives null for -1 or 4. An
    // empty table gives null for the prop type too.
    if (type == SpineInterface::AtlasColorInfo::COLOR_TYPE_PROP)
        return spinePropSrcMat;
    if (type < 0 || type >= static_cast<int32_t>(table.size()))
        return nullptr;
    return table[static_cast<size_t>(type)];
}

std::shared_ptr<Engine::Material> SpineManager::GetSpineMat(int32_t type) const {
    return SourceMat(spineSrcMat, type);
}

std::shared_ptr<Engine::Material> SpineManager::GetUISpineMat(int32_t type) const {
    return SourceMat(uiSpineSrcMat, type);
}

// ---- Mutexes and custom slots ----

const std::vector<std::string>& SpineManager::CustomSlots() {
    // The configuration is read on first use and kept, so a later change of the value is not seen.
    // The same value feeds Mutexes, through another reader.
    if (!customSlots)
        customSlots = PartTypes::ReadSlots(AppConfig::GetSystemValue("PART_TYPES"));
    return *customSlots;
}

// The list is returned by reference and SetMutex works on that same list, so it should not be
// called while the rules are being walked, as MutexAtlas does.
const std::vector<SpineMutex>& SpineManager::Mutexes() {
    if (!mutexes)
        mutexes = PartTypes::ReadMutexes(AppConfig::GetSystemValue("PART_TYPES"));
    return *mutexes;
}

void SpineManager::SetCustomSlot(const std::string& name) {
    // Creating the list here also settles where it comes from: once it exists, CustomSlots no
    // longer reads the configuration. A name set before the first read starts a list of its own;
    // one set afterwards adds to the configured slots.
    if (!customSlots)
        customSlots.emplace();
    PartTypes::AddSlot(*customSlots, name);
}

void SpineManager::SetMutex(const std::string& name, const std::vector<std::string>& excludes) {
    // The same rule holds as for the slots: a rule set before the first read takes the place of
    // the configured ones.
    if (!mutexes)
        mutexes.emplace();
    PartTypes::AddMutex(*mutexes, name, excludes);
}

// ---- Clean-ups ----

void SpineManager::ClearAllSpines() {
    spinePool.PutInAll(nullptr);
}

void SpineManager::ClearAllUISpines() {
    uiSpinePool.PutInAll(nullptr);
}

// Covers both pools, while ClearAllSpines and ClearAllUISpines each handle one and put characters
// in instead of clearing. The names differ by a single letter, so take care which one is called.
void SpineManager::ClearAllSpine() {
    spinePool.Clear();
    uiSpinePool.Clear();
}

void SpineManager::Check() {
    spinePool.Check();
    uiSpinePool.Check();
}

void SpineManager::Dispos() {
    spinePool.Dispos();
    uiSpinePool.Dispos();
}

}  // namespace TesselFrameWork
