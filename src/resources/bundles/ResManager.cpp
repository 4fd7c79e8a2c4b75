/*
 * Serves game code with objects and assets by key, with web content by address, and with archive
 * downloads and folder clearing. Scene objects come from a cached idle instance when there is one,
 * otherwise from a template that Instantiate turns into an object, registers as in use and counts
 * in memoryUsed. Web requests are forwarded to the cache that Init looks up. Archive downloads
 * have their target path checked, then the copy on disk, and only then become a job for the
 * scheduler, whose completion writes the MD5 record. Clearing deletes files first and afterwards
 * drops the loaded web content from memory.
 */
#include "resources/bundles/ResManager.h"

#include <filesystem>
#include <memory>

#include "core/config/AppConfig.h"
#include "core/config/ConfigSetting.h"
#include "core/paths/SafePath.h"
#include "core/root/GameCenter.h"
#include "core/script/ViewManagerFace.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/clearing/FolderClearing.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/files/FileTool.h"

namespace TesselFrameWork {

// finishCallback runs only through the archive manager's own start-up, so bundleMgr has to be set
// before this call.
void ResManager::Init(std::function<void()> finishCallback) {
    // The cache and the scheduler live on the root object, beside the archive
    // manager. The cache is the web cache layer's to make (its wake-up step);
    // the scheduler is made here when none lives.
    Engine::GameObject* root = nullptr;
    if (bundleMgr)
        root = bundleMgr->gameObject();
    else if (GameCenter* center = GameCenter::Existing())
        root = center->gameObject();
    textrueMgr = WebTextrueMgrFields::Current();
    // Both handles are filled before the archive manager starts, so they are in place whenever its
    // finish callback runs.
    httpLoaderMgr = DownLoaderMgr::Find(root);
    if (bundleMgr)
        bundleMgr->Init(std::move(finishCallback));
}

void ResManager::update() {
    if (textrueMgr)
        textrueMgr->update();
    // The counter stands first in the condition, so it is ticked on each update even while there
    // is no cache to unload.
    if (TickClearCounter() && textrueMgr)
        textrueMgr->UnloadAssets(false);
}

// A cached instance is shown under the parent and returned without touching the template.
// Otherwise the template is loaded within the call, and null means it was missing or could not be
// instantiated.
Engine::GameObject* ResManager::LoadGameObject(const std::string& resKey, Engine::Transform* parent) {
    if (!bundleMgr)
        return nullptr;
    if (auto cached = bundleMgr->GetInstance(resKey); cached && cached->asset()) {
        cached->Show(parent);
        return cached->asset();
    }
    auto tmpl = bundleMgr->LoadAsset<Engine::GameObjectTemplate>(resKey, 0, true);
    if (!tmpl)
        return nullptr;
    Engine::GameObject* object = nullptr;
    Instantiate(resKey, *tmpl, parent, object);
    return object;
}

void ResManager::LoadGameObject(const std::string& resKey, Engine::Transform* parent, LoadType loadType,
                                ObjectCallback callback) {
    // The flag true makes the parent a requirement: if the template has to be loaded and the
    // parent is null by then, the callback receives nothing.
    LoadObjectCore(resKey, parent, true, loadType, std::move(callback));
}

void ResManager::LoadGameObjectNoParent(const std::string& resKey, LoadType loadType,
                                        ObjectCallback callback) {
    // The flag false separates a wish for no parent from a parent destroyed in the meantime, since
    // a null pointer alone could not tell the two apart.
    LoadObjectCore(resKey, nullptr, false, loadType, std::move(callback));
}

void ResManager::LoadObjectCore(const std::string& resKey, Engine::Transform* parent, bool withParent,
                                LoadType loadType, ObjectCallback callback) {
    // Every failure hands over none (both), so that a caller waiting for the instance can end its wait.
    if (!bundleMgr) {
        if (callback)
            callback(nullptr, nullptr);
        return;
    }
    // A cached instance is handed over before this method returns, even for LoadType::Asyn, so
    // callers must be ready for the callback at once.
    if (auto cached = bundleMgr->GetInstance(resKey)) {
        if (withParent)
            cached->Show(parent);
        else
            cached->Show();
        if (callback)
            callback(cached->asset(), cached);
        return;
    }
    // The parent may be destroyed before an asynchronous template arrives.
    Engine::Ref<Engine::Transform> parentRef(parent);
    // One closure serves both load types. It may run frames later, so it copies the key and the
    // callback. This manager is captured as a plain pointer and must outlive the loads in flight.
    auto made = [this, resKey, parentRef, withParent,
                 callback](std::shared_ptr<Engine::GameObjectTemplate> tmpl) {
        if (!tmpl) {
            if (callback)
                callback(nullptr, nullptr);
            return;
        }
        // The test stands before Instantiate, which would otherwise be given a null parent and
        // make an object outside the place asked for.
        if (withParent && !parentRef) {
            Engine::Logger::Instance().Warning("ResManager: the parent of " + resKey +
                                               " went before it loaded");
            if (callback)
                callback(nullptr, nullptr);
            return;
        }
        Engine::GameObject* object = nullptr;
        auto record = Instantiate(resKey, *tmpl, withParent ? parentRef.Get() : nullptr, object);
        if (callback)
            callback(object, record);
    };
    if (loadType == LoadType::Asyn)
        bundleMgr->AsynLoadAsset<Engine::GameObjectTemplate>(resKey, std::move(made));
    else
        bundleMgr->SyncLoadAsset<Engine::GameObjectTemplate>(resKey, std::move(made));
}

// The object goes out by reference and its record by return value. When the template yields no
// object, both are null and nothing is cached or counted.
std::shared_ptr<IInstanceAsset> ResManager::Instantiate(const std::string& resKey,
                                                        const Engine::GameObjectTemplate& tmpl,
                                                        Engine::Transform* parent,
                                                        Engine::GameObject*& object) {
    object = tmpl.Instantiate(parent);
    if (!object)
        return nullptr;
    bundleMgr->ReplaceShader(object);
    // Marking the instance as in use at once keeps GetInstance from handing the same object to a
    // second caller.
    auto record = bundleMgr->CachInstance(resKey, object, true);
    // The size is added when an object is made. Reuse of a cached instance does not pass here, so
    // it is not counted twice.
    memoryUsed += record ? record->size() : 0;
    return record;
}

// Only the asynchronous form has a progress record to return. A null result is therefore normal
// for a synchronous load, whose outcome arrives through the callback.
std::shared_ptr<Progress<BundlePtr>> ResManager::LoadAB(const std::string& resKey, LoadType loadType,
                                                        AssetBundleMgr::BundleCallback callback) {
    if (!bundleMgr)
        return nullptr;
    // The wrapper lets callers leave the callback empty, and it passes on the name it receives
    // beside the archive.
    auto inner = [callback](BundlePtr bundle, const std::string& name) {
        if (callback)
            callback(std::move(bundle), name);
    };
    if (loadType == LoadType::Asyn)
        return bundleMgr->AsynLoadAssetBundle(resKey, std::move(inner));
    bundleMgr->SyncLoadAssetBundle(resKey, std::move(inner));
    return nullptr;
}

void ResManager::LoadAll(const std::string& resKey, LoadType loadType, std::function<void()> callback) {
    if (!bundleMgr)
        return;
    if (loadType == LoadType::Asyn) {
        bundleMgr->AsynLoadAllAssts(resKey, [callback] {
            if (callback)
                callback();
        });
    } else {
        // The record is discarded here, so the caller learns that the load has ended but not what
        // it brought. LoadAtlas is the form that hands the record over.
        bundleMgr->SyncLoadAllAssets(resKey, [callback](ResDataPtr) {
            if (callback)
                callback();
        });
    }
}

void ResManager::LoadAtlas(const std::string& resKey, AssetBundleMgr::RecordCallback callback) {
    if (!bundleMgr) {
        if (callback)
            callback(nullptr);
        return;
    }
    bundleMgr->SyncLoadAllAssets(resKey, std::move(callback));
}

std::shared_ptr<Engine::Sprite> ResManager::LoadAtlasSprite(const std::string& resKey,
                                                            const std::string& name) {
    ResDataPtr record;
    bool called = false;
    LoadAtlas(resKey, [&](ResDataPtr data) {
        record = std::move(data);
        called = true;
    });
    if (!called || !record)
        return nullptr;
    // Get also checks the kind, so a member of that name which is not a sprite gives null, just as
    // a missing one does.
    auto asset = record->Get<Engine::SpriteAsset>(name);
    return asset ? asset->sprite() : nullptr;
}

// A colon selects the atlas road: "UI.icons.atlas:coin" loads the archive UI.icons and takes the
// sprite "coin" from it. A key without a colon names a sprite asset of its own.
std::shared_ptr<Engine::Sprite> ResManager::LoadSprite(const std::string& resKey) {
    if (resKey.find(':') != std::string::npos) {
        std::string atlasKey, spriteName;
        if (!SplitSpriteKey(resKey, atlasKey, spriteName))
            return nullptr;
        return LoadAtlasSprite(atlasKey, spriteName);
    }
    auto asset = LoadCounted<Engine::SpriteAsset>(resKey, 0.15f);
    return asset ? asset->sprite() : nullptr;
}

void ResManager::LoadSprite(const std::string& resKey, LoadType loadType,
                            TypedCallback<Engine::Sprite> callback) {
    // The loader deals in asset wrappers, so the adapter takes the sprite out. A null asset is
    // still reported, as a null sprite with the size given.
    Load<Engine::SpriteAsset>(resKey, loadType,
                              [callback](std::shared_ptr<Engine::SpriteAsset> asset, float size) {
                                  if (callback)
                                      callback(asset ? asset->sprite() : nullptr, size);
                              });
}

std::shared_ptr<Engine::AudioClip> ResManager::LoadAudioClip(const std::string& resKey) {
    auto asset = LoadCounted<Engine::AudioClipAsset>(resKey, 0);
    return asset ? asset->clip() : nullptr;
}

void ResManager::LoadAudioClip(const std::string& resKey, LoadType loadType,
                               TypedCallback<Engine::AudioClip> callback) {
    Load<Engine::AudioClipAsset>(resKey, loadType,
                                 [callback](std::shared_ptr<Engine::AudioClipAsset> asset, float size) {
                                     if (callback)
                                         callback(asset ? asset->clip() : nullptr, size);
                                 });
}

std::shared_ptr<Engine::Texture> ResManager::LoadTex(const std::string& resKey) {
    return LoadTex2D(resKey);
}

void ResManager::LoadTex(const std::string& resKey, LoadType loadType,
                         TypedCallback<Engine::Texture> callback) {
    // Plain textures take the Texture2D road, and the pointer converts to the base type when it is
    // handed on.
    LoadTex2D(resKey, loadType, [callback](std::shared_ptr<Engine::Texture2D> texture, float size) {
        if (callback)
            callback(std::move(texture), size);
    });
}

std::shared_ptr<Engine::Texture2D> ResManager::LoadTex2D(const std::string& resKey) {
    auto asset = LoadCounted<Engine::TextureAsset>(resKey, 0);
    return asset ? asset->texture() : nullptr;
}

void ResManager::LoadTex2D(const std::string& resKey, LoadType loadType,
                           TypedCallback<Engine::Texture2D> callback) {
    Load<Engine::TextureAsset>(resKey, loadType,
                               [callback](std::shared_ptr<Engine::TextureAsset> asset, float size) {
                                   if (callback)
                                       callback(asset ? asset->texture() : nullptr, size);
                               });
}

std::shared_ptr<Engine::Material> ResManager::LoadMat(const std::string& resKey) {
    auto asset = LoadCounted<Engine::MaterialAsset>(resKey, 0);
    return asset ? asset->material() : nullptr;
}

void ResManager::LoadMat(const std::string& resKey, LoadType loadType,
                         TypedCallback<Engine::Material> callback) {
    // Materials keep the key as given (no version tag is removed).
    Load<Engine::MaterialAsset>(
        resKey, loadType,
        [callback](std::shared_ptr<Engine::MaterialAsset> asset, float size) {
            if (callback)
                callback(asset ? asset->material() : nullptr, size);
        },
        false);
}

std::shared_ptr<Engine::TextAsset> ResManager::LoadTextAsset(const std::string& resKey, float size,
                                                             bool disposable) {
    return bundleMgr ? bundleMgr->LoadAsset<Engine::TextAsset>(resKey, size, disposable) : nullptr;
}

void ResManager::LoadTextAsset(const std::string& resKey, LoadType loadType,
                               TypedCallback<Engine::TextAsset> callback) {
    Load<Engine::TextAsset>(resKey, loadType, std::move(callback));
}

void ResManager::LoadEffectAsset(const std::string& abPath, const std::string& prefabName,
                                 Engine::Transform* parent,
                                 std::function<void(Engine::GameObject*)> callback) {
    if (bundleMgr)
        bundleMgr->LoadEfFromExtraAB(abPath, prefabName, parent, std::move(callback));
}

std::shared_ptr<Engine::Sprite> ResManager::TextureToSprite(std::shared_ptr<Engine::Texture> tex,
                                                            Engine::Vector2 pivot) {
    if (!tex)
        return nullptr;
    // The rectangle, the whole texture in pixels, is computed in its own statement because the
    // next one moves tex away.
    const Engine::Rect rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height()));
    return Engine::Sprite::Create(std::move(tex), rect, pivot, 100, 0, Engine::SpriteMeshType::FullRect);
}

