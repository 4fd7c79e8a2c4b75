/*
 * Installs a staged resource update so that a process killed part-way can be finished or dropped
 * at the next start. Apply writes the target manifest into the staging tree, checks the archives
 * against it, copies the staged files beside the installed ones, writes a journal and then renames
 * the copies into place. The journal's existence is the state shared between runs:
 * RecoverInterruptedApply reads it and, when it is there, runs Apply again from the staging tree.
 * The manifest readers filter names before those become paths, and Apply joins the names as given,
 * so its target should come through them.
 */
#include "resources/hotupdate/HotUpdateApply.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <system_error>

#include "core/config/AppConfig.h"
#include "core/config/ConfigSetting.h"
#include "core/paths/SafePath.h"
#include "core/util/AtomicFile.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "platform/text/AsciiCase.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/files/FileTool.h"
#include "resources/json/JsonUtilityTool.h"

namespace TesselFrameWork {

namespace fs = std::filesystem;
using TesselAssetBundle::AbdMapData;
using TesselAssetBundle::ConfigSetting;

namespace {

// A function-local static is built on first use, so SetStepProbe and Reached share one probe
// whatever the initialization order of other statics.
std::function<void(HotUpdateApply::Step)>& Probe() {
    static std::function<void(HotUpdateApply::Step)> probe;
    return probe;
}

// An unset variable gives 0, and so does text that is not a number. Steps are numbered from 1, so
// 0 matches none of them.
int StopAtFromEnvironment() {
    const char* value = std::getenv("TESSEL_HOTUPDATE_STOP_AT");
    return value ? std::atoi(value) : 0;
}

// The environment is read once, at the first step reached in the process, and later changes to it
// have no effect. The stop is tested before the probe, so a probe is not called for the step that
// ends the process.
void Reached(HotUpdateApply::Step step) {
    static const int stopAt = StopAtFromEnvironment();
    if (stopAt == static_cast<int>(step)) {
        Engine::Logger::Instance().Warning("hot update: stopping hard at apply step " +
                                           std::to_string(stopAt));
        // _exit skips destructors, exit handlers and stream flushing, so the files are left much
        // as a kill at this step would leave them.
        _exit(HotUpdateApply::kStopExitCode);
    }
    if (Probe())
        Probe()(step);
}

// Both trees share the layout platform/group/archive, so a path relative to one can be joined onto
// the other. EntryFault and the copy step depend on that.
struct Tree {
    fs::path staging;    // <root>/Bundle_Temp
    fs::path installed;  // <root>/GameAsset
    fs::path journal;    // <root>/hotupdate.journal

    explicit Tree(const fs::path& root)
        : staging(root / ConfigSetting::CLIENT_TEMP_FOLDER),
          installed(root / ConfigSetting::CLIENT_ASSET_FOLDER),
          journal(root / HotUpdateApply::kJournalName) {}
    fs::path StagedPlatform() const { return staging / UtilTool::AppPlatform(); }
    fs::path StagedManifest() const { return StagedPlatform() / ConfigSetting::OUTPUT_TXT; }
    fs::path InstalledManifest() const {
        return installed / UtilTool::AppPlatform() / ConfigSetting::OUTPUT_TXT;
    }
};

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The files of `folder` (regular files only, links and temporaries skipped),
// relative to it, sorted.
std::vector<fs::path> FilesBelow(const fs::path& folder, std::error_code& ec) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder, ec))
        return files;
    // The error_code overloads end the walk instead of throwing. A failure returns the files found
    // so far with ec set, so a caller that needs the complete list must test ec, as Apply does.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        if (!fs::is_regular_file(status))  // links are not followed
            continue;
        const std::string name = it->path().filename().string();
        if (AtomicFile::IsTemporaryName(name))
            continue;
        files.push_back(it->path().lexically_relative(folder));
    }
    // Directory iteration has no defined order. Sorting makes copies and renames run in the same
    // order for the same tree.
    std::sort(files.begin(), files.end());
    return files;
}

// Removes the copies a cut-short apply left beside installed files.
void RemovePending(const fs::path& installed) {
    // Errors are passed over here: Apply's copy overwrites a leftover of the same name anyway.
    std::error_code ec;
    for (const fs::path& file : FilesBelow(installed, ec)) {
        if (EndsWith(file.filename().string(), HotUpdateApply::kPendingSuffix))
            fs::remove(installed / file, ec);
    }
}

