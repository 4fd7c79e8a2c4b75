/*
 * Moves download jobs between three waiting queues and the map of running jobs. AddDownLoadQueue
 * parks a job or passes it to ExecuteDownLoader, which enters it under its local path and starts
 * the transfer; the transfer reports back to OnSuccess or OnFailure. These take the job off the
 * map and, as a rule, call AddDownLoadQueue again, so a finished job pulls in the next one. Failed
 * jobs come back to a queue through RetryDownload or OnStorageFault. The flag normalDownload and
 * the limit MAX_COUNT carry the network's condition from one outcome to the next. IsDownLoad
 * decides from the history, the packaged table and the MD5 side file whether a file still has to
 * be fetched.
 */
#include "resources/download/DownLoaderMgr.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <random>

#include "core/pool/PoolManager.h"
#include "core/root/GameCenter.h"
#include "core/script/ScriptNotice.h"
#include "core/script/ViewManagerFace.h"
#include "core/threads/LoomSingleton.h"
#include "core/time/TimeTool.h"
#include "core/util/DiskTool.h"
#include "core/util/UtilTool.h"
#include "platform/app/Application.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Logger.h"
#include "platform/scene/Ref.h"
#include "platform/time/Time.h"
#include "resources/bundles/ApkResourceSetting.h"
#include "resources/download/HttpServices.h"
#include "resources/files/FileTool.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

