// Whole-file writes that never leave a torn file, and the one temporary-name
// pattern of every write that ends in a rename (settings, whole-file writes,
// downloads).
//
// Write: the bytes go to a fresh temporary file beside the target, are flushed
// to disk, and the temporary file is then renamed over the target. Readers see
// the old content or the new, never a mix. An existing regular target keeps its
// permission bits. A target that is a symbolic link is replaced by a regular
// file: the link goes, the file it pointed to is left alone (a write never
// reaches outside the folder it names). With `syncFolder` the folder is flushed
// after the rename too, so a power loss cannot bring the old content back; use
// it where a stale file matters (settings, install archives, manifests,
// markers), not for every write. Safe to call from any thread, also for one target.
//
// Temporary names have a fixed short form, ".tessel-tmp-<pid>-<run>-<n>", so a
// target name of up to 255 bytes works. Folder sizes, copies and moves skip
// such names (IsTemporaryName). The first write into a folder in a process
// sweeps the temporary files that an earlier process's crashed write left
// there; those of this process's writes in flight are never touched.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

class AtomicFile {
  public:
    // Replaces (or creates) `path` with exactly `bytes`. With
    // `createDirectories` the missing folders above it are made first.
    // On failure the target is untouched, `error` (when given) says why, and
    // no temporary file is left behind.
    static bool Write(const std::filesystem::path& path, std::string_view bytes,
                      bool createDirectories = false, std::string* error = nullptr, bool syncFolder = false);

    // For writers that fill the temporary file themselves (downloads): a fresh
    // unused name beside `target`, in the pattern below. Also sweeps the folder
    // once per process, as Write does.
    static std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target);
    // Renames a finished (flushed) temporary file over `target`, keeping the
    // target's permission bits, and flushes the folder when asked. On failure
    // the temporary file is removed and `error` says why.
    static bool Commit(const std::filesystem::path& temporary, const std::filesystem::path& target,
                       bool syncFolder = false, std::string* error = nullptr);
    // True for a file name (no folder part) in the temporary-name pattern.
    static bool IsTemporaryName(std::string_view fileName);
    // Removes the temporary files in `folder` (not below it) left by processes
    // other than this one, or by an earlier run that had this process id.
    // Returns how many went.
    static int SweepStale(const std::filesystem::path& folder);
    // Flushes a folder's entries to disk; false when it cannot be opened or synced.
    static bool SyncFolder(const std::filesystem::path& folder);
};

}  // namespace Engine
