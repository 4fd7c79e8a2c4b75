/*
 * Serves remote content by URL from memory, from disk or by download, and holds it within a memory
 * budget. Typed requests become one Request that goes to Real, which answers from webTexDatas,
 * starts a local load, or starts a download whose completion enters Real again; local loads end in
 * Complete, which caches some kinds and runs the callback. Work that cannot start yet waits in
 * loadQueues or unzipQueues, which update drains in small batches. Zip packs follow their own path
 * to a list of unpacked files. Awake must run first, since it sets the cache folder and the
 * limits.
 */
#include "webcache/WebTextrueMgr.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "core/paths/SafePath.h"
#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "core/script/ScriptNotice.h"
#include "core/script/ViewManagerFace.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/app/Application.h"
#include "platform/archive/Asset.h"
#include "platform/audio/AudioClip.h"
#include "platform/log/Logger.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/files/FileTool.h"
#include "resources/zip/ZipTool.h"
#include "webcache/TextureLoader.h"

namespace TesselFrameWork {

// One carrier for the result of a load, whatever its kind; a default-built one reports failure.
// Two kinds pass through it in steps: the loader fills text, and Complete turns that into
// textAsset or json.
struct WebTextrueMgr::Payload {
    std::shared_ptr<Engine::Sprite> sprite = {};
    std::shared_ptr<Engine::Texture2D> texture = {};
    std::optional<std::string> text = {};
    std::shared_ptr<Engine::TextAsset> textAsset = {};
    WebBytes bytes = {};
    WebJson json = {};
    std::shared_ptr<Engine::AudioClip> clip = {};
};

// A request kept as plain data, so that it can be copied into a queue or a download completion and
// run again later through Real.
struct WebTextrueMgr::Request {
    Kind kind = Kind::Texture;
    std::string http;
    std::string serverMd5;
    std::string serverVer;
    std::string localPath;
    bool openReadWrite = false;
    // The request macro wraps the caller's callback and tests it for empty inside the wrapper,
    // which is why the code below calls this one without a check.
    PayloadCallback callback;
    // Ends the request once the file is on disk. The callback then gets an empty payload on
    // success too, so it cannot tell success from failure.
    bool onlyDownload = false;
    std::string mixName;
    bool showErr = true;
    // Goes straight to the local file without asking whether it is complete. The download
    // completion sets it so that the second pass through Real reads the file and does not queue
    // the download again.
    bool onlyLoad = false;
    int32_t maxRetryNum = 0;
};

namespace {

// The download scheduler's answers; without one nothing is downloading.
bool Downloading(const std::string& localPath) {
    DownLoaderMgr* downloads = DownLoaderMgr::Current();
    return downloads && downloads->IsDownloading(localPath);
}

// A job from the pool handed to the scheduler; false (logged) without one.
bool AddDownload(const std::string& http, const std::string& local, const std::string& md5,
                 std::shared_ptr<IProgressData> record, std::function<void(bool)> completion, bool showErr,
                 int32_t maxRetryNum, std::function<void(int64_t)> writeFunc = {}) {
    DownLoaderMgr* downloads = DownLoaderMgr::Current();
    if (!downloads) {
        Engine::Logger::Instance().Error("WebTextrueMgr: no download scheduler for " + http);
        return false;
    }
    // Taken only after the scheduler was found, so no job leaves the pool with nobody to run it.
    auto job = DownLoaderMgr::DownloaderPool().PutOut();
    job->SetData(http, local, md5, 0, std::move(record), std::move(completion), showErr, std::move(writeFunc),
                 maxRetryNum);
    downloads->AddDownLoadQueue(job);
    return true;
}

// Searching backwards from position 0 can match at the start only, so this is a prefix test that
// does not scan the rest of the text.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The length test comes first because the unsigned subtraction would wrap for a text shorter than
// the suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A shared pointer can still be set after the engine object behind it was destroyed, so both the
// pointer and the object's own state are asked.
template <class T>
bool Live(const std::shared_ptr<T>& object) {
    return object && object->IsAlive();
}

void Log(const std::string& text) {
    Engine::Logger::Instance().Error(text);
}

DeceviceInfoManager::DecviceType DeviceClass() {
    return DeceviceInfoManager::Instance()->GetDecevieTpye();
}

// True for the two lowest device classes, which get extra unloading in UnloadAssets and DisposLow.
bool LowEnd() {
    const auto type = DeviceClass();
    return type == DeceviceInfoManager::DecviceType::LOW || type == DeceviceInfoManager::DecviceType::LOWEST;
}

// An entry's payload, whatever its kind stores (a member it does not store counts as absent).
bool EntryLive(IWebData& entry) {
    try {
        return !entry.IsDestroy();
    } catch (const NotImplementedError&) {
        return false;
    }
}

bool IsTextureEntry(const WebDataPtr& entry) {
    return dynamic_cast<WebTexData*>(entry.get()) != nullptr;
}

}  // namespace

// The first two are scratch lists that the unloading methods fill and clear again; reserving up
// front spares them from growing in the middle of a pass.
WebTextrueMgr::WebTextrueMgr() {
    m_webTexDataKeys.reserve(1000);
    m_allDatas.reserve(1000);
    spineDatas.reserve(50);
}

WebTextrueMgr::~WebTextrueMgr() = default;

// Samples are floats, so 262144 of them make 1048576 bytes, which is 1 MB. Shorter clips are
// charged at least kAudioMB.
float WebTextrueMgr::AudioMB(const Engine::AudioClip& clip) {
    const double bytes = static_cast<double>(clip.Data().size()) * sizeof(float);
    return std::max(kAudioMB, static_cast<float>(bytes / (1024.0 * 1024.0)));
}

// Gives null when no instance is current, and also when the current one is of another type behind
// the shared base.
WebTextrueMgr* WebTextrueMgr::Current() {
    return dynamic_cast<WebTextrueMgr*>(WebTextrueMgrFields::Current());
}

void WebTextrueMgr::Awake() {
    // Base folder for the GetLocalPath and GetLocalDir results, which are wrong before Awake has
    // run. Backslashes become forward slashes because the path code in this class joins and
    // searches with '/'.
    recordDir = UtilTool::AppAssetPath() + "/WebRes/" + UtilTool::AppPlatform();
    std::replace(recordDir.begin(), recordDir.end(), '\\', '/');
    ApplyDeviceLimits(DeviceClass());
    // The same device-based count goes to the live connection limit and to the scheduler's
    // default.
    const int32_t pool = DeceviceInfoManager::Instance()->CalDownloadPool();
    DownLoaderMgr::SetMaxConn(pool);
    DownLoaderMgr::DEFAULT_COUNT = pool;
}

// Sets the memory band in MB and the per-tick and parallel limits. A MIDDLE device starts
// unloading at 100 MB and aims for 20; a LOWEST one has both at 0, so UnloadAssets tries to free
// whatever is counted. A class outside the cases leaves the present limits alone.
void WebTextrueMgr::ApplyDeviceLimits(DeceviceInfoManager::DecviceType type) {
    using T = DeceviceInfoManager::DecviceType;
    switch (type) {
        case T::LOWEST:
            MIN_WEB_MEMORY_SIZE = 0, MAX_WEB_MEMORY_SIZE = 0, MAX_LOADINGCOUNT = 10, MAX_UNZIPCOUNT = 10,
            MAX_COUNT = 2;
            break;
        case T::LOW:
            MIN_WEB_MEMORY_SIZE = 0, MAX_WEB_MEMORY_SIZE = 20, MAX_LOADINGCOUNT = 10, MAX_UNZIPCOUNT = 10,
            MAX_COUNT = 2;
            break;
        case T::MIDDLE:
            MIN_WEB_MEMORY_SIZE = 20, MAX_WEB_MEMORY_SIZE = 100, MAX_LOADINGCOUNT = 20, MAX_UNZIPCOUNT = 15,
            MAX_COUNT = 2;
            break;
        case T::HIGH:
        case T::ORI:
            MIN_WEB_MEMORY_SIZE = 50, MAX_WEB_MEMORY_SIZE = 150, MAX_LOADINGCOUNT = 100, MAX_UNZIPCOUNT = 20,
            MAX_COUNT = 5;
            break;
    }
}

float WebTextrueMgr::TextureMemoryMB(const Engine::Texture& texture) {
    return static_cast<float>(texture.MemoryEstimateMB());
}

// ---- Requests ----

#define TESSEL_WEB_REQUEST(kindValue, wrap)                                                   \
    Request r;                                                                                \
    r.kind = kindValue;                                                                       \
    r.http = http, r.serverMd5 = serverMd5, r.serverVer = serverVer, r.localPath = localPath; \
    r.onlyDownload = onlyDownload, r.mixName = mixName, r.maxRetryNum = maxRetryNum;          \
    r.callback = [cb = std::move(sucCallback)](const Payload& p) {                            \
        if (cb)                                                                               \
            cb(wrap);                                                                         \
    };

WebTextrueMgr::ProgressPtr WebTextrueMgr::LoadSprite(const std::string& http, const std::string& serverMd5,
                                                     const std::string& serverVer,
                                                     const std::string& localPath, SpriteCallback sucCallback,
                                                     bool onlyDownload, const std::string& mixName,
                                                     bool showError, int32_t maxRetryNum) {
    // The macro copies the shared arguments into r and moves sucCallback into a wrapper that picks
    // the sprite out of the payload. Flags that differ between the request methods are set after
    // it.
    TESSEL_WEB_REQUEST(Kind::Sprite, p.sprite)
    r.showErr = showError;
    return Public(std::move(r));
}

WebTextrueMgr::ProgressPtr WebTextrueMgr::Load(const std::string& http, const std::string& serverMd5,
                                               const std::string& serverVer, const std::string& localPath,
                                               bool openReadWrite, TextureCallback sucCallback,
                                               bool onlyDownload, const std::string& mixName, bool showErr,
                                               int32_t maxRetryNum) {
    TESSEL_WEB_REQUEST(Kind::Texture, p.texture)
    r.openReadWrite = openReadWrite;
    r.showErr = showErr;
    return Public(std::move(r));
}

// Defines two methods per kind. The plain one goes through Public and can be held back while
// parseLoad is set; the Real one goes directly to Real and lets the caller choose onlyLoad.
#define TESSEL_WEB_KIND(Name, kindValue, Callback, wrap)                                                   \
    WebTextrueMgr::ProgressPtr WebTextrueMgr::Name(                                                        \
        const std::string& http, const std::string& serverMd5, const std::string& serverVer,               \
        const std::string& localPath, Callback sucCallback, bool onlyDownload, const std::string& mixName, \
        bool showErr, int32_t maxRetryNum) {                                                               \
        TESSEL_WEB_REQUEST(kindValue, wrap)                                                                \
        r.showErr = showErr;                                                                               \
        return Public(std::move(r));                                                                       \
    }                                                                                                      \
    WebTextrueMgr::ProgressPtr WebTextrueMgr::Real##Name(                                                  \
        const std::string& http, const std::string& serverMd5, const std::string& serverVer,               \
        const std::string& localPath, Callback sucCallback, bool onlyDownload, const std::string& mixName, \
        bool showErr, bool onlyLoad, int32_t maxRetryNum) {                                                \
        TESSEL_WEB_REQUEST(kindValue, wrap)                                                                \
        r.showErr = showErr;                                                                               \
        r.onlyLoad = onlyLoad;                                                                             \
        return Real(std::move(r));                                                                         \
    }