std::shared_ptr<Engine::RenderTexture> ResManager::CreateRenderTexture(int width, int height, int depth) {
    return Engine::RenderTexture::Create(width, height, depth);
}

// An absent script gives no value, which keeps it apart from a script that is present but empty.
// The asset is loaded as not disposable.
std::optional<std::string> ResManager::ReadLua(const std::string& resKey) {
    auto asset = LoadTextAsset(resKey, 0.01f, false);
    if (!asset)
        return std::nullopt;
    // The bytes are copied before the asset is unloaded, so the result does not depend on it.
    std::string bytes = asset->bytes();
    asset->Unload();
    return bytes;
}

// "UI.icons.atlas:coin" gives "UI.icons.atlas" and "coin", while "UI.icons:coin" is refused
// because its key has only two parts. The first colon splits, so later ones stay in the sprite
// name. The outputs are written only on success.
bool ResManager::SplitSpriteKey(const std::string& key, std::string& atlasKey, std::string& spriteName) {
    const size_t colon = key.find(':');
    if (colon == std::string::npos)
        return false;
    const std::vector<std::string>* parts = AssetBundleMgr::SplitNames(key.substr(0, colon));
    if (!parts || parts->size() < 3)
        return false;
    atlasKey = key.substr(0, colon);
    spriteName = key.substr(colon + 1);
    return true;
}