namespace {

// The scheduler constructed last; the static queries work on it and must cope with null.
DownLoaderMgr* gCurrent = nullptr;

float Now() {
    return static_cast<float>(Engine::Time::RealtimeSinceStartup());
}

// The file name of a path without its last extension.
std::string NameWithoutExtension(const std::string& path) {
    const std::string name = UtilTool::GetFileName(path);
    // The search runs from the end, so pack.tar.gz becomes pack.tar; a name without a dot is
    // returned whole.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// An MD5 of abc with the count 1 gives abc_1, and an empty MD5 gives nullMd5_1. IsDownLoad splits
// at the first underscore, so the MD5 part must not contain one.
std::string SideText(const std::string& md5, int64_t n) {
    return (md5.empty() ? std::string("nullMd5") : md5) + "_" + std::to_string(n);
}

void InitPool(Pool<DownLoader>& pool) {
    pool.Add([] { return std::make_shared<DownLoader>(); });
}

}  // namespace

// Looks a file up by its bare name, without its folder. The function may be replaced or emptied;
// IsDownLoad tests it before calling.
std::function<std::optional<DownLoaderMgr::PackagedFile>(const std::string&)> DownLoaderMgr::packagedLookup =
    [](const std::string& fileName) -> std::optional<PackagedFile> {
    const auto& table = ApkResourceSetting::apkDatas();
    auto found = table.find(fileName);
    if (found == table.end())
        return std::nullopt;
    return PackagedFile{found->second.md5, UtilTool::AppStreamingAssetsPath() + "/" + fileName};
};

DownLoaderMgr::DownLoaderMgr() {
    gCurrent = this;
}

DownLoaderMgr::~DownLoaderMgr() {
    // A newer scheduler may have taken the pointer over; the old one must not clear it then.
    if (gCurrent == this)
        gCurrent = nullptr;
}

DownLoaderMgr* DownLoaderMgr::Current() {
    return gCurrent;
}

DownLoaderMgr* DownLoaderMgr::Find(Engine::GameObject* owner) {
    if (gCurrent)
        return gCurrent;
    if (!owner)
        return nullptr;
    if (DownLoaderMgr* own = owner->GetComponent<DownLoaderMgr>())
        return own;
    // The constructor of the added component sets gCurrent, so later calls end at the first test.
    return owner->AddComponent<DownLoaderMgr>();
}

// A live scheduler is returned even while there is no root; the owner matters just when gCurrent
// is null.
DownLoaderMgr* DownLoaderMgr::OfRoot() {
    GameCenter* root = GameCenter::Existing();
    return Find(root ? root->gameObject() : nullptr);
}

// The choice between the two pools is made anew on each call, so it follows the root as that
// appears or goes.
Pool<DownLoader>& DownLoaderMgr::DownloaderPool() {
    GameCenter* root = GameCenter::Existing();
    if (root && root->mPoolManager) {
        auto& pool = root->mPoolManager->mPoolDownloader;
        // Built on first use and then kept by the root's pool manager.
        if (!pool) {
            pool = std::make_shared<Pool<DownLoader>>(DownLoader::REG_ID);
            InitPool(*pool);
        }
        return *pool;
    }
    static Pool<DownLoader> fallback = [] {
        Pool<DownLoader> pool(DownLoader::REG_ID);
        InitPool(pool);
        return pool;
    }();
    return fallback;
}

// The latest address replaces the one before, and ExecuteDownLoader drops a job whose realUrl
// equals it.
void DownLoaderMgr::AddSpareUrl(const std::string& url, int32_t /*weight*/) {
    maxWeightUrl = url;
}

// Sets the scheduler's limit and the HTTP client's together. OnFailure and UpdateDownloadSpeed
// later change MAX_COUNT alone.
void DownLoaderMgr::SetMaxConn(int32_t num) {
    MAX_COUNT = num;
    Engine::Http::Client::Shared().SetMaxConnectionsPerHost(num);
}

// A job still waiting in a queue does not count here.
bool DownLoaderMgr::IsDownloading(const std::string& localPath) const {
    return runingTasks.count(localPath) > 0;
}

void DownLoaderMgr::SetState(const std::string& localPath, bool showError) {
    auto found = runingTasks.find(localPath);
    if (found == runingTasks.end())
        return;
    if (showError)
        found->second->showErr = true;
}

void DownLoaderMgr::SetState(const std::string& localPath, bool showError, std::function<void()> callback) {
    auto found = runingTasks.find(localPath);
    if (found == runingTasks.end())
        return;
    DownLoader& job = *found->second;
    // Unlike the overload without a callback, this one can also turn the flag off.
    job.showErr = showError;
    if (callback) {
        // The old callback is moved into the new one before it is replaced. Repeated calls nest,
        // so with A in place and then B and C added, they run in the order A, B, C.
        job.sucCallback = [first = std::move(job.sucCallback), callback = std::move(callback)](bool now) {
            if (first)
                first(now);
            callback();
        };
    }
}

// Counts by state, so the result can be lower than the number of running jobs.
int32_t DownLoaderMgr::DownloadingCount() const {
    int32_t count = 0;
    for (const auto& [path, job] : runingTasks)
        count += job->downState == DownState::Downloading ? 1 : 0;
    return count;
}

// The flag is read at this moment. AddDownLoadQueue empties highTasks before it turns to lowTasks.
void DownLoaderMgr::Wait(const DownLoaderPtr& job) {
    (job->showErr ? highTasks : lowTasks).push_back(job);
}

// The pool may hand the job out again, so callers take what they still need from it first.
void DownLoaderMgr::BackToPool(const DownLoaderPtr& job) {
    DownloaderPool().PutIn(job);
}

// A given job may have to wait; a call without one pulls from failedTasks, then highTasks, then
// lowTasks. At most one job is started per call.
void DownLoaderMgr::AddDownLoadQueue(const DownLoaderPtr& given) {
    DownLoaderPtr job = given;
    const auto running = [this] { return static_cast<int32_t>(runingTasks.size()); };
    if (job) {
        // With MAX_COUNT at 6, a new job still starts beside six running ones and waits beside
        // seven. After a failure normalDownload is false, and the job waits as long as anything
        // runs.
        if (running() > MAX_COUNT || (running() > 0 && !normalDownload)) {
            Wait(job);
            // A running job will pull the queues when it reports. With none running no report
            // would come, so the loop below picks a waiting job at once.
            if (running() > 0)
                return;
            job = nullptr;
        }
    }
    while (true) {
        if (!job) {
            if (!failedTasks.empty()) {
                // After a failure, failed jobs are tried one at a time, so this one stays queued
                // until the running jobs are done.
                if (!normalDownload && running() > 0)
                    break;
                job = failedTasks.front();
                failedTasks.pop_front();
            } else if (!highTasks.empty()) {
                job = highTasks.front();
                highTasks.pop_front();
            } else if (!lowTasks.empty()) {
                job = lowTasks.front();
                lowTasks.pop_front();
            } else {
                break;
            }
        }
        if (historyTasks.count(job->localPath)) {
            // The callback is copied out before the job returns to the pool. It gets false for a
            // file that was already fetched, where OnSuccess passes true.
            DownLoader::SucCallback done = job->sucCallback;
            BackToPool(job);
            if (done)
                done(false);
            job = nullptr;
            continue;
        }
        // Two jobs must not write the same file. The second waits, and once the first has
        // succeeded it is answered from the history. Returning matters here: going round again
        // could pick the same job without end.
        if (runingTasks.count(job->localPath)) {
            Wait(job);
            return;
        }
        ExecuteDownLoader(job);
        return;
    }
    // Reached when no waiting job was picked. More than 5000 entries are forgotten once nothing
    // runs; IsDownLoad then falls back to the side files.
    if (historyTasks.size() > 5000 && runingTasks.empty())
        historyTasks.clear();
}

void DownLoaderMgr::ExecuteDownLoader(const DownLoaderPtr& job) {
    if (job->IsUsed() && job->realUrl() != maxWeightUrl) {
        // Entered before the transfer starts, so that a report finds the job here and a second job
        // for the path is held back.
        runingTasks.emplace(job->localPath, job);
        // The scheduler may be gone (a restart) before a late report comes.
        Engine::Ref<DownLoaderMgr> self(this);
        job->HttpMainThreadDownLoad(
            [self](const DownLoaderPtr& done) {
                if (DownLoaderMgr* live = self.Get())
                    live->OnSuccess(done);
            },
            [self](const DownLoaderPtr& failed) {
                if (DownLoaderMgr* live = self.Get())
                    live->OnFailure(failed);
            });
    } else {
        runingTasks.erase(job->localPath);
        if (job->IsUsed())
            Drop(job, "its address is the one set aside");
    }
}

void DownLoaderMgr::Drop(const DownLoaderPtr& job, const std::string& reason) {
    // The callback is taken off the job first, so the job's next user does not inherit it. It runs
    // last, when the job is already back in the pool and the owner is free to queue another.
    auto dropped = std::move(job->onDropped);
    job->onDropped = nullptr;
    BackToPool(job);
    if (dropped)
        dropped(reason);
}

void DownLoaderMgr::OnStorageFault(const DownLoaderPtr& job) {
    // Not the network's fault: the job is neither counted as failed nor shown
    // as "Connect failed"; it waits, one attempt per retry interval, until the
    // storage takes it.
    if (!storageFaultLogged_) {
        // Logged once per spell of trouble; OnSuccess resets the flag.
        storageFaultLogged_ = true;
        Engine::Logger::Instance().Warning("storage: a download cannot be written (" + job->errorMes +
                                           "); it waits until there is room");
    }
    // The message selects the prompt, so it has to be read before it is cleared below.
    if (job->errorMes == "Disk full")
        LowDiskSpaceWarning();
    else
        DiskTool::UnwritableStorageWarning();
    // Both marks of this attempt are removed before the job waits for its next one.
    job->storageFault = false;
    job->errorMes.clear();
    const MapManagerFields* map = MapManagerFields::Current();
    // A job that belongs to the current map goes to failedTasks, which is served first; one of
    // another map goes to the back of lowTasks.
    const std::string scene = map ? map->mapName : std::string();
    (job->mapName() == scene ? failedTasks : lowTasks).push_back(job);
    AddDownLoadQueue();
}

// Joins the fields in the given order, unescaped: a, b and c become a#b#c.
void DownLoaderMgr::SendEvent(const std::string& name, const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            text += "#";
        text += fields[i];
    }
    ScriptNotice::Send(name, text);
}