TESSEL_WEB_KIND(LoadText, Kind::Text, TextCallback, p.text)
TESSEL_WEB_KIND(LoadTextAsset, Kind::TextAsset, TextAssetCallback, p.textAsset)
TESSEL_WEB_KIND(LoadBytes, Kind::Bytes, BytesCallback, p.bytes)
TESSEL_WEB_KIND(LoadSpineJson, Kind::SpineJson, JsonCallback, p.json)
TESSEL_WEB_KIND(LoadAudioClip, Kind::Audio, AudioCallback, p.clip)

#undef TESSEL_WEB_KIND
#undef TESSEL_WEB_REQUEST

WebTextrueMgr::ProgressPtr WebTextrueMgr::Public(Request request) {
    // Callers of the plain methods cannot skip the completeness check on the file.
    request.onlyLoad = false;
    if (!parseLoad)
        return Real(std::move(request));
    // While parseLoad is set, requests pile up here and update does not drain them, so they start
    // after the flag is cleared. The caller gets null because there is no progress to watch yet.
    loadQueues.push_back([this, request] { Real(request); });
    return nullptr;
}

// The copy runs through Real in a later update, where memory, busy state and limits are all
// checked afresh. The caller's progress result is lost, as the later return value is dropped.
void WebTextrueMgr::Requeue(const Request& request, bool onlyLoad) {
    Request again = request;
    again.onlyLoad = onlyLoad;
    loadQueues.push_back([this, again] { Real(again); });
}

// Limits file access to the data and package folders. A "jar:" path is first turned into the local
// file it refers to and may lie in the package folder only.
bool WebTextrueMgr::LocalPathAllowed(const std::string& localPath) const {
    if (StartsWith(localPath, "jar:"))
        return SafePath::IsUnder(Engine::Application::PackagePath(), TextureLoader::LocalFileOf(localPath));
    // A relative path would depend on the current working directory, so it is refused outright.
    const std::filesystem::path path(localPath);
    if (!path.is_absolute())
        return false;
    return SafePath::IsUnder(Engine::Application::DataPath(), path) ||
           SafePath::IsUnder(Engine::Application::PackagePath(), path);
}

// Reads the member that belongs to the kind and tells whether it is usable. The out value has a
// meaning only when the result is true.
bool WebTextrueMgr::HasPayload(IWebData& entry, Kind kind, Payload& out) const {
    try {
        switch (kind) {
            case Kind::Sprite:
                out.sprite = entry.sp();
                return Live(out.sprite);
            case Kind::Texture:
                // A texture that is not a Texture2D casts to null and so counts as missing.
                out.texture = std::dynamic_pointer_cast<Engine::Texture2D>(entry.texture());
                return Live(out.texture);
            case Kind::Text:
                out.text = entry.text();
                return out.text.has_value();
            case Kind::TextAsset:
                out.textAsset = entry.textAsset();
                return Live(out.textAsset);
            case Kind::Bytes:
                out.bytes = entry.bytesData();
                return out.bytes != nullptr;
            case Kind::SpineJson:
                out.json = entry.jsonData();
                return out.json != nullptr;
            case Kind::Audio:
                out.clip = entry.audioClip();
                return Live(out.clip);
        }
    } catch (const NotImplementedError&) {
        // An entry of another kind under this URL: as an entry without the payload.
    }
    // Reached after the exception only, since each case above returns by itself.
    out = Payload{};
    return false;
}

// Decides where a request is answered from, in the order busy, memory, disk, network. It returns a
// progress record when a load or download starts, and null when the request was queued, refused or
// answered on the spot. In the last two cases the callback has already run by the time this
// returns.
WebTextrueMgr::ProgressPtr WebTextrueMgr::Real(Request request) {
    // The local path is checked before anything reads or writes it (answers from memory do not).
    auto refused = [&] {
        if (LocalPathAllowed(request.localPath))
            return false;
        Log("WebTextrueMgr: local path outside the data folder refused: " + request.localPath);
        request.callback(Payload{});
        return true;
    };
    // 1. Busy: the same URL loading, or its file downloading.
    if (loadingDatas.count(request.http) || Downloading(request.localPath)) {
        Requeue(request, request.kind == Kind::Bytes ? request.onlyDownload : request.onlyLoad);
        return nullptr;
    }
    // Memory entries and the list of checked files use the URL without its version, while
    // loadingDatas uses the full URL.
    const std::string key = UtilTool::RemoveVersion(request.http);
    int64_t resume = 0;
    if (request.onlyDownload) {
        if (refused())
            return nullptr;
        // A key that is not an http URL has nothing to download, so it counts as present. The set
        // lookup comes before IsDownLoad so that a file already checked in this session is not
        // checked on disk again.
        if (!StartsWith(key, "http") || cacheWebDatas.count(key) ||
            IsDownLoad(request.localPath, request.serverMd5, resume, true)) {
            cacheWebDatas.emplace(key, true);
            request.callback(Payload{});
            return nullptr;
        }
        return StartDownload(std::move(request), key);
    }
    // True for a remote URL whose file was not yet confirmed in this session; only then is the
    // disk check below needed.
    bool needCheck = StartsWith(key, "http") && !cacheWebDatas.count(key);
    auto found = webTexDatas.find(key);
    if (found != webTexDatas.end()) {
        Payload payload;
        if (found->second && HasPayload(*found->second, request.kind, payload)) {
            // A hit counts as one more user, which the caller gives back through SetNoUse or
            // SetNoUseByPath. The added weight influences the order in which UnloadAssets tries
            // entries.
            found->second->quote(found->second->quote() + 1);
            found->second->weight(static_cast<int>(found->second->weight()) + 20);
            request.callback(payload);
            return nullptr;
        }
        // The URL is known but lacks this payload, for example a sprite asked for where only a
        // texture was stored. Its file was read before, so it is loaded again without the disk
        // check.
        needCheck = false;
    }
    // Placed after the memory lookup, so a cached answer does not depend on the path, and before
    // the first touch of the disk.
    if (refused())
        return nullptr;
    // IsDownLoad takes localPath by reference and can point it at another copy of the file, so the
    // request passed on must be the one it was called with.
    if (request.onlyLoad || !needCheck || IsDownLoad(request.localPath, request.serverMd5, resume, true))
        return StartLocalLoad(std::move(request));
    return StartDownload(std::move(request), key);
}

