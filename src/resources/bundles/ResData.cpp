/*
 * Asset and instance hits raise an archive's weight, and a release pass either drops the whole
 * record or shifts the weight and trims idle instances. Path, member sizes and dependants come
 * from the manifest entry, so a record without one answers with empty or zero values. Setting the
 * archive adds its size to the resource manager's count, whereas releases only return what they
 * freed, and the count is lowered by the caller. Dispos can reach other records through the
 * archive manager, so the tables here may change during a release.
 */
#include "resources/bundles/ResData.h"

#include <algorithm>

#include "core/pool/RegenerantGameObject.h"
#include "core/root/GameCenter.h"
#include "core/script/ViewManagerFace.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

namespace {

// path and assetBundle return references, so their empty answers must be objects that outlive the
// call.
const std::string kEmpty;
const std::shared_ptr<Engine::AssetBundle> kNoBundle;

bool HasLiveObject(const std::shared_ptr<IInstanceAsset>& record) {
    return record && record->asset() != nullptr;
}

}  // namespace

ResData::ResData(std::shared_ptr<TesselAssetBundle::AbdManifest> manifest, AssetBundleMgr* manager)
    : mAbdData(std::move(manifest)), manager_(manager) {
    _size = mAbdData ? mAbdData->m_size : 0;
    _weight = 60;
    const MapManagerFields* map = MapManagerFields::Current();
    // Unload later compares this name with the current view state, so the scene in force at
    // creation decides how fast the record ages.
    _model = map ? map->mapName : SceneNames::kEntrance;
}

void ResData::weight(int value) {
    // Clamping before the narrowing lets callers pass sums out of range: 90 + 20 is stored as 100,
    // and a negative value as 0 instead of wrapping.
    _weight = static_cast<uint8_t>(std::clamp(value, 0, 100));
}

const std::string& ResData::path() const {
    return mAbdData ? mAbdData->m_strABPath : kEmpty;
}

const std::shared_ptr<Engine::AssetBundle>& ResData::assetBundle() const {
    return mAssetBundle && mAssetBundle->IsLoaded() ? mAssetBundle : kNoBundle;
}

void ResData::assetBundle(std::shared_ptr<Engine::AssetBundle> bundle) {
    mAssetBundle = std::move(bundle);
    if (GameCenter* root = GameCenter::Existing(); root && root->mResManager)
        root->mResManager->memoryUsed += _size;
}

bool ResData::isCitedBy() const {
    return manager_ && mAbdData && manager_->IsByReference(*mAbdData);
}

// The flag, the key, the path, loaded dependants and used instances can each veto the drop. IsUsed
// is the negation of this answer.
bool ResData::disposable() const {
    if (!_disposable || !mAbdData)
        return false;
    if (resKey.rfind("Art", 0) == 0)
        return false;
    const std::string& p = mAbdData->m_strABPath;
    static constexpr std::string_view kLua = ".lua.bytes";
    // The length test comes first because the unsigned subtraction would wrap for a path shorter
    // than the 10-character suffix.
    if (p.size() >= kLua.size() && p.compare(p.size() - kLua.size(), kLua.size(), kLua) == 0)
        return false;
    if (isCitedBy())
        return false;
    for (const auto& [name, table] : citedInstanceAssets) {
        for (const auto& [id, record] : table) {
            // Null and already disposed records have no say, while one used instance under any
            // name keeps the whole archive.
            if (!record || record->IsDispos())
                continue;
            if (record->IsUsed())
                return false;
        }
    }
    return true;
}

float ResData::Unload() {
    if (disposable())
        return Dispos(true);
    // In the record's own scene a weight of 60 becomes 80. Elsewhere it becomes 20 and then 0, so
    // such a record reaches the bottom in two passes.
    const auto& state = ViewManagerFace::Current().viewStateName;
    if (state && *state == _model)
        weight(_weight + 20);
    else
        weight(std::max(0, _weight - 40));
    return DisposInstanceAssets(false);
}

// The handle and both caches stay in place, unlike in Dispos.
void ResData::Release() {
    if (mAssetBundle)
        mAssetBundle->Unload(false);
}

// With unloadUse set, live instances are destroyed, cited or not, and the table is emptied.
// Without it, only uncited instances are asked to unload, and entries whose object is gone are
// swept out.
float ResData::DisposInstanceAssets(bool unloadUse) {
    float freed = 0;
    // Names and ids are copied and looked up again before use, because erasing during a direct
    // walk would invalidate the map iterators.
    std::vector<std::string> names;
    for (const auto& [name, table] : citedInstanceAssets)
        names.push_back(name);
    for (const auto& name : names) {
        auto tableIt = citedInstanceAssets.find(name);
        if (tableIt == citedInstanceAssets.end())
            continue;
        std::vector<int> ids;
        for (const auto& [id, record] : tableIt->second)
            ids.push_back(id);
        for (int id : ids) {
            auto& table = citedInstanceAssets[name];
            auto recordIt = table.find(id);
            if (recordIt == table.end())
                continue;
            std::shared_ptr<IInstanceAsset> record = recordIt->second;
            bool remove = false;
            if (HasLiveObject(record)) {
                if (unloadUse) {
                    freed += record->Destroy();
                } else if (!record->isCitedBy()) {
                    const float got = record->Unload();
                    // A result of 0 means the instance freed nothing, so its record stays for a
                    // later pass.
                    if (got > 0) {
                        freed += got;
                        remove = true;
                    }
                }
            } else if (!unloadUse) {
                remove = true;
            }
            if (remove) {
                table.erase(id);
                if (table.empty())
                    citedInstanceAssets.erase(name);
            }
        }
    }
    if (unloadUse)
        citedInstanceAssets.clear();
    return freed;
}

