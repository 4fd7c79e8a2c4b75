// Installing a staged hot update, crash-safe: the staging tree
// ("Bundle_Temp") is checked, copied beside the installed tree ("GameAsset")
// under a temporary suffix, and only then is the switch committed by a
// journal written atomically ("hotupdate.journal" in the data directory).
// After the journal every copy is renamed into place and the target
// manifest is written last; then the journal and the staging tree go.
//
// Killed at any point, the next start (RecoverInterruptedApply, run before
// the archive manager reads its manifest) finds either the old install (no
// journal: nothing in "GameAsset" changed, the staging tree is applied again
// by the next hot update) or finishes the new one (journal: the staging tree,
// untouched until the end, is applied again). A failure before the journal
// leaves the old install; the staging tree stays for the next start.
//
// The manifest readers here refuse group and archive names that would leave
// their folder ("..", separators, absolute names). Main thread (file work
// only; no scene objects).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/bundles/AbdMapData.h"

namespace TesselFrameWork {

class HotUpdateApply {
  public:
    static constexpr const char* kJournalName = "hotupdate.journal";
    // Suffix of a copy waiting beside its installed file for the switch.
    static constexpr const char* kPendingSuffix = ".hotupdate-new";

    struct Result {
        bool ok = false;
        // The journal was written: the switch is committed and a later start
        // finishes it when this one could not.
        bool committed = false;
        // It failed for want of storage.
        bool storageFull = false;
        std::string error;
    };

    // The steps of an apply, in order; a probe (tests) may stop the process at any of them.
    enum class Step : int {
        Staged = 1,         // the target manifest written into the staging tree
        Verified = 2,       // every staged archive matches the manifest
        CopyStarted = 3,    // the first file copied beside its installed place
        Copied = 4,         // every file copied
        Journal = 5,        // the switch committed
        SwitchStarted = 6,  // the first copy renamed into place
        Switched = 7,       // every copy renamed
        Manifest = 8,       // the installed manifest written
        JournalGone = 9,    // the journal removed
        Cleaned = 10,       // the staging tree removed
    };
    // Called at every step; the environment value TESSEL_HOTUPDATE_STOP_AT
    // stops the process there (_exit 86).
    static void SetStepProbe(std::function<void(Step)> probe);
    static constexpr int kStopExitCode = 86;

    // Installs `target` from `dataRoot`/Bundle_Temp into `dataRoot`/GameAsset.
    static Result Apply(const std::filesystem::path& dataRoot, const TesselAssetBundle::AbdMapData& target);

    // Finishes a committed apply that was cut short, and clears what an
    // uncommitted one left (copies waiting beside installed files; a staging
    // tree whose version is already installed). Ok when there was nothing to do.
    static Result RecoverInterruptedApply(const std::filesystem::path& dataRoot);

    // Whether every archive `target` lists is there to install as it names it:
    // its staged copy, else its installed copy (packaged-version entries and
    // entries without members need neither).
    static bool StagedComplete(const std::filesystem::path& dataRoot,
                               const TesselAssetBundle::AbdMapData& target);
    // Whether a committed switch waits to be finished (a journal is there).
    static bool Interrupted(const std::filesystem::path& dataRoot);

    // Whether `name` is one plain file or folder name (no separator, not "."
    // or "..", no NUL, not absolute).
    static bool IsSafeName(std::string_view name);
    // Drops the groups and archives with names that are not safe or that the
    // updater keeps for its own files ("output.txt", "server_output.txt",
    // side files, pending copies, temporaries); returns the refused
    // "group/archive" texts.
    static std::vector<std::string> RefuseUnsafeNames(TesselAssetBundle::AbdMapData& manifest);
    // The first group or "group/archive" named twice, if any.
    static std::optional<std::string> FirstDuplicate(const TesselAssetBundle::AbdMapData& manifest);
    // A manifest text read with the unsafe names refused (logged); none when it
    // does not parse or names a group or an archive twice (logged).
    static std::optional<TesselAssetBundle::AbdMapData> ReadManifest(std::string_view text,
                                                                     const std::string& what);
    // The manifest file at `path`, read as ReadManifest does; none when absent.
    static std::optional<TesselAssetBundle::AbdMapData> ReadManifestFile(const std::filesystem::path& path);
};

}  // namespace TesselFrameWork
