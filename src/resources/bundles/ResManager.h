// The resource manager: the one object through which the framework and the
// scripts ask for archive content by resource key. Typed loads (scene-object
// instances with reuse, sprites "atlas-key:sprite", atlases, textures,
// materials, text assets, script chunks, whole archives), the running memory
// estimate, the per-frame tick of the web cache with its periodic unload, the
// file-system clearing and the archive downloads' naming. The root holds it
// (GameCenter::mResManager). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/util/UtilTool.h"
#include "platform/archive/AudioAssets.h"
#include "platform/archive/RenderAssets.h"
#include "platform/math/Vector3.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Ref.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

class ResManager : public ResManagerFields {
  public:
    static constexpr int32_t MIN_MEMORY_SIZE = 0;
    static constexpr int32_t MAX_MEMORY_SIZE = 0;

    using ObjectCallback = std::function<void(Engine::GameObject*, std::shared_ptr<IInstanceAsset>)>;
    template <typename T>
    using TypedCallback = std::function<void(std::shared_ptr<T>, float)>;

    virtual ~ResManager() = default;

    // The archive manager on the root object.
    Engine::Ref<AssetBundleMgr> bundleMgr;
    // The web content cache; Init takes the live one (the web cache layer puts it on the root object).
    WebTextrueMgrFields* textrueMgr = nullptr;
    // The download scheduler; Init takes the live one or adds one to the root object.
    Engine::Ref<DownLoaderMgr> httpLoaderMgr;

    // Takes the live web content cache and download scheduler (adding the
    // scheduler to the archive manager's object when none lives), then
    // initialises the archive manager, which reads the manifest and then
    // calls `finishCallback`.
    virtual void Init(std::function<void()> finishCallback);
    // The per-frame tick: the web cache's tick, then every 301st call its
    // non-forced unload (the counter goes back to 0).
    void update();

