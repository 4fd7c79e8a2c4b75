/*
 * Finds a script chunk on disk by cutting its key into parts and trying two places under the
 * package directory. For "Lua.Start.AppMain.lua.bytes" these are Lua/Start/AppMain.lua.bytes, then
 * Start/AppMain.lua. The result carries which form was found, because the bytes alone do not tell
 * the reader whether deciphering applies.
 */
#include "core/script/LuaChunkSource.h"

#include "core/paths/SafePath.h"
#include "core/script/LuaChunkKey.h"
#include "core/script/ScriptFile.h"

namespace TesselFrameWork {

namespace {

bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

PackagedLuaSource::PackagedLuaSource(std::filesystem::path packageDir) : packageDir_(std::move(packageDir)) {}

std::optional<LuaChunk> PackagedLuaSource::ReadLua(const std::string& key) {
    ResourceKeyParts parts;
    if (!SplitResourceKey(key, parts) || parts.group != "Lua" || parts.archive.empty() || parts.asset.empty())
        return std::nullopt;
    // An archive or asset part holding a "/" would add a directory level the
    // key does not have.
    if (parts.archive.find_first_of("/\\") != std::string::npos ||
        parts.asset.find_first_of("/\\") != std::string::npos)
        return std::nullopt;

    // A packed file that does not resolve or cannot be read is not an error; the search goes on to
    // the plain source.
    if (auto packed = SafePath::ResolveUnder(packageDir_, "Lua/" + parts.archive + "/" + parts.asset)) {
        if (auto bytes = ReadRegularFile(packed.path))
            return LuaChunk{std::move(*bytes), true};
    }
    // The suffix test also guarantees that the six characters cut below exist.
    if (EndsWith(parts.asset, ".lua.bytes")) {
        const std::string plain = parts.asset.substr(0, parts.asset.size() - 6);  // drop ".bytes"
        if (auto source = SafePath::ResolveUnder(packageDir_, parts.archive + "/" + plain)) {
            if (auto bytes = ReadRegularFile(source.path))
                return LuaChunk{std::move(*bytes), false};
        }
    }
    return std::nullopt;
}

}  // namespace TesselFrameWork
