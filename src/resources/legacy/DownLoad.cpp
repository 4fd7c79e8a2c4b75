/*
 * Brings the installed asset archives in line with the server's manifest. HandleDownLoad is a step
 * counter: its first call fetches the manifest, the second compares it with the installed one and
 * queues what differs, and later calls start transfers. An archive on a server is asked for its
 * length, fetched into a temporary file, checked, and then the next waiting item is pulled from
 * the queue. When the whole queue is done, Finish installs the manifest and runs the download
 * state. Many failures simply return and leave the transfer's pending time-out to retry.
 * Initialize must come first, since it sets the paths.
 */
#include "resources/legacy/DownLoad.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/config/AppConfig.h"
#include "core/config/ConfigSetting.h"
#include "core/root/GameCenter.h"
#include "core/scheduler/MessageHandle.h"
#include "core/script/ViewManagerFace.h"
#include "core/singleton/Singleton.h"
#include "core/util/AtomicFile.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "platform/scene/Ref.h"
#include "platform/text/AsciiCase.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/files/FileTool.h"
#include "resources/hotupdate/HotUpdateApply.h"
#include "resources/json/JsonUtilityTool.h"

namespace TesselFrameWork {

namespace fs = std::filesystem;
using TesselAssetBundle::AbdData;
using TesselAssetBundle::AbdMapData;
using TesselAssetBundle::ConfigSetting;

namespace {

constexpr const char* kUpdateTxt = "update.txt";
constexpr const char* kDownloadTxt = "download.txt";

std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string Trim(std::string text) {
    // The casts matter: isspace is undefined for negative values, which bytes above 127 are where
    // char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

// Three dot-separated numbers compared in order; none when not a version.
std::optional<std::array<long, 3>> Numbers(const std::string& version) {
    // Comparing numbers instead of text puts "1.10.0" after "1.9.3", because {1,10,0} is greater
    // than {1,9,3}.
    std::array<long, 3> parts{};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = version.find('.', start);
        const std::string part =
            version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // At most nine digits, so the largest part is 999999999, which fits even a 32-bit long,
        // and stol cannot throw.
        if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), ::isdigit))
            return std::nullopt;
        parts[static_cast<std::size_t>(i)] = std::stol(part);
        if (dot == std::string::npos)
            return i == 2 ? std::optional(parts) : std::nullopt;
        start = dot + 1;
    }
    return std::nullopt;
}

// Linear search by group and then archive name. The result points into the manifest, so it is
// valid only until that manifest is reset or assigned again; a missing manifest gives nullptr like
// a missing entry.
const AbdData* Find(const std::optional<AbdMapData>& manifest, const std::string& group,
                    const std::string& name) {
    if (!manifest)
        return nullptr;
    for (const auto& g : manifest->lisGroupDatas)
        if (g.m_strGroupName == group)
            for (const auto& e : g.lisAbDatas)
                if (e.m_strABName == name)
                    return &e;
    return nullptr;
}

}  // namespace

// One transfer: its request, its time-out message and the temporary file the
// network thread writes.
struct DownLoad::Transfer {
    std::optional<std::size_t> item;  // none: the manifest
    Engine::Http::RequestPtr request;
    // Pending time-out event, null once it has fired or been cancelled. Its callback owns this
    // transfer, so resetting it also breaks the ownership cycle.
    MessagePtr timeout;
    // Set when the transfer is given up; completions that arrive later check it and do nothing.
    bool stopped = false;
    std::string url;
    std::string local;
    fs::path temporary;
    // Bytes of the local file kept from an earlier attempt; the ranged request starts here. 0
    // means the file is fetched whole.
    int64_t offset = 0;
    // Length announced by the HEAD reply, -1 until it is known.
    int64_t total = -1;
    // Shared by the transfer and the request's fragment callback, so the file handle outlives
    // whichever of them goes first. The lock keeps a fragment from being written while
    // OnArchiveBody closes the file.
    struct Sink {
        std::mutex lock;
        std::FILE* file = nullptr;
        bool failed = false;
        ~Sink() {
            if (file)
                std::fclose(file);
        }
    };
    std::shared_ptr<Sink> sink;
};

std::string DownLoad::Folder() const {
    return appAssetPath + "/" + ConfigSetting::CLIENT_ASSET_FOLDER + "/" + UtilTool::AppPlatform();
}

// Stores the settings and then discards outdated archives. OldPackageCheck has to come last
// because Folder() is built from appAssetPath.
void DownLoad::Initialize(std::shared_ptr<State> state, const std::string& www, const std::string& version,
                          bool mainThread, bool progress, bool timeOut, bool error) {
    downloadState = std::move(state);
    downLoadWWW = www;
    downloadVersion = version;
    useMainThread = mainThread;
    showProgress = progress;
    showTimeOut = timeOut;
    showError = error;
    appAssetPath = Slashes(UtilTool::AppAssetPath());
    // When the server address is the application's own content path, archives are read locally,
    // whole and without version suffixes.
    testDownLoad = downLoadWWW == UtilTool::AppWWWPath();
    m_currentOutput.reset();
    OldPackageCheck();
}