// fsync acts on the file, not on the descriptor that wrote it, so reopening it read-only is enough
// to flush what copy_file wrote.
bool SyncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The names the updater keeps for its own files beside the groups and the
// archives: a group or archive of that name would collide with them.
bool IsReservedName(std::string_view name) {
    return name == ConfigSetting::OUTPUT_TXT || name == ConfigSetting::SERVER_OUTPUT_TXT ||
           name == ConfigSetting::HISTORY_DOWNLOAD_TXT || EndsWith(name, "_md5.txt") ||
           EndsWith(name, HotUpdateApply::kPendingSuffix) || AtomicFile::IsTemporaryName(name);
}

// Why the entry's file is not ready to install: its staged copy when there is
// one, else its installed copy; empty when it matches (or, not staged, needs
// nothing installed: no members, or the packaged copy serves).
std::string EntryFault(const Tree& tree, const std::string& group, const TesselAssetBundle::AbdData& entry) {
    std::error_code ec;
    const fs::path rel = fs::path(UtilTool::AppPlatform()) / group / entry.m_strABName;
    // The staged copy takes precedence: if it is damaged the entry is at fault, even when a
    // matching copy is installed, because the staged one is what would be installed.
    fs::path file = tree.staging / rel;
    if (!fs::is_regular_file(file, ec)) {
        if (entry.lisABMembersData.empty() || entry.m_resVersion == AppConfig::apkVersion)
            return {};
        // An archive that is not staged is expected to be unchanged, so its installed copy is
        // hashed against the target manifest too.
        file = tree.installed / rel;
        if (!fs::is_regular_file(file, ec))
            return "is neither staged nor installed";
    }
    const HashResult digest = MD5Tool::md5file(file);
    if (!digest.ok())
        return "cannot be read: " + digest.error;
    // Only the manifest's digest is lower-cased, so hex letters in either case are accepted there.
    return digest.value == Engine::AsciiLower(entry.m_damageMD5) ? std::string() : "does not match its MD5";
}

// Bytes free for this process under `folder` (or its nearest existing parent).
uint64_t FreeBytes(fs::path folder) {
    std::error_code ec;
    // statvfs needs a path that exists, and before a first install the folder may not. The walk
    // stops at the root, which is its own parent; a relative path may instead run out and become
    // empty.
    while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
    struct statvfs disk {};
    // When the free space cannot be found the answer is the largest value, so the space check
    // passes and the copy itself decides.
    if (folder.empty() || ::statvfs(folder.c_str(), &disk) != 0)
        return UINT64_MAX;
    // The cast comes before the multiplication so that large disks do not overflow a 32-bit block
    // count. For example, 1000 available blocks of 4096 bytes give 4096000.
    return static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
}

// Logs as it builds the result, so a caller need not log again. storageFull stays false unless the
// caller sets it afterwards.
HotUpdateApply::Result Fail(std::string error, bool committed = false) {
    HotUpdateApply::Result result;
    result.error = std::move(error);
    result.committed = committed;
    Engine::Logger::Instance().Error("hot update: " + result.error);
    return result;
}

}  // namespace

void HotUpdateApply::SetStepProbe(std::function<void(Step)> probe) {
    Probe() = std::move(probe);
}

bool HotUpdateApply::IsSafeName(std::string_view name) {
    // A backslash is refused as well, although POSIX allows it inside a file name.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return false;
    const RelativePath normal = SafePath::NormalizeRelative(name);
    // The normalized text must equal the input. A name that normalizing would rewrite is refused
    // rather than silently turned into a different one.
    return normal.ok() && normal.text == name;
}

std::vector<std::string> HotUpdateApply::RefuseUnsafeNames(AbdMapData& manifest) {
    std::vector<std::string> refused;
    auto& groups = manifest.lisGroupDatas;
    for (auto g = groups.begin(); g != groups.end();) {
        if (!IsSafeName(g->m_strGroupName) || IsReservedName(g->m_strGroupName)) {
            // A refused group goes with all its archives and is reported once: a group named ".."
            // holding three archives adds the single text "..".
            refused.push_back(g->m_strGroupName);
            g = groups.erase(g);
            continue;
        }
        auto& entries = g->lisAbDatas;
        for (auto e = entries.begin(); e != entries.end();) {
            if (!IsSafeName(e->m_strABName) || IsReservedName(e->m_strABName)) {
                // The text is built before the erase, which invalidates the entry it reads from.
                refused.push_back(g->m_strGroupName + "/" + e->m_strABName);
                e = entries.erase(e);
            } else {
                ++e;
            }
        }
        ++g;
    }
    return refused;
}

