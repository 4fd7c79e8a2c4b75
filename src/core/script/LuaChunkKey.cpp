/*
 * Turns a script path into a dotted resource key, and cuts such a key at its first two dots. A dot
 * inside the directory name therefore moves the cut: "a.b/C" splits into archive "a" and asset
 * "b.C.lua.bytes".
 */
#include "core/script/LuaChunkKey.h"

namespace TesselFrameWork {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string LuaChunkKey(std::string_view name) {
    std::string key = "Lua.";
    const size_t p = name.rfind('/');
    if (p != std::string_view::npos && p >= 1) {
        const size_t q = name.rfind('/', p - 1);
        // For "a/b/C", p is 3 and q is 1, so dir is "b/", whose slash then becomes the dot before
        // the name.
        std::string dir(q != std::string_view::npos && q >= 1 ? name.substr(q + 1, p - q)
                                                              : name.substr(0, p + 1));
        for (char& c : dir)
            if (c == '/')
                c = '.';
        key += dir;
        key += name.substr(p + 1);
    } else {
        key += "Lua.";
        key += name;
    }
    if (EndsWith(key, ".lua"))
        key += ".bytes";
    else if (!EndsWith(key, ".lua.bytes"))
        key += ".lua.bytes";
    return key;
}

bool SplitResourceKey(std::string_view key, ResourceKeyParts& parts) {
    const size_t first = key.find('.');
    if (first == std::string_view::npos)
        return false;
    const size_t second = key.find('.', first + 1);
    if (second == std::string_view::npos)
        return false;
    // Written only on success, and a part may be empty, as the archive in "Lua..x".
    parts.group = std::string(key.substr(0, first));
    parts.archive = std::string(key.substr(first + 1, second - first - 1));
    parts.asset = std::string(key.substr(second + 1));
    return true;
}

}  // namespace TesselFrameWork