// Runs before any manifest is loaded for comparison, so that LoadAndCompare sees the folder as it
// is after a possible deletion. If either manifest is absent or does not parse, nothing is
// deleted.
void DownLoad::OldPackageCheck() {
    const std::string packagedPath =
        UtilTool::AppStreamingAssetsPath() + UtilTool::AppPlatform() + "/" + ConfigSetting::OUTPUT_TXT;
    const std::string installedPath = Folder() + "/" + ConfigSetting::OUTPUT_TXT;
    if (!FileTool::IsExsitFile(packagedPath) || !FileTool::IsExsitFile(installedPath))
        return;
    const auto packaged = JsonUtilityTool::ToJson<AbdMapData>(FileTool::ReadStr(packagedPath));
    const auto installed = JsonUtilityTool::ToJson<AbdMapData>(FileTool::ReadStr(installedPath));
    if (!packaged || !installed)
        return;
    // Only a packaged version newer than the installed one makes the installed
    // archives obsolete; an installed update stays.
    const auto newer = Numbers(packaged->m_strVersion);
    const auto older = Numbers(installed->m_strVersion);
    if (newer && older && *older < *newer) {
        Engine::Logger::Instance().Info("DownLoad: the package " + packaged->m_strVersion +
                                        " is newer than " + installed->m_strVersion +
                                        "; the installed archives go");
        // This takes the whole client asset folder, including the installed manifest and the
        // download record, so LoadAndCompare then falls back to the packaged manifest.
        FileTool::DeleteFolders(appAssetPath + "/" + ConfigSetting::CLIENT_ASSET_FOLDER);
    }
}

// Only raises the flag: a running archive transfer may still complete, but StartNext,
// StartManifest and Retry start nothing more.
void DownLoad::Dispos() {
    stopDownLoad = true;
}

void DownLoad::OnDestroy() {
    stopDownLoad = true;
    for (const auto& transfer : transfers_) {
        transfer->stopped = true;
        // A pending time-out holds its transfer (and the transfer its time-out): cancel it.
        if (transfer->timeout) {
            if (MessageHandle* scheduler = Singleton<MessageHandle>::Instance())
                scheduler->RemoveEventHandle(transfer->timeout);
            transfer->timeout.reset();
        }
        if (transfer->request) {
            // The completion is detached before the abort, so that the abort does not call back
            // into an object that is going away.
            transfer->request->DetachCompletion();
            Engine::Http::Client::Shared().Abort(transfer->request, true);
        }
    }
    transfers_.clear();
}

// Builds the address of a file. For platform "P" and version "5", the archive "ui/a" becomes
// "P-5/ui/a-5", while the manifest "list.txt" becomes "P-5/list-5.txt" with the version in front
// of the extension. Without a version, or in local mode, it is plainly "P/ui/a".
std::string DownLoad::GetDownloadPath(const std::string& file, const std::string& version,
                                      bool manifest) const {
    std::string base = downLoadWWW;
    // Exactly one slash joins the base and the platform folder, whether or not the configured
    // address ends in one.
    if (!base.empty() && base.back() != '/')
        base += '/';
    if (version.empty() || testDownLoad)
        return base + UtilTool::AppPlatform() + "/" + file;
    std::string path = file;
    if (manifest) {
        const std::size_t dot = path.rfind(".txt");
        path = dot == std::string::npos ? path + "-" + version : path.substr(0, dot) + "-" + version + ".txt";
        return base + UtilTool::AppPlatform() + "-" + version + "/" + path;
    }
    return base + UtilTool::AppPlatform() + "-" + version + "/" + path + "-" + version;
}

// Joins group, archive and the optional file name into one relative path, then applies the archive
// form of the address, with the version at the very end.
std::string DownLoad::GetDownloadPath(const std::string& groupName, const std::string& abName,
                                      const std::string& fileName, const std::string& version) const {
    std::string path = groupName + "/" + abName;
    if (!fileName.empty())
        path += "/" + fileName;
    return GetDownloadPath(path, version, false);
}

// Without both manifests there is nothing to compare, and the answer is false.
bool DownLoad::CompareGameVersion() const {
    if (!m_serverOutput || !m_currentOutput)
        return false;
    return AppConfig::CompareResVersion(m_serverOutput->m_strVersion, m_currentOutput->m_strVersion, false);
}

// Deletes archives that the current manifest lists and the server's no longer does. The names
// become part of a path to delete, so an entry is skipped unless both its group and its archive
// name pass IsSafeName.
void DownLoad::DeleteSurplus() {
    if (!m_currentOutput || !m_serverOutput)
        return;
    for (const auto& group : m_currentOutput->lisGroupDatas)
        for (const auto& entry : group.lisAbDatas)
            if (!Find(m_serverOutput, group.m_strGroupName, entry.m_strABName) &&
                HotUpdateApply::IsSafeName(group.m_strGroupName) &&
                HotUpdateApply::IsSafeName(entry.m_strABName))
                FileTool::DeleteFile(Folder() + "/" + group.m_strGroupName + "/" + entry.m_strABName);
}

