/*
 * Gives other code access to the current map manager, web cache and downloader without passing
 * them around. Each constructor stores its object in a file-level pointer, Current returns that
 * pointer, and the destructor clears it, so callers must expect null before creation and after
 * destruction. The map manager also feeds its scene name and loading flag to AppConfig. The web
 * cache's load functions here are inert defaults.
 */
#include "resources/loading/SharedLoadingState.h"

#include "core/config/AppConfig.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/download/HttpServices.h"

namespace TesselFrameWork {

namespace {
// The map manager AppConfig reads; the most recently made one.
MapManagerFields* gCurrent = nullptr;
WebTextrueMgrFields* gWebCache = nullptr;
DownLoaderMgrFields* gDownloader = nullptr;
}  // namespace

// This and the following loaders ignore their arguments, return null and never call the callback,
// so a caller that waits for either gets no sign of completion.
WebTextrueMgrFields::WebProgress WebTextrueMgrFields::Load(
    const std::string&, const std::string&, const std::string&, const std::string&, bool,
    std::function<void(std::shared_ptr<Engine::Texture2D>)>, bool, const std::string&, bool, int32_t) {
    return nullptr;
}
WebTextrueMgrFields::WebProgress WebTextrueMgrFields::LoadSprite(
    const std::string&, const std::string&, const std::string&, const std::string&,
    std::function<void(std::shared_ptr<Engine::Sprite>)>, bool, const std::string&, bool, int32_t) {
    return nullptr;
}
WebTextrueMgrFields::WebProgress WebTextrueMgrFields::LoadText(
    const std::string&, const std::string&, const std::string&, const std::string&,
    std::function<void(std::optional<std::string>)>, bool, const std::string&, bool, int32_t) {
    return nullptr;
}
WebTextrueMgrFields::WebProgress WebTextrueMgrFields::LoadTextAsset(
    const std::string&, const std::string&, const std::string&, const std::string&,
    std::function<void(std::shared_ptr<Engine::TextAsset>)>, bool, const std::string&, bool, int32_t) {
    return nullptr;
}
WebTextrueMgrFields::WebProgress WebTextrueMgrFields::LoadBytes(const std::string&, const std::string&,
                                                                const std::string&, const std::string&,
                                                                std::function<void(WebBytes)>, bool,
                                                                const std::string&, bool, int32_t) {
    return nullptr;
}
WebTextrueMgrFields::WebProgress WebTextrueMgrFields::LoadSpineJson(const std::string&, const std::string&,
                                                                    const std::string&, const std::string&,
                                                                    std::function<void(WebJson)>, bool,
                                                                    const std::string&, bool, int32_t) {
    return nullptr;
}
WebTextrueMgrFields::WebProgress WebTextrueMgrFields::LoadAudioClip(
    const std::string&, const std::string&, const std::string&, const std::string&,
    std::function<void(std::shared_ptr<Engine::AudioClip>)>, bool, const std::string&, bool, int32_t) {
    return nullptr;
}
// Has no return value either, so nothing tells the caller that no files were loaded.
void WebTextrueMgrFields::LoadZipFiles(const std::string&, const std::string&, const std::string&,
                                       const std::string&,
                                       std::function<void(std::optional<std::vector<std::string>>)>, bool,
                                       bool, bool, const std::string&, int32_t) {}

// The path and length are non-const references passed straight on, so callers should supply
// variables of their own that may change.
bool WebTextrueMgrFields::IsDownLoad(std::string& localPath, const std::string& md5, int64_t& fileLength,
                                     bool realPath) {
    return DownLoaderMgr::IsDownLoad(localPath, md5, fileLength, realPath);
}

DownLoaderMgrFields::DownLoaderMgrFields() {
    gDownloader = this;
}

DownLoaderMgrFields::~DownLoaderMgrFields() {
    // Clears the pointer only if it still names this object. If B is created after A, destroying A
    // leaves B current; destroying B first leaves null, and A does not become current again.
    if (gDownloader == this)
        gDownloader = nullptr;
}

DownLoaderMgrFields* DownLoaderMgrFields::Current() {
    return gDownloader;
}

MapManagerFields::MapManagerFields() {
    // Set in the base constructor, so Current already returns this object while the derived
    // class's own members are not yet built.
    gCurrent = this;
    // The lambda captures nothing and looks at gCurrent on each call. It therefore stays valid
    // after the manager is destroyed and then reports the entrance scene with loading off.
    AppConfig::SetSceneSource([] {
        return gCurrent ? AppConfig::SceneFacts{gCurrent->mapName, gCurrent->isLoading}
                        : AppConfig::SceneFacts{SceneNames::kEntrance, false};
    });
}

const MapManagerFields* MapManagerFields::Current() {
    return gCurrent;
}

WebTextrueMgrFields::WebTextrueMgrFields() {
    gWebCache = this;
}

WebTextrueMgrFields::~WebTextrueMgrFields() {
    // During a replacement the new cache may register before the old one goes; this test keeps the
    // old destructor from unregistering it.
    if (gWebCache == this) {
        gWebCache = nullptr;
    }
}

WebTextrueMgrFields* WebTextrueMgrFields::Current() {
    return gWebCache;
}

MapManagerFields::~MapManagerFields() {
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

// Does nothing when no HTTP services are installed, so a restart can call it at any stage.
void HttpToolFields::DisposeAllReq() {
    if (HttpServices* http = HttpServices::Installed())
        http->DisposeAllRequests();
}

}  // namespace TesselFrameWork
