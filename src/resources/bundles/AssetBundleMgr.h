// The archive manager: holds the run-time manifest, turns resource keys into
// archive keys and load paths (the installed copy, or the packaged one when the
// installed copy is missing or fails its MD5 check), loads archives with their
// dependencies first and their assets, synchronously or over later frames,
// bounds the loads in flight with a first-in-first-out queue of deferred
// requests, and keeps the loaded archives (ResData) for reuse and weighted
// unloading. A component on the root object. Main thread only.
//
// Resource keys: "Group.Archive.Asset" (further parts ignored); the archive key
// is "Group.Archive". Script keys keep ".lua.bytes" on the asset part. Loads in
// flight are bounded: an asset load or an asynchronous archive load waits in
// the queue while 11 or more keys are in flight; one queue entry runs after
// every load report.
//
// Faults the manager refuses cleanly: a dependency cycle or a dependency the
// manifest does not list fails the loads that reach it (logged); an asset the
// loaded archive lacks is asked for again on later frames, a bounded number
// of times, then called back with null; a load cut short by the pause drops
// its in-flight key; a path from the manifest outside the data directory and
// the package is not used.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/archive/Asset.h"
#include "platform/archive/AssetBundle.h"
#include "platform/render/Material.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "resources/bundles/AbdMapManifest.h"
#include "resources/bundles/ResData.h"
#include "resources/progress/Progress.h"

namespace TesselFrameWork {

enum class LoadType : int32_t { Asyn = 1, Sync = 2 };

using AssetPtr = std::shared_ptr<Engine::Asset>;
using BundlePtr = std::shared_ptr<Engine::AssetBundle>;
using ResDataPtr = std::shared_ptr<IResData>;

class AssetBundleMgr : public Engine::Component {
  public:
    static constexpr uint8_t MAX_LOAD_COUNT = 10;
    // How many times a request for an asset its loaded archive lacks is made
    // before its callback receives null.
    static constexpr int kMissingAssetAttempts = 3;

    using AssetCallback = std::function<void(AssetPtr)>;
    using BundleCallback = std::function<void(BundlePtr, const std::string&)>;
    using RecordCallback = std::function<void(ResDataPtr)>;
    // Whether a cached or loaded asset is of the kind a typed load asks for.
    using KindTest = bool (*)(const Engine::Asset&);

    // --- start-up, keys and paths ---
    void Init(std::function<void()> finishCallback);
    void ResetMapData(std::function<void()> finishCallback);
    // The key's parts (the same cached array for the same text); null for an empty key.
    static const std::vector<std::string>* SplitNames(const std::string& resKey);
    static std::string GetKey(const std::vector<std::string>& names);
    std::string GetResPath(const std::vector<std::string>& names);
    void ChangeVersion();
    static std::string UpVeriosn(const std::string& version);
    void InsertMapData(const std::string& groupName, const std::string& abName, const std::string& name,
                       const std::string& path, const std::string& md5, int64_t size);
    void InsertMbrData(const std::string& groupName, const std::string& abName, const std::string& name,
                       int64_t size);
    bool IsExsitABData(const std::string& groupName, const std::string& abName) const;
    bool IsNotExsit(const std::vector<std::string>& names) const;
    bool IsLoadAB(const TesselAssetBundle::AbdGroupData& group, const TesselAssetBundle::AbdData& ab) const;
    bool IsByReference(const TesselAssetBundle::AbdManifest& manifest) const;
    void ReplaceShader(Engine::GameObject*) {}
    // Binds the material again to the registered shader of its shader's name.
    static void ReplaceShader(const std::shared_ptr<Engine::Material>& mat);
    const TesselAssetBundle::AbdMapManifest* Manifest() const { return mAbdMapData.get(); }

    // --- loads ---
    template <typename T>
    void SyncLoadAsset(const std::string& key, std::function<void(std::shared_ptr<T>)> callback);
    template <typename T>
    std::shared_ptr<Progress<std::shared_ptr<T>>> AsynLoadAsset(
        const std::string& key, std::function<void(std::shared_ptr<T>)> callback,
        Progress<BundlePtr> abProgress = {}, Progress<std::shared_ptr<T>> assetProgress = {});
    template <typename T>
    std::shared_ptr<T> LoadAsset(const std::string& key, float size = 0, bool disposable = true);
    void SyncLoadAllAssets(const std::string& key, RecordCallback callback);
    void AsynLoadAllAssts(const std::string& key, std::function<void()> callback,
                          Progress<BundlePtr> abProgress = {},
                          Progress<std::vector<AssetPtr>> objProgress = {});
    BundlePtr SyncLoadAssetBundle(const std::string& key, BundleCallback callback);
    std::shared_ptr<Progress<BundlePtr>> AsynLoadAssetBundle(const std::string& key, BundleCallback callback,
                                                             Progress<BundlePtr> progress = {});
    void LoadEfFromExtraAB(const std::string& path, const std::string& name, Engine::Transform* parent,
                           std::function<void(Engine::GameObject*)> callback);

    // --- cache, weights and unloading ---
    std::shared_ptr<IInstanceAsset> GetInstance(const std::string& resKey);
    std::shared_ptr<IInstanceAsset> CachInstance(const std::string& resKey, Engine::GameObject* object,
                                                 bool inUse);
    void CachInstance(const std::string& resKey, std::shared_ptr<IInstanceAsset> asset);
    void SetInUse(const std::string& resKey, Engine::GameObject* object);
    void SetNoUse(const std::string& resKey, Engine::GameObject* object);
    void SetNoUse(const std::string& resKey, int count);
    void SetWeight(const std::string& abKey, int weight);
    float GetSize(const std::string& resKey) const;
    const std::vector<std::string>* GetRelys(const std::string& abKey) const;
    const std::vector<std::string>* GetByRelys(const std::string& abKey) const;
    float UnloadAssets(float tarSize);
    float DisposAsset(const std::string& resKey, bool all);
    float DisposView(const std::string& resKey, const std::string& unloadModel, bool& disposed);
    void DisposAll();
    void DisposAssets();
    void DisposLow();
    void DisposStory();
    void DisposWebAb(std::function<void()> callback);
    // Every loaded archive of the group "Lua", with its dependants.
    void DisposLuaArchives();