int64_t DownLoad::GetOldABSize(const std::string& groupName, const std::string& abName) const {
    const AbdData* entry = Find(m_currentOutput, groupName, abName);
    return entry ? entry->m_size : 0;
}

// The caller must hold recordLock_. The pointer goes into downLoadTable and is invalidated when an
// entry is appended.
DownLoad::DownloadData* DownLoad::RecordEntry(const std::string& key) {
    if (!m_cacheDownload)
        return nullptr;
    for (auto& entry : m_cacheDownload->downLoadTable)
        if (entry.www == key)
            return &entry;
    return nullptr;
}

bool DownLoad::IsDownload(const std::string& key) {
    std::lock_guard guard(recordLock_);
    const DownloadData* entry = RecordEntry(key);
    return entry && entry->isFinish;
}

// A file is resumed only when the record lists it as unfinished; a file of unknown origin gives 0
// and is fetched afresh. OnArchiveHead passes the address as the key, and since a versioned
// address carries the version, a leftover of another version is not resumed.
int64_t DownLoad::GetBeginPoint(const std::string& key, int64_t fileLength) {
    std::lock_guard guard(recordLock_);
    const DownloadData* entry = RecordEntry(key);
    return entry && !entry->isFinish ? fileLength : 0;
}

// Adds or updates one entry and saves the record at once, so that progress survives a restart.
// Unfinished entries are keyed by full address, finished ones by "group/archive", the key
// IsDownload is asked for. Refused until the server manifest is loaded, because the record is
// stamped with its version.
bool DownLoad::CacheDownLoad(const std::string& wwwPath, bool finish) {
    if (wwwPath.empty() || !m_serverOutput)
        return false;
    {
        std::lock_guard guard(recordLock_);
        if (!m_cacheDownload)
            m_cacheDownload = AppDownLoadData{};
        DownloadData* entry = RecordEntry(wwwPath);
        if (!entry) {
            m_cacheDownload->downLoadTable.emplace_back();
            // Looked up after the append, since growing the table may move its entries.
            entry = &m_cacheDownload->downLoadTable.back();
        }
        entry->isFinish = finish;
        entry->www = wwwPath;
        if (!testDownLoad) {
            const std::size_t dash = wwwPath.find('-');
            entry->version = dash == std::string::npos ? wwwPath : wwwPath.substr(dash + 1);
        }
        m_cacheDownload->downLoadSize = currentSize;
        m_cacheDownload->version = m_serverOutput->m_strVersion;
    }
    // Called after the block has released recordLock_, because SaveDownLoadTxt takes the same lock
    // itself.
    SaveDownLoadTxt();
    return true;
}

// The text is made under the lock and written after it is released, so other threads do not wait
// for the disk.
void DownLoad::SaveDownLoadTxt() {
    std::string text;
    {
        std::lock_guard guard(recordLock_);
        if (!m_cacheDownload)
            return;
        text = JsonUtilityTool::ToStr(*m_cacheDownload);
    }
    std::string error;
    if (!AtomicFile::Write(Folder() + "/" + kDownloadTxt, text, true, &error))
        Engine::Logger::Instance().Error("DownLoad: cannot write the record: " + error);
}

// Each stage calls this again when it is done: the arrived manifest leads to step 1, and a
// comparison that queued something leads to step 2. Retry reads the same counter to tell whether
// the manifest is still outstanding.
void DownLoad::HandleDownLoad() {
    const int32_t step = m_downLoadIndex++;
    if (step == 0) {
        StartManifest();
    } else if (step == 1) {
        LoadAndCompare();
    } else {
        // Routine transfers take their items first and Worker transfers share what is still
        // waiting, so with useMainThread set up to twice threadMaxQueue archives are under way
        // together. Local mode uses Routine alone.
        if (useMainThread || testDownLoad)
            for (int i = 0; i < threadMaxQueue; ++i)
                StartNext(Kind::Routine);
        if (!testDownLoad &&
            std::any_of(m_downloadQueue.begin(), m_downloadQueue.end(),
                        [](const DownLoadHttp& h) { return h.downType == DownType::Waiting; }))
            for (int i = 0; i < threadMaxQueue; ++i)
                StartNext(Kind::Worker);
        CheckAllDone();
    }
}

// Registers the transfer in transfers_, so that OnDestroy and ShowFailure can reach it until End
// removes it.
std::shared_ptr<DownLoad::Transfer> DownLoad::Begin(std::optional<std::size_t> item) {
    auto transfer = std::make_shared<Transfer>();
    transfer->item = item;
    transfers_.push_back(transfer);
    return transfer;
}

