/*
 * Keeps scene objects pooled by resource key: registering a key stores an asynchronous factory, a
 * pop asks the mixed pool for an object under the given parent, and a push returns one. A key has
 * to be registered before a pop can make its first object.
 */
#include "core/pool/PoolManager.h"

namespace TesselFrameWork {

PoolManager::PoolManager(Engine::Transform* parent)
    : mPoolMessage(MakeMessagePool()), mMixPoolMono(std::make_unique<MixPoolMono<RegenerantMono>>(parent)) {}

void PoolManager::AddMixPool(const std::string& resKey) {
    if (mMixPoolMono->IsExsit(resKey))
        return;
    MixPoolMono<RegenerantMono>* pool = mMixPoolMono.get();
    mMixPoolMono->Add(resKey, [pool, resKey](std::function<void(RegenerantMono*, bool)> done) {
        // Looked up on each run, so a key may be registered before a service is installed.
        PoolServices* services = PoolServices::Installed();
        if (!done || !services)
            return;
        services->LoadGameObject(resKey, pool->mPoolMonoParent.Get(),
                                 [resKey, done](Engine::GameObject* loaded) {
                                     if (!loaded)
                                         return;
                                     RegenerantMono* mono = loaded->AddComponent<RegenerantMono>();
                                     // Must come before done: InitMono caches the object and
                                     // transform, and without them Show(parent) returns false.
                                     mono->InitMono(resKey);
                                     done(mono, false);
                                 });
    });
}

void PoolManager::Pop(const std::string& resKey, Engine::Transform* parent,
                      std::function<void(RegenerantMono*)> callback) {
    mMixPoolMono->PutOut(resKey, parent, std::move(callback), false);
}

void PoolManager::push(RegenerantMono* mono) {
    mMixPoolMono->PutIn(mono, nullptr, false);
}

}  // namespace TesselFrameWork