std::optional<std::string> HotUpdateApply::FirstDuplicate(const AbdMapData& manifest) {
    std::set<std::string> groups;
    for (const auto& group : manifest.lisGroupDatas) {
        if (!groups.insert(group.m_strGroupName).second)
            return group.m_strGroupName;
        // The set starts afresh for each group, so "ui/a" and "map/a" may coexist while a second
        // "a" in "ui" is a duplicate.
        std::set<std::string> archives;
        for (const auto& entry : group.lisAbDatas)
            if (!archives.insert(entry.m_strABName).second)
                return group.m_strGroupName + "/" + entry.m_strABName;
    }
    return std::nullopt;
}

std::optional<AbdMapData> HotUpdateApply::ReadManifest(std::string_view text, const std::string& what) {
    std::optional<AbdMapData> manifest = JsonUtilityTool::ToJson<AbdMapData>(text);
    if (!manifest)
        return std::nullopt;
    // Duplicates are looked for before unsafe names are dropped, so a repeated name rejects the
    // whole manifest even if that name would have been refused anyway.
    if (const auto twice = FirstDuplicate(*manifest)) {
        Engine::Logger::Instance().Error("hot update: " + what + " names \"" + *twice +
                                         "\" twice; the manifest is refused");
        return std::nullopt;
    }
    for (const std::string& name : RefuseUnsafeNames(*manifest))
        Engine::Logger::Instance().Error(
            "hot update: " + what + " names \"" + name +
            "\", which is not a plain name or is one the updater keeps; it is refused");
    return manifest;
}

std::optional<AbdMapData> HotUpdateApply::ReadManifestFile(const fs::path& path) {
    if (!FileTool::IsExsitFile(path.string()))
        return std::nullopt;
    bool failed = false;
    // A read failure is reported through the callback; the flag keeps it apart from a file that is
    // merely empty.
    const std::string text = FileTool::ReadStr(path.string(), [&] { failed = true; });
    if (failed)
        return std::nullopt;
    return ReadManifest(text, path.filename().string());
}

