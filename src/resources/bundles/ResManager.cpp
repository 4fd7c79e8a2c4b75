#include "resources/bundles/ResManager.h"

#include <filesystem>
#include <memory>

#include "core/config/ConfigSetting.h"
#include "core/script/ViewManager.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/clearing/FolderClearing.h"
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
    FolderClearing::ClearHotUpdate(std::move(callback));
}

void ResManager::ClearFolder(const std::string& path, bool withHotupdate, std::function<void()> callback) {
    FolderClearing::ClearFolder(path, withHotupdate, std::move(callback));
}

void ResManager::ClearFolder(std::vector<std::string> paths, bool withHotupdate,
                             std::function<void()> callback) {
    FolderClearing::ClearFolder(std::move(paths), withHotupdate, std::move(callback));
}

void ResManager::ClearGameAsset(std::function<void()> callback) {
    FolderClearing::ClearGameAsset(std::move(callback));
}

}  // namespace TesselFrameWork