// Starts the loader routine for the kind and returns its progress record. The routine's result
// reaches Complete through the callback stored in that record.
WebTextrueMgr::ProgressPtr WebTextrueMgr::StartLocalLoad(Request request) {
    const bool limited =
        request.kind == Kind::Sprite || request.kind == Kind::Texture || request.kind == Kind::Audio;
    // Sprites, textures and audio wait when too many loads are running. The other kinds start
    // regardless, yet they add to the same counter and so can hold the limited ones back.
    if (limited && asynLoadingCount >= MAX_LOADINGCOUNT) {
        // The decision to read the local file was already made, so the queued copy skips the
        // check.
        Requeue(request, true);
        return nullptr;
    }
    // Complete takes back this count and the loadingDatas entry below. A way out of the load that
    // missed it would leave the URL busy and use up a slot for good.
    ++asynLoadingCount;
    loadingDatas.emplace(request.http, std::nullopt);
    const std::string http = request.http;
    const std::string path = request.localPath;
    // Holds its own copy of the request, because the load ends after this method has returned.
    auto done = [this, request](Payload payload) { Complete(request, std::move(payload)); };
    switch (request.kind) {
        case Kind::Sprite: {
            auto record = std::make_shared<SpriteProgress>();
            // Set before the routine starts, so a load that finishes at once still finds its
            // callback.
            record->set_sucCallback(
                [done](std::shared_ptr<Engine::Sprite> s) { done(Payload{.sprite = std::move(s)}); });
            StartRoutine(TextureLoader::AsynLoad(http, path, *record));
            return record;
        }
        case Kind::Texture: {
            auto record = std::make_shared<Texture2DProgress>();
            record->set_sucCallback(
                [done](std::shared_ptr<Engine::Texture2D> t) { done(Payload{.texture = std::move(t)}); });
            StartRoutine(TextureLoader::AsynLoad(http, path, *record, false));
            return record;
        }
        case Kind::Bytes: {
            auto record = std::make_shared<BytesProgress>();
            record->set_sucCallback([done](std::optional<std::vector<uint8_t>> b) {
                Payload p;
                // An absent result leaves bytes null, which Complete counts as a failed load. An
                // empty file still gives a non-null vector and so counts as a success.
                if (b)
                    p.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*b));
                done(std::move(p));
            });
            StartRoutine(TextureLoader::AsynLoad(http, path, *record));
            return record;
        }
        case Kind::Audio: {
            auto record = std::make_shared<AudioProgress>();
            record->set_sucCallback(
                [done](std::shared_ptr<Engine::AudioClip> c) { done(Payload{.clip = std::move(c)}); });
            StartRoutine(TextureLoader::AsynLoad(http, path, *record));
            return record;
        }
        // The three text kinds share one loader and differ only in what Complete makes of the
        // text.
        case Kind::Text:
        case Kind::TextAsset:
        case Kind::SpineJson: {
            auto record = std::make_shared<TextProgress>();
            record->set_sucCallback(
                [done](std::optional<std::string> t) { done(Payload{.text = std::move(t)}); });
            StartRoutine(TextureLoader::AsynLoad(http, path, *record));
            return record;
        }
    }
    return nullptr;
}

// Queues the file and returns the download's progress record. When the job ends, the request is
// either answered, for onlyDownload, or sent through Real once more to read the file.
WebTextrueMgr::ProgressPtr WebTextrueMgr::StartDownload(Request request, const std::string& key) {
    auto record = std::make_shared<Progress<bool>>();
    const std::string local = request.localPath;
    const std::string md5 = request.serverMd5;
    // The scheduler may outlive this component: the completion holds it by handle.
    auto completion = [self = Engine::Ref<WebTextrueMgr>(this), request, key](bool downloadedNow) {
        WebTextrueMgr* cache = self.Get();
        if (!cache)
            return;
        // A file that was not fetched just now keeps its marker as it is, and its key is not noted
        // as checked.
        if (downloadedNow) {
            DownLoaderMgr::WriteMd5(request.localPath, request.serverMd5, 1);
            cache->cacheWebDatas.emplace(key, true);
        }
        if (request.onlyDownload) {
            request.callback(Payload{});
            return;
        }
        Request again = request;
        again.onlyDownload = false;
        // Without this the second pass could find the file incomplete and queue the same download
        // again without end.
        again.onlyLoad = true;
        cache->Real(std::move(again));
    };
    // False means that no job exists and the completion will not run, so the caller is answered
    // here.
    if (!AddDownload(request.http, local, md5, record, completion, request.showErr, request.maxRetryNum)) {
        request.callback(Payload{});
        return nullptr;
    }
    return record;
}

// Counts failed loads per local path. The first three try again as long as the file exists; the
// fourth clears the count and answers with an empty payload, so a file that cannot be read does
// not go round for ever.
void WebTextrueMgr::CountFailure(const Request& request) {
    const int32_t count = ++loadFailedDatas[request.localPath];
    if (count > 3) {
        zipDatas.clear();
        loadFailedDatas.erase(request.localPath);
        request.callback(Payload{});
        return;
    }
    Log("加载失败" + std::to_string(count) + " " + request.http);
    // The error_code overload makes an unreadable path count as missing. With no file there is
    // nothing to try again, and the request fails at once.
    std::error_code ec;
    if (std::filesystem::exists(TextureLoader::LocalFileOf(request.localPath), ec))
        Requeue(request, request.kind == Kind::Bytes ? request.onlyDownload : request.onlyLoad);
    else
        request.callback(Payload{});
}

// Ends a local load: releases its slot, stores the result where the kind is cached, and runs the
// callback. A failed texture or bytes load goes to CountFailure and may be tried again; the other
// kinds report failure at once.
void WebTextrueMgr::Complete(const Request& request, Payload payload) {
    const std::string key = UtilTool::RemoveVersion(request.http);
    // Released before the callback, so that a callback asking for the same URL is not sent to the
    // queue as busy. Spine JSON keeps its slot until the parse on the worker has ended.
    if (request.kind != Kind::SpineJson) {
        --asynLoadingCount;
        loadingDatas.erase(request.http);
    }
    switch (request.kind) {
        case Kind::Sprite:
            if (payload.sprite) {
                // The sprite is charged by its texture when it has one, and otherwise by its own
                // runtime size, where 2097152 bytes become 2 MB.
                const auto& texture = payload.sprite->texture();
                const float size =
                    texture ? TextureMemoryMB(*texture)
                            : static_cast<float>(payload.sprite->RuntimeMemoryBytes()) / 1048576.0f;
                CachWebSpriteData(key, request.localPath, size, payload.sprite, request.mixName);
                webMemoryUsed_ += size;
            }
            request.callback(payload);
            return;
        case Kind::Texture:
            if (payload.texture) {
                const float size = TextureMemoryMB(*payload.texture);
                CachWebTexData(key, request.localPath, size, payload.texture, request.mixName);
                webMemoryUsed_ += size;
                request.callback(payload);
                return;
            }
            CountFailure(request);
            return;
        // Plain text goes to the caller without being stored, so the next request for it reads the
        // file again.
        case Kind::Text:
            if (!payload.text)
                Log("加载失败" + request.http);
            request.callback(payload);
            return;
        case Kind::TextAsset:
            if (!payload.text) {
                request.callback(Payload{});
                Log("加载失败" + request.http);
                return;
            }
            // The asset is named after the file without folder and extension, so "a/b/story.txt"
            // gives "story".
            payload.textAsset = std::make_shared<Engine::TextAsset>(
                TextureLoader::LocalFileOf(request.localPath).stem().string(), std::move(*payload.text));
            payload.text.reset();
            // Stored with size 0, so text assets do not count towards the memory budget.
            CachWebTextAssetData(key, request.localPath, 0, payload.textAsset, request.mixName);
            request.callback(payload);
            return;
        // Bytes are handed over without being stored here.
        case Kind::Bytes:
            if (payload.bytes) {
                request.callback(payload);
                return;
            }
            CountFailure(request);
            return;
        case Kind::Audio:
            if (payload.clip) {
                // Computed before the callback runs and added to the total after it, so a callback
                // that reads the total does not see this clip yet.
                const float size = AudioMB(*payload.clip);
                CachWebAudioData(key, request.localPath, size, payload.clip, request.mixName);
                request.callback(payload);
                webMemoryUsed_ += size;
            } else {
                request.callback(Payload{});
                Log("加载失败" + request.http);
            }
            return;
        case Kind::SpineJson: {
            if (!payload.text) {
                loadingDatas.erase(request.http);
                --asynLoadingCount;
                request.callback(Payload{});
                Log("加载失败" + request.localPath);
                return;
            }
            // Two thread changes lie ahead, so the component is held by handle and looked up again
            // at the end; it may be destroyed in between.
            Engine::Ref<WebTextrueMgr> self(this);
            // The worker needs the text after this call has returned, so it moves into shared
            // ownership and is not copied.
            auto text = std::make_shared<std::string>(std::move(*payload.text));
            // Parsing runs on a worker so that large files do not stall a frame. The result
            // returns to the main thread, where the counters and maps of this class are used.
            LoomSingleton::RunAsync([self, request, text]() mutable {
                std::shared_ptr<const Spine::JsonValue> parsed = Spine::Json::Deserialize(*text);
                LoomSingleton::_QueueOnMainThread([self, request, text, parsed]() mutable {
                    WebTextrueMgr* cache = self.Get();
                    if (!cache)
                        return;
                    --cache->asynLoadingCount;
                    text.reset();
                    // The URL is still marked as loading during this callback, so asking for it
                    // again from inside puts the new request in the queue.
                    request.callback(Payload{.json = parsed});
                    cache->loadingDatas.erase(request.http);
                });
            });
            return;
        }
    }
}

