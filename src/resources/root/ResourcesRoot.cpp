#include "resources/root/ResourcesRoot.h"

#include <memory>

#include "core/config/AppConfig.h"
#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/settings/TesselTool.h"
#include "core/threads/LoomPrompts.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/crypto/CEncrypt.h"
#include "resources/crypto/ValueCrypto.h"
#include "resources/download/DownLoaderMgr.h"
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

}  // namespace

void InstallResourcesIntoRoot() {
    Engine::ComponentRegistry::RegisterEngineComponents();
    // The root's resource start: the manifest is read (and the resource
    // version set) before the start-up flow runs.
    GameCenter::ResourceStarter() = [](GameCenter& root, std::function<void()> done) {
        DownloadsOfRoot();
        if (root.mResManager)
            root.mResManager->Init(std::move(done));
        else
            done();
    };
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
