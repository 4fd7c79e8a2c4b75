// The UtilTool operations that stand on the resources layer (files and
// hashes); scripts see them as members of UtilTool.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace TesselFrameWork {

class UtilToolResources {
  public:
    // On the background worker: creates `dir` when missing, then writes `str`
    // to `path` (an empty text writes nothing). Any thread.
    static void SyncSaveData(const std::string& dir, const std::string& path, const std::string& str);
    // Removes a book's two folders from the directory-size cache. Main thread.
    static void RemoveBookMapDirSize(int32_t book_id);
    // The 16-byte key of a chapter's video: the first 16 characters of the
    // hex HMAC-SHA256 of the story id's decimal text keyed by the chapter
    // id's; none when the digest fails.
    static std::optional<std::array<uint8_t, 16>> GenerateVideoKey(int32_t story_id, int32_t chapter_id);
};

}  // namespace TesselFrameWork
