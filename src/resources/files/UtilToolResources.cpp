/*
 * Hands a text write to the background worker, evicts a book's folders from the directory-size
 * cache and derives a video key, each by passing on to the file and hash helpers. The functions
 * share no state of their own.
 */
#include "resources/files/UtilToolResources.h"

#include <string>

#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "resources/crypto/SHA256Tool.h"
#include "resources/files/FileTool.h"

namespace TesselFrameWork {

void UtilToolResources::SyncSaveData(const std::string& dir, const std::string& path,
                                     const std::string& str) {
    // Captured by value, because the worker may run after the caller's strings are gone.
    LoomSingleton::RunAsync([dir, path, str] {
        FileTool::CheckDir(dir);
        FileTool::WriteStr(str, path);
    });
}

void UtilToolResources::RemoveBookMapDirSize(int32_t book_id) {
    const std::string id = std::to_string(book_id);
    for (const char* folder : {"/WebRes/", "/WebAb/"}) {
        std::string path = UtilTool::AppAssetPath() + folder + UtilTool::AppPlatform() + "/map/" + id;
        // Entries are erased by exact path text, so the separators are unified first; book 7 ends
        // in "/map/7".
        for (char& c : path) {
            if (c == '\\')
                c = '/';
        }
        FileTool::dirSizeInfos().erase(path);
    }
}

std::optional<std::array<uint8_t, 16>> UtilToolResources::GenerateVideoKey(int32_t story_id,
                                                                           int32_t chapter_id) {
    const std::string digest = SHA256Tool::HmacSHA256(std::to_string(story_id), std::to_string(chapter_id));
    return SHA256Tool::HexStringToFirst16ByteArray(digest);
}

}  // namespace TesselFrameWork
