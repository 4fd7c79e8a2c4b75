// The root object's pools: scheduler messages by kind and scene objects by
// resource key (idle ones parked under the root on layer 5). Built when the
// root wakes and kept as long as that root. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/pool/MixPoolMono.h"
#include "core/pool/Pool.h"
#include "core/pool/RegenerantMono.h"
#include "core/scheduler/MessagePool.h"

namespace TesselFrameWork {

class DownLoader;
class NetPacket;

class PoolManager {
  public:
    static constexpr uint8_t HIDE_LAYER = kPoolHideLayer;
    static constexpr uint8_t SHOW_LAYER = kPoolShowLayer;

    // `parent` becomes the idle parent of the scene-object pool.
    explicit PoolManager(Engine::Transform* parent);

    std::shared_ptr<MessagePool> mPoolMessage;
    // Socket packets (id "NetPacket"); made by the server layer on first use.
    std::shared_ptr<Pool<NetPacket>> mPoolNetPacket;
    // The download jobs (id "DownLoader"); made with its factory by the downloader on first use.
    std::shared_ptr<Pool<DownLoader>> mPoolDownloader;
    std::unique_ptr<MixPoolMono<RegenerantMono>> mMixPoolMono;

    // Registers, once per key, a factory that loads the key and adds a
    // RegenerantMono to the loaded object.
    void AddMixPool(const std::string& resKey);
    // A pooled component of the key under `parent`, or null for a key with
    // neither factory nor idle object.
    void Pop(const std::string& resKey, Engine::Transform* parent,
             std::function<void(RegenerantMono*)> callback);
    void push(RegenerantMono* mono);
};

}  // namespace TesselFrameWork
