/*
 * Adapts the resource manager to the script host's chunk interface. Without a manager, or when the
 * key yields no bytes, the read gives none, and disposal does nothing.
 */
#include "resources/bundles/ArchiveLuaSource.h"

#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"

namespace TesselFrameWork {

std::optional<LuaChunk> ArchiveLuaSource::ReadLua(const std::string& key) {
    if (!resources_)
        return std::nullopt;
    if (auto bytes = resources_->ReadLua(key))
        return LuaChunk{std::move(*bytes), true};
    return std::nullopt;
}

void ArchiveLuaSource::DisposeLuaArchives() {
    if (resources_ && resources_->bundleMgr)
        resources_->bundleMgr->DisposLuaArchives();
}

}  // namespace TesselFrameWork