// Every way out of a transfer that lets the download go on passes here: it cancels the time-out,
// deletes an unused temporary file and forgets the transfer. Skipping it would let the time-out
// fire later and put an item back to waiting that has already moved on.
void DownLoad::End(const std::shared_ptr<Transfer>& transfer) {
    if (transfer->timeout) {
        if (MessageHandle* scheduler = Singleton<MessageHandle>::Instance())
            scheduler->RemoveEventHandle(transfer->timeout);
        transfer->timeout.reset();
    }
    if (transfer->temporary.empty() == false) {
        std::error_code ec;
        fs::remove(transfer->temporary, ec);
    }
    transfers_.erase(std::remove(transfers_.begin(), transfers_.end(), transfer), transfers_.end());
}

// Fetches the server manifest into its own file beside the installed one, which stays untouched
// until Finish.
void DownLoad::StartManifest() {
    if (stopDownLoad)
        return;
    auto transfer = Begin(std::nullopt);
    transfer->url = GetDownloadPath(ConfigSetting::OUTPUT_TXT, downloadVersion, true);
    transfer->local = Folder() + "/" + ConfigSetting::SERVER_OUTPUT_TXT;
    // Callbacks may run after this object is gone, so they ask the reference first and touch
    // members only if it is still alive.
    Engine::Ref<DownLoad> self(this);
    if (GameCenter* root = GameCenter::Existing())
        transfer->timeout = root->AddDelayMainEvent(kTimeOverEvent, kTimeOutSeconds, false, [self, transfer] {
            if (DownLoad* live = self.Get())
                live->OnTimeOut(Kind::Routine, std::nullopt, transfer);
        });
    // Shared by the local read and the HTTP reply. End comes before HandleDownLoad so that the
    // time-out cannot fetch the manifest a second time during the next step.
    auto arrived = [this, self, transfer](const std::string& bytes) {
        if (!self.Get() || transfer->stopped || stopDownLoad)
            return;
        currentSize += static_cast<float>(static_cast<double>(bytes.size()) / 1048576.0);
        std::string error;
        if (!AtomicFile::Write(transfer->local, bytes, true, &error)) {
            Engine::Logger::Instance().Error("DownLoad: cannot write the manifest: " + error);
            return;  // the time-out tries again
        }
        End(transfer);
        HandleDownLoad();
    };
    // A local read that yields nothing simply returns; the time-out set above is what tries again.
    if (FileTool::IsLocalWebUrl(transfer->url)) {
        if (auto bytes = FileTool::LocalWebRead(transfer->url))
            arrived(*bytes);
        return;
    }
    transfer->request = Engine::Http::Request::Make(
        transfer->url, Engine::Http::Method::Get,
        [this, self, transfer, arrived](const Engine::Http::RequestPtr&,
                                        const Engine::Http::ResponsePtr& response) {
            if (!self.Get() || transfer->stopped)
                return;
            if (response && response->IsSuccess()) {
                arrived(response->body);
                return;
            }
            // With no network the failure box is withheld and the time-out keeps retrying.
            if (showError && UtilTool::netWorkReachable())
                ShowFailure();
        });
    Engine::Http::Client::Shared().Send(transfer->request);
}

// Loads both manifests, then either finishes or goes on to the transfers. The second half sits in
// a lambda because the packaged manifest arrives asynchronously.
void DownLoad::LoadAndCompare() {
    // The manifest's own bytes were counted on arrival; the progress bar measures archives alone,
    // so counting restarts at 0.
    currentSize = 0;
    m_serverOutput = JsonUtilityTool::ToJson<AbdMapData>(
        FileTool::ReadStr(Folder() + "/" + ConfigSetting::SERVER_OUTPUT_TXT));
    const std::string installed = Folder() + "/" + ConfigSetting::OUTPUT_TXT;
    if (FileTool::IsExsitFile(installed))
        m_currentOutput = JsonUtilityTool::ToJson<AbdMapData>(FileTool::ReadStr(installed));
    Engine::Ref<DownLoad> self(this);
    auto rest = [this, self] {
        if (!self.Get())
            return;
        // The fetched copy is already parsed into m_serverOutput, which Finish writes out as the
        // installed manifest.
        FileTool::DeleteFile(Folder() + "/" + ConfigSetting::SERVER_OUTPUT_TXT);
        m_cacheDownload =
            JsonUtilityTool::ToJson<AppDownLoadData>(FileTool::ReadStr(Folder() + "/" + kDownloadTxt));
        // update.txt holds the version Finish last installed. A record of that same version
        // belongs to a completed update, and its finished marks must not make Compare skip
        // archives that need fetching again.
        if (m_cacheDownload &&
            m_cacheDownload->version == Trim(FileTool::ReadStr(Folder() + "/" + kUpdateTxt))) {
            FileTool::DeleteFile(Folder() + "/" + kDownloadTxt);
            m_cacheDownload.reset();
        }
        // Nothing to fetch: without m_serverOutput, Finish leaves the installed manifest alone and
        // reports the current version.
        if (!Compare()) {
            m_serverOutput.reset();
            Finish();
            return;
        }
        if (showProgress)
            if (LoadingViewFace* view = ViewManagerFace::Current().loadingView) {
                // Remembers that the bar now owns the call to Finish, which CheckAllDone relies
                // on.
                barFinishes_ = true;
                view->Setting(
                    [self] {
                        if (DownLoad* live = self.Get())
                            live->Finish();
                    },
                    TOTAL_SIZE);
            }
        HandleDownLoad();
    };
    // With no installed manifest, the one shipped in the package is the base for the comparison.
    // Both callbacks end in rest, so the download continues even if that manifest cannot be read.
    if (!m_currentOutput && !testDownLoad) {
        const std::string packaged =
            UtilTool::AppStreamingAssetsPath() + UtilTool::AppPlatform() + "/" + ConfigSetting::OUTPUT_TXT;
        StartRoutine(FileTool::WebReadStr(
            packaged,
            [this, self, rest](const std::string& text) {
                if (self.Get())
                    m_currentOutput = JsonUtilityTool::ToJson<AbdMapData>(text);
                rest();
            },
            rest));
        return;
    }
    rest();
}

