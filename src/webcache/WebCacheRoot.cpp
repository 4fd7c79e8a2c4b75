/*
 * Connects the web content cache to the root object and to the object pools. Installing only
 * registers things: the components are made later, when a root wakes and runs the registered step.
 * The pool services keep no pointer to a root or cache but look both up on each call, so one
 * instance serves successive roots.
 */
#include "webcache/WebCacheRoot.h"

#include "core/pool/PoolServices.h"
#include "core/root/GameCenter.h"
#include "core/root/RequiredServices.h"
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
    // An existing cache component is reused, so running the step again on the same object adds no
    // second cache with separate tables.
    if (!cache)
        cache = object->AddComponent<WebTextrueMgr>();
    // Without a resource manager the cache component still exists, but nothing is linked to it
    // here.
    if (root.mResManager) {
        root.mResManager->httpLoaderMgr = downloads;
        root.mResManager->textrueMgr = cache;
    }
}

// The pools' road to the root's resources: keys load through the resource
// manager (asynchronously), and instances are filed with the web content
// cache or the archive cache by their web flag.
class RootPoolServices final : public PoolServices {
  public:
    void LoadGameObject(const std::string& resKey, Engine::Transform* parent,
                        std::function<void(Engine::GameObject*)> loaded) override {
        GameCenter* root = GameCenter::Existing();
        if (!root || !root->mResManager)
            return;
        root->mResManager->LoadGameObject(
            resKey, parent, LoadType::Asyn,
            [loaded = std::move(loaded)](Engine::GameObject* object, const std::shared_ptr<IInstanceAsset>&) {
                // The callback runs only for a real object. With no root, no resource manager or a
                // failed load it is not called at all, so a caller must not wait for it as a
                // completion signal.
                if (object && loaded)
                    loaded(object);
            });
    }
    void FileInstance(const std::string& id, Engine::GameObject* instance, bool web) override {
        if (!instance)
            return;
        // The flag alone decides the destination: a web instance that finds no current cache is
        // left unfiled and does not fall through to the archive cache.
        if (web) {
            if (WebTextrueMgr* cache = WebTextrueMgr::Current())
                cache->CachInstance(id, instance, true);
            return;
        }
        GameCenter* root = GameCenter::Existing();
        if (root && root->mResManager && root->mResManager->bundleMgr)
            root->mResManager->bundleMgr->CachInstance(id, instance, true);
    }
};

}  // namespace

void InstallWebCacheIntoRoot() {
    // Static because Install receives its address: the object has to outlive this call.
    static RootPoolServices pools;
    PoolServices::Install(&pools);
    // The slot this layer declares for the character manager above it.
    RequiredServices::Require("WebTextrueMgr.clearAllSpine",
                              [] { return static_cast<bool>(WebTextrueMgr::clearAllSpine); });
    RootSteps::Install(RootStage::WakeUp, "WebCache.Components", MakeWebCache);
}

}  // namespace TesselFrameWork