void DownLoaderMgr::OnSuccess(const DownLoaderPtr& job) {
    // One success ends the one-at-a-time rule that OnFailure set.
    normalDownload = true;
    storageFaultLogged_ = false;
    // Recorded before the completion callback runs, so a request for the same path made inside it
    // is answered from the history.
    historyTasks.emplace(job->localPath, 1);
    runingTasks.erase(job->localPath);
    char speed[64];
    std::snprintf(speed, sizeof(speed), "%.15g", job->speed());
    // Sent before the test for IsUsed, so a finished transfer is reported even when its job is no
    // longer in use.
    SendEvent("onDownloadSuccess", {job->realUrl(), NameWithoutExtension(job->localPath),
                                    std::to_string(TimeTool::NowUnix() - job->requestTime), speed,
                                    std::to_string(job->fileLength)});
    if (job->IsUsed()) {
        // The copy keeps the callback alive even if the job's own one is replaced while it runs.
        // The job goes back to the pool afterwards, so the callback still finds its data in place.
        DownLoader::SucCallback done = job->sucCallback;
        if (done)
            done(true);
        BackToPool(job);
        AddDownLoadQueue();
    }
}

void DownLoaderMgr::OnFailure(const DownLoaderPtr& job) {
    normalDownload = false;
    // With six or more jobs already in failedTasks the limit falls to 1, otherwise it is 5. The
    // present job is not yet in the queue and is not counted.
    MAX_COUNT = failedTasks.size() >= 6 ? 1 : 5;
    runingTasks.erase(job->localPath);
    if (!job->IsUsed()) {
        AddDownLoadQueue();
        return;
    }
    if (Engine::Application::IsQuitting()) {
        BackToPool(job);
        AddDownLoadQueue();
        return;
    }
    // Tested before failNum is raised, so a full disk uses up none of the job's retries.
    if (job->storageFault) {
        OnStorageFault(job);
        return;
    }
    // The cast keeps one byte: 255 is followed by 0, and the thresholds below start over.
    job->failNum = static_cast<uint8_t>(job->failNum + 1);
    // These jobs are given up for good. The flag forever protects against an abort but not against
    // a 404.
    if ((job->IsAborted() && !job->forever) || job->errorCode == 404) {
        const std::string reason = job->errorCode == 404 ? "not found (404)" : "cancelled";
        // The next job is started before the owner is told, so a new request from the owner meets
        // a scheduler that is already going.
        auto dropped = std::move(job->onDropped);
        job->onDropped = nullptr;
        BackToPool(job);
        AddDownLoadQueue();
        if (dropped)
            dropped(reason);
        return;
    }
    const std::string count = std::to_string(job->failNum);
    // Failures one to three are retried without a pop-up; from the fourth on the code below
    // applies.
    if (job->failNum <= 3) {
        SendEvent("onDownloadError",
                  {job->realUrl(), NameWithoutExtension(job->localPath), "retry fail", count,
                   std::to_string(job->filePoint), std::to_string(job->fileLength)});
        RetryDownload(job, true);
        return;
    }
    if (job->errorMes.empty())
        job->errorMes = "Time out";
    // Without a root the job gets no event, no pop-up and no new place in a queue.
    if (!GameCenter::Existing())
        return;
    if (downloadFailCallback)
        downloadFailCallback();
    SendEvent("onDownloadError", {job->realUrl(), NameWithoutExtension(job->localPath), job->errorMes, count,
                                  std::to_string(job->filePoint), std::to_string(job->fileLength)});
    const MapManagerFields* map = MapManagerFields::Current();
    const bool inChapter = map && map->mapName == SceneNames::kChapter;
    if (!job->NoPopupError && !inChapter)
        ViewManagerFace::Current().PopErrorViewAndReportServer(
            "Connect failed", ClientExceptionType::NETWORK_ERROR, CrashType::DOWNLOAD_ERROR, true, "", {}, "",
            {});
    // Set even where the chapter scene held the pop-up back, so later failures of this job do not
    // bring it up either.
    job->NoPopupError = true;
    // Cleared so that a later failure without a message of its own is reported as a time-out
    // again.
    job->errorMes.clear();
    RetryDownload(job, false);
}