// Fills the queue with the server archives that are new, changed or damaged on disk, and returns
// whether there are any. Transfers refer to queue items by index, which works because only this
// method changes the queue's size; afterwards just the items' states change.
bool DownLoad::Compare() {
    m_downloadQueue.clear();
    TOTAL_SIZE = 0;
    if (!m_serverOutput || m_serverOutput->lisGroupDatas.empty())
        return false;
    double bytes = 0;
    for (auto& group : m_serverOutput->lisGroupDatas) {
        for (auto& entry : group.lisAbDatas) {
            if (!HotUpdateApply::IsSafeName(group.m_strGroupName) ||
                !HotUpdateApply::IsSafeName(entry.m_strABName)) {
                Engine::Logger::Instance().Error("DownLoad: the manifest names \"" + group.m_strGroupName +
                                                 "/" + entry.m_strABName +
                                                 "\", which is not a plain name; refused");
                continue;
            }
            const std::string key = group.m_strGroupName + "/" + entry.m_strABName;
            const std::string local =
                Slashes(UtilTool::GetLocalABPath(group.m_strGroupName, entry.m_strABName));
            const AbdData* old = Find(m_currentOutput, group.m_strGroupName, entry.m_strABName);
            bool needed = !old || old->m_strABMD5 != entry.m_strABMD5;
            if (!needed) {
                // An unchanged hash says nothing about the file on disk, so a copy of the old
                // entry is pointed at the local path and checked for damage. The copy keeps
                // m_currentOutput as it was loaded.
                AbdData installed = *old;
                installed.m_strABPath = local;
                needed = installed.IsDamage();
            }
            if (!needed)
                continue;
            // Set before the skip below, so that the manifest Finish writes has the local path for
            // archives fetched in an earlier run as well.
            entry.m_strABPath = local;
            if (IsDownload(key))
                continue;
            bytes += static_cast<double>(entry.m_size);
            m_downloadQueue.push_back({entry.m_resVersion, key, DownType::Waiting, 0});
        }
    }
    // In mebibytes, the unit of currentSize: 3145728 bytes give 3.0.
    TOTAL_SIZE = static_cast<float>(bytes / 1048576.0);
    return !m_downloadQueue.empty();
}

// Splits at the first slash, so "ui/a" looks up archive "a" in group "ui"; a key without a slash
// has no entry.
const AbdData* DownLoad::ServerEntry(const std::string& key) const {
    const std::size_t slash = key.find('/');
    return slash == std::string::npos ? nullptr
                                      : Find(m_serverOutput, key.substr(0, slash), key.substr(slash + 1));
}

// Starts the first waiting item, if any. Each finished transfer calls this again, so the number of
// parallel transfers stays at what HandleDownLoad started.
void DownLoad::StartNext(Kind kind) {
    if (stopDownLoad || (kind == Kind::Worker && testDownLoad))
        return;
    for (std::size_t i = 0; i < m_downloadQueue.size(); ++i) {
        DownLoadHttp& item = m_downloadQueue[i];
        if (item.downType != DownType::Waiting)
            continue;
        // The record may have gained this key since the queue was built, for instance when the
        // manifest names an archive twice.
        if (IsDownload(item.http)) {
            item.downType = DownType::FinishDown;
            continue;
        }
        StartArchive(kind, i);
        return;
    }
    CheckAllDone();
}