// Fetches a file without loading it. A download already running for the path takes over the
// callback, and a file already present answers at once.
void WebTextrueMgr::DownloadAsset(const std::string& http, const std::string& serverMd5,
                                  const std::string& localPath, bool showErr, int32_t maxRetryNum,
                                  Action sucCallback, std::function<void(float)> downloadProgress) {
    if (!LocalPathAllowed(localPath)) {
        Log("WebTextrueMgr: local path outside the data folder refused: " + localPath);
        return;
    }
    if (Downloading(localPath)) {
        DownLoaderMgr::Current()->SetState(localPath, showErr, sucCallback);
        return;
    }
    const std::string key = UtilTool::RemoveVersion(http);
    // IsDownLoad may change the path it is given; the copy keeps localPath as the target of the
    // download.
    std::string local = localPath;
    int64_t resume = 0;
    if (!StartsWith(key, "http") || cacheWebDatas.count(key) || IsDownLoad(local, serverMd5, resume, true)) {
        cacheWebDatas.emplace(key, true);
        if (sucCallback)
            sucCallback();
        return;
    }
    auto record = std::make_shared<Progress<bool>>(30.0f, std::move(downloadProgress));
    AddDownload(
        http, localPath, serverMd5, record,
        [self = Engine::Ref<WebTextrueMgr>(this), key, localPath, serverMd5, sucCallback](bool now) {
            // The marker is written even when the component is gone, because that needs no
            // instance; only the note in cacheWebDatas does.
            if (now) {
                DownLoaderMgr::WriteMd5(localPath, serverMd5, 1);
                if (WebTextrueMgr* cache = self.Get())
                    cache->cacheWebDatas.emplace(key, true);
            }
            // Runs for a file that was not fetched just now as well, and does not depend on the
            // component being alive.
            if (sucCallback)
                sucCallback();
        },
        showErr, maxRetryNum);
}

// ---- Caching ----

template <class Entry, class Store>
void WebTextrueMgr::Cach(const std::string& http, const std::string& path, float size, bool mapsPath,
                         Store store) {
    // Lets FindByPath, FindByName and IsUnloadWebTex get from a local file to the entry, which is
    // stored under its URL. Only textures and sprites ask for this.
    if (mapsPath)
        urlPathMap[path] = http;
    // An existing entry is updated in place, so holders of the shared pointer see the new content
    // and its use count carries on.
    auto found = webTexDatas.find(http);
    if (found != webTexDatas.end() && found->second) {
        IWebData& entry = *found->second;
        entry.quote(entry.quote() + 1);
        entry.totalQuote(entry.totalQuote() + 1);
        store(entry);
        entry.memory(size);
        // The bound keeps this step from taking the weight above 99: 94 becomes 99, and 95 stays
        // as it is.
        if (entry.weight() <= 94)
            entry.weight(static_cast<int>(entry.weight()) + 5);
        return;
    }
    // The type of a new entry is fixed by the kind stored first. Later reads of a member it does
    // not hold throw NotImplementedError, which the callers in this file catch.
    auto entry = std::make_shared<Entry>(path, size);
    store(*entry);
    entry->quote(entry->quote() + 1);
    entry->totalQuote(entry->totalQuote() + 1);
    webTexDatas[http] = std::move(entry);
}

void WebTextrueMgr::CachWebTexData(const std::string& http, const std::string& path, float size,
                                   std::shared_ptr<Engine::Texture> texture, const std::string&) {
    // An object that is already destroyed is not stored, since the entry would be dead from the
    // start.
    if (!Live(texture))
        return;
    Cach<WebTexData>(http, path, size, true, [&](IWebData& e) { e.texture(texture); });
}

void WebTextrueMgr::CachWebSpriteData(const std::string& http, const std::string& path, float size,
                                      std::shared_ptr<Engine::Sprite> sp, const std::string&) {
    if (!Live(sp))
        return;
    // The sprite and its texture share one entry, so a later texture request for the URL can be
    // answered from memory too.
    Cach<WebTexData>(http, path, size, true, [&](IWebData& e) {
        e.sp(sp);
        e.texture(sp->texture());
    });
}

void WebTextrueMgr::CachWebTextData(const std::string& http, const std::string& path, float size,
                                    std::optional<std::string> text, const std::string&) {
    if (!text)
        return;
    Cach<WebTextData>(http, path, size, false, [&](IWebData& e) { e.text(text); });
}

void WebTextrueMgr::CachWebTextAssetData(const std::string& http, const std::string& path, float size,
                                         std::shared_ptr<Engine::TextAsset> textAsset, const std::string&) {
    if (!Live(textAsset))
        return;
    Cach<WebTextAssetData>(http, path, size, false, [&](IWebData& e) { e.textAsset(textAsset); });
}

void WebTextrueMgr::CachWebBytesData(const std::string& http, const std::string& path, float size,
                                     WebBytes bytes, const std::string&) {
    if (!bytes)
        return;
    Cach<WebByteData>(http, path, size, false, [&](IWebData& e) { e.bytesData(bytes); });
}

void WebTextrueMgr::CachWebJsonData(const std::string& http, const std::string& path, float size,
                                    WebJson json, const std::string&) {
    if (!json)
        return;
    Cach<WebJsonData>(http, path, size, false, [&](IWebData& e) { e.jsonData(json); });
}

void WebTextrueMgr::CachWebAudioData(const std::string& http, const std::string& path, float size,
                                     std::shared_ptr<Engine::AudioClip> clip, const std::string&) {
    if (!Live(clip))
        return;
    Cach<WebAudioData>(http, path, size, false, [&](IWebData& e) { e.audioClip(clip); });
}

// ---- Tick ----

void WebTextrueMgr::update() {
    // Stops the queues and the scheduler's own tick while the flag is set.
    if (parseLoad)
        return;
    // Raising a negative limit to 0 before the unsigned comparison matters, as it would otherwise
    // turn into a huge count and empty the whole queue.
    const std::size_t zips = std::min<std::size_t>(std::max(MAX_UNZIPCOUNT, 0), unzipQueues.size());
    if (zips >= 1) {
        // The batch leaves the queue before it runs, because actions often push new ones. Running
        // them in place could invalidate the iterators, and an action that queues itself again
        // would run in the same tick.
        std::vector<Action> taken(
            std::make_move_iterator(unzipQueues.begin()),
            std::make_move_iterator(unzipQueues.begin() + static_cast<std::ptrdiff_t>(zips)));
        unzipQueues.erase(unzipQueues.begin(), unzipQueues.begin() + static_cast<std::ptrdiff_t>(zips));
        for (auto& action : taken)
            if (action)
                action();
    } else {
        // Loads get their turn only in ticks without zip work, so a long zip queue delays them.
        const std::size_t loads = std::min<std::size_t>(std::max(MAX_COUNT, 0), loadQueues.size());
        std::vector<Action> taken(
            std::make_move_iterator(loadQueues.begin()),
            std::make_move_iterator(loadQueues.begin() + static_cast<std::ptrdiff_t>(loads)));
        loadQueues.erase(loadQueues.begin(), loadQueues.begin() + static_cast<std::ptrdiff_t>(loads));
        for (auto& action : taken)
            if (action)
                action();
    }
    // The scheduler advances from here and so depends on this update being called.
    if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
        downloads->update();
}

// ---- Queries ----

bool WebTextrueMgr::IsDownloading(const std::string& localPath) const {
    return Downloading(localPath);
}

// With file checking switched off, everything counts as present, and path and length stay
// untouched.
bool WebTextrueMgr::IsDownLoad(std::string& localPath, const std::string& md5, int64_t& fileLength,
                               bool realPath) {
    if (!USE_FILE_DOWNLOAD)
        return true;
    return DownLoaderMgr::IsDownLoad(localPath, md5, fileLength, realPath);
}

// Maps a file name to its place below recordDir. The name loses its version and must normalise to
// a non-empty relative path; otherwise the result is an empty string, which callers have to test
// for.
std::string WebTextrueMgr::GetLocalPath(const std::string& name) const {
    const RelativePath rel = SafePath::NormalizeRelative(UtilTool::RemoveVersion(name));
    if (!rel.ok() || rel.text.empty()) {
        Log("WebTextrueMgr: cache file name refused: " + name);
        return {};
    }
    return recordDir + "/" + rel.text;
}

std::string WebTextrueMgr::GetLocalPath(const std::string& dirName, const std::string& name) const {
    const RelativePath dir = SafePath::NormalizeRelative(dirName);
    const RelativePath file = SafePath::NormalizeRelative(UtilTool::RemoveVersion(name));
    if (!dir.ok() || !file.ok() || file.text.empty()) {
        Log("WebTextrueMgr: cache file name refused: " + dirName + "/" + name);
        return {};
    }
    // An empty folder adds no extra slash: "img" and "a.png" give recordDir/img/a.png, while ""
    // and "a.png" give recordDir/a.png.
    return recordDir + "/" + (dir.text.empty() ? "" : dir.text + "/") + file.text;
}

