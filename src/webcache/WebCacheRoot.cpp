#include "webcache/WebCacheRoot.h"

#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownLoaderMgr.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {

namespace {

void MakeWebCache(GameCenter& root) {
    Engine::GameObject* object = root.gameObject();
    DownLoaderMgr* downloads = DownLoaderMgr::Find(object);
    WebTextrueMgr* cache = object->GetComponent<WebTextrueMgr>();
    if (!cache)
        cache = object->AddComponent<WebTextrueMgr>();
    if (root.mResManager) {
        root.mResManager->httpLoaderMgr = downloads;
        root.mResManager->textrueMgr = cache;
    }
}

}  // namespace

void InstallWebCacheIntoRoot() {
    RootSteps::Install(RootStage::WakeUp, "WebCache.Components", MakeWebCache);
}

}  // namespace TesselFrameWork