void DownLoaderMgr::RetryDownload(const DownLoaderPtr& job, bool withFeedback) {
    // This decides just whether the job may be resubmitted directly; a job that fails the test
    // still goes to a waiting queue. With maxRetryNum 3, the fourth failure takes that way; 0 or
    // less sets no cap.
    if ((job->showErr || job->failNum < 10) && (job->maxRetryNum <= 0 || job->maxRetryNum >= job->failNum)) {
        const float elapsed = std::max(1.0f, Now() - job->lastReqTime);
        // For later failures this is off, because OnFailure has called the callback itself by
        // then.
        if (withFeedback && job->failNum == 1 && downloadFailCallback)
            downloadFailCallback();
        // A job that failed 3 seconds after its last progress waits in a queue, one that failed
        // after 12 is handed in again directly. A limit of 1 rules this out.
        if (elapsed > 10 && UtilTool::netWorkReachable() && MAX_COUNT >= 2) {
            AddDownLoadQueue(job);
            return;
        }
    }
    const MapManagerFields* map = MapManagerFields::Current();
    const std::string scene = map ? map->mapName : std::string();
    (job->mapName() == scene ? failedTasks : lowTasks).push_back(job);
    AddDownLoadQueue();
}

void DownLoaderMgr::ClearDownload() {
    // Works on copies, because failing a job may change the queues and the running map during the
    // walk.
    auto failAll = [](const auto& jobs) {
        for (const auto& job : jobs) {
            // An exception from one job must not keep the others from being failed.
            try {
                job->ExcuteFailed();
            } catch (const std::exception&) {
            }
        }
    };
    failAll(std::vector<DownLoaderPtr>(highTasks.begin(), highTasks.end()));
    failAll(std::vector<DownLoaderPtr>(lowTasks.begin(), lowTasks.end()));
    std::vector<DownLoaderPtr> running;
    for (const auto& [path, job] : runingTasks)
        running.push_back(job);
    failAll(running);
    failAll(std::vector<DownLoaderPtr>(failedTasks.begin(), failedTasks.end()));
    highTasks.clear();
    lowTasks.clear();
    failedTasks.clear();
    // Later checks read the side files again instead of trusting the history.
    historyTasks.clear();
}

