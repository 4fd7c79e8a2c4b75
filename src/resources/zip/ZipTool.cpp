/*
 * Unpacks and builds zip archives with libzip, and keeps marker files that tell whether a pack
 * with a given MD5 is already unpacked in a folder. NewUnZip works on a worker thread: it unpacks,
 * deletes the zip, lists the files and queues the callback on the main thread. Unpacking checks
 * the archive's whole directory first and only then writes, undoing its own output when an entry
 * fails. The marker is not part of that run; the caller writes it with WriteMd5, and a later
 * NewUnZip that finds the marker but no zip just lists the folder.
 */
#include "resources/zip/ZipTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/config/AppConfig.h"
#include "core/paths/SafePath.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/JsonScan.h"
#include "platform/file/AtomicFile.h"
#include "platform/log/Logger.h"
#include "resources/files/FileTool.h"

namespace TesselFrameWork {

namespace fs = std::filesystem;

namespace {

// One text per thread, so unpacks on different workers do not overwrite each other's error.
// LastError must therefore be read on the thread that ran UnZip.
thread_local std::string tLastError;

// Returns false so that a failing function can store its text and leave in one statement.
bool Fail(std::string text) {
    tLastError = std::move(text);
    return false;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Discarding drops pending changes and leaves the file on disk alone. A successful zip_close
// already frees the archive, so Finish must release the handle before this runs.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// One entry checked before anything is written.
struct Entry {
    // Entries are opened by position, since names in a zip need not be unique.
    zip_uint64_t index = 0;
    std::string relative;  // normalised, "/"-separated
    bool directory = false;
    zip_uint64_t size = 0;  // the uncompressed size it declares
};

// What one unpack wrote, removed again when it stops.
struct Written {
    std::vector<fs::path> files;
    std::vector<fs::path> folders;  // made by it, outermost first
    // Files go first and folders innermost first, because fs::remove only takes an empty folder. A
    // folder that holds something else by then stays, and the error is ignored.
    void Undo() const {
        std::error_code ec;
        for (const fs::path& file : files)
            fs::remove(file, ec);
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            fs::remove(*it, ec);  // only when empty
    }
};

// Makes `folder` and its missing parents, noting what it made.
bool MakeFolders(const fs::path& folder, Written& written, std::error_code& ec) {
    // Collected from the inside out and appended reversed. With only "/data" present, "/data/a/b"
    // gives {"/data/a/b", "/data/a"} here, and `written` gets "/data/a", then "/data/a/b".
    std::vector<fs::path> missing;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
        missing.push_back(at);
        // The file system root is its own parent, so the walk has to stop there by itself.
        if (at == at.parent_path())
            break;
    }
    fs::create_directories(folder, ec);
    if (ec)
        return false;
    written.folders.insert(written.folders.end(), missing.rbegin(), missing.rend());
    return true;
}

// The bytes an unpack into `folder` may declare: the fixed bound, and no
// more than the storage has free (less a reserve for everything else).
zip_uint64_t UnpackBound(const std::string& folder) {
    zip_uint64_t bound = ZipTool::kMaxUnpackBytes;
    fs::path at = folder;
    std::error_code ec;
    // statvfs needs a path that exists, so the nearest existing parent stands for a folder still
    // to be made.
    while (!at.empty() && !fs::exists(at, ec) && at != at.parent_path())
        at = at.parent_path();
    struct statvfs disk {};
    if (!at.empty() && ::statvfs(at.c_str(), &disk) == 0) {
        // f_bavail counts the blocks open to ordinary processes, in units of f_frsize.
        const zip_uint64_t free = static_cast<zip_uint64_t>(disk.f_bavail) * disk.f_frsize;
        // The comparison keeps the unsigned subtraction from wrapping. With no more free than the
        // reserve the bound is 0, and an entry that declares even one byte is refused. If statvfs
        // fails, only the fixed bound applies.
        bound = std::min(bound, free > ZipTool::kFreeReserve ? free - ZipTool::kFreeReserve : 0);
    }
    return bound;
}

bool IsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Unreadable attributes count as "not a link"; WriteEntry would then still write the content
    // as a regular file.
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    // Archives made on Unix keep the file mode in the upper 16 bits. For example 0xA1FF0000 shifts
    // to 0xA1FF, and its type bits 0xA000 are S_IFLNK.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Goes through every entry before the first write, so a single bad name, link or size refuses the
// whole archive while the folder is still untouched.
bool CheckEntries(zip_t* archive, std::vector<Entry>& entries, zip_uint64_t bound) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        return Fail("cannot read the zip's entries");
    if (static_cast<zip_uint64_t>(count) > ZipTool::kMaxEntries)
        return Fail("the zip has " + std::to_string(count) + " entries, more than " +
                    std::to_string(ZipTool::kMaxEntries));
    zip_uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* rawName = zip_get_name(archive, i, ZIP_FL_ENC_GUESS);
        if (!rawName)
            return Fail(std::string("cannot read entry ") + std::to_string(i) + ": " + zip_strerror(archive));
        std::string name(rawName);
        if (name.empty())
            continue;
        // Must come before the folder test and the normalising: "a\b\" becomes "a/b/" and is then
        // seen as a folder with two path parts.
        std::replace(name.begin(), name.end(), '\\', '/');
        const bool directory = name.back() == '/';
        RelativePath relative = SafePath::NormalizeRelative(name);
        if (!relative)
            return Fail("entry \"" + name + "\" refused: " + PathErrorText(relative.error));
        // Such a name stands for the unpack folder itself, which UnZip has already made.
        if (relative.text.empty())
            continue;
        if (IsLink(archive, i))
            return Fail("entry \"" + name + "\" refused: a link");
        zip_stat_t stat;
        zip_stat_init(&stat);
        // libzip marks which fields it filled in; without a declared size the entry could not be
        // counted against the bound.
        if (zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return Fail("entry \"" + name + "\" has no size");
        total += stat.size;
        // The entry is tested by itself as well because the sum can wrap. With a bound of 100,
        // sizes 60 and 50 fail on the total of 110; a size of 2^64 - 10 after 60 wraps the total
        // to 50 and fails on its own size.
        if (stat.size > bound || total > bound)
            return Fail("the zip declares more than " + std::to_string(bound) + " bytes");
        entries.push_back({i, relative.text, directory, stat.size});
    }
    return true;
}

// Streams one entry to disk block by block. On failure it leaves a partial file behind, which the
// caller removes through `written`.
bool WriteEntry(zip_t* archive, const Entry& entry, const fs::path& target, Written& written) {
    std::error_code ec;
    MakeFolders(target.parent_path(), written, ec);
    if (ec)
        return Fail("cannot make the folder of " + target.string() + ": " + ec.message());
    // symlink_status looks at the target itself and does not follow a link there.
    if (fs::is_directory(fs::symlink_status(target, ec)))
        return Fail("entry \"" + entry.relative + "\" would replace a folder");
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(archive, entry.index, 0),
                                                          &zip_fclose);
    if (!in)
        return Fail("cannot open entry \"" + entry.relative + "\": " + zip_strerror(archive));
    // The target is canonical and inside the folder; a link put in its place meanwhile is not followed.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return Fail("cannot write " + target.string() + ": " + std::strerror(errno));
    // Noted as soon as the file is open, so a failure halfway through the content still gets it
    // removed.
    written.files.push_back(target);
    char block[ZipTool::BLOCK];
    bool ok = true;
    std::string error;
    zip_uint64_t count = 0;
    while (ok) {
        const zip_int64_t got = zip_fread(in.get(), block, sizeof(block));
        if (got < 0) {
            error = "cannot read entry \"" + entry.relative + "\": " + zip_file_strerror(in.get());
            ok = false;
            break;
        }
        if (got == 0)
            break;
        count += static_cast<zip_uint64_t>(got);
        // The bound was checked against declared sizes, so the real data must not exceed them. If
        // an entry declares 10 bytes and the read brings the count to 12, it stops before that
        // block is written.
        if (count > entry.size) {
            error = "entry \"" + entry.relative + "\" is larger than it declares";
            ok = false;
            break;
        }
        const char* data = block;
        std::size_t left = static_cast<std::size_t>(got);
        // write may take only part of the data: of 4096 bytes it may accept 1000, and the loop
        // goes on with the other 3096. A call interrupted by a signal is simply repeated.
        while (left > 0) {
            const ssize_t done = ::write(fd, data, left);
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0) {
                error = "cannot write " + target.string() + ": " + std::strerror(errno);
                // The break leaves only the inner loop; the cleared flag ends the outer one.
                ok = false;
                break;
            }
            data += done;
            left -= static_cast<std::size_t>(done);
        }
    }
    // Some write errors only show up at close. The descriptor is closed on every path here, but an
    // earlier error keeps its text.
    if (::close(fd) != 0 && ok) {
        error = "cannot write " + target.string() + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        return Fail(error);
    return true;
}