// Unlike a file name, an empty folder name is accepted and means recordDir itself.
std::string WebTextrueMgr::GetLocalDir(const std::string& dirName) const {
    const RelativePath dir = SafePath::NormalizeRelative(dirName);
    if (!dir.ok()) {
        Log("WebTextrueMgr: cache folder name refused: " + dirName);
        return {};
    }
    return dir.text.empty() ? recordDir : recordDir + "/" + dir.text;
}

// An unknown URL, an empty slot and a dead entry all count as destroyed.
bool WebTextrueMgr::IsDestroy(const std::string& url) {
    auto found = webTexDatas.find(UtilTool::RemoveVersion(url));
    return found == webTexDatas.end() || !found->second || !EntryLive(*found->second);
}

// Returns a copy of the bytes, so the caller may keep it after the asset is unloaded. The path has
// to be the exact key, as no version is removed here.
std::optional<std::vector<uint8_t>> WebTextrueMgr::GetWebTextAsset(const std::string& path) const {
    auto found = webTexDatas.find(path);
    if (found == webTexDatas.end() || !found->second)
        return std::nullopt;
    try {
        auto asset = found->second->textAsset();
        if (Live(asset))
            return std::vector<uint8_t>(asset->bytes().begin(), asset->bytes().end());
    } catch (const NotImplementedError&) {
    }
    return std::nullopt;
}

// Accepts a URL key or a local path. The result is true when neither the text itself nor the URL
// it maps to has an entry; an entry whose content is dead still counts as loaded.
bool WebTextrueMgr::IsUnloadWebTex(const std::string& path) const {
    if (webTexDatas.count(path))
        return false;
    auto mapped = urlPathMap.find(path);
    if (mapped == urlPathMap.end())
        return true;
    return !webTexDatas.count(mapped->second);
}

// Turns the name into a full local path first, then tries that as a key and, failing that, as a
// mapped path. A refused name gives an empty key, which is looked up like any other.
WebDataPtr WebTextrueMgr::FindByName(const std::string& name) const {
    std::string key = GetLocalPath(name);
    if (!webTexDatas.count(key)) {
        auto mapped = urlPathMap.find(key);
        if (mapped != urlPathMap.end())
            key = mapped->second;
    }
    auto found = webTexDatas.find(key);
    return found == webTexDatas.end() ? nullptr : found->second;
}

// Takes a URL or a local path, with or without a version. A direct key wins over the path map.
WebDataPtr WebTextrueMgr::FindByPath(const std::string& path) const {
    if (path.empty())
        return nullptr;
    std::string key = UtilTool::RemoveVersion(path);
    if (!webTexDatas.count(key)) {
        auto mapped = urlPathMap.find(key);
        if (mapped != urlPathMap.end())
            key = mapped->second;
    }
    auto found = webTexDatas.find(key);
    return found == webTexDatas.end() ? nullptr : found->second;
}

void WebTextrueMgr::SetQuote(const std::string& name, int32_t quote) {
    if (auto entry = FindByName(name))
        entry->quote(quote);
}

void WebTextrueMgr::SetQuoteByPath(const std::string& path, int32_t quote) {
    if (auto entry = FindByPath(path))
        entry->quote(quote);
}

namespace {
void Release(const WebDataPtr& entry, int32_t reduce) {
    if (!entry)
        return;
    // A reduction of 0 or less drops all uses at once. Otherwise the count stops at 0: 3 uses less
    // 2 leave 1, and 3 less 5 leave 0.
    entry->quote(reduce <= 0 ? 0 : std::max(0, entry->quote() - reduce));
}
}  // namespace

void WebTextrueMgr::SetNoUse(const std::string& name, int32_t reduce) {
    if (!name.empty())
        Release(FindByName(name), reduce);
}

void WebTextrueMgr::SetNoUseByPath(const std::string& path, int32_t reduce) {
    Release(FindByPath(path), reduce);
}

// The key is used as given, so it must already be free of its version.
void WebTextrueMgr::SetWeight(const std::string& resKey, uint8_t weight) {
    auto found = webTexDatas.find(resKey);
    if (found != webTexDatas.end() && found->second)
        found->second->weight(weight);
}

// Removes one entry whatever its use count. A missing or dead entry is left as it is, so its
// memory is not subtracted twice.
void WebTextrueMgr::DestroyWebData(const std::string& url) {
    const std::string key = UtilTool::RemoveVersion(url);
    auto found = webTexDatas.find(key);
    if (found == webTexDatas.end() || !found->second || !EntryLive(*found->second))
        return;
    webMemoryUsed_ -= found->second->Dispos();
    webTexDatas.erase(found);
    // The next request for this URL then checks the file on disk again before trusting it.
    cacheWebDatas.erase(key);
}

// ---- Memory budget and unloading ----

void WebTextrueMgr::UnloadAssets(bool force) {
    const float used = webMemoryUsed_;
    // Below the upper limit nothing is unloaded, except that low-end devices in the hall scene
    // give up content that is not a texture.
    if (!force && used < static_cast<float>(MAX_WEB_MEMORY_SIZE)) {
        if (CurrentSceneName() == SceneNames::kHall && LowEnd())
            webMemoryUsed_ -= UnLoadLow();
        return;
    }
    // Aims for the lower limit, not just below the upper one, so that unloading does not start
    // again straight away. With 120 MB used and a lower limit of 20, the target is 100.
    const float target = used - static_cast<float>(MIN_WEB_MEMORY_SIZE);
    if (target <= 0)
        return;
    const float freed = UnloadAssets(target);
    // Spine data is touched when the first step freed less than half of the target. For a target
    // of 100, freeing 40 leaves 60 and goes on, while freeing 55 leaves 45 and stops.
    const float rest = target - freed;
    if (freed < rest && rest > 0)
        UnloadSpineAssets(rest);
    // Recount from the entries themselves, dropping dead keys.
    float sum = 0;
    // Keys are gathered first because erasing from the map inside a loop over it would invalidate
    // the iterator in use.
    for (const auto& [key, entry] : webTexDatas)
        m_webTexDataKeys.push_back(key);
    for (const auto& key : m_webTexDataKeys) {
        auto found = webTexDatas.find(key);
        if (!found->second || !EntryLive(*found->second))
            webTexDatas.erase(found);
        else
            sum += found->second->memory();
    }
    m_webTexDataKeys.clear();
    // Rebuilds the list without the empty slots that UnloadSpineAssets leaves behind and without
    // disposed characters. Swapping lets both vectors keep their storage.
    for (auto& character : spineDatas)
        if (character && !character->IsDispos())
            m_newSpineDatas.push_back(character);
    spineDatas.swap(m_newSpineDatas);
    m_newSpineDatas.clear();
    // Replaces the running total, which ends any drift from the additions and subtractions made
    // elsewhere. Only entries of webTexDatas are in this sum.
    webMemoryUsed_ = sum;
    if (sum > static_cast<float>(MAX_WEB_MEMORY_SIZE) && CurrentSceneName() != SceneNames::kChapter &&
        ClearCounter())
        ClearCounter()->lastClearTime = ResManagerFields::CLEAR_INTERVAL;
}

// Returns the freed amount and leaves the total to the caller.
float WebTextrueMgr::UnLoadLow() {
    float sum = 0;
    for (auto& [key, entry] : webTexDatas)
        if (entry && EntryLive(*entry) && !IsTextureEntry(entry))
            sum += entry->Unload();
    return sum;
}

// Tries live entries until more than tarSize is freed and returns the sum. Entries stay in the map
// afterwards, and the caller has to adjust webMemoryUsed_.
float WebTextrueMgr::UnloadAssets(float tarSize) {
    for (auto& [key, entry] : webTexDatas)
        if (entry && EntryLive(*entry))
            m_allDatas.push_back(entry);
    std::sort(m_allDatas.begin(), m_allDatas.end(), [](const WebDataPtr& a, const WebDataPtr& b) {
        if (a->level() != b->level())
            return a->level() < b->level();
        return a->weight() < b->weight();
    });
    float sum = 0;
    // The list is sorted upwards and walked from the back, so the highest level goes first and,
    // within a level, the highest weight. Pairs of level and weight (1,50), (2,10), (2,30) are
    // tried as (2,30), (2,10), (1,50).
    for (auto it = m_allDatas.rbegin(); it != m_allDatas.rend(); ++it) {
        const float freed = (*it)->Unload();
        // An entry that frees nothing is passed over and the walk goes on.
        if (freed > 0) {
            sum += freed;
            if (sum > tarSize)
                break;
        }
    }
    m_allDatas.clear();
    return sum;
}

