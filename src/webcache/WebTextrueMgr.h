// The web content cache: pictures, audio, texts, byte files, skeleton JSON and
// zip packs named by URL. A request names the URL, the file's expected MD5 and
// the local file in the disk cache; the cache answers from memory when it
// holds a live copy, loads the local file when it is known complete on disk
// (or a packaged copy with the same MD5 exists), and otherwise downloads it
// first through the download scheduler (DownLoaderMgr) and then loads it.
// Pictures, text assets and audio become reference-counted entries (WebData.h)
// under a memory estimate in MB that the unload passes keep within the device
// class's budget; texts, bytes and parsed JSON are handed over without being
// kept. Zip packs are brought onto the disk the same way (or copied from the
// package), unpacked next to themselves by the zip tool and answered with
// their file lists; a pack that keeps failing to unpack is given up after
// MAX_ZIP_ATTEMPTS attempts in a row.
//
// An engine component on the root object; the resource manager calls update()
// once a frame and UnloadAssets(false) on every 301st tick, the scene
// switcher its unload passes. Local paths that
// callers choose must lie under the data directory or the package; other
// paths are refused (the callback gets null). Main thread only, except the
// skeleton JSON parse, which runs on the background worker.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/device/DeceviceInfoManager.h"
#include "platform/scene/Component.h"
#include "resources/loading/SharedLoadingState.h"
#include "resources/progress/Progress.h"
#include "webcache/SpineWebUser.h"
#include "webcache/WebData.h"

namespace Engine {
class AudioClip;
class GameObject;
class Sprite;
class TextAsset;
class Texture2D;
}  // namespace Engine

namespace TesselFrameWork {

class WebTextrueMgr : public Engine::Component, public WebTextrueMgrFields {
  public:
    using ProgressPtr = std::shared_ptr<IProgressData>;
    using SpriteCallback = std::function<void(std::shared_ptr<Engine::Sprite>)>;
    using TextureCallback = std::function<void(std::shared_ptr<Engine::Texture2D>)>;
    using TextCallback = std::function<void(std::optional<std::string>)>;
    using TextAssetCallback = std::function<void(std::shared_ptr<Engine::TextAsset>)>;
    using BytesCallback = std::function<void(WebBytes)>;
    using JsonCallback = std::function<void(WebJson)>;
    using AudioCallback = std::function<void(std::shared_ptr<Engine::AudioClip>)>;
    using Action = std::function<void()>;
    // The file list of a pack, or none.
    using ZipListCallback = std::function<void(std::optional<std::vector<std::string>>)>;

    // What a clip counts in the memory estimate: the samples it keeps, and no
    // less than kAudioMB.
    static constexpr float kAudioMB = 0.2f;
    static float AudioMB(const Engine::AudioClip& clip);
    // Unpack attempts of one pack in a row before it is given up.
    static constexpr int MAX_ZIP_ATTEMPTS = 3;

    WebTextrueMgr();
    ~WebTextrueMgr() override;

    // The live cache, or null.
    static WebTextrueMgr* Current();

    // ---- Fields ----
    bool USE_FILE_DOWNLOAD = true;
    int32_t MIN_WEB_MEMORY_SIZE = 0;
    int32_t MAX_WEB_MEMORY_SIZE = 100;
    std::unordered_map<std::string, bool> cacheWebDatas;
    std::map<std::string, std::vector<std::string>> zipDatas;
    std::map<std::string, WebDataPtr> spineTexDatas;
    std::unordered_map<std::string, std::string> urlPathMap;
    // The cache: key = URL without version tag. Kept in key order, which is
    // the order the unload passes meet entries in.
    std::map<std::string, WebDataPtr> webTexDatas;
    std::vector<SpineWebUserPtr> spineDatas;
    std::map<std::string, WebDataPtr> lockWebDatas;
    std::string recordDir;
    std::unordered_map<std::string, std::optional<std::string>> loadingDatas;
    std::map<std::string, std::optional<std::string>> downLoadingZipDatas;
    std::unordered_map<std::string, int32_t> loadFailedDatas;
    std::deque<Action> loadQueues;
    std::deque<Action> unzipQueues;
    int32_t asynLoadingCount = 0;
    int32_t MAX_LOADINGCOUNT = 100;
    int32_t MAX_UNZIPCOUNT = 0;
    int32_t MAX_COUNT = 0;

