#include "resources/root/ResourcesRoot.h"

#include <memory>

#include "core/config/AppConfig.h"
#include "core/root/GameCenter.h"
#include "core/root/RequiredServices.h"
#include "core/root/ResourceServices.h"
#include "core/root/RootSteps.h"
#include "core/settings/TesselTool.h"
#include "core/util/UtilTool.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/crypto/CEncrypt.h"
#include "resources/crypto/ValueCrypto.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/download/HttpServices.h"
#include "resources/hotupdate/HotUpdate.h"
#include "resources/hotupdate/HotUpdateApply.h"
#include "resources/loading/MapManager.h"
#include "resources/loading/SharedLoadingState.h"
#include "resources/root/LanguagePacks.h"

namespace TesselFrameWork {

namespace {

void OpenHttp(GameCenter&) {
    HttpToolFields::open = true;
}

// The archive manager sits on the root's object; the resource manager holds it.
void MakeResources(GameCenter& root) {
    auto resources = std::make_shared<ResManager>();
    Engine::GameObject* object = root.gameObject();
    AssetBundleMgr* bundles = object->GetComponent<AssetBundleMgr>();
    resources->bundleMgr = bundles ? bundles : object->AddComponent<AssetBundleMgr>();
    root.mResManager = std::move(resources);
    if (!object->GetComponent<MapManager>())
        object->AddComponent<MapManager>();
}

void MakeCipher(GameCenter& root) {
    auto cipher = std::make_shared<CEncrypt>();
    if (auto error = cipher->SetAppKey())
        Engine::Logger::Instance().Error("GameCenter: the RC5 cipher has no key: " + *error);
    root.mCEncrypt = cipher;
    TesselTool::SetCrypto(MakeValueCrypto(*cipher));
}

// What the core asks of this layer (ResourceServices).
class RootResourceServices final : public ResourceServices {
  public:
    // The root's resource start: the manifest is read (and the resource
    // version set) before the start-up flow runs.
    void StartResources(GameCenter& root, std::function<void()> done) override {
        DownLoaderMgr::OfRoot();
        if (root.mResManager)
            root.mResManager->Init(std::move(done));
        else
            done();
    }

    // The root's disposal: every loaded archive, then every web cache entry
    // (of a cache that still lives: the manager holds it by plain pointer).
    void DisposResources(GameCenter& root) override {
        if (!root.mResManager)
            return;
        if (root.mResManager->bundleMgr)
            root.mResManager->bundleMgr->DisposAll();
        WebTextrueMgrFields* cache = root.mResManager->textrueMgr;
        if (cache && cache == WebTextrueMgrFields::Current())
            cache->Dispos();
    }

    void PreloadArchive(GameCenter& root, const std::string& key) override {
        if (root.mResManager && root.mResManager->bundleMgr)
            root.mResManager->bundleMgr->AsynLoadAssetBundle(key, nullptr, {});
    }

    void FrameTick(GameCenter& root) override {
        if (root.mResManager)
            root.mResManager->update();
    }

    // The start-up's hot update: the component on the root's object, found or added.
    void StartHotUpdate(HotUpdateOrder order) override {
        GameCenter* root = GameCenter::Existing();
        Engine::GameObject* object = root ? root->gameObject() : nullptr;
        if (!object) {
            if (order.continuation)
                order.continuation();
            return;
        }
        Engine::Ref<HotUpdate> found(object->GetComponent<HotUpdate>());
        HotUpdate* hot = found.Get() ? found.Get() : object->AddComponent<HotUpdate>();
        if (order.background_download)
            hot->background_download = true;
        hot->Initialize(std::move(order.continuation), order.baseUrl, order.version, order.force_at,
                        order.output_md5);
    }

    bool NeedForcedUpdate(int32_t forceAt) override { return HotUpdate::NeedForceHotUpdate(forceAt); }
    void MarkNextUpdateForced() override { HotUpdate::force = true; }

    void FetchLanguagePack(const std::string& url, const std::string& md5) override {
        TesselFrameWork::FetchLanguagePack(url, md5);
    }

    // The core's prompts restart through the root's scene switcher.
    void LoadMap(const std::string& sceneKey) override {
        if (GameCenter* root = GameCenter::Existing())
            if (MapManager* maps = root->gameObject()->GetComponent<MapManager>())
                maps->LoadMap(sceneKey, false, {}, {});
    }

    void EndDamageCheck(GameCenter& root) override {
        if (root.mResManager && root.mResManager->bundleMgr)
            root.mResManager->bundleMgr->needCheckDamage = false;
    }
};

}  // namespace

void InstallResourcesIntoRoot() {
    Engine::ComponentRegistry::RegisterEngineComponents();
    // The slot this layer declares for the HTTP stack above it.
    RequiredServices::Require("HttpServices", [] { return HttpServices::Installed() != nullptr; });
    static RootResourceServices services;
    ResourceServices::Install(&services);
    InstallLanguagePacks();
    InstallContentHosts();
    RootSteps::Install(RootStage::WakeUp, "Resources.HttpOpen", OpenHttp);
    RootSteps::Install(RootStage::WakeUp, "Resources.Archives", MakeResources);
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Resources.Cipher", MakeCipher);
}

}  // namespace TesselFrameWork