void ResManager::UnloadAssets() {
    // A count below zero leaves nothing to ask for.
    if (memoryUsed < 0)
        return;
    // The whole count is passed as the target, and what the archive manager reports as freed is
    // taken off: 120 with 45 freed leaves 75.
    memoryUsed -= bundleMgr ? bundleMgr->UnloadAssets(memoryUsed) : 0;
}

void ResManager::ClearHotUpdate(std::function<void()> callback) {
    FolderClearing::ClearHotUpdate(std::move(callback));
}

void ResManager::ClearFolder(const std::string& path, bool withHotupdate, std::function<void()> callback) {
    FolderClearing::ClearFolder(path, withHotupdate, std::move(callback));
}

void ResManager::ClearFolder(std::vector<std::string> paths, bool withHotupdate,
                             std::function<void()> callback) {
    FolderClearing::ClearFolder(std::move(paths), withHotupdate, std::move(callback));
}

void ResManager::ClearGameAsset(std::function<void()> callback) {
    FolderClearing::ClearGameAsset(std::move(callback));
}

void ResManager::ClearGameArchive(const std::string& uuid) {
    // An empty text is found in every name, so without this return the whole folder would be
    // emptied.
    if (uuid.empty())
        return;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(UtilTool::AppAssetPath()) / "GameArchive";
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    // The matches are collected first, so that no entry is removed while the directory is still
    // being walked.
    std::vector<fs::path> doomed;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // The entry's own name is tested, so a data root whose path holds the
        // uuid text does not take every entry with it.
        if (entry.path().filename().string().find(uuid) != std::string::npos)
            doomed.push_back(entry.path());
    }
    for (const auto& path : doomed) {
        // The error code form does not throw for a file system failure, so one entry that cannot
        // be deleted is logged and the rest are still tried.
        fs::remove_all(path, ec);
        if (ec)
            Engine::Logger::Instance().Error("ResManager: deleting " + path.generic_string() +
                                             " failed: " + ec.message());
    }
}

