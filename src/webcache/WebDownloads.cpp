/*
 * Keeps one process-wide set of download operations, which starts as a fallback set and stays in
 * use until Install replaces it or Reset brings it back. Install fills the gaps of the new set
 * from a fresh fallback, because calling an empty std::function throws.
 */
#include "webcache/WebDownloads.h"

#include <filesystem>

#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

WebDownloads LeastForm() {
    WebDownloads d;
    d.isDownloading = [](const std::string&) { return false; };
    // The error_code overload reports a missing or unreadable path as false where the plain one
    // could throw. Path and length are left as given and the MD5 is not compared.
    d.isDownLoad = [](std::string& localPath, const std::string&, int64_t&, bool) {
        std::error_code ec;
        return std::filesystem::is_regular_file(localPath, ec);
    };
    d.addDownload = [](const std::string& http, const std::string&, const std::string&,
                       std::shared_ptr<IProgressData>, std::function<void(bool)>, bool, int32_t) {
        Engine::Logger::Instance().Error("WebTextrueMgr: no download scheduler for " + http);
    };
    d.writeMd5 = [](const std::string&, const std::string&, int64_t) {};
    d.setState = [](const std::string&, bool, std::function<void()>) {};
    d.clearDownload = [] {};
    d.tick = [] {};
    d.setMaxConn = [](int32_t) {};
    return d;
}

// Built on first use, so a caller that runs during static initialisation still gets a filled set.
WebDownloads& Slot() {
    static WebDownloads current = LeastForm();
    return current;
}

}  // namespace

WebDownloads& WebDownloads::Current() {
    return Slot();
}

void WebDownloads::Install(WebDownloads downloads) {
    WebDownloads least = LeastForm();
    // Operations left empty keep the least form's answer.
    if (!downloads.isDownloading)
        downloads.isDownloading = least.isDownloading;
    if (!downloads.isDownLoad)
        downloads.isDownLoad = least.isDownLoad;
    if (!downloads.addDownload)
        downloads.addDownload = least.addDownload;
    if (!downloads.writeMd5)
        downloads.writeMd5 = least.writeMd5;
    if (!downloads.setState)
        downloads.setState = least.setState;
    if (!downloads.clearDownload)
        downloads.clearDownload = least.clearDownload;
    if (!downloads.tick)
        downloads.tick = least.tick;
    if (!downloads.setMaxConn)
        downloads.setMaxConn = least.setMaxConn;
    // Assigning into the existing object keeps references handed out by Current valid.
    Slot() = std::move(downloads);
}

void WebDownloads::Reset() {
    Slot() = LeastForm();
}

}  // namespace TesselFrameWork
