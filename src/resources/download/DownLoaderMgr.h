// The download scheduler: three waiting queues (show-error jobs, other jobs,
// failed jobs), the running jobs by local path, a concurrency limit that
// failures lower and a fast network raises again, the retry rules after each
// failed attempt, the script events of each outcome, the one "Connect failed"
// pop-up of a job, the history of files downloaded since start-up and a
// watchdog that aborts stalled downloads. It also owns the MD5 side file that
// marks a downloaded file complete ("<expected md5 or nullMd5>_<n>", n = 1
// when complete).
//
// One instance, a component that the resource manager puts on the root
// object (tests may add it to any object); Current() finds it. The web
// content cache ticks its watchdog (update) every frame it is not paused.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pool/Pool.h"
#include "platform/scene/Component.h"
#include "resources/download/DownLoader.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

class DownLoaderMgr final : public Engine::Component, public DownLoaderMgrFields {
  public:
    static inline int32_t MAX_COUNT = 6;
    static inline int32_t DEFAULT_COUNT = 0;
    static inline int32_t TIME_OUT = 30;
    static constexpr float CHECK_INTERVAL = 5.0f;

    // The packaged copy of a file: its MD5 in the packaged-resource table and
    // the path to load it from, by file name. Reads ApkResourceSetting unless
    // replaced (tests).
    struct PackagedFile {
        std::string md5;
        std::string path;
    };
    static std::function<std::optional<PackagedFile>(const std::string& fileName)> packagedLookup;

    DownLoaderMgr();
    ~DownLoaderMgr() override;

    // The live scheduler, or null.
    static DownLoaderMgr* Current();
    // The live scheduler, else the one on `owner`, added there on first use
    // (null without an owner).
    static DownLoaderMgr* Find(Engine::GameObject* owner);
    // Find over the root object (null without a root).
    static DownLoaderMgr* OfRoot();
    // The root's pool of jobs (a process-wide one while there is no root).
    static Pool<DownLoader>& DownloaderPool();

    std::string maxWeightUrl;
    std::function<void()> downloadFailCallback;
    std::map<std::string, int32_t> historyTasks;

    void AddSpareUrl(const std::string& url, int32_t weight = 10);
    static void SetMaxConn(int32_t num);
    bool IsDownloading(const std::string& localPath) const;
    // Turns the show-error flag of the running job of the path on (false
    // leaves it). Nothing when no job for the path runs.
    void SetState(const std::string& localPath, bool showError);
    // Sets the flag and chains `callback` after that job's completion
    // callback. Nothing when no job for the path runs.
    void SetState(const std::string& localPath, bool showError, std::function<void()> callback);
    // Queues or starts the job; with none, starts the next waiting job.
    void AddDownLoadQueue(const DownLoaderPtr& job = nullptr);
    int32_t GetDownloadingCount() const { return static_cast<int32_t>(runingTasks.size()); }
    int32_t DownloadingCount() const;
    void ClearDownload() override;
    void ClearShowErrorDownload() override;
    // The watchdog tick.
    void update();

    static void WriteMd5(const std::string& localPath, const std::string& serverMd5, int64_t fileLength);
    static std::string GetMd5Path(const std::string& localPath);
    static bool IsDownLoad(std::string& localPath, const std::string& serverMd5, int64_t& fileLength,
                           bool realPath = true);
    static bool IsHasDownload();
    static bool IsHasShowErrorDownload();
    static void UpdateDownloadSpeed();
    // The storage-full prompt (DiskTool).
    static void LowDiskSpaceWarning();

    // For tests and the watchdog.
    const std::map<std::string, DownLoaderPtr>& RunningJobs() const { return runingTasks; }
    std::size_t WaitingCount() const { return highTasks.size() + lowTasks.size() + failedTasks.size(); }
    bool normalDownload = true;
    int32_t lastLowNetWork = 0;

  private:
    void ExecuteDownLoader(const DownLoaderPtr& job);
    void OnSuccess(const DownLoaderPtr& job);
    void OnFailure(const DownLoaderPtr& job);
    void RetryDownload(const DownLoaderPtr& job, bool withFeedback);
    void OnStorageFault(const DownLoaderPtr& job);
    // Gives the job back to the pool and tells its owner (onDropped).
    void Drop(const DownLoaderPtr& job, const std::string& reason);
    void Wait(const DownLoaderPtr& job);
    void BackToPool(const DownLoaderPtr& job);
    void SendEvent(const std::string& name, const std::vector<std::string>& fields);

    std::deque<DownLoaderPtr> highTasks;
    std::deque<DownLoaderPtr> lowTasks;
    std::deque<DownLoaderPtr> failedTasks;
    std::map<std::string, DownLoaderPtr> runingTasks;
    float checkTime = 0;
    float currentTime = 0;
    bool storageFaultLogged_ = false;  // until the next success
};

}  // namespace TesselFrameWork