// Claims the item, arms the time-out and sends a HEAD request; the body is requested in
// OnArchiveHead once the length is known. The item must be marked before anything else can call
// StartNext, or two transfers would fetch it.
void DownLoad::StartArchive(Kind kind, std::size_t index) {
    DownLoadHttp& item = m_downloadQueue[index];
    item.downType = DownType::Downloading;
    auto transfer = Begin(index);
    transfer->url = GetDownloadPath(item.http, item.version, false);
    transfer->local = UtilTool::GetLocalPath(item.http);
    Engine::Ref<DownLoad> self(this);
    if (GameCenter* root = GameCenter::Existing())
        transfer->timeout =
            root->AddDelayMainEvent(kTimeOverEvent, kTimeOutSeconds, false, [self, kind, index, transfer] {
                if (DownLoad* live = self.Get())
                    live->OnTimeOut(kind, index, transfer);
            });
    // No request is involved here: OnArchiveDone runs directly and calls StartNext, so one call
    // can work through the whole queue.
    if (testDownLoad) {
        // The packaged copy, fetched whole.
        if (auto bytes = FileTool::LocalWebRead(transfer->url)) {
            std::string error;
            if (AtomicFile::Write(transfer->local, *bytes, true, &error)) {
                End(transfer);
                OnArchiveDone(kind, index, static_cast<int64_t>(bytes->size()));
            }
        }
        return;
    }
    transfer->request = Engine::Http::Request::Make(
        transfer->url, Engine::Http::Method::Head,
        [this, self, kind, index, transfer](const Engine::Http::RequestPtr&,
                                            const Engine::Http::ResponsePtr& response) {
            if (self.Get() && !transfer->stopped)
                OnArchiveHead(kind, index, transfer, response);
        });
    Engine::Http::Client::Shared().Send(transfer->request);
}

// Decides from the announced length and the local file whether to resume, start over or go
// straight to the check, then requests the body.
void DownLoad::OnArchiveHead(Kind kind, std::size_t index, const std::shared_ptr<Transfer>& transfer,
                             const Engine::Http::ResponsePtr& response) {
    const std::string length = response && response->IsSuccess() ? response->Header("Content-Length") : "";
    char* end = nullptr;
    const long long total = length.empty() ? -1 : std::strtoll(length.c_str(), &end, 10);
    // A missing length gives -1, and text after the digits, as in "12x", leaves *end non-zero;
    // both are refused, since completeness is judged by this number.
    if (total < 0 || (end && *end)) {
        if (kind == Kind::Routine && showError && response && !response->IsSuccess() &&
            UtilTool::netWorkReachable())
            ShowFailure();
        return;  // the time-out tries again
    }
    transfer->total = total;
    std::error_code ec;
    fs::create_directories(fs::path(transfer->local).parent_path(), ec);
    const int64_t size = FileTool::IsExsitFile(transfer->local) ? FileTool::GetFileSize(transfer->local) : 0;
    transfer->offset = size > 0 ? GetBeginPoint(transfer->url, size) : 0;
    if (transfer->offset == 0 || transfer->offset > total) {
        // Not a recorded partial file: it starts again from byte 0.
        fs::remove(transfer->local, ec);
        transfer->offset = 0;
    }
    // All bytes are already there, so the file is only checked. The null request tells
    // OnArchiveBody to skip the part that stores a reply.
    if (transfer->offset == total && total > 0) {
        OnArchiveBody(kind, index, transfer, nullptr, nullptr);
        return;
    }
    // Recorded as unfinished before the first byte arrives, so that a partial file left by an
    // interruption is recognised by GetBeginPoint.
    CacheDownLoad(transfer->url, false);
    transfer->temporary = AtomicFile::TemporaryPathBeside(transfer->local);
    transfer->sink = std::make_shared<Transfer::Sink>();
    transfer->sink->file = std::fopen(transfer->temporary.c_str(), "wb");
    if (!transfer->sink->file) {
        Engine::Logger::Instance().Error("DownLoad: cannot write " + transfer->temporary.string());
        return;  // the time-out tries again
    }
    Engine::Ref<DownLoad> self(this);
    transfer->request = Engine::Http::Request::Make(
        transfer->url, Engine::Http::Method::Get,
        [this, self, kind, index, transfer](const Engine::Http::RequestPtr& request,
                                            const Engine::Http::ResponsePtr& reply) {
            if (self.Get() && !transfer->stopped)
                OnArchiveBody(kind, index, transfer, request, reply);
        });
    transfer->request->timeout = 0;
    // With 400 of 1000 bytes present the header is "bytes=400-", asking for the remaining 600.
    if (transfer->offset > 0)
        transfer->request->SetHeader("Range", "bytes=" + std::to_string(transfer->offset) + "-");
    std::shared_ptr<Transfer::Sink> sink = transfer->sink;
    // Captures the sink and not the transfer: the transfer owns the request, so holding it here
    // would form a cycle. A short write marks the sink as failed, which OnArchiveBody reads.
    transfer->request->onFragment = [sink](const char* data, std::size_t size) {
        std::lock_guard guard(sink->lock);
        if (!sink->file || std::fwrite(data, 1, size, sink->file) != size) {
            sink->failed = true;
            return false;
        }
        return true;
    };
    Engine::Http::Client::Shared().Send(transfer->request);
}

