#include "webcache/WebTextrueMgr.h"

#include <filesystem>

#include "core/device/DeceviceInfoManager.h"
#include "core/script/ScriptNotice.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/zip/ZipTool.h"

namespace TesselFrameWork {

namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

WebTextrueMgr::WebTextrueMgr() {
    DeceviceInfoManager& device = *DeceviceInfoManager::Instance();
    switch (device.GetDecevieTpye()) {
        case DeceviceInfoManager::DecviceType::LOWEST:
        case DeceviceInfoManager::DecviceType::LOW:
            MAX_UNZIPCOUNT = 10;
            break;
        case DeceviceInfoManager::DecviceType::MIDDLE:
            MAX_UNZIPCOUNT = 15;
            break;
        default:
            MAX_UNZIPCOUNT = 20;
            break;
    }
    const int32_t pool = device.CalDownloadPool();
    DownLoaderMgr::SetMaxConn(pool);
    DownLoaderMgr::DEFAULT_COUNT = pool;
}

void WebTextrueMgr::Tick() {
    if (parseLoad)
        return;
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0, MAX_UNZIPCOUNT)), unzipQueues.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::function<void()> action = std::move(unzipQueues.front());
        unzipQueues.pop_front();
        if (action)
            action();
    }
    if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
        downloads->update();
}

std::string WebTextrueMgr::GetUnzipPath(const std::string& folder) {
    if (folder.find("resources") == std::string::npos || folder.find("map") == std::string::npos)
        return folder;
    const auto last = folder.rfind('/');
    if (last == std::string::npos || last < 1)
        return folder;
    const std::string segment = folder.substr(last);  // "/12"
    const std::string head = folder.substr(0, last);
    return EndsWith(head, segment) ? head : folder;
}

std::optional<WebTextrueMgr::PackPaths> WebTextrueMgr::PathsOf(const std::string& http,
                                                               const std::string& localPath) {
    if (!EndsWith(http, ".zip"))
        return std::nullopt;
    std::string local = EndsWith(localPath, ".zip") ? localPath : localPath + ".zip";
    for (auto at = local.find("zip/"); at != std::string::npos; at = local.find("zip/"))
        local.erase(at, 4);
    const auto slash = local.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    return PackPaths{local, GetUnzipPath(local.substr(0, slash))};
}

void WebTextrueMgr::DownloadZip(const std::string& http, const std::string& serverMd5,
                                const std::string& localPath, bool showErr, int32_t maxRetryNum,
                                std::function<void()> sucCallback) {
    const std::optional<PackPaths> paths = PathsOf(http, localPath);
    if (!paths) {
        if (sucCallback)
            sucCallback();
        return;
    }
    DownLoaderMgr* downloads = DownLoaderMgr::Current();
    if (downloads && downloads->IsDownloading(paths->local)) {
        downloads->SetState(paths->local, showErr, sucCallback);
        return;
    }
    const std::string key = UtilTool::RemoveVersion(http);
    if (zipDatas.count(key)) {
        if (sucCallback)
            sucCallback();
        return;
    }
    int64_t length = 0;
    if (ZipTool::IsDownloadZip(paths->local, paths->folder, serverMd5, length) || !downloads) {
        Unpack(http, serverMd5, *paths, showErr, maxRetryNum, std::move(sucCallback));
        return;
    }
    auto job = DownLoaderMgr::DownloaderPool().PutOut();
    job->SetData(
        http, paths->local, serverMd5, 0, nullptr,
        [this, http, serverMd5, paths = *paths, showErr, maxRetryNum, sucCallback](bool now) {
            if (now)
                ZipTool::WriteMd5(paths.local, paths.folder, serverMd5, 1);
            Unpack(http, serverMd5, paths, showErr, maxRetryNum, sucCallback);
        },
        showErr, nullptr, maxRetryNum);
    downloads->AddDownLoadQueue(job);
}

void WebTextrueMgr::Unpack(const std::string& http, const std::string& serverMd5, const PackPaths& paths,
                           bool showErr, int32_t maxRetryNum, std::function<void()> sucCallback) {
    if (downLoadingZipDatas.count(paths.local)) {
        unzipQueues.push_back(
            [=, this] { DownloadZip(http, serverMd5, paths.local, showErr, maxRetryNum, sucCallback); });
        return;
    }
    downLoadingZipDatas.insert(paths.local);
    const std::string key = UtilTool::RemoveVersion(http);
    ZipTool::NewUnZip(
        paths.local, paths.folder,
        [this, key, paths, sucCallback](const std::vector<std::string>& list) {
            downLoadingZipDatas.erase(paths.local);
            zipFailures_.erase(paths.local);
            zipDatas.emplace(key, list);
            if (sucCallback)
                sucCallback();
        },
        serverMd5, "",
        [=, this](const std::string& error) {
            downLoadingZipDatas.erase(paths.local);
            // The next attempt must fetch the pack again, not take it as downloaded.
            if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
                downloads->historyTasks.erase(paths.local);
            ScriptNotice::Send("onZipError",
                               http + "#" + std::filesystem::path(paths.local).stem().string() + "#" + error);
            if (++zipFailures_[paths.local] >= MAX_ZIP_ATTEMPTS) {
                Engine::Logger::Instance().Error("zip pack " + http + " failed " +
                                                 std::to_string(MAX_ZIP_ATTEMPTS) + " times; given up");
                zipFailures_.erase(paths.local);
                if (sucCallback)
                    sucCallback();
                return;
            }
            unzipQueues.push_back(
                [=, this] { DownloadZip(http, serverMd5, paths.local, showErr, maxRetryNum, sucCallback); });
        });
}

}  // namespace TesselFrameWork