// Frees spine memory in three passes that go from cheap to costly: parked textures no character
// needs, then unloadable data of characters, then whole idle characters. It stops as soon as more
// than tarSize is freed.
float WebTextrueMgr::UnloadSpineAssets(float tarSize) {
    m_usingTexs.clear();
    for (const auto& character : spineDatas) {
        if (!character)
            continue;
        for (const auto& [key, record] : character->spineWebDatas) {
            if (!record.webData || !EntryLive(*record.webData))
                continue;
            // Data stays protected unless both the character's record and the data itself allow
            // unloading. One character that needs a key protects it for all the others.
            if (record.unloadable && record.webData->unloadable())
                continue;
            m_usingTexs.emplace(key, record.webData);
        }
    }
    float sum = 0;
    for (auto& [key, entry] : spineTexDatas) {
        if (!entry || !EntryLive(*entry) || m_usingTexs.count(key))
            continue;
        const float freed = entry->Dispos();
        if (freed > 0) {
            sum += freed;
            if (sum > tarSize)
                return sum;
        }
    }
    for (std::size_t i = 0; i < spineDatas.size(); ++i) {
        // The scratch list is refilled for each character, so nothing is left over from the one
        // before.
        m_unloadDatas.clear();
        const auto& character = spineDatas[i];
        if (!character)
            continue;
        // Protected keys are left out here because another character may still draw with the same
        // data.
        for (const auto& [key, record] : character->spineWebDatas)
            if (record.webData && EntryLive(*record.webData) && record.unloadable && !m_usingTexs.count(key))
                m_unloadDatas.push_back(record.webData);
        for (auto& entry : m_unloadDatas) {
            if (!entry->unloadable())
                continue;
            const float freed = entry->Dispos();
            if (freed > 0) {
                sum += freed;
                if (sum > tarSize) {
                    m_unloadDatas.clear();
                    return sum;
                }
            }
        }
    }
    m_unloadDatas.clear();
    for (std::size_t i = 0; i < spineDatas.size(); ++i) {
        // Destroy may change the list (a character parks its textures); keep the slot by index.
        SpineWebUserPtr character = spineDatas[i];
        // Characters on screen or in the middle of being dressed are left whole.
        if (!character || character->IsUsed() || character->IsBeingDressed())
            continue;
        const float freed = character->Destroy();
        if (freed > 0) {
            // The slot is emptied and not erased, so the indexes of the loop stay right. The next
            // full pass of UnloadAssets removes the gap.
            spineDatas[i] = nullptr;
            sum += freed;
            if (sum > tarSize)
                break;
        }
    }
    return sum;
}

void WebTextrueMgr::DisposSpineAssets() {
    if (!spineDatas.empty()) {
        // The list is moved out first, so changes made to spineDatas while characters are
        // destroyed do not disturb this loop.
        auto characters = std::move(spineDatas);
        spineDatas.clear();
        for (auto& character : characters)
            if (character)
                webMemoryUsed_ -= character->DestroyAll();
    }
    // Comes after the characters because destroying one can park its textures here, and those have
    // to go as well.
    if (!spineTexDatas.empty()) {
        auto parked = std::move(spineTexDatas);
        spineTexDatas.clear();
        for (auto& [key, entry] : parked)
            if (entry && EntryLive(*entry))
                webMemoryUsed_ -= entry->Dispos();
    }
    // With both lists empty, packs are unpacked or listed again and files are checked on disk
    // again at the next request.
    zipDatas.clear();
    cacheWebDatas.clear();
    if (clearAllSpine)
        clearAllSpine();
}

// Reaches well beyond spine data: it disposes everything in webTexDatas except textures that
// belong to two named views, stops downloads and then clears the spine lists.
void WebTextrueMgr::UnloadAllSpine() {
    std::map<std::string, WebDataPtr> kept;
    for (auto& [key, entry] : webTexDatas) {
        if (!entry)
            continue;
        const auto view = entry->GetView();
        if (IsTextureEntry(entry) && (view == "MainViewControl" || view == "BookDetailCtr"))
            kept.emplace(key, entry);
        else
            webMemoryUsed_ -= entry->Dispos();
    }
    // The map now holds the kept entries alone; the disposed ones go away with the local map at
    // the end of the method.
    webTexDatas.swap(kept);
    cacheWebDatas.clear();
    zipDatas.clear();
    downLoadingZipDatas.clear();
    if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
        downloads->ClearDownload();
    DisposSpineAssets();
}

// Uses the whole current total as the target for both steps, so as good as everything that agrees
// to unload is unloaded.
void WebTextrueMgr::ClearCache() {
    UnloadAssets(webMemoryUsed_);
    UnloadSpineAssets(webMemoryUsed_);
}

void WebTextrueMgr::Dispos() {
    // The map is emptied before its entries are disposed, so a lookup made during disposal does
    // not find a half-disposed entry.
    auto entries = std::move(webTexDatas);
    webTexDatas.clear();
    for (auto& [key, entry] : entries)
        if (entry)
            entry->Dispos();
    cacheWebDatas.clear();
    zipDatas.clear();
    downLoadingZipDatas.clear();
    DisposSpineAssets();
    // Set last because DisposSpineAssets still subtracts from the total.
    webMemoryUsed_ = 0;
}

// On low-end devices, disposes live textures that belong to another scene than the present one.
// The dead entries stay in the map until UnloadAssets recounts or a new load fills them.
void WebTextrueMgr::DisposLow() {
    if (!LowEnd())
        return;
    const std::string scene = CurrentSceneName();
    float sum = 0;
    for (auto& [key, entry] : webTexDatas)
        if (entry && EntryLive(*entry) && IsTextureEntry(entry) && entry->GetModel() != scene &&
            entry->GetView() != "BookDetailCtr")
            sum += entry->Dispos();
    webMemoryUsed_ -= sum;
}

// Keeps the first maxNum live clips in key order and tries to unload the rest. The freed amount is
// returned and not subtracted from webMemoryUsed_ here.
float WebTextrueMgr::UnloadAudio(int32_t maxNum) {
    for (auto& [key, entry] : webTexDatas)
        if (entry && dynamic_cast<WebAudioData*>(entry.get()) && EntryLive(*entry))
            m_allDatas.push_back(entry);
    const std::size_t keep = static_cast<std::size_t>(std::max(maxNum, 0));
    float sum = 0;
    // Counting down to keep works on an unsigned index without going below 0. With 5 clips and
    // maxNum 2, the indexes 4, 3 and 2 are unloaded.
    for (std::size_t i = m_allDatas.size(); i > keep; --i) {
        const float freed = m_allDatas[i - 1]->Unload();
        if (freed > 0)
            sum += freed;
    }
    m_allDatas.clear();
    return sum;
}

void WebTextrueMgr::DisposJsons() {
    for (const auto& [key, entry] : webTexDatas)
        m_webTexDataKeys.push_back(key);
    for (const auto& key : m_webTexDataKeys) {
        auto found = webTexDatas.find(key);
        // Picks entries by the file extension of their path and not by their type, so bytes loaded
        // from a .json file go too.
        if (found->second &&
            (EndsWith(found->second->Path(), ".txt") || EndsWith(found->second->Path(), ".json"))) {
            found->second->Dispos();
            webTexDatas.erase(found);
        }
    }
    m_webTexDataKeys.clear();
    GameCenter* root = GameCenter::Existing();
    LuaManager* lua = root ? root->mLuaManager() : nullptr;
    if (!lua)
        return;
    // A failing script call is logged and goes no further, as the entries are already gone by
    // then.
    try {
        lua->CallFunction("StatRequest.clearList", std::vector<Engine::Binding::AnyValue>{});
        lua->LuaGC();
    } catch (const std::exception& error) {
        Log(std::string("WebTextrueMgr.DisposJsons: ") + error.what());
    }
}

void WebTextrueMgr::CachSpineInstance(SpineWebUserPtr asset) {
    spineDatas.push_back(std::move(asset));
}

// The same character can exist once for the UI and once for the scene, so the id alone is not
// enough to match. The first match in the list wins.
SpineWebUserPtr WebTextrueMgr::GetCachSpineInstance(const std::string& resId, bool isUI) const {
    if (resId.empty())
        return nullptr;
    for (const auto& character : spineDatas)
        if (character && character->GetRegId() == resId && character->IsUICharacter() == isUI)
            return character;
    return nullptr;
}

// Finds a live entry and does not add one. The URL must be the exact key without its version.
WebDataPtr WebTextrueMgr::PushSpineWebData(const std::string& url, bool) {
    if (url.empty())
        return nullptr;
    auto found = webTexDatas.find(url);
    if (found == webTexDatas.end() || !found->second || !EntryLive(*found->second))
        return nullptr;
    return found->second;
}

std::shared_ptr<IInstanceAsset> WebTextrueMgr::CachInstance(const std::string& path, Engine::GameObject* t,
                                                            bool isUsed) {
    if (!t)
        return nullptr;
    auto found = webTexDatas.find(UtilTool::RemoveVersion(path));
    if (found == webTexDatas.end() || !found->second)
        return nullptr;
    const int32_t id = t->GetInstanceID();
    try {
        // With isUsed set, the object is registered under its instance id and shown. Without it
        // this is a mere lookup, which may give null.
        if (isUsed) {
            auto instance = found->second->CachInstance(path, id, t);
            if (instance)
                instance->Show();
            return instance;
        }
        // Some kinds of entry do not support instances and throw; that is logged and treated as no
        // instance.
        return found->second->GetInstanceById(path, id);
    } catch (const NotImplementedError& error) {
        Log(std::string("WebTextrueMgr.CachInstance: ") + error.what());
        return nullptr;
    }
}

