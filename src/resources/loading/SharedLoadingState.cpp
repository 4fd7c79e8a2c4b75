#include "resources/loading/SharedLoadingState.h"

#include "core/config/AppConfig.h"
#include "resources/download/DownLoaderMgr.h"

namespace TesselFrameWork {

namespace {
// The map manager AppConfig reads; the most recently made one.
MapManagerFields* gCurrent = nullptr;
WebTextrueMgrFields* gWebCache = nullptr;
DownLoaderMgrFields* gDownloader = nullptr;
}  // namespace

bool WebTextrueMgrFields::IsDownLoad(std::string& localPath, const std::string& md5, int64_t& fileLength,
                                     bool realPath) {
    return DownLoaderMgr::IsDownLoad(localPath, md5, fileLength, realPath);
}

DownLoaderMgrFields::DownLoaderMgrFields() {
    gDownloader = this;
}

DownLoaderMgrFields::~DownLoaderMgrFields() {
    if (gDownloader == this)
        gDownloader = nullptr;
}

DownLoaderMgrFields* DownLoaderMgrFields::Current() {
    return gDownloader;
}

MapManagerFields::MapManagerFields() {
    gCurrent = this;
    AppConfig::SetSceneSource([] {
        return gCurrent ? AppConfig::SceneFacts{gCurrent->mapName, gCurrent->isLoading}
                        : AppConfig::SceneFacts{SceneNames::kEntrance, false};
    });
}

const MapManagerFields* MapManagerFields::Current() {
    return gCurrent;
}

WebTextrueMgrFields::WebTextrueMgrFields() {
    gWebCache = this;
}

WebTextrueMgrFields::~WebTextrueMgrFields() {
    if (gWebCache == this) {
        gWebCache = nullptr;
    }
}

WebTextrueMgrFields* WebTextrueMgrFields::Current() {
    return gWebCache;
}

MapManagerFields::~MapManagerFields() {
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

}  // namespace TesselFrameWork
