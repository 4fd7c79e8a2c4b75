// Where the chunk reader gets the bytes of a chunk by its resource key.
//
// The archive back end (the resource manager's ReadLua) joins when archives
// exist; until then the packaged directory serves the same keys:
//   key "Lua.<archive>.<asset>"  ->  <package>/Lua/<archive>/<asset>       packed form (".lua.bytes",
//                                                                          enciphered when configured)
//                                    <package>/<archive>/<asset minus ".bytes">  plain source (".lua")
// The packed form wins when both exist. Plain sources are never deciphered.
// Both paths go through the one path resolver, so a key cannot name a file
// outside the package.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace TesselFrameWork {

struct LuaChunk {
    std::string bytes;
    bool packed = false;  // read in the packed form: deciphered when the configuration says so
};

class LuaChunkSource {
  public:
    virtual ~LuaChunkSource() = default;
    // The chunk of a resource key, or nothing when it is missing.
    virtual std::optional<LuaChunk> ReadLua(const std::string& key) = 0;
    // Drops whatever the source keeps of the group "Lua", so that the next
    // state reads the current scripts.
    virtual void DisposeLuaArchives() {}
};

class PackagedLuaSource : public LuaChunkSource {
  public:
    explicit PackagedLuaSource(std::filesystem::path packageDir);
    std::optional<LuaChunk> ReadLua(const std::string& key) override;
    const std::filesystem::path& PackageDir() const { return packageDir_; }

  private:
    std::filesystem::path packageDir_;
};

}  // namespace TesselFrameWork