// Only the folders on disk are deleted, for all platforms at once. Loaded archives and the web
// cache are not told, as they are by ClearWebRes.
void ResManager::DeleteAllRes() {
    for (const char* folder : {"/WebRes/", "/WebAb/"}) {
        const std::string path = UtilTool::AppAssetPath() + folder;
        if (FileTool::IsExsitDirectory(path))
            FileTool::DeleteFolder(path);
    }
}

// Cuts the last segment off url in place, so repeated calls climb the path: "a/b/c" gives "c" and
// leaves "a/b", and the next call gives "b". Without a slash the result is empty and url stays
// unchanged.
std::string ResManager::GetSubName(std::string& url) {
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos)
        return {};
    std::string name = url.substr(slash + 1);
    url.resize(slash);
    return name;
}

// Shortens url as GetSubName does, and DownloadAssetBundle builds on that. After version removal,
// the text behind the last "]" is kept, so "[x]hero" gives "hero".
std::string ResManager::DownloadBaseName(std::string& url) {
    std::string name = UtilTool::RemoveVersion(GetSubName(url));
    const size_t bracket = name.rfind(']');
    // A bracket in first position is not treated as the end of a prefix, so "]hero" stays whole.
    if (bracket != std::string::npos && bracket > 0)
        name = name.substr(bracket + 1);
    return name;
}

