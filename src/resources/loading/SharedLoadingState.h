// Fields of four owners that the content and communication layer reads and
// writes everywhere: the scene switcher's current scene and loading flag, the
// web cache's pause switch, the HTTP tool's traffic switch, and the resource
// manager's memory estimate and clear counter. Each owner derives from its
// fields struct, so readers can be built before the owner is complete.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class AudioClip;
class GameObject;
class Sprite;
class TextAsset;
class Texture2D;
}  // namespace Engine

namespace Spine {
class JsonValue;
}

namespace TesselFrameWork {

class IProgressData;

// What the web cache hands over for byte files and skeleton JSON.
using WebBytes = std::shared_ptr<const std::vector<uint8_t>>;
using WebJson = std::shared_ptr<const Spine::JsonValue>;

// Scene names with behaviour of their own.
namespace SceneNames {
inline constexpr const char* kEntrance =
    "Entrance";  // start scene; a switch to a key containing it is a restart
inline constexpr const char* kHall = "Hall";
inline constexpr const char* kChapter = "Chapter";
}  // namespace SceneNames

// `MapManager`. The most recently made one is the root's map manager: it
// answers AppConfig.IsEnterHall / IsEnterChapter while it lives.
class MapManagerFields {
  public:
    MapManagerFields();
    ~MapManagerFields();
    MapManagerFields(const MapManagerFields&) = delete;
    MapManagerFields& operator=(const MapManagerFields&) = delete;

    // The asset part of the current scene's resource key.
    std::string mapName = SceneNames::kEntrance;
    // The previous mapName; empty until the first switch.
    std::string lastMapName;
    // A switch that shows a loading view is in progress.
    bool isLoading = false;

    // The scene switcher's bookkeeping when a scene's archive reports loaded.
    void EnterScene(const std::string& sceneName) {
        lastMapName = mapName;
        mapName = sceneName;
    }
    // The root's map manager (the most recently made one), or null.
    static const MapManagerFields* Current();

    // A restart without a loading view.
    void ResetToEntrance() {
        lastMapName = SceneNames::kEntrance;
        mapName = SceneNames::kEntrance;
    }
};

// `WebTextrueMgr`: while set, the web cache queues requests and its tick does nothing.
// The web cache's own tick and memory unload are hooks its class overrides;
// until it is in they do nothing.
struct WebTextrueMgrFields {
    WebTextrueMgrFields();
    virtual ~WebTextrueMgrFields();
    WebTextrueMgrFields(const WebTextrueMgrFields&) = delete;
    WebTextrueMgrFields& operator=(const WebTextrueMgrFields&) = delete;
    // The most recently made web cache that still lives, or null.
    static WebTextrueMgrFields* Current();
    // Whether the current web cache is paused (false without one).
    static bool Paused() { return Current() && Current()->parseLoad; }

    bool parseLoad = false;

