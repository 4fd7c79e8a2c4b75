// The older start-up downloader: brings the installed archives up to date
// from a download base. It fetches the server's manifest, compares it with the
// installed one (or the packaged one), downloads every archive that is
// missing, changed or damaged (resuming a recorded partial file with a byte
// range), shows the progress on the loading view, and at the end installs the
// server manifest and lets the state that owns it run again. Its record
// "download.txt" lets an interrupted run skip what it finished.
//
// Files, under <data>/GameAsset/Android: "server_output.txt" (the downloaded
// manifest, removed once read), "output.txt" (installed at the end),
// "update.txt" (the version of the last completed run), "download.txt" (the
// record) and the archives <group>/<archive>.
//
// Every transfer is streamed into a temporary file beside the archive: a 206
// reply whose range starts at the resume offset is appended to the archive, a
// 200 reply replaces it from byte 0, and an archive is complete only when its
// length and MD5 match the manifest (a mismatch deletes it and downloads it
// again, at most kMaxAttempts times before the failure box). Nothing in the
// framework starts it; it is self-contained. Main thread (the network thread
// only writes the temporary file).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/fsm/State.h"
#include "platform/http/HttpClient.h"
#include "platform/scene/Component.h"
#include "resources/bundles/AbdMapData.h"
#include "resources/json/JsonField.h"

namespace TesselFrameWork {

class DownLoad : public Engine::Component {
  public:
    enum class DownType : int32_t { Waiting = 0, Downloading = 1, FinishDown = 2 };

    struct DownLoadHttp {
        std::string version;  // the archive's resource version
        std::string http;     // group + "/" + archive
        DownType downType = DownType::Waiting;
        int attempts = 0;  // failed checks of the finished file
    };

    struct DownloadData {
        std::string www;
        std::string version;
        bool isFinish = false;
        static constexpr auto JsonFields() {
            return std::make_tuple(JsonField("www", &DownloadData::www),
                                   JsonField("version", &DownloadData::version),
                                   JsonField("isFinish", &DownloadData::isFinish));
        }
    };

    struct AppDownLoadData {
        std::string version;
        float downLoadSize = 0;
        std::vector<DownloadData> downLoadTable;
        static constexpr auto JsonFields() {
            return std::make_tuple(JsonField("version", &AppDownLoadData::version),
                                   JsonField("downLoadSize", &AppDownLoadData::downLoadSize),
                                   JsonField("downLoadTable", &AppDownLoadData::downLoadTable));
        }
    };

    static constexpr int threadMaxQueue = 5;
    static constexpr float kTimeOutSeconds = 15;
    static constexpr int kMaxAttempts = 3;
    static constexpr const char* kTimeOverEvent = "TimeOver";
    static constexpr const char* kFailedText = "下载失败，请退出游戏重试。";
    static constexpr const char* kQuitText = "退出";
    // The message window's custom-text mode (its time-out box is mode 0).
    static constexpr uint8_t kCustomMode = 121;

    bool testDownLoad = false;
    bool stopDownLoad = false;
    bool useMainThread = false;
    std::shared_ptr<State> downloadState;
    int32_t m_downLoadIndex = 0;
    std::optional<TesselAssetBundle::AbdMapData> m_currentOutput;
    std::optional<TesselAssetBundle::AbdMapData> m_serverOutput;
    std::optional<AppDownLoadData> m_cacheDownload;
    std::vector<DownLoadHttp> m_downloadQueue;
    float TOTAL_SIZE = 0;
    float currentSize = 0;
    std::string downLoadWWW;
    std::string downloadVersion;
    bool showError = false;
    bool showTimeOut = false;
    bool showProgress = false;
    std::string appAssetPath;

    void Initialize(std::shared_ptr<State> state, const std::string& www, const std::string& version,
                    bool mainThread, bool progress, bool timeOut, bool error);
    void HandleDownLoad();
    void Dispos();
    bool CacheDownLoad(const std::string& wwwPath, bool finish);
    void SaveDownLoadTxt();

    // The download URL of the manifest ("output.txt") or of an archive's relative path.
    std::string GetDownloadPath(const std::string& file, const std::string& version, bool manifest) const;
    std::string GetDownloadPath(const std::string& groupName, const std::string& abName,
                                const std::string& fileName, const std::string& version) const;
    std::string RealDownLoadPath() const { return downLoadWWW; }
    bool CompareGameVersion() const;
    void DeleteSurplus();
    int64_t GetOldABSize(const std::string& groupName, const std::string& abName) const;
    static int64_t GetAbSize(const TesselAssetBundle::AbdData& data) { return data.m_size; }
    bool IsDownload(const std::string& key);
    int64_t GetBeginPoint(const std::string& key, int64_t fileLength);

    // The folder of the installed files (<data>/GameAsset/Android).
    std::string Folder() const;
    // Whether the failure box is up (tests).
    bool FailureShown() const { return failureShown_; }
    bool Finished() const { return finished_; }

  protected:
    void OnDestroy() override;

  private:
    enum class Kind { Routine, Worker };
    struct Transfer;

    void OldPackageCheck();
    void LoadAndCompare();
    bool Compare();
    void StartNext(Kind kind);
    void StartManifest();
    void StartArchive(Kind kind, std::size_t item);
    void OnArchiveHead(Kind kind, std::size_t item, const std::shared_ptr<Transfer>& transfer,
                       const Engine::Http::ResponsePtr& response);
    void OnArchiveBody(Kind kind, std::size_t item, const std::shared_ptr<Transfer>& transfer,
                       const Engine::Http::RequestPtr& request, const Engine::Http::ResponsePtr& response);
    void OnArchiveDone(Kind kind, std::size_t item, int64_t bytes);
    void OnTimeOut(Kind kind, std::optional<std::size_t> item, const std::shared_ptr<Transfer>& transfer);
    void Retry(Kind kind, std::optional<std::size_t> item);
    void ShowFailure();
    void CheckAllDone();
    void Finish();
    std::shared_ptr<Transfer> Begin(std::optional<std::size_t> item);
    void End(const std::shared_ptr<Transfer>& transfer);
    const TesselAssetBundle::AbdData* ServerEntry(const std::string& key) const;
    DownloadData* RecordEntry(const std::string& key);

    std::mutex recordLock_;
    std::vector<std::shared_ptr<Transfer>> transfers_;
    bool windowShown_ = false;  // the message window was shown by this run
    bool failureShown_ = false;
    bool finished_ = false;
    // The loading screen's finish action is this download's Finish (Setting
    // was given it), so a full bar ends the download on a later frame.
    bool barFinishes_ = false;
};

}  // namespace TesselFrameWork