    float webMemoryUsed() const { return webMemoryUsed_; }
    void webMemoryUsed(float megabytes) { webMemoryUsed_ = megabytes; }

    // Sets the cache folder, the device class's limits and the scheduler's
    // connection count. The engine calls it once; calling again applies it again.
    void Awake() override;
    // The limits of one device class (ORI takes HIGH's, so its queues drain).
    void ApplyDeviceLimits(DeceviceInfoManager::DecviceType type);

    // ---- Requests ----
    ProgressPtr LoadSprite(const std::string& http, const std::string& serverMd5,
                           const std::string& serverVer, const std::string& localPath,
                           SpriteCallback sucCallback, bool onlyDownload = false,
                           const std::string& mixName = "", bool showError = true,
                           int32_t maxRetryNum = 0) override;
    ProgressPtr Load(const std::string& http, const std::string& serverMd5, const std::string& serverVer,
                     const std::string& localPath, bool openReadWrite, TextureCallback sucCallback,
                     bool onlyDownload = false, const std::string& mixName = "", bool showErr = true,
                     int32_t maxRetryNum = 0) override;
    ProgressPtr LoadText(const std::string& http, const std::string& serverMd5, const std::string& serverVer,
                         const std::string& localPath, TextCallback sucCallback, bool onlyDownload = false,
                         const std::string& mixName = "", bool showErr = true,
                         int32_t maxRetryNum = 0) override;
    ProgressPtr LoadTextAsset(const std::string& http, const std::string& serverMd5,
                              const std::string& serverVer, const std::string& localPath,
                              TextAssetCallback sucCallback, bool onlyDownload = false,
                              const std::string& mixName = "", bool showErr = true,
                              int32_t maxRetryNum = 0) override;
    ProgressPtr LoadBytes(const std::string& http, const std::string& serverMd5, const std::string& serverVer,
                          const std::string& localPath, BytesCallback sucCallback, bool onlyDownload = false,
                          const std::string& mixName = "", bool showErr = true,
                          int32_t maxRetryNum = 0) override;
    ProgressPtr LoadSpineJson(const std::string& http, const std::string& serverMd5,
                              const std::string& serverVer, const std::string& localPath,
                              JsonCallback sucCallback, bool onlyDownload = false,
                              const std::string& mixName = "", bool showErr = true,
                              int32_t maxRetryNum = 0) override;
    ProgressPtr LoadAudioClip(const std::string& http, const std::string& serverMd5,
                              const std::string& serverVer, const std::string& localPath,
                              AudioCallback sucCallback, bool onlyDownload = false,
                              const std::string& mixName = "", bool showErr = true,
                              int32_t maxRetryNum = 0) override;

    ProgressPtr RealLoadText(const std::string& http, const std::string& serverMd5,
                             const std::string& serverVer, const std::string& localPath,
                             TextCallback sucCallback, bool onlyDownload = false,
                             const std::string& mixName = "", bool showErr = true, bool onlyLoad = false,
                             int32_t maxRetryNum = 0);
    ProgressPtr RealLoadTextAsset(const std::string& http, const std::string& serverMd5,
                                  const std::string& serverVer, const std::string& localPath,
                                  TextAssetCallback sucCallback, bool onlyDownload = false,
                                  const std::string& mixName = "", bool showErr = true, bool onlyLoad = false,
                                  int32_t maxRetryNum = 0);
    ProgressPtr RealLoadBytes(const std::string& http, const std::string& serverMd5,
                              const std::string& serverVer, const std::string& localPath,
                              BytesCallback sucCallback, bool onlyDownload = false,
                              const std::string& mixName = "", bool showErr = true, bool onlyLoad = false,
                              int32_t maxRetryNum = 0);
    ProgressPtr RealLoadSpineJson(const std::string& http, const std::string& serverMd5,
                                  const std::string& serverVer, const std::string& localPath,
                                  JsonCallback sucCallback, bool onlyDownload = false,
                                  const std::string& mixName = "", bool showErr = true, bool onlyLoad = false,
                                  int32_t maxRetryNum = 0);
    ProgressPtr RealLoadAudioClip(const std::string& http, const std::string& serverMd5,
                                  const std::string& serverVer, const std::string& localPath,
                                  AudioCallback sucCallback, bool onlyDownload = false,
                                  const std::string& mixName = "", bool showErr = true, bool onlyLoad = false,
                                  int32_t maxRetryNum = 0);

