// The web content cache in the least form the zip packs need until the
// cache itself lands: its pause switch (WebTextrueMgrFields), the device
// limits it hands the download scheduler when it is made, the per-frame tick
// (zip actions, then the scheduler's watchdog) and DownloadZip, which brings a
// pack onto the disk through the scheduler, marks it, unpacks it next to
// itself and keeps its file list. A pack that fails to unpack sends
// "onZipError" (URL#name#error) and is fetched again, at most
// MAX_ZIP_ATTEMPTS times in a row. Main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

class WebTextrueMgr : public WebTextrueMgrFields {
  public:
    static constexpr int MAX_ZIP_ATTEMPTS = 3;

    // Reads the device tier: zip actions per frame, and the scheduler's
    // connection limit and default count (the tier's download pool).
    WebTextrueMgr();

    int32_t MAX_UNZIPCOUNT = 0;
    std::map<std::string, std::vector<std::string>> zipDatas;
    std::set<std::string> downLoadingZipDatas;
    std::deque<std::function<void()>> unzipQueues;

    // One frame: nothing while paused; else up to MAX_UNZIPCOUNT zip actions,
    // then the download scheduler's watchdog.
    void Tick();

    // The pack at `http` (ending ".zip") for `localPath`: downloaded when its
    // marker is missing, unpacked, listed; `sucCallback` once it is (or at
    // once when it is not a pack, or after the last failed attempt).
    void DownloadZip(const std::string& http, const std::string& serverMd5, const std::string& localPath,
                     bool showErr, int32_t maxRetryNum, std::function<void()> sucCallback);

    // The pack's local path and unzip folder, or none when `http` is not a pack
    // or the path has no folder.
    struct PackPaths {
        std::string local;
        std::string folder;
    };
    static std::optional<PackPaths> PathsOf(const std::string& http, const std::string& localPath);
    // ".../resources/map/12/12" becomes ".../resources/map/12"; nothing else changes.
    static std::string GetUnzipPath(const std::string& folder);

  private:
    void Unpack(const std::string& http, const std::string& serverMd5, const PackPaths& paths, bool showErr,
                int32_t maxRetryNum, std::function<void()> sucCallback);

    std::map<std::string, int> zipFailures_;
};

}  // namespace TesselFrameWork
