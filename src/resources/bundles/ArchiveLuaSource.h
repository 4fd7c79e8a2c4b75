// The script host's chunk source over the asset archives: a chunk key
// ("Lua.<dir>.<file>.lua.bytes") is read through the resource manager's
// ReadLua (the archive manager's text-asset load), so installed script
// archives win over the packaged ones and damaged ones fall back to the
// package. Closing the script state disposes every loaded "Lua" archive.
#pragma once

#include <memory>

#include "core/script/LuaChunkSource.h"

namespace TesselFrameWork {

class ResManager;

class ArchiveLuaSource : public LuaChunkSource {
  public:
    explicit ArchiveLuaSource(std::shared_ptr<ResManager> resources) : resources_(std::move(resources)) {}
    std::optional<LuaChunk> ReadLua(const std::string& key) override;
    void DisposeLuaArchives() override;

  private:
    std::shared_ptr<ResManager> resources_;
};

}  // namespace TesselFrameWork