    // Makes sure the file is on disk, then calls `sucCallback`.
    void DownloadAsset(const std::string& http, const std::string& serverMd5, const std::string& localPath,
                       bool showErr, int32_t maxRetryNum, Action sucCallback,
                       std::function<void(float)> downloadProgress = {});

    // ---- Caching (a null or destroyed payload changes nothing) ----
    void CachWebTexData(const std::string& http, const std::string& path, float size,
                        std::shared_ptr<Engine::Texture> texture, const std::string& mixName = "");
    void CachWebSpriteData(const std::string& http, const std::string& path, float size,
                           std::shared_ptr<Engine::Sprite> sp, const std::string& mixName = "");
    void CachWebTextData(const std::string& http, const std::string& path, float size,
                         std::optional<std::string> text, const std::string& mixName = "");
    void CachWebTextAssetData(const std::string& http, const std::string& path, float size,
                              std::shared_ptr<Engine::TextAsset> textAsset, const std::string& mixName = "");
    void CachWebBytesData(const std::string& http, const std::string& path, float size, WebBytes bytes,
                          const std::string& mixName = "");
    void CachWebJsonData(const std::string& http, const std::string& path, float size, WebJson json,
                         const std::string& mixName = "");
    void CachWebAudioData(const std::string& http, const std::string& path, float size,
                          std::shared_ptr<Engine::AudioClip> clip, const std::string& mixName = "");

    // One frame: nothing while paused; else up to MAX_UNZIPCOUNT zip actions,
    // or, when none ran, up to MAX_COUNT load actions; then the scheduler's
    // watchdog. The resource manager's tick runs it.
    void update() override;

    // ---- Queries and counts ----
    bool IsDownloading(const std::string& localPath) const;
    bool IsDownLoad(std::string& localPath, const std::string& md5, int64_t& fileLength,
                    bool realPath = true) override;
    // The cache folder joined with `name` (version tag removed); a name that
    // would leave the cache folder (".." or an absolute part) gives "".
    std::string GetLocalPath(const std::string& name) const;
    std::string GetLocalPath(const std::string& dirName, const std::string& name) const;
    std::string GetLocalDir() const { return recordDir; }
    std::string GetLocalDir(const std::string& dirName) const;
    bool IsDestroy(const std::string& url);
    std::optional<std::vector<uint8_t>> GetWebTextAsset(const std::string& path) const;
    bool IsUnloadWebTex(const std::string& path) const;
    void SetQuote(const std::string& name, int32_t quote);
    void SetQuoteByPath(const std::string& path, int32_t quote);
    void SetNoUse(const std::string& name, int32_t reduce = 0);
    void SetNoUseByPath(const std::string& path, int32_t reduce = 0);
    void SetWeight(const std::string& resKey, uint8_t weight);
    void DestroyWebData(const std::string& url);

    // ---- Memory budget and unloading ----
    void UnloadAssets(bool force) override;
    float UnloadAssets(float tarSize);
    float UnLoadLow();
    float UnloadSpineAssets(float tarSize);
    void DisposSpineAssets() override;
    void UnloadAllSpine();
    void ClearCache();
    void Dispos() override;
    void DisposLow() override;
    float UnloadAudio(int32_t maxNum);
    void DisposJsons();

    void CachSpineInstance(SpineWebUserPtr asset);
    SpineWebUserPtr GetCachSpineInstance(const std::string& resId, bool isUI) const;
    WebDataPtr PushSpineWebData(const std::string& url, bool dispos = false);

    std::shared_ptr<IInstanceAsset> CachInstance(const std::string& path, Engine::GameObject* t,
                                                 bool isUsed = true);
    void CachInstance(const std::string& path, std::shared_ptr<IInstanceAsset> asset);
    void SetInstanceInUse(const std::string& path, Engine::GameObject* object);
    void SetInstanceNoUse(const std::string& path, Engine::GameObject* object);
    void UnlockSpines();
    void SetDiposable(const std::string& /*url*/, bool /*disposable*/) {}