HotUpdateApply::Result HotUpdateApply::Apply(const fs::path& dataRoot, const AbdMapData& target) {
    const Tree tree(dataRoot);
    std::error_code ec;
    std::string error;
    // Taken before anything is changed. Failures while staging, verifying or copying pass it on as
    // `committed`, since an earlier run's journal still binds the next start to finish.
    const bool resuming = fs::exists(tree.journal, ec);

    // Stage: the downloaded manifest goes, the target manifest is kept in the
    // staging tree, so that an apply that cannot finish is tried again.
    const fs::path serverManifest = tree.StagedPlatform() / ConfigSetting::SERVER_OUTPUT_TXT;
    // The copy step takes what lies in the staging tree apart from the manifest and pending names,
    // so this file and its side file would otherwise be installed.
    fs::remove(serverManifest, ec);
    fs::remove(DownLoaderMgr::GetMd5Path(serverManifest.string()), ec);
    if (!AtomicFile::Write(tree.StagedManifest(), JsonUtilityTool::ToStr(target), true, &error, true))
        return Fail("cannot stage the manifest of " + target.m_strVersion + ": " + error, resuming);
    Reached(Step::Staged);

    // Verify: every archive the manifest lists is there as the archive it
    // names (staged, or installed when it is not staged).
    for (const auto& group : target.lisGroupDatas) {
        for (const auto& entry : group.lisAbDatas) {
            // The first fault ends the apply, so a second damaged archive is found only by a later
            // run.
            const std::string fault = EntryFault(tree, group.m_strGroupName, entry);
            if (fault.empty())
                continue;
            // A damaged staged archive is fetched again by the next hot update.
            const fs::path file = tree.StagedPlatform() / group.m_strGroupName / entry.m_strABName;
            fs::remove(file, ec);
            // The side file goes with the archive, because the downloader uses it to recognise a
            // completed file. For an archive that was not staged, both removals find nothing.
            fs::remove(DownLoaderMgr::GetMd5Path(file.string()), ec);
            // With the switch committed the journal and the staged manifest
            // stay: installed files may be half switched, and the next start
            // must still finish the switch once the archive is there again.
            if (!resuming)
                fs::remove(tree.StagedManifest(), ec);
            return Fail("the archive " + group.m_strGroupName + "/" + entry.m_strABName + " " + fault +
                            "; it is downloaded again",
                        resuming);
        }
    }
    Reached(Step::Verified);

    // Copy every staged file beside its installed place.
    RemovePending(tree.installed);
    // The staged manifest is left out of the copies. Renamed along with the archives, it could
    // name the new version while some of them were still old.
    const fs::path stagedManifestRel = fs::path(UtilTool::AppPlatform()) / ConfigSetting::OUTPUT_TXT;
    std::vector<fs::path> files;
    for (const fs::path& rel : FilesBelow(tree.staging, ec)) {
        if (rel != stagedManifestRel && !EndsWith(rel.filename().string(), kPendingSuffix))
            files.push_back(rel);
    }
    // A partial list must not go on: the switch would be committed with files missing from it.
    if (ec)
        return Fail("cannot list the staging tree: " + ec.message(), resuming);
    // The copies need room beside the installed files: without it nothing is
    // copied (a full disk is the storage's fault, not a broken file).
    uint64_t needed = 0;
    for (const fs::path& rel : files)
        needed += fs::file_size(tree.staging / rel, ec);
    // The old files and the staging tree both stay during the copy, so the full size of the staged
    // files is needed on top of them.
    if (needed > FreeBytes(tree.installed)) {
        Result full = Fail("not enough free storage to install " + target.m_strVersion + " (" +
                               std::to_string(needed) + " bytes); the installed resources stay as they are",
                           resuming);
        full.storageFull = true;
        return full;
    }
    // Runs parallel to `files`: pending[i] is the copy of files[i], which the rename loop relies
    // on.
    std::vector<fs::path> pending;
    for (const fs::path& rel : files) {
        // The suffix is added to the whole name, so "ui/a.ab" waits as "ui/a.ab.hotupdate-new" in
        // the same folder, where a rename can replace the old file in one step.
        const fs::path copy = tree.installed / (rel.string() + kPendingSuffix);
        fs::create_directories(copy.parent_path(), ec);
        if (!ec)
            fs::copy_file(tree.staging / rel, copy, fs::copy_options::overwrite_existing, ec);
        // The contents must be on disk before the rename. Otherwise a power cut could leave an
        // installed name whose data was never written.
        if (!ec && !SyncFile(copy))
            ec = std::make_error_code(std::errc::io_error);
        if (ec) {
            const std::string cause = ec.message();
            // Clean-up uses its own error code so that `ec` still holds the copy's failure for the
            // storage test below.
            std::error_code ignored;
            fs::remove(copy, ignored);
            for (const fs::path& made : pending)
                fs::remove(made, ignored);
            // The library's copy reports a full disk as an I/O error: the free space tells.
            const bool full = ec == std::errc::no_space_on_device ||
                              FreeBytes(tree.installed) < fs::file_size(tree.staging / rel, ignored);
            Result failed = Fail("cannot copy " + rel.generic_string() + " into " + tree.installed.string() +
                                     ": " + (full ? std::string("storage full") : cause) +
                                     "; the installed resources stay as they are",
                                 resuming);
            failed.storageFull = full;
            return failed;
        }
        pending.push_back(copy);
        if (pending.size() == 1)
            Reached(Step::CopyStarted);
    }
    Reached(Step::Copied);

    // Commit the switch.
    if (!AtomicFile::Write(tree.journal, target.m_strVersion + "\n", true, &error, true)) {
        std::error_code ignored;
        for (const fs::path& made : pending)
            fs::remove(made, ignored);
        return Fail("cannot write the journal: " + error + "; the installed resources stay as they are");
    }
    Reached(Step::Journal);

    std::set<fs::path> renamedInto;
    for (std::size_t i = 0; i < files.size(); ++i) {
        renamedInto.insert((tree.installed / files[i]).parent_path());
        // A failure here leaves a mixture. With three files and an error at i = 1, the first is
        // new and the other two are old; the journal and staging tree are kept so that the next
        // start can repeat the switch.
        fs::rename(pending[i], tree.installed / files[i], ec);
        if (ec)
            return Fail("cannot move " + files[i].generic_string() + " into place: " + ec.message() +
                            "; the next start finishes the update",
                        true);
        // When no files are staged, neither this step nor CopyStarted is reported.
        if (i == 0)
            Reached(Step::SwitchStarted);
    }
    // Every folder that received a rename reaches the disk before the
    // manifest names the new files and the journal goes.
    for (const fs::path& folder : renamedInto)
        AtomicFile::SyncFolder(folder);
    AtomicFile::SyncFolder(tree.installed);
    Reached(Step::Switched);

    if (!AtomicFile::Write(tree.InstalledManifest(), JsonUtilityTool::ToStr(target), true, &error, true))
        return Fail("cannot write the installed manifest: " + error + "; the next start finishes the update",
                    true);
    Reached(Step::Manifest);

    // The journal may go only once the installed manifest is written; a stop between the two in
    // the other order would leave new files under the old manifest with nothing to trigger
    // recovery.
    fs::remove(tree.journal, ec);
    // Makes the removal durable before the staging tree goes. If the journal came back after a
    // power cut with no staged manifest, recovery would report a failed update.
    AtomicFile::SyncFolder(dataRoot);
    Reached(Step::JournalGone);
    // An error here does not fail the apply. RecoverInterruptedApply removes a leftover tree when
    // its version equals the installed one.
    fs::remove_all(tree.staging, ec);
    Reached(Step::Cleaned);
    Result result;
    result.ok = true;
    result.committed = true;
    return result;
}

