// The language pack's downloads and unpacking, handed to the core's language
// manager, and the manager installed as the start-up's pack fetcher.
#include "resources/root/LanguagePacks.h"

#include <memory>

#include "core/config/AppConfig.h"
#include "core/language/LanguageManager.h"
#include "core/root/GameCenter.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/files/FileTool.h"
#include "resources/zip/ZipTool.h"

namespace TesselFrameWork {

// The hooks look up the download manager at each call, so they can be installed before one exists.
// Until then the URL hook answers with an empty string and the adding hook drops the host.
void InstallContentHosts() {
    AppConfig::ContentHostHooks hosts;
    hosts.maxWeightUrl = [] {
        DownLoaderMgr* downloads = DownLoaderMgr::Current();
        return downloads ? downloads->maxWeightUrl : std::string();
    };
    hosts.addSpareUrl = [](const std::string& host, int32_t weight) {
        if (DownLoaderMgr* downloads = DownLoaderMgr::OfRoot())
            downloads->AddSpareUrl(host, weight);
    };
    AppConfig::SetContentHostHooks(std::move(hosts));
}

void InstallLanguagePacks() {
    LanguageManager::PackServices services;
    // The length is thrown away, because IsDownloadZip only looks for the marker and leaves it
    // untouched.
    services.isUnpacked = [](const std::string& zip, const std::string& folder, const std::string& md5) {
        int64_t length = 0;
        return ZipTool::IsDownloadZip(zip, folder, md5, length);
    };
    services.unpack = [](const std::string& zip, const std::string& folder, const std::string& md5,
                         std::function<void(const LanguageManager::FileList&)> done,
                         std::function<void(const std::string&)> failed) {
        ZipTool::NewUnZip(zip, folder, std::move(done), md5, "", std::move(failed));
    };
    services.download = [](const std::string& url, const std::string& zip, const std::string& md5,
                           std::function<void(bool)> done) {
        DownLoaderMgr* downloads = DownLoaderMgr::OfRoot();
        // Without a manager `done` is not called, so the log line is the only sign that the
        // download did not start.
        if (!downloads) {
            Engine::Logger::Instance().Error("language pack: no download manager for " + url);
            return;
        }
        DownLoaderPtr job = DownLoaderMgr::DownloaderPool().PutOut();
        // The completion callback is handed to the job itself; a strong pointer in it would make
        // the job keep itself alive.
        std::weak_ptr<DownLoader> weak = job;
        job->SetData(
            url, zip, md5, 0, nullptr, std::move(done), true,
            [weak, md5](int64_t length) {
                if (DownLoaderPtr live = weak.lock())
                    DownLoaderMgr::WriteMd5(live->localPath, md5, length);
            },
            0);
        job->NoPopupError = true;
        job->forever = true;
        downloads->AddDownLoadQueue(job);
    };
    // The length 1 is only a filler: for an MD5 "ab12" the marker holds "ab12_1", and isUnpacked
    // tests just that the file exists.
    services.writeMarker = [](const std::string& zip, const std::string& folder, const std::string& md5) {
        ZipTool::WriteMd5(zip, folder, md5, 1);
    };
    // Both traces have to go, the manager's history entry in memory and the MD5 side file on disk.
    // The side file is deleted even when no manager lives.
    services.forgetDownload = [](const std::string& zip) {
        if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
            downloads->historyTasks.erase(zip);
        FileTool::DeleteFile(DownLoaderMgr::GetMd5Path(zip));
    };
    LanguageManager::SetPackServices(std::move(services));
}

void FetchLanguagePack(const std::string& url, const std::string& md5) {
    LanguageManager::Instance()->BackgroundDownload(url, md5, [] {});
}

}  // namespace TesselFrameWork
