// The record of one loaded (or loading) asset archive: the open archive, its
// manifest entry, the assets taken out of it, the scene objects made from
// them, a keep weight 0..100 and the archive's size in MB. The record decides
// whether it may be dropped, what a release frees and how its weight moves;
// the archive manager only orders records and removes them from its table.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/pool/IAsset.h"
#include "platform/archive/Asset.h"
#include "platform/archive/AssetBundle.h"
#include "resources/bundles/AbdMapManifest.h"

namespace TesselFrameWork {

class AssetBundleMgr;

// A loaded archive as its users see it.
class IResData {
  public:
    using InstanceTable = std::map<std::string, std::map<int, std::shared_ptr<IInstanceAsset>>>;

    virtual ~IResData() = default;
    virtual uint8_t weight() const = 0;
    virtual void weight(int value) = 0;
    virtual const std::string& key() const = 0;
    virtual void key(std::string value) = 0;
    virtual const std::string& path() const = 0;
    virtual const std::shared_ptr<Engine::AssetBundle>& assetBundle() const = 0;
    virtual void assetBundle(std::shared_ptr<Engine::AssetBundle> bundle) = 0;
    virtual void Release() = 0;
    virtual float Dispos(bool all) = 0;
    // The cached asset of that name (weight +20 on a hit), or null.
    virtual std::shared_ptr<Engine::Asset> GetAsset(const std::string& name) = 0;
    template <typename T>
    std::shared_ptr<T> Get(const std::string& name) {
        return std::dynamic_pointer_cast<T>(GetAsset(name));
    }
    virtual void Cach(const std::string& name, std::shared_ptr<Engine::Asset> object) = 0;
    virtual void CachAll(const std::vector<std::shared_ptr<Engine::Asset>>& objects) = 0;
    virtual std::shared_ptr<IInstanceAsset> GetInstance(const std::string& name) = 0;
    virtual std::shared_ptr<IInstanceAsset> GetInstanceById(const std::string& name, int instanceId) = 0;
    virtual std::shared_ptr<IInstanceAsset> CachInstance(const std::string& name, int instanceID,
                                                         Engine::GameObject* object) = 0;
    virtual void CachInstance(const std::string& name, std::shared_ptr<IInstanceAsset> asset) = 0;
    virtual InstanceTable& GetInstanceAssets() = 0;
    virtual const std::vector<std::string>* GetRelyDatas() const = 0;
    virtual const std::vector<std::string>* GetByRelyDatas() const = 0;
    virtual bool ReduceQuote(const std::string& name, int reduce) = 0;
    virtual bool IsEnctypt() const = 0;
    // The IAsset side of the record.
    virtual float Unload() = 0;
};

class ResData : public IResData, public IAsset {
  public:
    struct MirroAssetData {
        std::shared_ptr<Engine::Asset> object;
        int32_t quote = 1;
        int32_t totalQuote = 1;
    };

    // Weight 60, size from the entry, model = the current scene. `manager`
    // answers whether dependants are loaded and disposes them.
    ResData(std::shared_ptr<TesselAssetBundle::AbdManifest> manifest, AssetBundleMgr* manager);
    ResData() = default;

    uint8_t weight() const override { return _weight; }
    void weight(int value) override;
    const std::string& key() const override { return resKey; }
    void key(std::string value) override { resKey = std::move(value); }
    const std::string& path() const override;
    const std::shared_ptr<Engine::AssetBundle>& assetBundle() const override;
    // Also adds `size` to the resource manager's memory count.
    void assetBundle(std::shared_ptr<Engine::AssetBundle> bundle) override;

    float size() const override { return _size; }
    void size(float megabytes) override { _size = megabytes; }
    const std::string& model() const override { return _model; }
    void model(const std::string& text) override { _model = text; }
    bool disposable() const override;
    void disposable(bool flag) override { _disposable = flag; }
    bool IsUsed() const override { return !disposable(); }
    bool isCitedBy() const override;
    float Unload() override;
    float UnLoadAsset() { return Unload(); }

    void Release() override;
    float Dispos(bool all) override;
    std::shared_ptr<Engine::Asset> GetAsset(const std::string& name) override;
    void Cach(const std::string& name, std::shared_ptr<Engine::Asset> object) override;
    void CachAll(const std::vector<std::shared_ptr<Engine::Asset>>& objects) override;
    std::shared_ptr<IInstanceAsset> GetInstance(const std::string& name) override;
    std::shared_ptr<IInstanceAsset> GetInstanceById(const std::string& name, int instanceId) override;
    std::shared_ptr<IInstanceAsset> CachInstance(const std::string& name, int instanceID,
                                                 Engine::GameObject* object) override;
    void CachInstance(const std::string& name, std::shared_ptr<IInstanceAsset> asset) override;
    InstanceTable& GetInstanceAssets() override { return citedInstanceAssets; }
    const std::vector<std::string>* GetRelyDatas() const override;
    const std::vector<std::string>* GetByRelyDatas() const override;
    bool ReduceQuote(const std::string& name, int reduce) override;
    bool IsEnctypt() const override { return mAbdData && mAbdData->isEncrpty; }
    std::map<std::string, MirroAssetData>& GetMirrorData() { return dicMirrorRes; }
    // The member's MB size from the manifest entry; 0 when unknown.
    float GetSize(const std::string& name) const;
    const std::shared_ptr<TesselAssetBundle::AbdManifest>& manifest() const { return mAbdData; }

  protected:
    float DisposInstanceAssets(bool unloadUse);

  private:
    InstanceTable citedInstanceAssets;
    std::map<std::string, MirroAssetData> dicMirrorRes;
    std::shared_ptr<Engine::AssetBundle> mAssetBundle;
    std::shared_ptr<TesselAssetBundle::AbdManifest> mAbdData;
    AssetBundleMgr* manager_ = nullptr;
    float _size = 0;
    std::string _model;
    bool _disposable = true;
    std::string resKey;
    uint8_t _weight = 0;
};

}  // namespace TesselFrameWork