void DownLoaderMgr::ClearShowErrorDownload() {
    for (auto* queue : {&highTasks, &failedTasks}) {
        std::vector<DownLoaderPtr> copy(queue->begin(), queue->end());
        // Emptied before the walk over the copy: jobs with the flag are failed, the others move to
        // lowTasks.
        queue->clear();
        for (const auto& job : copy) {
            try {
                if (job->showErr)
                    job->ExcuteFailed();
                else
                    lowTasks.push_back(job);
            } catch (const std::exception&) {
            }
        }
    }
    // Running transfers go on; without the flag they rank as ordinary jobs if they have to wait
    // again.
    for (auto& [path, job] : runingTasks)
        job->showErr = false;
}

void DownLoaderMgr::update() {
    currentTime = Now();
    if (currentTime - checkTime <= CHECK_INTERVAL)
        return;
    checkTime = currentTime;
    std::vector<DownLoaderPtr> aborts;
    for (const auto& [path, job] : runingTasks) {
        // lastfileLength moves only after 1024 new bytes, so slow progress adds up: 300 bytes per
        // check count as alive at the fourth check, with 1200.
        if (job->currentLength - job->lastfileLength >= 1024) {
            job->lastfileLength = job->currentLength;
            job->lastReqTime = currentTime;
        } else if (currentTime - job->lastReqTime >= static_cast<float>(TIME_OUT)) {
            // Checks come about 5 seconds apart, so with TIME_OUT at 30 a stalled job is aborted
            // roughly 30 to 35 seconds after its last progress.
            aborts.push_back(job);
        }
    }
    std::vector<std::function<void()>> httpAborts;
    if (HttpServices* http = HttpServices::Installed())
        httpAborts = http->WatchRequests(currentTime);
    // The walks first: an abort may change the running jobs and the HTTP lists.
    for (const auto& job : aborts) {
        if (job->Abort() && downloadFailCallback)
            downloadFailCallback();
    }
    for (const auto& abort : httpAborts)
        abort();
}

// The dot is dropped and the extension kept: res/map.ab gives res/mapab_md5.txt, while res/map
// gives res/map_md5.txt.
std::string DownLoaderMgr::GetMd5Path(const std::string& localPath) {
    const std::string name = UtilTool::GetFileName(localPath);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return localPath + "_md5.txt";
    const std::string folder = localPath.substr(0, localPath.size() - name.size());
    return folder + name.substr(0, dot) + name.substr(dot + 1) + "_md5.txt";
}

void DownLoaderMgr::WriteMd5(const std::string& localPath, const std::string& serverMd5, int64_t fileLength) {
    // While paused nothing is written, and the side file keeps its earlier state.
    if (WebTextrueMgrFields::Paused())
        return;
    FileTool::WriteStr(SideText(serverMd5, fileLength), GetMd5Path(localPath));
}