    // Scene-object instances: an idle cached instance of the key is shown
    // again, else the template is instantiated under `parent` and cached as used.
    virtual Engine::GameObject* LoadGameObject(const std::string& resKey, Engine::Transform* parent);
    virtual void LoadGameObject(const std::string& resKey, Engine::Transform* parent, LoadType loadType,
                                ObjectCallback callback);
    virtual void LoadGameObjectNoParent(const std::string& resKey, LoadType loadType,
                                        ObjectCallback callback);
    // Whole archives. LoadAB returns the progress record on the asynchronous road.
    virtual std::shared_ptr<Progress<BundlePtr>> LoadAB(const std::string& resKey, LoadType loadType,
                                                        AssetBundleMgr::BundleCallback callback);
    virtual void LoadAll(const std::string& resKey, LoadType loadType, std::function<void()> callback);
    // A sound clip of kind "audio" (the version tag removed in the callback form).
    virtual std::shared_ptr<Engine::AudioClip> LoadAudioClip(const std::string& resKey);
    virtual void LoadAudioClip(const std::string& resKey, LoadType loadType,
                               TypedCallback<Engine::AudioClip> callback);
    // Always synchronous: the archive with all its assets cached; the callback gets its record.
    virtual void LoadAtlas(const std::string& resKey, AssetBundleMgr::RecordCallback callback);
    // The sprite `name` of the atlas `resKey`; null when the atlas did not load during the call.
    virtual std::shared_ptr<Engine::Sprite> LoadAtlasSprite(const std::string& resKey,
                                                            const std::string& name);
    // A sprite asset, or with "atlas-key:sprite" a sprite of an atlas.
    virtual std::shared_ptr<Engine::Sprite> LoadSprite(const std::string& resKey);
    virtual void LoadSprite(const std::string& resKey, LoadType loadType,
                            TypedCallback<Engine::Sprite> callback);
    virtual std::shared_ptr<Engine::Texture> LoadTex(const std::string& resKey);
    virtual void LoadTex(const std::string& resKey, LoadType loadType,
                         TypedCallback<Engine::Texture> callback);
    virtual std::shared_ptr<Engine::Texture2D> LoadTex2D(const std::string& resKey);
    virtual void LoadTex2D(const std::string& resKey, LoadType loadType,
                           TypedCallback<Engine::Texture2D> callback);
    virtual std::shared_ptr<Engine::Material> LoadMat(const std::string& resKey);
    virtual void LoadMat(const std::string& resKey, LoadType loadType,
                         TypedCallback<Engine::Material> callback);
    virtual std::shared_ptr<Engine::TextAsset> LoadTextAsset(const std::string& resKey, float size,
                                                             bool disposable);
    virtual void LoadTextAsset(const std::string& resKey, LoadType loadType,
                               TypedCallback<Engine::TextAsset> callback);
    // Forwards to the archive manager's LoadEfFromExtraAB.
    void LoadEffectAsset(const std::string& abPath, const std::string& prefabName, Engine::Transform* parent,
                         std::function<void(Engine::GameObject*)> callback);
    static std::shared_ptr<Engine::Sprite> TextureToSprite(std::shared_ptr<Engine::Texture> tex,
                                                           Engine::Vector2 pivot);
    static std::shared_ptr<Engine::RenderTexture> CreateRenderTexture(int width, int height, int depth);
    // Engine-wide release of assets nothing references.
    virtual void UnloadUnusedAssets() {}
    virtual void CollectGC() {}
    void SetLoadEnable(bool) {}
    // The bytes of the script text asset under `resKey` (accounted at 0.01 MB,
    // kept), after which the asset itself is unloaded; none when it is missing.
    std::optional<std::string> ReadLua(const std::string& resKey);
    // A sprite key "Group.Archive.Atlas:sprite": the atlas key (the text before
    // the first ":") and the sprite name. False without a ":" or when the atlas
    // key has fewer than three parts.
    static bool SplitSpriteKey(const std::string& key, std::string& atlasKey, std::string& spriteName);
    // The weighted unload pass with the whole memory count as the target.
    void UnloadAssets();

    // The folder clears (resources/clearing/FolderClearing, where the rules
    // live): deletes the installed manifest, then empties the installed "Art"
    // and "Lua" folders on the worker behind the busy indicator; `callback`
    // runs on the main thread once both are done.
    static void ClearHotUpdate(std::function<void()> callback = {});
    // Empties the folder (when it exists) or each existing folder of `paths`
    // on the worker (the folders themselves stay); without `withHotupdate`,
    // sub-folders whose name holds "Art" or "Lua" are kept. `callback` runs on
    // the main thread.
    static void ClearFolder(const std::string& path, bool withHotupdate, std::function<void()> callback);
    static void ClearFolder(std::vector<std::string> paths, bool withHotupdate,
                            std::function<void()> callback);
    // Empties the downloaded archives of this platform ("WebAb/<platform>").
    static void ClearGameAsset(std::function<void()> callback = {});