// Moves the temporary file into place or appends it, then checks length and hash. A null request
// means the local file is already complete.
void DownLoad::OnArchiveBody(Kind kind, std::size_t index, const std::shared_ptr<Transfer>& transfer,
                             const Engine::Http::RequestPtr& request,
                             const Engine::Http::ResponsePtr& response) {
    std::error_code ec;
    if (request) {
        bool written = false;
        if (transfer->sink) {
            // Flushed and closed under the lock before the file is read or renamed. A late
            // fragment then finds a null file and is refused instead of writing to a closed
            // handle.
            std::lock_guard guard(transfer->sink->lock);
            written =
                !transfer->sink->failed && transfer->sink->file && std::fflush(transfer->sink->file) == 0;
            if (transfer->sink->file)
                std::fclose(transfer->sink->file);
            transfer->sink->file = nullptr;
        }
        if (!response || !response->IsSuccess() || !written) {
            if (showError && (kind == Kind::Worker || UtilTool::netWorkReachable()) && response &&
                !response->IsSuccess())
                ShowFailure();
            return;  // the time-out tries again
        }
        const std::string range = response->Header("Content-Range");
        // The reply must begin where the local file ends. For an offset of 400, "bytes
        // 400-999/1000" is accepted, while "bytes 0-999/1000" would duplicate the first 400 bytes.
        const std::string expected = "bytes " + std::to_string(transfer->offset) + "-";
        if (response->status == 206 && transfer->offset > 0 && range.rfind(expected, 0) == 0) {
            // The rest of the file: appended at the offset.
            std::ifstream in(transfer->temporary, std::ios::binary);
            std::ofstream out(transfer->local, std::ios::binary | std::ios::app);
            out << in.rdbuf();
            out.flush();
            if (!out) {
                Engine::Logger::Instance().Error("DownLoad: cannot append to " + transfer->local);
                return;
            }
        } else if (response->status == 206) {
            // A range that does not start at the offset: the file starts again.
            fs::remove(transfer->local, ec);
            CacheDownLoad(transfer->url, false);
            // The old transfer ends before the item returns to the queue, so its time-out cannot
            // disturb the new attempt.
            End(transfer);
            m_downloadQueue[index].downType = DownType::Waiting;
            Retry(kind, index);
            return;
        } else {
            // The whole file (the server ignored the range): written from byte 0.
            fs::rename(transfer->temporary, transfer->local, ec);
            if (ec) {
                Engine::Logger::Instance().Error("DownLoad: cannot write " + transfer->local + ": " +
                                                 ec.message());
                return;
            }
            // The file now has its final name, so End must not look for it under the temporary
            // one.
            transfer->temporary.clear();
        }
    }
    const int64_t size = FileTool::IsExsitFile(transfer->local) ? FileTool::GetFileSize(transfer->local) : 0;
    // The short file stays on disk and in the record, so the next attempt resumes from its length.
    if (size < transfer->total)
        return;  // fewer bytes than promised: the time-out tries again
    DownLoadHttp& item = m_downloadQueue[index];
    const AbdData* entry = ServerEntry(item.http);
    const HashResult digest = MD5Tool::md5file(transfer->local);
    // Too long, not in the manifest or a different hash all count as a bad file. With an empty
    // m_damageMD5 the length alone decides.
    if (size > transfer->total || !entry ||
        (!entry->m_damageMD5.empty() &&
         (!digest.ok() || digest.value != Engine::AsciiLower(entry->m_damageMD5)))) {
        Engine::Logger::Instance().Error("DownLoad: " + item.http +
                                         " does not match the manifest; it is downloaded again");
        fs::remove(transfer->local, ec);
        CacheDownLoad(transfer->url, false);
        End(transfer);
        // Only these mismatches count as attempts; time-outs and rejected ranges are retried
        // without a limit.
        if (++item.attempts >= kMaxAttempts) {
            ShowFailure();
            return;
        }
        item.downType = DownType::Waiting;
        Retry(kind, index);
        return;
    }
    End(transfer);
    // Just the bytes this transfer added: 1000 in total with 400 resumed gives 600.
    OnArchiveDone(kind, index, size - transfer->offset);
}

// Counts the bytes, records the archive as finished under its "group/archive" key and hands the
// freed slot to the next waiting item.
void DownLoad::OnArchiveDone(Kind kind, std::size_t index, int64_t bytes) {
    currentSize += static_cast<float>(static_cast<double>(bytes) / 1048576.0);
    // Held below TOTAL_SIZE because a full bar triggers Finish; CheckAllDone fills it once every
    // item is done.
    if (showProgress && currentSize < TOTAL_SIZE)
        if (LoadingViewFace* view = ViewManagerFace::Current().loadingView)
            view->UpdateSlider(currentSize);
    DownLoadHttp& item = m_downloadQueue[index];
    item.downType = DownType::FinishDown;
    CacheDownLoad(item.http, true);
    StartNext(kind);
}

// Called whenever a slot finds nothing waiting, possibly while other transfers are still running,
// so it acts only when every item is finished. An empty queue is handled by LoadAndCompare.
void DownLoad::CheckAllDone() {
    if (finished_ || stopDownLoad || m_downloadQueue.empty())
        return;
    if (!std::all_of(m_downloadQueue.begin(), m_downloadQueue.end(),
                     [](const DownLoadHttp& h) { return h.downType == DownType::FinishDown; }))
        return;
    if (!showProgress) {
        Finish();
        return;
    }
    LoadingViewFace* view = ViewManagerFace::Current().loadingView;
    // The bar can finish the download only if LoadAndCompare gave it the action; otherwise Finish
    // is called directly.
    if (!view || !barFinishes_) {
        Finish();
        return;
    }
    // The bar completes over the next frames and its finish action is Finish.
    view->UpdateSlider(TOTAL_SIZE);
}

