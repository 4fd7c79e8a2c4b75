// The hot update: brings the installed archives up to the resource version
// the game server announces. It downloads the version's manifest, works out
// which archives changed or are damaged, downloads those into the staging
// tree "Bundle_Temp" and installs them into "GameAsset" with the new manifest
// (HotUpdateApply, crash-safe). A forced update does all of this before the
// start-up goes on; a background one lets the start-up go on at once, stages
// the archives while the app runs and is applied by a later start.
//
// A component on the root's object; the start-up flow reaches it through the
// starter the resources install (InstallResourcesIntoRoot). Files completed
// in an earlier run are re-used through the downloader's MD5 side files.
// Progress lines ("hot update: [#####-----] 1.2 MB / 2.4 MB, 800 KB/s") go to
// the logger. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/scene/Component.h"
#include "resources/bundles/AbdMapData.h"
#include "resources/download/DownLoader.h"

namespace TesselFrameWork {

class HotUpdate : public Engine::Component {
  public:
    using AbdMapData = TesselAssetBundle::AbdMapData;
    using AbdGroupData = TesselAssetBundle::AbdGroupData;
    using AbdData = TesselAssetBundle::AbdData;

    // Set when the user accepted the forced-update prompt of the explicit
    // version check: the next update is forced. Cleared when an update finishes.
    static inline bool force = false;

    HotUpdate();

    std::string appAssetPath;
    std::function<void()> downloadCallback;
    std::string hotUpdateWWW;
    std::string hotUpdateVersion;
    int32_t force_at = 0;
    std::string output_md5;
    bool background_download = false;
    std::optional<AbdMapData> localOutput;  // the base manifest (staged or installed)
    std::optional<AbdMapData> apkOutput;    // the packaged manifest, read when there is no base
    std::optional<AbdMapData> httpOutput;   // the target manifest
    std::map<std::string, DownLoaderPtr> downloaderList;

    virtual std::string GetOutPutTxtName() { return "output.txt"; }
    virtual std::string GetServerTxtName() { return "server_output.txt"; }
    virtual std::string GetCachTxtName() { return "download.txt"; }
    virtual bool IsExsitApkOutput() { return true; }
    virtual void DownHttpOutput();
    virtual void FinishHotUpdate(bool write);
    virtual bool IsNeedDownLoad(AbdGroupData& groupData, const std::string& abName, AbdData& abData,
                                const std::string& downLoadWWW, int64_t& fileLength);
    virtual void IsOldApkRes();

    // Starts the update; `callback` is called once, when the start-up may go on.
    void Initialize(std::function<void()> callback, const std::string& downLoadWWW,
                    const std::string& version, int32_t updateTime, const std::string& md5);
    // Whether an update with that force time is forced now.
    static bool NeedForceHotUpdate(int32_t updateUnix);
    void Dispos();

    // URLs on the content delivery network.
    std::string GetDownloadPath(const std::string& filePath, bool output, const std::string& version) const;
    static std::string GetDownloadFilePath(const std::string& groupName, const std::string& abName,
                                           const std::string& fileName = "");
    std::string GetDownloadPath(const std::string& groupName, const std::string& abName,
                                const std::string& fileName, const std::string& version) const;

    // Queues every archive of the target manifest that is needed; whether any was.
    bool GetHotUpdateList();

    // What was counted for the progress line: bytes of the queued archives and done so far.
    int64_t TotalBytes() const { return totalBytes_; }
    int64_t DoneBytes() const;

  protected:
    // While archives are pending and no web cache ticks the download
    // scheduler's watchdog, the update ticks it: a stalled transfer is retried
    // instead of holding the start-up for ever.
    void Update() override;
    void OnDestroy() override;

  private:
    void ManifestStep();
    void OnTargetManifest();
    // Ends the update without changes (a job it waits for was dropped).
    void Abandon(const std::string& why);
    void OnArchiveDone(const std::string& group, const std::string& abName, const std::string& localPath,
                       const std::string& md5, bool now);
    void Continue();
    void ReportProgress(bool force);
    std::string StagedPath(const std::string& relative) const;
    std::string InstalledPath(const std::string& relative) const;
    int32_t RetryLimit() const { return background_download ? 10 : 0; }

    std::map<std::string, int64_t> written_;  // bytes written per pending local path
    int64_t totalBytes_ = 0;
    int64_t finishedBytes_ = 0;
    double startedAt_ = 0;
    double lastReport_ = -1;
    bool building_ = false;
    bool finished_ = false;
};

}  // namespace TesselFrameWork