    // One tick of the web cache (the resource manager's update runs it).
    virtual void update() {}
    // Frees cached web content; `force` also frees what is in use.
    virtual void UnloadAssets(bool force) { (void)force; }
    // Empties the zip file lists.
    virtual void ClearZipDatas() {}
    // Disposes the skeleton data it holds.
    virtual void DisposSpineAssets() {}
    // Frees the low-priority entries.
    virtual void DisposLow() {}
    // Empties the cache of everything it holds in memory.
    virtual void Dispos() {}
    // The requests by URL (base `http`, expected MD5, version, local file in
    // the cache); the callback gets the payload once it is there. Without
    // the cache nothing is loaded and nothing calls back.
    using WebProgress = std::shared_ptr<IProgressData>;
    virtual WebProgress Load(const std::string& http, const std::string& serverMd5,
                             const std::string& serverVer, const std::string& localPath, bool openReadWrite,
                             std::function<void(std::shared_ptr<Engine::Texture2D>)> sucCallback,
                             bool onlyDownload, const std::string& mixName, bool showErr,
                             int32_t maxRetryNum);
    virtual WebProgress LoadSprite(const std::string& http, const std::string& serverMd5,
                                   const std::string& serverVer, const std::string& localPath,
                                   std::function<void(std::shared_ptr<Engine::Sprite>)> sucCallback,
                                   bool onlyDownload, const std::string& mixName, bool showError,
                                   int32_t maxRetryNum);
    virtual WebProgress LoadText(const std::string& http, const std::string& serverMd5,
                                 const std::string& serverVer, const std::string& localPath,
                                 std::function<void(std::optional<std::string>)> sucCallback,
                                 bool onlyDownload, const std::string& mixName, bool showErr,
                                 int32_t maxRetryNum);
    virtual WebProgress LoadTextAsset(const std::string& http, const std::string& serverMd5,
                                      const std::string& serverVer, const std::string& localPath,
                                      std::function<void(std::shared_ptr<Engine::TextAsset>)> sucCallback,
                                      bool onlyDownload, const std::string& mixName, bool showErr,
                                      int32_t maxRetryNum);
    virtual WebProgress LoadBytes(const std::string& http, const std::string& serverMd5,
                                  const std::string& serverVer, const std::string& localPath,
                                  std::function<void(WebBytes)> sucCallback, bool onlyDownload,
                                  const std::string& mixName, bool showErr, int32_t maxRetryNum);
    virtual WebProgress LoadSpineJson(const std::string& http, const std::string& serverMd5,
                                      const std::string& serverVer, const std::string& localPath,
                                      std::function<void(WebJson)> sucCallback, bool onlyDownload,
                                      const std::string& mixName, bool showErr, int32_t maxRetryNum);
    virtual WebProgress LoadAudioClip(const std::string& http, const std::string& serverMd5,
                                      const std::string& serverVer, const std::string& localPath,
                                      std::function<void(std::shared_ptr<Engine::AudioClip>)> sucCallback,
                                      bool onlyDownload, const std::string& mixName, bool showErr,
                                      int32_t maxRetryNum);
    virtual void LoadZipFiles(const std::string& http, const std::string& serverMd5,
                              const std::string& serverVer, const std::string& localPath,
                              std::function<void(std::optional<std::vector<std::string>>)> sucCallback,
                              bool onlyDownload, bool showErr, bool compress, const std::string& resKey,
                              int32_t maxRetryNum);

    // Whether the file at `localPath` is completely downloaded (it may be
    // redirected to an equal packaged copy; `fileLength` gets the bytes of a
    // partial download). Without the cache's own rule: the scheduler's test.
    virtual bool IsDownLoad(std::string& localPath, const std::string& md5, int64_t& fileLength,
                            bool realPath = true);
};

// `DownLoaderMgr`: the download scheduler's cancelling, which its class
// overrides; until it is in these do nothing.
struct DownLoaderMgrFields {
    DownLoaderMgrFields();
    virtual ~DownLoaderMgrFields();
    DownLoaderMgrFields(const DownLoaderMgrFields&) = delete;
    DownLoaderMgrFields& operator=(const DownLoaderMgrFields&) = delete;
    // The most recently made scheduler that still lives, or null.
    static DownLoaderMgrFields* Current();

    // Fails and drops every queued and running download.
    virtual void ClearDownload() {}
    // Drops the downloads that may show an error prompt.
    virtual void ClearShowErrorDownload() {}
};

// `HttpTool` (static): while false, entry points return at once and late replies are dropped.
struct HttpToolFields {
    static inline bool open = true;
    // Drops every request in flight (the HTTP stack's HttpServices).
    static void DisposeAllReq();
};

// `ResManager`.
struct ResManagerFields {
    static constexpr int32_t CLEAR_INTERVAL = 300;
    // Estimated MB held by archives, assets and instances loaded through the manager.
    float memoryUsed = 0.0f;
    // Ticks since the last periodic web cache unload.
    int32_t lastClearTime = 0;

    // One tick of the counter: true when the periodic unload is due (the
    // counter is then reset to 0).
    bool TickClearCounter() {
        if (lastClearTime >= CLEAR_INTERVAL) {
            lastClearTime = 0;
            return true;
        }
        ++lastClearTime;
        return false;
    }
};

}  // namespace TesselFrameWork