// Gives up the transfer and retries, at once or after the user presses the button. This is also
// the retry path for failures that returned without ending their transfer.
void DownLoad::OnTimeOut(Kind kind, std::optional<std::size_t> item,
                         const std::shared_ptr<Transfer>& transfer) {
    // The event has just fired, so End has nothing left to cancel.
    transfer->timeout.reset();
    transfer->stopped = true;
    if (transfer->request) {
        transfer->request->DetachCompletion();
        Engine::Http::Client::Shared().Abort(transfer->request, true);
    }
    End(transfer);
    if (stopDownLoad)
        return;
    // Waiting again, so that StartNext can find it; until the button is pressed another slot may
    // pick it up.
    if (item)
        m_downloadQueue[*item].downType = DownType::Waiting;
    if (!showTimeOut) {
        Retry(kind, item);
        return;
    }
    IWindowView* window = ViewManagerFace::Current().MessageWindow();
    // A window that is missing or already showing something cannot ask the user, so the retry
    // happens without asking.
    if (!window || window->IsRender()) {
        if (!window)
            Engine::Logger::Instance().Warning(
                "DownLoad: the download timed out; retrying (no message window)");
        Retry(kind, item);
        return;
    }
    windowShown_ = true;
    Engine::Ref<DownLoad> self(this);
    // The network time-out box: its retry button hides the window and retries.
    window->ShowBoxMessage(
        "1.1.1.0",
        [self, kind, item] {
            if (DownLoad* live = self.Get())
                live->Retry(kind, item);
        },
        0, "0", "", {}, "0");
}

// Repeats the manifest request while only step 0 has run; after that it takes the first waiting
// item, which need not be the one that failed.
void DownLoad::Retry(Kind kind, std::optional<std::size_t> item) {
    if (stopDownLoad)
        return;
    if (kind == Kind::Routine && !item && m_downLoadIndex <= 1) {
        StartManifest();
        return;
    }
    StartNext(kind);
}

// Ends the download for good: the flags stop new transfers and keep a second box from appearing,
// the running transfers are aborted, and the user is offered to quit.
void DownLoad::ShowFailure() {
    if (failureShown_)
        return;
    stopDownLoad = true;
    failureShown_ = true;
    if (GameCenter* root = GameCenter::Existing())
        root->RemoveMainEvent(kTimeOverEvent);
    // Walks a copy, because End erases from transfers_ while the loop runs.
    for (const auto& transfer : std::vector<std::shared_ptr<Transfer>>(transfers_)) {
        transfer->stopped = true;
        transfer->timeout.reset();
        if (transfer->request) {
            transfer->request->DetachCompletion();
            Engine::Http::Client::Shared().Abort(transfer->request, true);
        }
        End(transfer);
    }
    IWindowView* window = ViewManagerFace::Current().MessageWindow();
    if (!window) {
        Engine::Logger::Instance().Error(std::string("DownLoad: ") + kFailedText);
        return;
    }
    windowShown_ = true;
    // The custom-text box with its one button, which quits.
    window->ShowBoxMessage(
        "1.1.1.0",
        [] {
            if (GameCenter* root = GameCenter::Existing())
                root->QuitGame();
        },
        kCustomMode, "0", kFailedText, {kQuitText}, "0");
}

// Reached from LoadAndCompare, CheckAllDone or the progress bar, so the flag makes it take effect
// once.
void DownLoad::Finish() {
    if (finished_)
        return;
    finished_ = true;
    // The new manifest is installed only after all archives passed their checks, so an interrupted
    // update still compares against the old one at the next start.
    if (m_serverOutput) {
        std::string error;
        if (!AtomicFile::Write(Folder() + "/" + ConfigSetting::OUTPUT_TXT,
                               JsonUtilityTool::ToStr(*m_serverOutput), true, &error, true))
            Engine::Logger::Instance().Error("DownLoad: cannot install the manifest: " + error);
        AppConfig::set_version(m_serverOutput->m_strVersion);
        // LoadAndCompare compares this version with the download record's to recognise a leftover
        // record.
        AtomicFile::Write(Folder() + "/" + kUpdateTxt, m_serverOutput->m_strVersion, true, &error);
        if (windowShown_) {
            windowShown_ = false;
            if (IWindowView* window = ViewManagerFace::Current().MessageWindow();
                window && window->IsRender())
                window->Hide();
        }
    } else if (m_currentOutput) {
        AppConfig::set_version(m_currentOutput->m_strVersion);
    }
    // The record serves only to resume, so it goes before the state moves on.
    FileTool::DeleteFile(Folder() + "/" + kDownloadTxt);
    if (downloadState) {
        downloadState->Finish();
        downloadState->Run();
    }
}

}  // namespace TesselFrameWork
