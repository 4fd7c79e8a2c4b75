// What the pools need from the resource layers above the core: loading a scene
// object by resource key, and filing each instance a pool makes with the cache
// that unloads it (the web content cache when `web`, else the archive cache).
// The web cache's install fills it for the client; until one is installed,
// pools make nothing from keys and file nothing, and the client's start names
// the missing service (RequiredServices). Main thread.
#pragma once

#include <functional>
#include <string>

#include "core/util/InstalledService.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace TesselFrameWork {

class PoolServices : public InstalledService<PoolServices> {
  public:
    virtual ~PoolServices() = default;

    // Loads `resKey` as a scene object under `parent`, asynchronously; `loaded`
    // never runs when the key cannot be loaded.
    virtual void LoadGameObject(const std::string& resKey, Engine::Transform* parent,
                                std::function<void(Engine::GameObject*)> loaded) = 0;
    // Files an instance a pool has just handed out with its cache, as in use.
    virtual void FileInstance(const std::string& id, Engine::GameObject* instance, bool web) = 0;
};

}  // namespace TesselFrameWork