bool UnpackArchive(zip_t* archive, const std::string& unzipPath, const std::string& password) {
    // Sets the password for the archive as a whole; libzip uses it for the entries that are
    // encrypted.
    if (!password.empty() && zip_set_default_password(archive, password.c_str()) != 0)
        return Fail("cannot set the password");
    std::vector<Entry> entries;
    if (!CheckEntries(archive, entries, UnpackBound(unzipPath)))
        return false;
    // A stop anywhere removes what this unpack wrote.
    Written written;
    // Takes the text by value because one caller passes tLastError, the very string that Fail then
    // assigns.
    auto stop = [&written](std::string text) {
        written.Undo();
        return Fail(std::move(text));
    };
    for (const Entry& entry : entries) {
        if (entry.directory) {
            // The folder is made below the resolved parent, then checked itself.
            std::error_code ec;
            MakeFolders(fs::path(unzipPath) / entry.relative, written, ec);
            ResolvedPath resolved = SafePath::ResolveUnder(unzipPath, entry.relative);
            if (ec || !resolved)
                return stop("entry \"" + entry.relative + "\" refused: " +
                            (ec ? ec.message() : std::string(PathErrorText(resolved.error))));
            continue;
        }
        // The earlier check looked at the name alone. This one resolves it against the folders on
        // disk, right before the write, since earlier entries may have added to them.
        ResolvedPath resolved = SafePath::ResolveUnder(unzipPath, entry.relative);
        if (!resolved)
            return stop("entry \"" + entry.relative + "\" refused: " + PathErrorText(resolved.error));
        if (!WriteEntry(archive, entry, resolved.path, written))
            return stop(tLastError);
    }
    return true;
}

