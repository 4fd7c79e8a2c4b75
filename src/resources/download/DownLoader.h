// One pooled file download: a streamed GET of one URL into a temporary file
// beside its local path, renamed over the local path only once the body is
// complete (and, when the job carries an expected MD5, once the file's digest
// matches it, compared without regard to letter case). A job never retries by
// itself and never decides whether a download is needed: the scheduler
// (DownLoaderMgr) gives it a success and a failure handler for each attempt
// and decides what happens after a failure.
//
// The body is written by the HTTP client's network thread straight into the
// temporary file; progress, the end of the transfer and every handler run on
// the main thread. An interrupted attempt leaves no file under the local path
// (an older complete copy stays until a new one replaces it). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/pool/IRegenerant.h"
#include "platform/http/HttpClient.h"
#include "resources/progress/Progress.h"

namespace TesselFrameWork {

enum class DownState : int32_t { Waiting = 0, Downloading = 1, FinishDown = 2 };

class DownLoader;
using DownLoaderPtr = std::shared_ptr<DownLoader>;

class DownLoader final : public IRegenerant<DownLoader>, public std::enable_shared_from_this<DownLoader> {
  public:
    using Handler = std::function<void(const DownLoaderPtr&)>;
    using SucCallback = std::function<void(bool)>;
    using WriteFunc = std::function<void(int64_t)>;
    using ProgressRecord = std::shared_ptr<IProgressData>;

    static constexpr const char* REG_ID = "DownLoader";

    DownLoader();
    DownLoader(std::string www, std::string local, std::string md5, int64_t filePoint,
               ProgressRecord progressData, SucCallback suc, bool showErr, WriteFunc writeFunc,
               int32_t maxNum);
    ~DownLoader() override;

    // Prepares a job taken from the pool. The start offset is not used: every
    // attempt fetches the whole file.
    void SetData(std::string www, std::string local, std::string md5, int64_t filePoint,
                 ProgressRecord progressData, SucCallback suc, bool showErr, WriteFunc writeFunc,
                 int32_t maxNum);

    // Starts one attempt (the scheduler only).
    void HttpMainThreadDownLoad(Handler success, Handler failure);
    // The watchdog's action on a stalled job; whether it acted.
    bool Abort();
    // Detaches and drops the request; marks the job closed. Always true.
    bool Close();
    // Reports the failure of this attempt, never sooner than 5 s after lastReqTime.
    void ReStart();
    // Fails the job at once unless it finished (the scheduler's clearing).
    void ExcuteFailed();
    bool IsAborted() const { return dispos; }

    // Pool hooks.
    bool Show() override;
    bool Hide() override;
    bool IsUsed() const override { return mIsUsed; }
    void SetRegId(const std::optional<std::string>& id) override { mRegId = id; }
    const std::optional<std::string>& GetRegId() const override { return mRegId; }

    // ---- Fields (see the scheduler for who reads what) ----
    int32_t streamFragmentSize = 4096;
    int64_t requestTime = 0;  // Unix seconds at the attempt's start
    std::string localPath;
    std::string url;
    std::optional<std::string> version;  // always none
    std::string serverMD5;
    DownState downState = DownState::Waiting;
    int64_t fileLength = 0;
    double averageSpeed = 0;  // KB/s of the current attempt
    double lastSpeed = 0;
    WriteFunc writeFunc;
    SucCallback sucCallback;
    ProgressRecord progress;
    std::string http;  // the URL requested (always url)
    int32_t filePoint = 0;
    uint8_t failNum = 0;
    bool inMainThread = false;
    Handler failCallback;
    std::string errorMes;
    int32_t errorCode = 0;
    bool showErr = false;
    Engine::Http::RequestPtr request;
    bool dispos = false;
    bool forever = false;
    bool NoPopupError = false;
    float lastReqTime = 0;  // real-time clock at the attempt's start or its last progress
    int64_t lastfileLength = 0;
    int64_t currentLength = 0;
    int32_t maxRetryNum = 0;
    std::string reqMap;  // the scene current at SetData
    std::string failMsg;
    // Set when the attempt failed on the local storage (its folder or file
    // could not be made or written): the scheduler waits for space instead of
    // counting a network failure.
    bool storageFault = false;
    // Called once when the scheduler gives the job up without completing it
    // (a 404, the clearing of the queues, a dropped duplicate), with the
    // reason. Cleared by SetData and by the pool.
    std::function<void(const std::string& reason)> onDropped;

    const std::string& realUrl() const { return http; }
    double speed() const { return averageSpeed; }
    const std::string& mapName() const { return reqMap; }

    // For tests: whether an attempt is waiting for its file's digest.
    bool Verifying() const { return verifying_; }

  private:
    struct Sink;

    void OnProgress(int64_t received, int64_t total);
    void OnFinished(const Engine::Http::RequestPtr& request, const Engine::Http::ResponsePtr& response);
    void CompletionStep();
    void Deliver();
    void ReportFailure(uint64_t attempt);
    void Later(float seconds, std::function<void()> action);

    bool mIsUsed = false;
    std::optional<std::string> mRegId = std::string(REG_ID);
    Handler success_;
    std::shared_ptr<Sink> sink_;
    uint64_t attempt_ = 0;  // counts attempts: a late failure report of an older one is dropped
    uint64_t live_ = 0;     // counts closings: late verification or delivery of a closed attempt is dropped
    bool failureReported_ = false;
    bool completed_ = false;
    bool verifying_ = false;
};

}  // namespace TesselFrameWork