// Hashes the archives on each call, so its cost grows with their size. It changes nothing on disk,
// and a manifest without archives counts as complete.
bool HotUpdateApply::StagedComplete(const fs::path& dataRoot, const AbdMapData& target) {
    const Tree tree(dataRoot);
    for (const auto& group : target.lisGroupDatas)
        for (const auto& entry : group.lisAbDatas)
            if (!EntryFault(tree, group.m_strGroupName, entry).empty())
                return false;
    return true;
}

bool HotUpdateApply::Interrupted(const fs::path& dataRoot) {
    std::error_code ec;
    return fs::exists(Tree(dataRoot).journal, ec);
}

HotUpdateApply::Result HotUpdateApply::RecoverInterruptedApply(const fs::path& dataRoot) {
    const Tree tree(dataRoot);
    std::error_code ec;
    Result nothing;
    nothing.ok = true;
    if (!fs::exists(tree.journal, ec)) {
        if (!fs::exists(tree.staging, ec))
            return nothing;
        // Without a journal no switch was committed, so waiting copies can be deleted; an apply
        // makes them again from the staging tree.
        RemovePending(tree.installed);
        // An apply that ended after its switch but before its clean-up.
        const auto staged = ReadManifestFile(tree.StagedManifest());
        const auto installed = ReadManifestFile(tree.InstalledManifest());
        // Equal versions mean the install got as far as its manifest. If 1.2 is staged over an
        // installed 1.1, the tree is kept for a later update to use.
        if (staged && installed && staged->m_strVersion == installed->m_strVersion) {
            fs::remove_all(tree.staging, ec);
            Engine::Logger::Instance().Info("hot update: removed the staging tree of the installed " +
                                            installed->m_strVersion);
        }
        return nothing;
    }
    const auto staged = ReadManifestFile(tree.StagedManifest());
    // Without the staged manifest the target is unknown and the switch cannot be completed.
    // Removing the journal keeps later starts from failing here again.
    if (!staged) {
        RemovePending(tree.installed);
        fs::remove(tree.journal, ec);
        return Fail("an interrupted update has no staged manifest; it is dropped");
    }
    Engine::Logger::Instance().Info("hot update: finishing the interrupted update to " +
                                    staged->m_strVersion);
    // The whole apply is repeated, not resumed at the step it reached. The staged files are still
    // there, so those already renamed are simply copied and renamed again, and the existing
    // journal makes Apply treat the run as resuming.
    return Apply(dataRoot, *staged);
}

}  // namespace TesselFrameWork