// A top-level name gets no leading slash: "" and "a.txt" give "a.txt", "maps" and "a.txt" give
// "maps/a.txt".
std::string EntryName(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// Only registers the file. libzip reads its content when the archive is closed, so the file must
// stay in place until Finish.
bool AddFile(zip_t* archive, const fs::path& file, const std::string& parent, int32_t level,
             const std::string& password) {
    const std::string name = EntryName(parent, file.filename().string());
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
    if (!source) {
        Engine::Logger::Instance().Error("[ZipUtility.ZipFile]: " + file.string() + ": " +
                                         zip_strerror(archive));
        return false;
    }
    const zip_int64_t index =
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    // The archive takes over the source only when the add succeeds; after a failure it has to be
    // freed here.
    if (index < 0) {
        zip_source_free(source);
        Engine::Logger::Instance().Error("[ZipUtility.ZipFile]: " + file.string() + ": " +
                                         zip_strerror(archive));
        return false;
    }
    // The level is forced into 0..9, so 12 becomes 9 and -1 becomes 0.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(std::clamp(level, 0, 9)));
    if (!password.empty())
        zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password.c_str());
    return true;
}

// Adds the folder under its own name, then its files, then its subfolders by recursion. The
// explicit folder entry is what keeps an empty folder in the zip.
bool AddDirectory(zip_t* archive, const fs::path& folder, const std::string& parent, int32_t level,
                  const std::string& password) {
    const std::string here = EntryName(parent, folder.filename().string());
    if (zip_dir_add(archive, here.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        Engine::Logger::Instance().Error("[ZipUtility.ZipDirectory]: " + folder.string() + ": " +
                                         zip_strerror(archive));
        return false;
    }
    std::error_code ec;
    std::vector<fs::path> files, folders;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        // Following links could lead out of the folder, or back to a parent and into endless
        // recursion.
        if (item.is_symlink(ec))
            continue;
        if (item.is_directory(ec))
            folders.push_back(item.path());
        else if (item.is_regular_file(ec) &&
                 !Engine::AtomicFile::IsTemporaryName(item.path().filename().string()))
            files.push_back(item.path());
    }
    if (ec) {
        Engine::Logger::Instance().Error("[ZipUtility.ZipDirectory]: " + folder.string() + ": " +
                                         ec.message());
        return false;
    }
    // The directory iterator promises no order; sorting gives the same entry order for the same
    // tree.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const auto& file : files)
        AddFile(archive, file, here, level, password);  // a failed file does not fail the folder
    // Unlike a failed file, a failed subfolder ends the whole walk.
    for (const auto& sub : folders)
        if (!AddDirectory(archive, sub, here, level, password))
            return false;
    return true;
}