// Dependants go first, then instances, the archive and the cached assets. A loaded 3 MB archive
// with one non-template asset of 0.5 MB, quoted once, and no dependants or instances returns 3.5.
float ResData::Dispos(bool all) {
    if (!GameCenter::Existing())
        return 0;
    float freed = 0;
    if (all && mAbdData && manager_) {
        // Copied: a dependant's disposal may change what this record reads.
        const std::vector<std::string> dependants = mAbdData->m_lisByDependOnABs;
        for (const auto& dependant : dependants)
            freed += manager_->DisposAsset(dependant, true);
    }
    freed += DisposInstanceAssets(true);
    if (mAssetBundle && mAssetBundle->IsLoaded()) {
        mAssetBundle->Unload(true);
        freed += _size;
    }
    mAssetBundle.reset();
    for (const auto& [name, mirror] : dicMirrorRes) {
        // Templates add nothing to the sum. Other assets count by totalQuote, which ReduceQuote
        // leaves alone.
        if (!std::dynamic_pointer_cast<Engine::GameObjectTemplate>(mirror.object))
            freed += GetSize(name) * static_cast<float>(mirror.totalQuote);
    }
    dicMirrorRes.clear();
    return freed;
}

std::shared_ptr<Engine::Asset> ResData::GetAsset(const std::string& name) {
    auto it = dicMirrorRes.find(name);
    if (it == dicMirrorRes.end())
        return nullptr;
    weight(_weight + 20);
    return it->second.object && it->second.object->IsAlive() ? it->second.object : nullptr;
}

void ResData::Cach(const std::string& name, std::shared_ptr<Engine::Asset> object) {
    // The first asset under a name wins, so caching it again cannot reset its quote counts.
    if (!object || !object->IsAlive() || dicMirrorRes.count(name))
        return;
    dicMirrorRes.emplace(name, MirroAssetData{std::move(object), 1, 1});
}

void ResData::CachAll(const std::vector<std::shared_ptr<Engine::Asset>>& objects) {
    // A bulk load must come before any single asset is cached, otherwise this throws.
    if (!dicMirrorRes.empty())
        throw std::logic_error("加载Assetbundle下所有的资源 不允许出现重复加载");
    for (const auto& object : objects) {
        if (object)
            Cach(object->Name(), object);
    }
}

// Returns the first idle instance in id order. It is not marked as used here, so the caller must
// do that before asking again.
std::shared_ptr<IInstanceAsset> ResData::GetInstance(const std::string& name) {
    auto it = citedInstanceAssets.find(name);
    if (it == citedInstanceAssets.end())
        return nullptr;
    for (const auto& [id, record] : it->second) {
        if (record && !record->IsUsed() && record->asset()) {
            weight(_weight + 20);
            return record;
        }
    }
    return nullptr;
}

std::shared_ptr<IInstanceAsset> ResData::GetInstanceById(const std::string& name, int instanceId) {
    auto it = citedInstanceAssets.find(name);
    if (it == citedInstanceAssets.end())
        return nullptr;
    auto record = it->second.find(instanceId);
    if (record == it->second.end())
        return nullptr;
    weight(_weight + 20);
    return record->second;
}

std::shared_ptr<IInstanceAsset> ResData::CachInstance(const std::string& name, int instanceID,
                                                      Engine::GameObject* object) {
    auto& table = citedInstanceAssets[name];
    auto it = table.find(instanceID);
    if (it != table.end() && it->second) {
        it->second->asset(object);
        return it->second;
    }
    auto record = std::make_shared<RegenerantGameObject>(object, GetSize(name));
    record->instanceId(instanceID);
    table[instanceID] = record;
    return record;
}

void ResData::CachInstance(const std::string& name, std::shared_ptr<IInstanceAsset> asset) {
    if (!asset)
        return;
    auto& table = citedInstanceAssets[name];
    // The id is read before the move below empties the pointer.
    const int id = asset->instanceId();
    if (auto it = table.find(id); it != table.end() && it->second)
        asset->size(it->second->size());
    table[id] = std::move(asset);
}

const std::vector<std::string>* ResData::GetRelyDatas() const {
    return mAbdData ? &mAbdData->m_lisDependOnABs : nullptr;
}

const std::vector<std::string>* ResData::GetByRelyDatas() const {
    return mAbdData ? &mAbdData->m_lisByDependOnABs : nullptr;
}

// A reduce of 0 or less clears the count at once. From 3, a reduce of 1 leaves 2 and returns
// false; from 1 it leaves 0 and returns true. The entry itself stays, and an unknown name returns
// false.
bool ResData::ReduceQuote(const std::string& name, int reduce) {
    auto it = dicMirrorRes.find(name);
    if (it == dicMirrorRes.end())
        return false;
    it->second.quote = reduce > 0 ? it->second.quote - reduce : 0;
    return it->second.quote <= 0;
}

float ResData::GetSize(const std::string& name) const {
    if (!mAbdData)
        return 0;
    auto it = mAbdData->lisABMembersData.find(name);
    return it == mAbdData->lisABMembersData.end() ? 0 : it->second.m_size;
}

}  // namespace TesselFrameWork
