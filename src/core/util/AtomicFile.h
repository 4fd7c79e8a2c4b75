// Whole-file writes that never leave a torn file: the bytes go to a fresh
// temporary file beside the target, are flushed to disk, and the temporary
// file is then renamed over the target. Readers see the old content or the
// new, never a mix. Safe to call from any thread, also for one target.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace TesselFrameWork {

class AtomicFile {
  public:
    // Replaces (or creates) `path` with exactly `bytes`. With
    // `createDirectories` the missing folders above it are made first.
    // On failure the target is untouched, `error` (when given) says why, and
    // no temporary file is left behind.
    static bool Write(const std::filesystem::path& path, std::string_view bytes,
                      bool createDirectories = false, std::string* error = nullptr);
};

}  // namespace TesselFrameWork
