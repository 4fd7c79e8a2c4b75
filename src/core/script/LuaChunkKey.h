// Chunk names and the resource keys the chunk reader looks them up by.
//
// A chunk name is a path of the script tree with "/" between directories
// ("Start/AppMain"). Only its last directory becomes the archive part of the
// key; a name without a directory takes "Lua" as its archive part:
//   "Start/AppMain"      -> "Lua.Start.AppMain.lua.bytes"
//   "a/b/C"              -> "Lua.b.C.lua.bytes"
//   "Config"             -> "Lua.Lua.Config.lua.bytes"
#pragma once

#include <string>
#include <string_view>

namespace TesselFrameWork {

std::string LuaChunkKey(std::string_view chunkName);

// The three parts of a resource key: group, archive and asset. The asset keeps
// every later dot ("AppMain.lua.bytes"). False when the key has fewer than three parts.
struct ResourceKeyParts {
    std::string group;
    std::string archive;
    std::string asset;
};
bool SplitResourceKey(std::string_view key, ResourceKeyParts& parts);

}  // namespace TesselFrameWork