namespace {

void Slashes(std::string& path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length test must come first, because the subtraction is unsigned and would wrap when the
    // tail is longer than the text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The download folder of this platform's archives, "<data root>/WebAb/<platform>/"
// + `relative` (backslashes turned into "/"), when `relative` names a file
// strictly below it: no empty, "." or ".." segment, no absolute part, and the
// result (links followed) still under "WebAb". Otherwise none, logged.
std::optional<std::string> WebAbFile(std::string relative) {
    // Backslashes are turned first, so the checks below see one kind of separator.
    Slashes(relative);
    const RelativePath normal = SafePath::NormalizeRelative(relative);
    const std::string root = UtilTool::AppAssetPath() + "/WebAb/";
    // Requiring the text to equal its normal form refuses an irregular path instead of quietly
    // rewriting it to another place.
    if (!relative.empty() && normal.ok() && normal.text == relative &&
        SafePath::ResolveUnder(root, UtilTool::AppPlatform() + "/" + relative)) {
        std::string path = UtilTool::GetWebABPath(relative, "", false);
        // GetWebABPath builds a new text, so the separators have to be unified once more.
        Slashes(path);
        return path;
    }
    Engine::Logger::Instance().Error("ResManager: download path refused (outside WebAb): " + relative);
    return std::nullopt;
}

}  // namespace

namespace {
bool NotAPicture(const std::string& path) {
    return EndsWith(path, ".txt") || EndsWith(path, ".json");
}
}  // namespace

void ResManager::LoadWebTexture(const std::string& http, const std::string& path, const std::string& md5,
                                const std::string& ver,
                                WebCallback<std::shared_ptr<Engine::Texture2D>> sucCallback,
                                bool onlyDownload, const std::string& mixName, bool showErr,
                                bool openReadWrite, int32_t maxRetryNum) {
    // Without a cache, or for a text or JSON path, the request is dropped and the callback does
    // not run.
    if (!textrueMgr || NotAPicture(path))
        return;
    // The path is the second parameter here but the fourth for the cache, behind md5 and ver. All
    // of them are strings, so a swap would compile unnoticed.
    textrueMgr->Load(http, md5, ver, path, openReadWrite, CallOnce(std::move(sucCallback)), onlyDownload,
                     mixName, showErr, maxRetryNum);
}

void ResManager::LoadWebSprite(const std::string& http, const std::string& path, const std::string& md5,
                               const std::string& ver,
                               WebCallback<std::shared_ptr<Engine::Sprite>> sucCallback, bool onlyDownload,
                               const std::string& mixName, bool showErr, int32_t maxRetryNum) {
    if (!textrueMgr || NotAPicture(path))
        return;
    textrueMgr->LoadSprite(http, md5, ver, path, CallOnce(std::move(sucCallback)), onlyDownload, mixName,
                           showErr, maxRetryNum);
}

void ResManager::LoadWebTextAsset(const std::string& http, const std::string& path, const std::string& md5,
                                  const std::string& ver,
                                  WebCallback<std::shared_ptr<Engine::TextAsset>> sucCallback,
                                  bool onlyDownload, const std::string& mixName, bool showErr,
                                  int32_t maxRetryNum) {
    // Text loads have no suffix test, since the suffixes refused for pictures are ordinary ones
    // here.
    if (textrueMgr)
        textrueMgr->LoadTextAsset(http, md5, ver, path, CallOnce(std::move(sucCallback)), onlyDownload,
                                  mixName, showErr, maxRetryNum);
}

void ResManager::LoadWebText(const std::string& http, const std::string& path, const std::string& md5,
                             const std::string& ver, WebCallback<std::optional<std::string>> sucCallback,
                             bool onlyDownload, const std::string& mixName, bool showErr,
                             int32_t maxRetryNum) {
    if (textrueMgr)
        textrueMgr->LoadText(http, md5, ver, path, CallOnce(std::move(sucCallback)), onlyDownload, mixName,
                             showErr, maxRetryNum);
}

void ResManager::LoadWebBytes(const std::string& http, const std::string& path, const std::string& md5,
                              const std::string& ver, WebCallback<WebBytes> sucCallback, bool onlyDownload,
                              const std::string& mixName, bool showErr, int32_t maxRetryNum) {
    if (textrueMgr)
        textrueMgr->LoadBytes(http, md5, ver, path, CallOnce(std::move(sucCallback)), onlyDownload, mixName,
                              showErr, maxRetryNum);
}

void ResManager::LoadWebJson(const std::string& http, const std::string& path, const std::string& md5,
                             const std::string& ver, WebCallback<WebJson> sucCallback, bool onlyDownload,
                             const std::string& mixName, bool showErr, int32_t maxRetryNum) {
    if (textrueMgr)
        textrueMgr->LoadSpineJson(http, md5, ver, path, CallOnce(std::move(sucCallback)), onlyDownload,
                                  mixName, showErr, maxRetryNum);
}

void ResManager::LoadWebAudioClip(const std::string& http, const std::string& path, const std::string& md5,
                                  const std::string& ver,
                                  WebCallback<std::shared_ptr<Engine::AudioClip>> sucCallback,
                                  bool onlyDownload, const std::string& mixName, bool showErr,
                                  int32_t maxRetryNum) {
    if (textrueMgr)
        textrueMgr->LoadAudioClip(http, md5, ver, path, CallOnce(std::move(sucCallback)), onlyDownload,
                                  mixName, showErr, maxRetryNum);
}

void ResManager::LoadWebZip(const std::string& http, const std::string& path, const std::string& md5,
                            const std::string& ver,
                            WebCallback<std::optional<std::vector<std::string>>> sucCallback,
                            bool onlyDownload, const std::string& /*mixName*/, bool showErr,
                            const std::string& resKey, int32_t maxRetryNum) {
    if (textrueMgr)
        textrueMgr->LoadZipFiles(http, md5, ver, path, CallOnce(std::move(sucCallback)), onlyDownload,
                                 showErr, false, resKey, maxRetryNum);
}

bool ResManager::WebPaused() const {
    // Until a cache handle is held, the static state answers, so a pause is respected before Init
    // as well.
    return textrueMgr ? textrueMgr->parseLoad : WebTextrueMgrFields::Paused();
}

// Path and length are passed by reference. Callers go on with both as the check leaves them, and
// the length then goes into the download job.
bool ResManager::IsDownLoaded(std::string& localPath, const std::string& md5, int64_t& fileLength) {
    if (textrueMgr)
        return textrueMgr->IsDownLoad(localPath, md5, fileLength, true);
    return DownLoaderMgr::IsDownLoad(localPath, md5, fileLength, true);
}

void ResManager::RegisterDownload(const std::string& name, const std::string& localPath,
                                  const std::string& md5) {
    if (bundleMgr)
        bundleMgr->InsertMapData(name, name, name, localPath, md5, 10240);
}

// Three roads lead to the callback: an archive already listed with its file present, a file on
// disk that passes the check and is listed now, or a queued job that succeeds. A pause, a refused
// path or a missing scheduler ends the call without it.
void ResManager::DownloadAssetBundle(std::string url, const std::string& md5, int64_t /*size*/,
                                     std::string localPath, std::function<void()> sucCallback, bool showErr,
                                     int32_t maxRetryNum) {
    if (WebPaused())
        return;
    const std::string base = AppConfig::IsTestPackage() && AppConfig::OFFICAL_TO_AUDIT
                                 ? std::string(AppConfig::AUDIT_CDN_HOST)
                                 : AppConfig::GetResourceServerUrl();
    // The full address must be built before DownloadBaseName shortens url, or it would lack the
    // file name.
    const std::string address = base + url;
    const std::string name = DownloadBaseName(url);
    // A given path is kept only when it ends with the archive's name. Otherwise it is rebuilt from
    // what is left of url: for "map/12/hero/file" the name has taken "file", the next two cuts
    // take "hero" and then "12", and the path is "12/hero". With too few segments the group is
    // empty and WebAbFile refuses the result.
    if (localPath.empty() || !EndsWith(localPath, name)) {
        const std::string archive = GetSubName(url);
        const std::string group = GetSubName(url);
        auto built = WebAbFile(group + "/" + archive);
        if (!built)
            return;
        localPath = *built;
    }
    // Called at most once, whichever road completes.
    auto once = std::make_shared<std::function<void()>>(std::move(sucCallback));
    auto finish = [once] {
        // The shared function is emptied before it is called, so a callback that leads back here
        // cannot run twice.
        if (auto callback = std::exchange(*once, {}))
            callback();
    };
    // The manifest entry alone is not enough, because the file may have been cleared from disk
    // since it was listed.
    if (bundleMgr && bundleMgr->IsExsitABData(name, name) && FileTool::IsExsitFile(localPath)) {
        finish();
        return;
    }
    int64_t length = 0;
    if (IsDownLoaded(localPath, md5, length)) {
        // Listing comes before the callback, so the callback can load the archive straight away.
        RegisterDownload(name, localPath, md5);
        finish();
        return;
    }
    // The handle from Init may be empty or its object gone, in which case the scheduler alive now
    // is used.
    DownLoaderMgr* scheduler = httpLoaderMgr ? httpLoaderMgr.Get() : DownLoaderMgr::Current();
    if (!scheduler) {
        Engine::Logger::Instance().Error("ResManager: no download scheduler for " + address);
        return;
    }
    // The job can end after the archive manager has gone. The handle then tests false, and the
    // listing is skipped while the MD5 record is still written.
    Engine::Ref<AssetBundleMgr> bundles = bundleMgr;
    auto job = DownLoaderMgr::DownloaderPool().PutOut();
    job->SetData(
        address, localPath, md5, length, std::make_shared<Progress<BundlePtr>>(),
        [bundles, name, localPath, md5, finish](bool downloaded) {
            // A failed download ends here, without a listing and without the callback.
            if (!downloaded)
                return;
            DownLoaderMgr::WriteMd5(localPath, md5, 1);
            if (bundles)
                bundles->InsertMapData(name, name, name, localPath, md5, 10240);
            finish();
        },
        showErr, [localPath, md5](int64_t written) { DownLoaderMgr::WriteMd5(localPath, md5, written); },
        maxRetryNum);
    scheduler->AddDownLoadQueue(job);
}

void ResManager::AddABChildData(std::string url, const std::string& name, int64_t size) {
    const std::string base = DownloadBaseName(url);
    // The base name is derived as in DownloadAssetBundle, so the member joins the entry made for
    // that download. A size of 200 is passed on as 6000.
    if (bundleMgr)
        bundleMgr->InsertMbrData(base, base, name, 30 * size);
}

// Unlike DownloadAssetBundle, this makes no manifest entry and does not look at the pause.
void ResManager::DownloadEffectBundle(const std::string& url, const std::string& md5, int64_t /*size*/,
                                      std::function<void()> sucCallback, bool showErr) {
    const std::string address = AppConfig::GetResourceServerUrl() + url;
    const size_t slash = url.rfind('/');
    // Only the last segment is used, so "effects/fire.ab" is stored as "fire.ab" directly in the
    // platform's folder, and equal file names from different folders share one path.
    auto built = WebAbFile(slash == std::string::npos ? url : url.substr(slash + 1));
    if (!built)
        return;
    std::string localPath = *built;
    int64_t length = 0;
    if (IsDownLoaded(localPath, md5, length)) {
        if (sucCallback)
            sucCallback();
        return;
    }
    DownLoaderMgr* scheduler = httpLoaderMgr ? httpLoaderMgr.Get() : DownLoaderMgr::Current();
    if (!scheduler) {
        Engine::Logger::Instance().Error("ResManager: no download scheduler for " + address);
        return;
    }
    auto job = DownLoaderMgr::DownloaderPool().PutOut();
    job->SetData(
        address, localPath, md5, length, std::make_shared<Progress<BundlePtr>>(),
        [localPath, md5, sucCallback](bool downloaded) {
            // Only a finished file gets its MD5 record, but the callback also runs after a
            // failure, so it tells the caller that the job has ended.
            if (downloaded)
                DownLoaderMgr::WriteMd5(localPath, md5, 1);
            if (sucCallback)
                sucCallback();
        },
        showErr, [localPath, md5](int64_t written) { DownLoaderMgr::WriteMd5(localPath, md5, written); }, 0);
    scheduler->AddDownLoadQueue(job);
}

// Drops what was loaded from web files, archives first and then the cache. The cache is looked up
// at the moment of the call, because this runs after the deletion and the cache may have changed
// by then.
void ResManager::DisposWebContent(const Engine::Ref<AssetBundleMgr>& bundles) {
    if (bundles)
        bundles->DisposWebAb({});
    if (WebTextrueMgrFields* cache = WebTextrueMgrFields::Current())
        cache->Dispos();
}

void ResManager::ClearWebRes(bool withClearGameAsset, std::function<void()> callback) {
    // The finishing step runs frames later: it holds the archive manager by handle.
    FolderClearing::ClearWebRes(
        withClearGameAsset, [bundles = bundleMgr] { DisposWebContent(bundles); }, std::move(callback));
}

void ResManager::ClearBook(const std::string& bookId, std::function<void()> callback) {
    // An empty id would make both paths name the whole map folder and so delete every book. The
    // request counts as done instead.
    if (bookId.empty()) {
        if (callback)
            callback();
        return;
    }
    const std::string platform = UtilTool::AppPlatform();
    std::string web = UtilTool::AppAssetPath() + "/WebRes/" + platform + "/map/" + bookId;
    std::string archives = UtilTool::AppAssetPath() + "/WebAb/" + platform + "/map/" + bookId;
    // The separators are unified before the paths are captured, because the size table below is
    // searched by exact text.
    Slashes(web);
    Slashes(archives);
    ClearFolder(std::vector<std::string>{web, archives}, false,
                [bundles = bundleMgr, web, archives, callback] {
                    // The remembered folder sizes no longer hold once the files are deleted, so
                    // they go before the callback can ask for them.
                    FileTool::dirSizeInfos().erase(web);
                    FileTool::dirSizeInfos().erase(archives);
                    DisposWebContent(bundles);
                    if (callback)
                        callback();
                });
}

}  // namespace TesselFrameWork