// True means the file need not be fetched. On false, fileLength may receive the number of bytes to
// resume from, but several paths leave it untouched, so the caller sets it beforehand. The path
// can change too, to the packaged copy.
bool DownLoaderMgr::IsDownLoad(std::string& localPath, const std::string& serverMd5, int64_t& fileLength,
                               bool realPath) {
    DownLoaderMgr* mgr = Current();
    // Comes first, since a file still being written must not pass for complete.
    if (mgr && mgr->IsDownloading(localPath))
        return false;
    if (mgr && mgr->historyTasks.count(localPath))
        return true;
    const std::string sidePath = GetMd5Path(localPath);
    if (packagedLookup) {
        if (auto packaged = packagedLookup(UtilTool::GetFileName(localPath));
            packaged && packaged->md5 == serverMd5) {
            // The packaged copy is current, so the record of a downloaded one is discarded.
            FileTool::DeleteFile(sidePath);
            if (realPath)
                localPath = packaged->path;
            return true;
        }
    }
    if (!FileTool::IsExsitFile(localPath))
        return false;
    const std::string side = FileTool::IsExsitFile(sidePath) ? FileTool::ReadStr(sidePath) : std::string();
    const auto underscore = side.find('_');
    // Without an expected MD5 any recorded one is accepted, and just the count decides.
    if (serverMd5.empty()) {
        if (side.empty())
            return false;
        if (underscore == std::string::npos) {
            FileTool::DeleteFile(sidePath);
            return false;
        }
    } else {
        if (side.empty() || underscore == std::string::npos) {
            FileTool::DeleteFile(sidePath);
            return false;
        }
        // The file on disk belongs to other content, so the download has to start from byte 0.
        if (side.substr(0, underscore) != serverMd5) {
            FileTool::DeleteFile(sidePath);
            fileLength = 0;
            return false;
        }
    }
    // After the underscore, abc_1 means complete, while abc_5000 means resume at 5000.
    const std::string count = side.substr(underscore + 1);
    if (count == "1") {
        // Remembered, so the next check for this path needs no disk access.
        if (mgr)
            mgr->historyTasks.emplace(localPath, 1);
        return true;
    }
    // Anything that is not a whole number counts as nothing downloaded yet.
    try {
        std::size_t used = 0;
        const long long value = std::stoll(count, &used);
        // Text such as 12x is read for two of its three characters and therefore gives 0; stoll
        // throws when there is no digit or the number is too large.
        fileLength = used == count.size() ? value : 0;
    } catch (const std::exception&) {
        fileLength = 0;
    }
    return false;
}

// Jobs in failedTasks do not count.
bool DownLoaderMgr::IsHasDownload() {
    const DownLoaderMgr* mgr = Current();
    if (!mgr)
        return false;
    return !mgr->runingTasks.empty() || !mgr->highTasks.empty() || !mgr->lowTasks.empty();
}

bool DownLoaderMgr::IsHasShowErrorDownload() {
    const DownLoaderMgr* mgr = Current();
    if (!mgr)
        return false;
    for (const auto& [path, job] : mgr->runingTasks)
        if (job->showErr)
            return true;
    for (const auto* queue : {&mgr->highTasks, &mgr->lowTasks})
        for (const auto& job : *queue)
            if (job->showErr)
                return true;
    return false;
}

void DownLoaderMgr::UpdateDownloadSpeed() {
    DownLoaderMgr* mgr = Current();
    GameCenter* root = GameCenter::Existing();
    if (!mgr)
        return;
    // With nothing running the previous average is kept.
    double total = root ? root->averageSpeed : 0;
    if (!mgr->runingTasks.empty()) {
        total = 0;
        for (const auto& [path, job] : mgr->runingTasks)
            total += job->speed();
    }
    // From 100 up the limit returns to DEFAULT_COUNT; above 50 just the counter of slow calls is
    // reset; 30 slow calls in a row lower the limit to 5.
    if (mgr->normalDownload) {
        if (total >= 100) {
            MAX_COUNT = DEFAULT_COUNT;
            mgr->lastLowNetWork = 0;
        } else if (total > 50) {
            mgr->lastLowNetWork = 0;
        } else if (++mgr->lastLowNetWork >= 30) {
            MAX_COUNT = 5;
        }
    } else if (total > 20) {
        static std::mt19937 random{std::random_device{}()};
        // After a failure a total above 20 is replaced by a random 1 to 19, or by 0 without a
        // network. The limit stays as OnFailure set it.
        total = UtilTool::netWorkReachable() ? std::uniform_int_distribution<int>(1, 19)(random) : 0;
    }
    if (root)
        root->averageSpeed = total;
}

void DownLoaderMgr::LowDiskSpaceWarning() {
    // Logged just while the prompt is not yet up, which keeps repeated calls from filling the log.
    if (!DiskTool::isShow)
        Engine::Logger::Instance().Warning("storage full: a download cannot be written");
    DiskTool::LowDiskSpaceWarning();
}

}  // namespace TesselFrameWork
