// What the web content cache asks of the download scheduler: whether a local
// path is being downloaded, whether a file is complete on disk (which may
// point the path at the packaged copy), queueing a download whose completion
// says whether the file was downloaded now, the MD5 side file, joining a
// running download, clearing, the per-frame tick and the connection count.
// The scheduler installs its own operations when it starts; until then the
// least form below answers: nothing is downloading, a file counts as complete
// when it exists, and a queued download fails (its completion never runs).
// Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "resources/progress/Progress.h"

namespace TesselFrameWork {

struct WebDownloads {
    std::function<bool(const std::string& localPath)> isDownloading;
    std::function<bool(std::string& localPath, const std::string& md5, int64_t& fileLength, bool realPath)>
        isDownLoad;
    // http, localPath, md5, progress record, completion(downloaded now), showErr, maxRetryNum.
    std::function<void(const std::string&, const std::string&, const std::string&,
                       std::shared_ptr<IProgressData>, std::function<void(bool)>, bool, int32_t)>
        addDownload;
    std::function<void(const std::string& localPath, const std::string& md5, int64_t fileLength)> writeMd5;
    // Turns the running job's show-error flag on and chains `then` after its completion.
    std::function<void(const std::string& localPath, bool showErr, std::function<void()> then)> setState;
    std::function<void()> clearDownload;
    std::function<void()> tick;
    std::function<void(int32_t connections)> setMaxConn;

    // The operations in use (the least form until a scheduler installs its own).
    static WebDownloads& Current();
    static void Install(WebDownloads downloads);
    static void Reset();
};

}  // namespace TesselFrameWork