// Stores a ready-made instance record. The path is used as the exact key here, while the other
// overload removes the version first.
void WebTextrueMgr::CachInstance(const std::string& path, std::shared_ptr<IInstanceAsset> asset) {
    auto found = webTexDatas.find(path);
    if (found == webTexDatas.end() || !found->second)
        return;
    try {
        found->second->CachInstance(path, std::move(asset));
    } catch (const NotImplementedError& error) {
        Log(std::string("WebTextrueMgr.CachInstance: ") + error.what());
    }
}

void WebTextrueMgr::SetInstanceInUse(const std::string& path, Engine::GameObject* object) {
    if (object)
        CachInstance(path, object, true);
}

void WebTextrueMgr::SetInstanceNoUse(const std::string& path, Engine::GameObject* object) {
    if (!object)
        return;
    // Looks the instance up without registering it, so releasing an object that was never put in
    // use does nothing.
    if (auto instance = CachInstance(path, object, false))
        instance->Hide(true);
}

// Makes the locked entries disposable again and forgets them; it does not dispose them itself.
void WebTextrueMgr::UnlockSpines() {
    for (auto& [key, entry] : lockWebDatas)
        if (entry)
            entry->disposable(true);
    lockWebDatas.clear();
}

// Removes a doubled last folder from paths that contain both "resources" and "map":
// "/r/resources/map/12/12" becomes "/r/resources/map/12". A path whose last two folders differ
// comes back unchanged.
std::string WebTextrueMgr::GetUnzipPath(const std::string& folder) {
    if (folder.find("resources") == std::string::npos || folder.find("map") == std::string::npos)
        return folder;
    const auto last = folder.rfind('/');
    if (last == std::string::npos || last < 1)
        return folder;
    const std::string segment = folder.substr(last);  // "/X"
    const std::string head = folder.substr(0, last);
    if (head.size() >= segment.size() &&
        head.compare(head.size() - segment.size(), segment.size(), segment) == 0)
        return head;
    return folder;
}

// A counter set from outside wins over the one of the running game. The result can be null, which
// the caller tests for.
ResManagerFields* WebTextrueMgr::ClearCounter() const {
    if (clearCounter)
        return clearCounter;
    GameCenter* root = GameCenter::Existing();
    return root ? root->mResManager.get() : nullptr;
}

// ---- Zip packs ----

std::optional<WebTextrueMgr::PackPaths> WebTextrueMgr::PathsOf(const std::string& http,
                                                               const std::string& localPath) {
    // The URL must end in ".zip" exactly, so one with a version behind the extension has no pack
    // paths.
    if (!EndsWith(http, ".zip"))
        return std::nullopt;
    // A path that already has the extension keeps it as it is, so the retries below can pass the
    // finished path in again.
    std::string local = EndsWith(localPath, ".zip") ? localPath : localPath + ".zip";
    // Drops the "zip/" folder part: "/d/zip/a/a.zip" becomes "/d/a/a.zip", to be unpacked into
    // "/d/a". The search resumes at the same position, so two in a row are both removed.
    for (auto at = local.find("zip/"); at != std::string::npos; at = local.find("zip/", at))
        local.erase(at, 4);
    const auto slash = local.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    return PackPaths{local, GetUnzipPath(local.substr(0, slash))};
}

// Counts failures in a row per pack and returns true once MAX_ZIP_ATTEMPTS is reached. If that
// were 3, the first two would return false and the third true. The count is then dropped, so a
// later request starts afresh.
bool WebTextrueMgr::GiveUpZip(const std::string& http, const std::string& local) {
    if (++zipFailures_[local] < MAX_ZIP_ATTEMPTS)
        return false;
    zipFailures_.erase(local);
    Log("WebTextrueMgr: zip pack " + http + " failed " + std::to_string(MAX_ZIP_ATTEMPTS) +
        " times in a row; given up");
    return true;
}

void WebTextrueMgr::LoadZipFiles(const std::string& http, const std::string& serverMd5,
                                 const std::string& serverVer, const std::string& localPath,
                                 ZipListCallback sucCallback, bool onlyDownload, bool showErr, bool compress,
                                 const std::string& resKey, int32_t maxRetryNum) {
    // Arguments are captured by value because the references are gone by the time update runs the
    // action. The compress flag arrives in LoadZipFilesEx as onlyLoad.
    unzipQueues.push_back([=, this] {
        LoadZipFilesEx(http, serverMd5, serverVer, localPath, sucCallback, onlyDownload, showErr, compress,
                       resKey, maxRetryNum);
    });
}

// Runs one attempt at a pack and ends with an answer, a started job or a new entry in the zip
// queue. A retry is a fresh call, so it goes through all the checks again.
void WebTextrueMgr::LoadZipFilesEx(const std::string& http, const std::string& serverMd5,
                                   const std::string& serverVer, const std::string& localPath,
                                   ZipListCallback sucCallback, bool onlyDownload, bool showErr,
                                   bool onlyLoad, const std::string& resKey, int32_t maxRetryNum) {
    // Captures by reference and so may be called only while this method runs. The asynchronous
    // steps take their own copy of sucCallback.
    auto answer = [&](std::optional<std::vector<std::string>> list) {
        if (sucCallback)
            sucCallback(std::move(list));
    };
    const std::optional<PackPaths> found = PathsOf(http, localPath);
    if (!found) {
        answer(std::nullopt);
        return;
    }
    const PackPaths paths = *found;
    // Checked on the derived path, since that is the one written to, and before the folder check
    // below touches the disk.
    if (!LocalPathAllowed(paths.local)) {
        Log("WebTextrueMgr: zip pack path outside the data folder refused: " + paths.local);
        answer(std::nullopt);
        return;
    }
    FileTool::CheckDir(paths.folder);
    // 2. The pack is downloading: wait for it on the zip queue.
    if (Downloading(paths.local)) {
        if (showErr)
            DownLoaderMgr::Current()->SetState(paths.local, true);
        LoadZipFiles(http, serverMd5, serverVer, paths.local, sucCallback, onlyDownload, showErr, onlyLoad,
                     resKey, maxRetryNum);
        return;
    }
    // 3. Already listed.
    if (auto listed = zipDatas.find(paths.local); listed != zipDatas.end()) {
        answer(listed->second);
        return;
    }
    // The failure handler: another attempt (which finds no marker and fetches
    // the pack again) and the notice, until the pack is given up.
    auto failBack = [=, this](std::optional<std::string> error) {
        if (error && GiveUpZip(http, paths.local)) {
            ScriptNotice::Send(
                "onZipError", http + "#" + std::filesystem::path(paths.local).stem().string() + "#" + *error);
            if (sucCallback)
                sucCallback(std::nullopt);
            return;
        }
        // The onlyLoad flag is off here, so the next attempt checks the pack and does not unpack
        // the same file blindly.
        LoadZipFiles(http, serverMd5, serverVer, paths.local, sucCallback, false, showErr, false, resKey,
                     maxRetryNum);
        if (error && !error->empty())
            ScriptNotice::Send(
                "onZipError", http + "#" + std::filesystem::path(paths.local).stem().string() + "#" + *error);
    };
    // Shared by the direct, download and copy routes. It holds a plain this pointer, so the
    // asynchronous routes must test their handle before they call it.
    auto unpack = [this, paths, serverMd5, sucCallback, failBack] {
        UnCompress(paths, serverMd5, sucCallback, failBack);
    };
    // 5. Unpack or list at once.
    int64_t length = 0;
    // With onlyLoad set, the check of the pack is skipped altogether.
    if (onlyLoad || ZipTool::IsDownloadZip(paths.local, paths.folder, serverMd5, length)) {
        unpack();
        return;
    }
    // 6. Download unless the package holds the same pack.
    const std::string key = resKey.empty() ? UtilTool::GetFileName(UtilTool::RemoveVersion(http)) : resKey;
    std::optional<DownLoaderMgr::PackagedFile> packaged;
    if (DownLoaderMgr::packagedLookup)
        packaged = DownLoaderMgr::packagedLookup(key);
    // The packaged copy is used only when its MD5 equals the server's; an older one would bring
    // back outdated content.
    if (!packaged || packaged->md5 != serverMd5) {
        const std::string folder = paths.folder;
        const std::string local = paths.local;
        auto completion = [self = Engine::Ref<WebTextrueMgr>(this), local, folder, serverMd5,
                           unpack](bool downloadedNow) {
            if (!self.Get())
                return;
            if (downloadedNow)
                ZipTool::WriteMd5(local, folder, serverMd5, 1);
            unpack();
        };
        // Handed to the job in place of the ordinary marker handling. It notes the given length
        // together with the unpack folder, and needs no instance, so it does not test a handle.
        auto writeMarker = [local, folder, serverMd5](int64_t fileLength) {
            ZipTool::WriteMd5(local, folder, serverMd5, fileLength);
        };
        // No job was queued and no completion will come, so the caller is answered now.
        if (!AddDownload(http, paths.local, serverMd5, std::make_shared<Progress<bool>>(), completion,
                         showErr, maxRetryNum, writeMarker))
            answer(std::nullopt);
        return;
    }
    // 7. The packaged copy.
    if (downLoadingZipDatas.count(paths.local)) {
        LoadZipFiles(http, serverMd5, serverVer, paths.local, sucCallback, false, showErr, onlyLoad, resKey,
                     maxRetryNum);
        return;
    }
    downLoadingZipDatas[paths.local] = std::string();
    StartRoutine(FileTool::WebCopyFile(
        packaged->path, paths.local,
        [self = Engine::Ref<WebTextrueMgr>(this), paths, serverMd5, unpack] {
            WebTextrueMgr* cache = self.Get();
            if (!cache)
                return;
            // Must go before unpack, because UnCompress takes a key still present here as a busy
            // pack and would only queue the request again.
            cache->downLoadingZipDatas.erase(paths.local);
            ZipTool::WriteMd5(paths.local, paths.folder, serverMd5, 1);
            unpack();
        },
        [self = Engine::Ref<WebTextrueMgr>(this), http, serverMd5, serverVer, paths, sucCallback, showErr,
         resKey, maxRetryNum](const std::string& error) {
            WebTextrueMgr* cache = self.Get();
            if (!cache)
                return;
            // Removed first, as the retry below would otherwise find the pack busy on every pass.
            cache->downLoadingZipDatas.erase(paths.local);
            ViewManagerFace::Current().PopErrorViewAndReportServer(
                error, ClientExceptionType::NETWORK_TIMEOUT, CrashType::DOWNLOAD_ERROR, true, "", {}, "", {});
            // A copy that keeps failing is given up like a pack that keeps failing to unpack.
            if (cache->GiveUpZip(http, paths.local)) {
                if (sucCallback)
                    sucCallback(std::nullopt);
                return;
            }
            cache->LoadZipFiles(http, serverMd5, serverVer, paths.local, sucCallback, false, showErr, false,
                                resKey, maxRetryNum);
        }));
}

