// What the core needs from the resources layer above it, in one place: the
// root's resource start, archive preload, frame tick and disposal, the start-up flow's
// hot update and language pack fetch, and the prompts' scene switch. The
// resources install (InstallResourcesIntoRoot) fills it once; until then the
// root starts without resources, nothing is preloaded or fetched, and the
// client's start names the missing service (RequiredServices). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/util/InstalledService.h"

namespace TesselFrameWork {

class GameCenter;

// A hot update to `version` from `baseUrl` ("/" ended); `continuation` runs
// once, when the start-up may go on.
struct HotUpdateOrder {
    std::function<void()> continuation;
    std::string baseUrl;
    std::string version;
    int32_t force_at = 0;
    std::string output_md5;
    bool background_download = false;
};

class ResourceServices : public InstalledService<ResourceServices> {
  public:
    virtual ~ResourceServices() = default;

    // Starts the resource manager; `done` once the manifest is read (and the
    // resource version set).
    virtual void StartResources(GameCenter& root, std::function<void()> done) = 0;
    // Starts an asynchronous archive load of `key` that nothing waits for.
    virtual void PreloadArchive(GameCenter& root, const std::string& key) = 0;
    // Every frame after the scheduler pass, before the main-thread queue.
    virtual void FrameTick(GameCenter& root) = 0;
    // The root's disposal: every archive the root's resource manager loaded,
    // then every entry of its web cache.
    virtual void DisposResources(GameCenter& root) = 0;

    virtual void StartHotUpdate(HotUpdateOrder order) = 0;
    // Whether an update with this force time is forced now.
    virtual bool NeedForcedUpdate(int32_t forceAt) = 0;
    // Makes the next update forced (the hot update prompt's button).
    virtual void MarkNextUpdateForced() = 0;

    // Fetches the language pack in the background.
    virtual void FetchLanguagePack(const std::string& url, const std::string& md5) = 0;

    // Loads a scene by its key through the root's scene switcher.
    virtual void LoadMap(const std::string& sceneKey) = 0;

    // The start loading screen's finish: the archive manager stops checking
    // archives for damage.
    virtual void EndDamageCheck(GameCenter& root) = 0;
};

}  // namespace TesselFrameWork