    // ---- Zip packs ----
    // On the next tick that runs zip actions: the pack at `http` (ending
    // ".zip") for `localPath` is unpacked or listed, from the disk when its
    // marker is there, else copied from the package (same MD5 under `resKey`,
    // or the URL's file name) or downloaded first; the callback gets the file
    // list (kept under the local path), or none when it is not a pack or the
    // pack failed MAX_ZIP_ATTEMPTS times. `compress` unpacks or lists at once
    // without looking for the marker, the package or the network.
    void LoadZipFiles(const std::string& http, const std::string& serverMd5, const std::string& serverVer,
                      const std::string& localPath, ZipListCallback sucCallback, bool onlyDownload = false,
                      bool showErr = true, bool compress = false, const std::string& resKey = "",
                      int32_t maxRetryNum = 0) override;
    // The pack downloaded when its marker is missing, unpacked and listed
    // (kept under the URL without version tag); `sucCallback` once it is, at
    // once when it is not a pack, or after the last failed attempt.
    void DownloadZip(const std::string& http, const std::string& serverMd5, const std::string& localPath,
                     bool showErr, int32_t maxRetryNum, Action sucCallback);
    bool IsNeedDownloadZipFiles(const std::string&) const { return true; }
    void ClearZipDatas() override { zipDatas.clear(); }

    // The pack's local path and unzip folder, or none when `http` is not a
    // pack or the path has no folder.
    struct PackPaths {
        std::string local;
        std::string folder;
    };
    static std::optional<PackPaths> PathsOf(const std::string& http, const std::string& localPath);
    // A folder ending in ".../X/X" becomes ".../X" when it lies under
    // "resources" and "map"; nothing else changes.
    static std::string GetUnzipPath(const std::string& folder);

    // The estimate of a texture in MB (doubled while readable).
    static float TextureMemoryMB(const Engine::Texture& texture);

    // The resource manager's clear counter the over-budget pass brings
    // forward; none: the root's resource manager.
    static inline ResManagerFields* clearCounter = nullptr;
    // Empties the character manager's two pools (SpineManager.ClearAllSpine); none until it exists.
    static inline std::function<void()> clearAllSpine;

  private:
    enum class Kind { Sprite, Texture, Text, TextAsset, Bytes, SpineJson, Audio };
    struct Payload;
    struct Request;
    using PayloadCallback = std::function<void(const Payload&)>;

    ProgressPtr Public(Request request);
    ProgressPtr Real(Request request);
    void Requeue(const Request& request, bool onlyLoad);
    ProgressPtr StartLocalLoad(Request request);
    ProgressPtr StartDownload(Request request, const std::string& key);
    void Complete(const Request& request, Payload payload);
    void CountFailure(const Request& request);
    bool HasPayload(IWebData& entry, Kind kind, Payload& out) const;
    bool LocalPathAllowed(const std::string& localPath) const;
    WebDataPtr FindByName(const std::string& name) const;
    WebDataPtr FindByPath(const std::string& path) const;
    void LoadZipFilesEx(const std::string& http, const std::string& serverMd5, const std::string& serverVer,
                        const std::string& localPath, ZipListCallback sucCallback, bool onlyDownload,
                        bool showErr, bool onlyLoad, const std::string& resKey, int32_t maxRetryNum);
    void UnCompress(const PackPaths& paths, const std::string& serverMd5, ZipListCallback sucCallback,
                    std::function<void(std::optional<std::string>)> failBack);
    void UnpackForDownload(const std::string& http, const std::string& serverMd5, const PackPaths& paths,
                           bool showErr, int32_t maxRetryNum, Action sucCallback);
    // Counts a failed unpack of the pack at `local`: true when it is given up.
    bool GiveUpZip(const std::string& http, const std::string& local);
    ResManagerFields* ClearCounter() const;
    template <class Entry, class Store>
    void Cach(const std::string& http, const std::string& path, float size, bool mapsPath, Store store);

    float webMemoryUsed_ = 0;
    std::vector<std::string> m_webTexDataKeys;
    std::vector<SpineWebUserPtr> m_newSpineDatas;
    std::vector<WebDataPtr> m_allDatas;
    std::map<std::string, WebDataPtr> m_usingTexs;
    std::vector<WebDataPtr> m_unloadDatas;
    std::map<std::string, int> zipFailures_;
};

}  // namespace TesselFrameWork
