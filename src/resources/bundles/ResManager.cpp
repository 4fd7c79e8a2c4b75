#include "resources/bundles/ResManager.h"

#include <filesystem>
#include <memory>

#include "core/config/ConfigSetting.h"
#include "core/script/ViewManager.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/files/FileTool.h"

namespace TesselFrameWork {

void ResManager::Init(std::function<void()> finishCallback) {
    if (bundleMgr)
        bundleMgr->Init(std::move(finishCallback));
}

std::optional<std::string> ResManager::ReadLua(const std::string& resKey) {
    if (!bundleMgr)
        return std::nullopt;
    auto asset = bundleMgr->LoadAsset<Engine::TextAsset>(resKey, 0.01f, false);
    if (!asset)
        return std::nullopt;
    std::string bytes = asset->bytes();
    asset->Unload();
    return bytes;
}

bool ResManager::SplitSpriteKey(const std::string& key, std::string& atlasKey, std::string& spriteName) {
    const size_t colon = key.find(':');
    if (colon == std::string::npos)
        return false;
    const std::vector<std::string>* parts = AssetBundleMgr::SplitNames(key.substr(0, colon));
    if (!parts || parts->size() < 3)
        return false;
    atlasKey = key.substr(0, colon);
    spriteName = key.substr(colon + 1);
    return true;
}

void ResManager::UnloadAssets() {
    if (memoryUsed < 0)
        return;
    memoryUsed -= bundleMgr ? bundleMgr->UnloadAssets(memoryUsed) : 0;
}

void ResManager::ClearHotUpdate(std::function<void()> callback) {
    using TesselAssetBundle::ConfigSetting;
    FileTool::DeleteFile(UtilTool::GetLocalABPath(ConfigSetting::OUTPUT_TXT, ""));
    auto counter = std::make_shared<int>(0);
    auto step = [counter, callback] {
        if (++*counter == 2 && callback)
            callback();
    };
    for (const char* group : {"Art", "Lua"}) {
        const std::string path = UtilTool::GetLocalABPath(group, "");
        if (FileTool::IsExsitDirectory(path))
            ClearFolder({path}, true, step);
        else
            step();
    }
}

void ResManager::ClearFolder(std::vector<std::string> paths, bool withHotupdate,
                             std::function<void()> callback) {
    if (paths.empty()) {
        if (callback)
            callback();
        return;
    }
    ViewManager::Shared().PopCircleView({}, 0);
    WebTextrueMgrFields* webCache = WebTextrueMgrFields::Current();
    if (webCache)
        webCache->parseLoad = true;
    auto finish = [callback] {
        if (WebTextrueMgrFields* cache = WebTextrueMgrFields::Current())
            cache->parseLoad = false;
        ViewManager::Shared().CloseCircleView();
        if (callback)
            callback();
    };
    LoomSingleton::RunAsync([paths = std::move(paths), withHotupdate, finish] {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (const auto& path : paths) {
            if (!fs::is_directory(path, ec))
                continue;
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                const std::string full = entry.path().generic_string();
                if (entry.is_directory(ec)) {
                    if (!withHotupdate &&
                        (full.find("Art") != std::string::npos || full.find("Lua") != std::string::npos))
                        continue;
                    fs::remove_all(entry.path(), ec);
                } else {
                    fs::remove(entry.path(), ec);
                }
                if (ec)
                    break;
            }
            if (ec) {
                Engine::Logger::Instance().Error("ResManager: clearing " + path + " failed: " + ec.message());
                break;
            }
        }
        LoomSingleton::_QueueOnMainThread(finish);
    });
}

}  // namespace TesselFrameWork