    // --- web loads: the web cache's requests, the callback called at most once ---
    template <typename T>
    using WebCallback = std::function<void(T)>;
    // Ignored (no load, no callback) for a path ending ".txt" or ".json".
    void LoadWebTexture(const std::string& http, const std::string& path, const std::string& md5,
                        const std::string& ver, WebCallback<std::shared_ptr<Engine::Texture2D>> sucCallback,
                        bool onlyDownload = false, const std::string& mixName = "", bool showErr = true,
                        bool openReadWrite = false, int32_t maxRetryNum = 0);
    // Ignored (no load, no callback) for a path ending ".txt" or ".json".
    void LoadWebSprite(const std::string& http, const std::string& path, const std::string& md5,
                       const std::string& ver, WebCallback<std::shared_ptr<Engine::Sprite>> sucCallback,
                       bool onlyDownload = false, const std::string& mixName = "", bool showErr = true,
                       int32_t maxRetryNum = 0);
    void LoadWebTextAsset(const std::string& http, const std::string& path, const std::string& md5,
                          const std::string& ver, WebCallback<std::shared_ptr<Engine::TextAsset>> sucCallback,
                          bool onlyDownload = false, const std::string& mixName = "", bool showErr = true,
                          int32_t maxRetryNum = 0);
    void LoadWebText(const std::string& http, const std::string& path, const std::string& md5,
                     const std::string& ver, WebCallback<std::optional<std::string>> sucCallback,
                     bool onlyDownload = false, const std::string& mixName = "", bool showErr = true,
                     int32_t maxRetryNum = 0);
    void LoadWebBytes(const std::string& http, const std::string& path, const std::string& md5,
                      const std::string& ver, WebCallback<WebBytes> sucCallback, bool onlyDownload = false,
                      const std::string& mixName = "", bool showErr = true, int32_t maxRetryNum = 0);
    void LoadWebJson(const std::string& http, const std::string& path, const std::string& md5,
                     const std::string& ver, WebCallback<WebJson> sucCallback, bool onlyDownload = false,
                     const std::string& mixName = "", bool showErr = true, int32_t maxRetryNum = 0);
    void LoadWebAudioClip(const std::string& http, const std::string& path, const std::string& md5,
                          const std::string& ver, WebCallback<std::shared_ptr<Engine::AudioClip>> sucCallback,
                          bool onlyDownload = false, const std::string& mixName = "", bool showErr = true,
                          int32_t maxRetryNum = 0);
    // The zip pack's unpacked file list; `mixName` is not used, nothing is
    // unpacked without the network or the package's copy (`resKey`).
    void LoadWebZip(const std::string& http, const std::string& path, const std::string& md5,
                    const std::string& ver, WebCallback<std::optional<std::vector<std::string>>> sucCallback,
                    bool onlyDownload = false, const std::string& mixName = "", bool showErr = true,
                    const std::string& resKey = "", int32_t maxRetryNum = 0);

    // --- archive downloads ---
    // Downloads the archive at content base + `url` (the resource server; in
    // test builds with the audit switch on, AppConfig::AUDIT_CDN_HOST) into `localPath` (empty,
    // or not ending in the archive's name: "WebAb/<platform>/<group>/<archive>"
    // from the URL's segments, refused unless it lies there), registers it
    // under its base name and calls `sucCallback` once. An archive registered
    // and present, or already downloaded, calls back at once; nothing happens
    // while the web cache is paused; a failed download never calls back.
    virtual void DownloadAssetBundle(std::string url, const std::string& md5, int64_t size,
                                     std::string localPath, std::function<void()> sucCallback,
                                     bool showErr = true, int32_t maxRetryNum = 0);
    // Registers member `name` of the downloaded archive named by `url`'s last
    // segment, with 30 × `size` as its size.
    virtual void AddABChildData(std::string url, const std::string& name, int64_t size);
    // Downloads an effect archive into "WebAb/<platform>/<last segment>"
    // (refused unless it lies there) unless it is complete, then calls
    // `sucCallback`. The archive is not registered.
    virtual void DownloadEffectBundle(const std::string& url, const std::string& md5, int64_t size,
                                      std::function<void()> sucCallback, bool showErr = true);

    // --- web clearing ---
    // Deletes the web content folder and, with `withClearGameAsset`, the
    // downloaded archives' sub-folders, on the worker (busy window up, cache
    // paused, downloads cancelled); then disposes the loaded downloaded
    // archives and empties the web cache. `callback` on the main thread
    // afterwards, or at once without a web content folder.
    void ClearWebRes(bool withClearGameAsset = true, std::function<void()> callback = {});
    // Empties one book's folders under "WebRes" and "WebAb", then disposes
    // the loaded downloaded archives and empties the web cache; an empty id
    // calls back at once.
    void ClearBook(const std::string& bookId, std::function<void()> callback = {});

