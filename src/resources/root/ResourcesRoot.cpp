#include "resources/root/ResourcesRoot.h"

#include <memory>

#include "core/config/AppConfig.h"
#include "core/root/GameCenter.h"
#include "core/root/RequiredServices.h"
#include "core/root/RootSteps.h"
#include "core/settings/TesselTool.h"
#include "core/startup/FSMManager.h"
#include "core/threads/LoomPrompts.h"
#include "core/util/UtilTool.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/crypto/CEncrypt.h"
#include "resources/crypto/ValueCrypto.h"
#include "resources/download/DownLoaderMgr.h"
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

// The start-up's hot update: the component on the root's object, found or added.
void StartHotUpdate(FSMManager::HotUpdateOrder order) {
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

}  // namespace

void InstallResourcesIntoRoot() {
    Engine::ComponentRegistry::RegisterEngineComponents();
    // The slots this layer declares for the HTTP stack above it.
    RequiredServices::Require("DownLoaderMgr.httpWatch",
                              [] { return static_cast<bool>(DownLoaderMgr::httpWatch); });
    RequiredServices::Require("HttpToolFields.disposeAllReq",
                              [] { return static_cast<bool>(HttpToolFields::disposeAllReq); });
    // The root's resource start: the manifest is read (and the resource
    // version set) before the start-up flow runs.
    GameCenter::ResourceStarter() = [](GameCenter& root, std::function<void()> done) {
        DownLoaderMgr::OfRoot();
        if (root.mResManager)
            root.mResManager->Init(std::move(done));
        else
            done();
    };
    // The root's disposal: every loaded archive, then every web cache entry
    // (of a cache that still lives: the manager holds it by plain pointer).
    GameCenter::ResourceDisposer() = [](GameCenter& root) {
        if (root.mResManager->bundleMgr)
            root.mResManager->bundleMgr->DisposAll();
        WebTextrueMgrFields* cache = root.mResManager->textrueMgr;
        if (cache && cache == WebTextrueMgrFields::Current())
            cache->Dispos();
    };
    FSMManager::SetHotUpdateStarter(StartHotUpdate);
    FSMManager::SetHotUpdateForceRule(HotUpdate::NeedForceHotUpdate, [] { HotUpdate::force = true; });
    GameCenter::ArchivePreloader() = [](GameCenter& root, const std::string& key) {
        if (root.mResManager && root.mResManager->bundleMgr)
            root.mResManager->bundleMgr->AsynLoadAssetBundle(key, nullptr, {});
    };
    InstallLanguagePacks();
    InstallContentHosts();
    RootSteps::Install(RootStage::WakeUp, "Resources.HttpOpen", OpenHttp);
    RootSteps::Install(RootStage::WakeUp, "Resources.Archives", MakeResources);
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Resources.Cipher", MakeCipher);
    // The core's prompts restart through the root's scene switcher.
    LoomPrompts::SetLoadMapHandler([](const std::string& sceneKey) {
        if (GameCenter* root = GameCenter::Existing())
            if (MapManager* maps = root->gameObject()->GetComponent<MapManager>())
                maps->LoadMap(sceneKey, false, {}, {});
    });
    GameCenter::SetFrameTick([](GameCenter& root) {
        if (root.mResManager)
            root.mResManager->update();
    });
}

}  // namespace TesselFrameWork