// Starts from an empty archive even if the output exists. Nothing reaches the disk before
// zip_close, so a discarded handle leaves an older file as it was.
ZipHandle Create(const std::string& output) {
    int error = 0;
    return ZipHandle(zip_open(output.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
}

bool Finish(ZipHandle archive, const std::string& output) {
    if (zip_close(archive.get()) != 0) {
        Engine::Logger::Instance().Error("zip " + output + ": " + zip_strerror(archive.get()));
        return false;
    }
    // zip_close has freed the archive at this point, and the handle must not discard it again.
    // After a failed close the archive still exists, and the handle's destructor discards it.
    archive.release();
    return true;
}

// Both must go for a fresh start: a marker left alone would make IsDownloadZip report the pack as
// unpacked.
void RemovePack(const std::string& markerPath, const std::string& zipPath) {
    std::error_code ec;
    fs::remove(markerPath, ec);
    fs::remove(zipPath, ec);
}

}  // namespace

// For "/packs/en" and "ab12" this is "/packs/en/ab12md5.txt". ListUnzipped recognises markers by
// the "md5.txt" ending, so the two must change together.
std::string ZipTool::MarkerPath(const std::string& unZipPath, const std::string& md5) {
    return unZipPath + "/" + md5 + "md5.txt";
}

std::string ZipTool::LastError() {
    return tLastError;
}

// Appends to `records`. A missing or non-string field stays empty, while an element that is not an
// object ends the parse with false.
bool ZipTool::ParseList(std::string_view text, std::vector<FileData>& records) {
    rapidjson::Document doc;
    if (!JsonParse(doc, text) || !doc.IsArray())
        return false;
    for (const auto& item : doc.GetArray()) {
        if (!item.IsObject())
            return false;
        FileData record;
        if (const auto* md5 = JsonMember(item, "md5"); md5 && md5->IsString())
            record.md5 = JsonString(*md5);
        if (const auto* path = JsonMember(item, "path"); path && path->IsString())
            record.path = JsonString(*path);
        records.push_back(std::move(record));
    }
    return true;
}

// Returns the files the pack's own list names, or all files found when there is no list text. It
// also deletes markers of other MD5s on the way. An empty result means failure to NewUnZip, and a
// failed walk throws.
std::vector<std::string> ZipTool::ListUnzipped(const std::string& unZipPath, const std::string& markerName) {
    std::vector<std::string> result;
    const std::string listText = FileTool::ReadStr(unZipPath + "/" + LIST_FILE);
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(unZipPath, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        const std::string name = it->path().filename().string();
        if (Engine::AtomicFile::IsTemporaryName(name))
            continue;
        if (EndsWith(name, "md5.txt")) {
            // A marker of another MD5 belongs to an earlier content of this folder and would still
            // make IsDownloadZip answer true for it.
            if (name != markerName)
                fs::remove(it->path(), ec);
            // The loop condition tests the same error code, so a marker that cannot be removed
            // would otherwise end the walk.
            ec.clear();
            continue;
        }
        // Zips and the list file are packaging, not content, and are left out of the result.
        if (EndsWith(name, ".zip") || EndsWith(name, LIST_FILE))
            continue;
        std::string path = it->path().string();
        std::replace(path.begin(), path.end(), '\\', '/');
        found.push_back(std::move(path));
    }
    if (ec)
        throw std::runtime_error("cannot list " + unZipPath + ": " + ec.message());
    if (listText.empty()) {
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<FileData> records;
    // The result is not tested: a text that is no JSON array leaves no records, so the returned
    // list is empty and counts as a failure.
    ParseList(listText, records);
    for (const FileData& record : records) {
        ResolvedPath resolved = SafePath::ResolveUnder(unZipPath, record.path);
        if (!resolved || !fs::is_regular_file(resolved.path, ec)) {
            if (!resolved)
                Engine::Logger::Instance().Warning("__list.json path \"" + record.path +
                                                   "\" refused: " + PathErrorText(resolved.error));
            // One missing or refused file voids the list: with three records and the second
            // absent, the result is empty, not one path.
            result.clear();
            break;
        }
        // Joined to the caller's folder instead of using the resolved path, so the results keep
        // the caller's spelling of it.
        result.push_back(unZipPath + "/" + resolved.relative);
    }
    return result;
}

// Returns at once; `callback` or `failBack` runs later on the main thread. A failure also deletes
// the marker and the zip, so the pack has to be downloaded again.
void ZipTool::NewUnZip(const std::string& zipPath, const std::string& unZipPath, ListCallback callback,
                       const std::string& md5, const std::string& /*address*/, FailCallback failBack) {
    const std::string markerName = md5 + "md5.txt";
    const std::string markerPath = unZipPath + "/" + markerName;
    // The failure callback is forgotten after its first call.
    auto fail = std::make_shared<FailCallback>(std::move(failBack));
    // The files are removed on the worker before the callback is queued, so a retry started from
    // the callback does not meet the old marker or zip.
    auto failOnMain = [fail, markerPath, zipPath](std::string text) {
        RemovePack(markerPath, zipPath);
        LoomSingleton::_QueueOnMainThread([fail, text] {
            // Moved out before the call, so the shared slot is already empty if the callback leads
            // to another failure.
            FailCallback call = std::move(*fail);
            *fail = nullptr;
            if (call)
                call(text);
        });
    };
    std::error_code ec;
    // A marker without a zip means an earlier run finished. If the zip is still there it is
    // unpacked again, marker or not.
    const bool onlyList = fs::exists(markerPath, ec) && !fs::exists(zipPath, ec);
    if (onlyList) {
        // Everything is captured by copy, because this function has returned by the time the
        // worker uses it.
        LoomSingleton::RunAsync([=] {
            std::vector<std::string> list;
            try {
                list = ListUnzipped(unZipPath, markerName);
            } catch (const std::exception& error) {
                Engine::Logger::Instance().Error(std::string("unzip listing: ") + error.what());
            }
            // An exception from the listing also arrives here, as an empty list.
            if (list.empty()) {
                failOnMain("解压失败, zip包解压之后文件个数不匹配");
                return;
            }
            LoomSingleton::_QueueOnMainThread([callback, list] {
                if (callback)
                    callback(list);
            });
        });
        return;
    }
    LoomSingleton::RunAsync([=] {
        int code = 0;
        // No native zip plug-in here: both settings of useNativeZip unpack with libzip.
        if (UnZip(zipPath, unZipPath))
            code = 1;
        else
            Engine::Logger::Instance().Error("unzip " + zipPath + ": " + LastError());
        // `code` is 0 or 1 here, so the failure text handed on is "0"; the real cause is only in
        // the log.
        if (code <= 0) {
            failOnMain(std::to_string(code));
            return;
        }
        std::error_code removeError;
        // Deleted before the listing, so that once the marker is written the next call takes the
        // list-only path.
        fs::remove(zipPath, removeError);
        std::vector<std::string> list;
        try {
            list = ListUnzipped(unZipPath, markerName);
        } catch (const std::exception& error) {
            Engine::Logger::Instance().Error(std::string("unzip listing: ") + error.what());
            failOnMain("解压错误, 重试解压");
            return;
        }
        if (list.empty()) {
            failOnMain("zip包解压之后文件个数不匹配");
            return;
        }
        LoomSingleton::_QueueOnMainThread([callback, list] {
            if (callback)
                callback(list);
        });
    });
}

// Only the marker's existence counts. Its name contains the MD5, so a new server version is not
// mistaken for the unpacked one.
bool ZipTool::IsDownloadZip(const std::string& /*zipPath*/, const std::string& unZipPath,
                            const std::string& serverMd5, int64_t& /*fileLength*/) {
    std::error_code ec;
    return fs::exists(MarkerPath(unZipPath, serverMd5), ec);
}

// The write happens on a worker, so the marker need not exist yet when this returns.
void ZipTool::WriteMd5(const std::string& /*zipPath*/, const std::string& unZipPath,
                       const std::string& serverMd5, int64_t fileLength) {
    const std::string path = MarkerPath(unZipPath, serverMd5);
    // MD5 "ab12" and length 1 give "ab12_1"; an empty MD5 gives "nullMd5_1".
    const std::string text =
        (serverMd5.empty() ? std::string("nullMd5") : serverMd5) + "_" + std::to_string(fileLength);
    LoomSingleton::RunAsync([path, text] {
        std::string error;
        if (!Engine::AtomicFile::Write(path, text, true, &error, true))
            Engine::Logger::Instance().Error("unzip marker " + path + ": " + error);
    });
}

// Reports failure only through the return value and LastError; the address and the callback are
// not used.
bool ZipTool::UnZip(const std::string& fileToUnZip, const std::string& ziperFolder,
                    const std::string& /*address*/, const std::string& password,
                    const FailCallback& /*failBack*/) {
    tLastError.clear();
    std::error_code ec;
    fs::create_directories(ziperFolder, ec);
    if (ec)
        return Fail("cannot make " + ziperFolder + ": " + ec.message());
    int error = 0;
    // ZIP_CHECKCONS makes libzip compare its directory with the entries' own headers and refuse an
    // archive where they disagree.
    ZipHandle archive(zip_open(fileToUnZip.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_error_t info;
        zip_error_init_with_code(&info, error);
        // Copied into a string first, because zip_error_fini may free the text.
        const std::string text = zip_error_strerror(&info);
        zip_error_fini(&info);
        return Fail("cannot open " + fileToUnZip + ": " + text);
    }
    return UnpackArchive(archive.get(), ziperFolder, password);
}

bool ZipTool::UnZip(std::string_view stream, const std::string& unzipPath, const std::string& password) {
    tLastError.clear();
    std::error_code ec;
    fs::create_directories(unzipPath, ec);
    if (ec)
        return Fail("cannot make " + unzipPath + ": " + ec.message());
    zip_error_t error;
    zip_error_init(&error);
    // With 0 as the free flag libzip neither copies nor frees the bytes. The caller's buffer must
    // live until this function returns, when the archive is gone.
    zip_source_t* source = zip_source_buffer_create(stream.data(), stream.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return Fail("cannot read the zip bytes");
    }
    ZipHandle archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        const std::string text = zip_error_strerror(&error);
        // A failed open does not take over the source, so it is freed here; after a successful one
        // the archive owns it.
        zip_source_free(source);
        zip_error_fini(&error);
        return Fail("cannot open the zip: " + text);
    }
    zip_error_fini(&error);
    return UnpackArchive(archive.get(), unzipPath, password);
}

// Packs a folder's contents at the top level of the zip, without the folder's own name, whereas
// the overload for several paths keeps that name. Items that fail are logged and the rest is still
// written.
void ZipTool::Zip(const std::string& filePath, const std::string& zipPath) {
    std::string output = zipPath;
    if (output.empty()) {
        output = filePath;
        // Removes each ".zip" before adding one: "a.zip.zip" becomes "a", then "a.zip".
        for (auto at = output.find(".zip"); at != std::string::npos; at = output.find(".zip"))
            output.erase(at, 4);
        output += ".zip";
    }
    std::error_code ec;
    ZipHandle archive = Create(output);
    if (!archive) {
        Engine::Logger::Instance().Error("zip " + output + ": cannot create");
        return;
    }
    if (fs::is_directory(filePath, ec)) {
        std::vector<fs::path> items;
        for (const auto& item : fs::directory_iterator(filePath, ec))
            if (!item.is_symlink(ec))
                items.push_back(item.path());
        std::sort(items.begin(), items.end());
        // The output may lie in the folder being packed. Comparing absolute paths keeps an older
        // zip of that name from being packed into the new one.
        for (const auto& item : items) {
            if (fs::is_directory(item, ec))
                AddDirectory(archive.get(), item, "", 6, "");
            else if (fs::absolute(item, ec) != fs::absolute(output, ec))
                AddFile(archive.get(), item, "", 6, "");
        }
    } else if (fs::is_regular_file(filePath, ec)) {
        AddFile(archive.get(), filePath, "", 6, "");
    }
    Finish(std::move(archive), output);
}

std::string ZipTool::ZipFile(const std::string& filePath, const std::string& zipPath) {
    std::string output = zipPath;
    if (output.empty()) {
        const fs::path path(filePath);
        // Replaces the extension: "/a/pic.png" gives "/a/pic.zip".
        output = (path.parent_path() / path.stem()).string() + ".zip";
    }
    return Zip(std::vector<std::string>{filePath}, output, 6) ? output : std::string();
}

// All or nothing at the level of `paths`: the first path that cannot be added ends the call
// without writing the output.
bool ZipTool::Zip(const std::vector<std::string>& paths, const std::string& outputPathName, int32_t level,
                  const std::string& password) {
    if (paths.empty() || outputPathName.empty())
        return false;
    ZipHandle archive = Create(outputPathName);
    if (!archive)
        return false;
    std::error_code ec;
    for (const std::string& path : paths) {
        // Stays false for a path that is neither a folder nor a regular file, such as a missing
        // one.
        bool added = false;
        if (fs::is_directory(path, ec))
            added = AddDirectory(archive.get(), path, "", level, password);
        else if (fs::is_regular_file(path, ec))
            added = AddFile(archive.get(), path, "", level, password);
        if (!added)
            return false;  // the archive is discarded: nothing half-made is left
    }
    return Finish(std::move(archive), outputPathName);
}

}  // namespace TesselFrameWork