    // Cancels every queued and running download / those that may show an error prompt.
    void ClearDownloaders() {
        if (httpLoaderMgr)
            httpLoaderMgr->ClearDownload();
    }
    void ClearShowErrorDownloaders() {
        if (httpLoaderMgr)
            httpLoaderMgr->ClearShowErrorDownload();
    }

    // Deletes every entry directly inside the data root's "GameArchive" whose
    // own name contains `uuid`; an empty uuid does nothing. Synchronous.
    static void ClearGameArchive(const std::string& uuid);
    // Deletes the data root's "WebRes" and "WebAb" folders. Synchronous.
    static void DeleteAllRes();
    // The last path segment of `url` (which is shortened to the text before
    // it); empty, with `url` left alone, when it holds no "/".
    static std::string GetSubName(std::string& url);
    // The name a downloaded archive is registered under: the last segment,
    // its version tag removed, and the text after its last "]" (a "]" at the
    // start stays).
    static std::string DownloadBaseName(std::string& url);

  protected:
    // The callback typed loads: the version tag is removed, the asset comes
    // by callback, its manifest size is accounted.
    template <typename A>
    void Load(const std::string& resKey, LoadType loadType,
              std::function<void(std::shared_ptr<A>, float)> callback, bool stripVersion = true);
    // The synchronous typed loads that account the member size.
    template <typename A>
    std::shared_ptr<A> LoadCounted(const std::string& resKey, float size);

  private:
    bool WebPaused() const;
    bool IsDownLoaded(std::string& localPath, const std::string& md5, int64_t& fileLength);
    // The archive manager's record of a downloaded archive under its base name.
    void RegisterDownload(const std::string& name, const std::string& localPath, const std::string& md5);
    // Disposes the loaded downloaded archives and empties the web cache.
    static void DisposWebContent(const Engine::Ref<AssetBundleMgr>& bundles);
    void LoadObjectCore(const std::string& resKey, Engine::Transform* parent, bool withParent,
                        LoadType loadType, ObjectCallback callback);
    std::shared_ptr<IInstanceAsset> Instantiate(const std::string& resKey,
                                                const Engine::GameObjectTemplate& tmpl,
                                                Engine::Transform* parent, Engine::GameObject*& object);
};

// A callback that runs at most once: the first call forgets it.
template <typename T>
std::function<void(T)> CallOnce(std::function<void(T)> callback) {
    auto held = std::make_shared<std::function<void(T)>>(std::move(callback));
    return [held](T value) {
        if (auto call = std::exchange(*held, {}))
            call(std::move(value));
    };
}

template <typename A>
void ResManager::Load(const std::string& resKey, LoadType loadType,
                      std::function<void(std::shared_ptr<A>, float)> callback, bool stripVersion) {
    const std::string key = stripVersion ? UtilTool::RemoveVersion(resKey) : resKey;
    if (!bundleMgr) {
        if (callback)
            callback(nullptr, 0);
        return;
    }
    AssetBundleMgr* mgr = bundleMgr.Get();
    std::function<void(std::shared_ptr<A>)> inner = [this, mgr, key, callback](std::shared_ptr<A> asset) {
        const float size = mgr->GetSize(key);
        memoryUsed += size;
        if (callback)
            callback(std::move(asset), size);
    };
    if (loadType == LoadType::Asyn)
        mgr->AsynLoadAsset<A>(key, std::move(inner));
    else
        mgr->SyncLoadAsset<A>(key, std::move(inner));
}

template <typename A>
std::shared_ptr<A> ResManager::LoadCounted(const std::string& resKey, float size) {
    if (!bundleMgr)
        return nullptr;
    auto asset = bundleMgr->LoadAsset<A>(resKey, size, true);
    memoryUsed += bundleMgr->GetSize(resKey);
    return asset;
}

}  // namespace TesselFrameWork