    bool needCheckDamage = false;

    // --- state, for the resource manager and tests ---
    const std::map<std::string, ResDataPtr>& LoadedArchives() const { return dicResData; }
    const std::set<std::string>& InFlight() const { return loadingResDatas; }
    size_t QueuedLoads() const { return loadQueues.size(); }

  protected:
    void Update() override;

  private:
    // The untyped core of the typed asset loads; `attempt` counts the requests
    // made for an asset its archive lacks.
    void SyncLoadAssetCore(const std::string& key, AssetCallback callback, KindTest kind, int attempt);
    void AsynLoadAssetCore(const std::string& key, AssetCallback callback, KindTest kind,
                           std::shared_ptr<Progress<BundlePtr>> abProgress,
                           std::shared_ptr<IProgress<AssetPtr>> assetProgress, int attempt);
    AssetPtr LoadAssetCore(const std::string& key, float size, bool disposable, KindTest kind, bool repeated);
    void AsynLoadAllCore(const std::string& key, std::function<void()> callback,
                         std::shared_ptr<Progress<BundlePtr>> abProgress, int attempt);

    void ReadManifest(std::function<void()> finishCallback);
    void UsePackagedManifest(std::function<void()> finishCallback);
    // A new record for a listed archive, its path resolved. Null when unlisted.
    std::shared_ptr<ResData> MakeRecord(const std::string& group, const std::string& archive);
    void ResolvePath(TesselAssetBundle::AbdManifest& manifest, const std::vector<std::string>& names);
    void LoadAssetBundle(std::shared_ptr<ResData> record, std::function<void()> done, LoadType type);
    void LoadClientAssetBundle(std::shared_ptr<ResData> record, std::function<void()> done, LoadType type);
    std::vector<std::shared_ptr<ResData>> GetRelyResDatas(const std::vector<std::string>& keys);
    // A text naming the fault when the archive's dependencies reach a cycle or an unlisted archive.
    std::optional<std::string> DependencyFault(const std::string& abKey) const;
    // Registers a record whose load failed (null archive).
    void FinishArchive(const std::shared_ptr<ResData>& record, BundlePtr bundle,
                       const std::function<void()>& done);
    void RunNextTask();
    void Defer(std::function<void()> action) { loadQueues.push_back(std::move(action)); }
    // Runs `action` on the next frame (the bounded repeats of missing assets).
    void NextFrame(std::function<void()> action) { nextFrame_.push_back(std::move(action)); }
    IResData* Loaded(const std::string& abKey) const;
    bool Busy() const { return loadingResDatas.size() > MAX_LOAD_COUNT; }
    static bool IsLoading();

    std::unique_ptr<TesselAssetBundle::AbdMapManifest> mAbdMapData;
    // This run reads the packaged manifest because an interrupted update
    // could not be finished: only the packaged archives are used.
    bool packagedOnly_ = false;
    std::deque<std::function<void()>> loadQueues;
    std::map<std::string, ResDataPtr> dicResData;
    std::set<std::string> loadingResDatas;
    std::vector<std::function<void()>> nextFrame_;
};

template <typename T>
bool IsKind(const Engine::Asset& asset) {
    if constexpr (std::is_base_of_v<T, Engine::Asset>)
        return true;  // every asset is one
    else
        return dynamic_cast<const T*>(&asset) != nullptr;
}

template <typename T>
void AssetBundleMgr::SyncLoadAsset(const std::string& key, std::function<void(std::shared_ptr<T>)> callback) {
    SyncLoadAssetCore(
        key,
        [callback](AssetPtr asset) {
            if (callback)
                callback(std::dynamic_pointer_cast<T>(asset));
        },
        &IsKind<T>, 1);
}

template <typename T>
std::shared_ptr<Progress<std::shared_ptr<T>>> AssetBundleMgr::AsynLoadAsset(
    const std::string& key, std::function<void(std::shared_ptr<T>)> callback, Progress<BundlePtr> abProgress,
    Progress<std::shared_ptr<T>> assetProgress) {
    auto abBox = std::make_shared<Progress<BundlePtr>>(std::move(abProgress));
    auto typedBox = std::make_shared<Progress<std::shared_ptr<T>>>(std::move(assetProgress));
    // The untyped record the loader reports into forwards to the typed one.
    auto untyped = std::make_shared<Progress<AssetPtr>>();
    untyped->max_progress = typedBox->max_progress;
    untyped->updateProgressFunc = [typedBox](float p) { typedBox->UpdateProgress(p); };
    AsynLoadAssetCore(
        key,
        [callback](AssetPtr asset) {
            if (callback)
                callback(std::dynamic_pointer_cast<T>(asset));
        },
        &IsKind<T>, abBox, untyped, 1);
    return std::make_shared<Progress<std::shared_ptr<T>>>(*typedBox);
}

template <typename T>
std::shared_ptr<T> AssetBundleMgr::LoadAsset(const std::string& key, float size, bool disposable) {
    return std::dynamic_pointer_cast<T>(LoadAssetCore(key, size, disposable, &IsKind<T>, false));
}

}  // namespace TesselFrameWork