// Unpacks a pack that is on disk and remembers its file list, which later requests get without
// touching the archive.
void WebTextrueMgr::UnCompress(const PackPaths& paths, const std::string& serverMd5,
                               ZipListCallback sucCallback,
                               std::function<void(std::optional<std::string>)> failBack) {
    if (downLoadingZipDatas.count(paths.local)) {
        // Calling failBack without a value queues a new attempt and leaves the failure count
        // alone.
        unzipQueues.push_back([failBack] { failBack(std::nullopt); });
        return;
    }
    // Marks the pack as busy from here until one of the two callbacks below removes it. Only the
    // presence of the key is tested, not its value.
    downLoadingZipDatas[paths.local] = std::nullopt;
    ++asynLoadingCount;
    Engine::Ref<WebTextrueMgr> self(this);
    ZipTool::NewUnZip(
        paths.local, paths.folder,
        [self, paths, sucCallback](const std::vector<std::string>& list) {
            WebTextrueMgr* cache = self.Get();
            if (!cache)
                return;
            // The state is settled before the caller hears of it, so a request made from the
            // callback finds the list and is answered at once.
            cache->downLoadingZipDatas.erase(paths.local);
            // A success ends the run of failures, so scattered ones do not add up to giving up.
            cache->zipFailures_.erase(paths.local);
            cache->zipDatas.emplace(paths.local, list);
            --cache->asynLoadingCount;
            if (sucCallback)
                sucCallback(list);
        },
        serverMd5, "",
        [self, paths, failBack](const std::string& error) {
            WebTextrueMgr* cache = self.Get();
            if (!cache)
                return;
            // Unpacking takes a slot in the same counter as the local loads, so it is returned on
            // failure too.
            --cache->asynLoadingCount;
            cache->downLoadingZipDatas.erase(paths.local);
            // The next check must fetch the pack again, not take it as downloaded.
            if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
                downloads->historyTasks.erase(paths.local);
            failBack(error);
        });
}

// Fetches and unpacks a pack for callers that do not need the file list. The callback takes no
// arguments and also runs when the pack is refused or given up, so it means finished and not
// succeeded.
void WebTextrueMgr::DownloadZip(const std::string& http, const std::string& serverMd5,
                                const std::string& localPath, bool showErr, int32_t maxRetryNum,
                                Action sucCallback) {
    const std::optional<PackPaths> paths = PathsOf(http, localPath);
    if (!paths || !LocalPathAllowed(paths->local)) {
        if (paths)
            Log("WebTextrueMgr: zip pack path outside the data folder refused: " + paths->local);
        if (sucCallback)
            sucCallback();
        return;
    }
    if (Downloading(paths->local)) {
        // Joins the running job, handing it the callback, and queues no second one.
        DownLoaderMgr::Current()->SetState(paths->local, showErr, sucCallback);
        return;
    }
    // Lists made by this route are stored under the URL without its version, whereas
    // LoadZipFilesEx stores its lists under the local path.
    if (zipDatas.count(UtilTool::RemoveVersion(http))) {
        if (sucCallback)
            sucCallback();
        return;
    }
    int64_t length = 0;
    if (ZipTool::IsDownloadZip(paths->local, paths->folder, serverMd5, length)) {
        UnpackForDownload(http, serverMd5, *paths, showErr, maxRetryNum, std::move(sucCallback));
        return;
    }
    // A copy by value for the lambdas below, which outlive the optional.
    const PackPaths where = *paths;
    auto completion = [self = Engine::Ref<WebTextrueMgr>(this), http, serverMd5, where, showErr, maxRetryNum,
                       sucCallback](bool downloadedNow) {
        WebTextrueMgr* cache = self.Get();
        if (!cache)
            return;
        if (downloadedNow)
            ZipTool::WriteMd5(where.local, where.folder, serverMd5, 1);
        cache->UnpackForDownload(http, serverMd5, where, showErr, maxRetryNum, sucCallback);
    };
    auto writeMarker = [where, serverMd5](int64_t fileLength) {
        ZipTool::WriteMd5(where.local, where.folder, serverMd5, fileLength);
    };
    // Without a scheduler no completion will come, so the waiting caller is released here.
    if (!AddDownload(http, where.local, serverMd5, std::make_shared<Progress<bool>>(), completion, showErr,
                     maxRetryNum, writeMarker) &&
        sucCallback)
        sucCallback();
}

// Works like UnCompress, but keeps its list under the URL and retries through DownloadZip, so that
// the pack can be fetched again.
void WebTextrueMgr::UnpackForDownload(const std::string& http, const std::string& serverMd5,
                                      const PackPaths& paths, bool showErr, int32_t maxRetryNum,
                                      Action sucCallback) {
    // The whole DownloadZip call is queued and not just the unpacking, because the state of the
    // pack may have changed by the time it runs.
    if (downLoadingZipDatas.count(paths.local)) {
        unzipQueues.push_back(
            [=, this] { DownloadZip(http, serverMd5, paths.local, showErr, maxRetryNum, sucCallback); });
        return;
    }
    downLoadingZipDatas[paths.local] = std::nullopt;
    ++asynLoadingCount;
    const std::string key = UtilTool::RemoveVersion(http);
    Engine::Ref<WebTextrueMgr> self(this);
    ZipTool::NewUnZip(
        paths.local, paths.folder,
        [self, key, paths, sucCallback](const std::vector<std::string>& list) {
            WebTextrueMgr* cache = self.Get();
            if (!cache)
                return;
            // Done before the callback, so a new call for this pack from inside it finds the pack
            // free and listed.
            cache->downLoadingZipDatas.erase(paths.local);
            cache->zipFailures_.erase(paths.local);
            cache->zipDatas.emplace(key, list);
            --cache->asynLoadingCount;
            if (sucCallback)
                sucCallback();
        },
        serverMd5, "",
        [self, http, serverMd5, paths, showErr, maxRetryNum, sucCallback](const std::string& error) {
            WebTextrueMgr* cache = self.Get();
            if (!cache)
                return;
            --cache->asynLoadingCount;
            cache->downLoadingZipDatas.erase(paths.local);
            // The next attempt must fetch the pack again, not take it as downloaded.
            if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
                downloads->historyTasks.erase(paths.local);
            // Sent for every failed attempt, including the last one before the pack is given up.
            ScriptNotice::Send("onZipError",
                               http + "#" + std::filesystem::path(paths.local).stem().string() + "#" + error);
            if (cache->GiveUpZip(http, paths.local)) {
                if (sucCallback)
                    sucCallback();
                return;
            }
            // Queued and not called directly, so that a pack failing at once is retried in a later
            // tick and calls do not nest ever deeper. The handle is tested again when the action
            // runs.
            cache->unzipQueues.push_back([self, http, serverMd5, paths, showErr, maxRetryNum, sucCallback] {
                if (WebTextrueMgr* again = self.Get())
                    again->DownloadZip(http, serverMd5, paths.local, showErr, maxRetryNum, sucCallback);
            });
        });
}

}  // namespace TesselFrameWork
