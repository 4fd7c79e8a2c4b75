/*
 * Replaces whole files by writing a temporary file beside the target, flushing it and renaming it
 * into place. Write does all the steps; a caller that fills the temporary file itself takes a name
 * from TemporaryPathBeside and ends with Commit. Each temporary name carries the process id, a
 * random run token and a counter, and Parse reads these back so that a sweep can tell leftovers
 * from writes still going on. The first name asked for in a folder triggers that sweep.
 */
#include "platform/file/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>
#include <unordered_set>

namespace Engine {

namespace {

constexpr std::string_view kPrefix = ".tessel-tmp-";

// Tells this run apart from an earlier one that had the same process id.
const std::string& RunToken() {
    // Made once per process and then fixed. Its eight hex digits hold no "-", which Parse relies
    // on to split the name.
    static const std::string token = [] {
        std::random_device device;
        char text[16];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(device()));
        return std::string(text);
    }();
    return token;
}

struct ParsedName {
    long pid = 0;
    std::string_view run;
};

// Splits ".tessel-tmp-412-9f3a01bc-7" into pid 412 and run "9f3a01bc", and checks that the tail
// "7" is all digits. `out.run` points into `name`, so the caller's text must outlive it.
bool Parse(std::string_view name, ParsedName& out) {
    if (!name.starts_with(kPrefix))
        return false;
    name.remove_prefix(kPrefix.size());
    const auto dash1 = name.find('-');
    if (dash1 == std::string_view::npos || dash1 == 0)
        return false;
    const auto dash2 = name.find('-', dash1 + 1);
    if (dash2 == std::string_view::npos || dash2 == dash1 + 1 || dash2 + 1 >= name.size())
        return false;
    long pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dash1, pid);
    // The id must be positive because kill() takes zero and negative values as process groups, not
    // as one process.
    if (ec != std::errc() || end != name.data() + dash1 || pid <= 0)
        return false;
    for (char c : name.substr(dash2 + 1)) {
        if (c < '0' || c > '9')
            return false;
    }
    out.pid = pid;
    out.run = name.substr(dash1 + 1, dash2 - dash1 - 1);
    return true;
}

// Signal 0 is not delivered; it only asks whether the process exists. EPERM means that it does,
// but belongs to another user.
bool ProcessAlive(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void SweepOnce(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::unordered_set<std::string> swept;
    // Normalised so that "a/./b" and "a/b" count as one folder. An empty parent path means the
    // current folder.
    const std::string key =
        (folder.empty() ? std::filesystem::path(".") : folder).lexically_normal().string();
    {
        // Held only to mark the folder, not during the sweep, so a slow folder does not hold up
        // writes elsewhere.
        std::lock_guard lock(mutex);
        if (!swept.insert(key).second)
            return;
    }
    AtomicFile::SweepStale(folder.empty() ? std::filesystem::path(".") : folder);
}

bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

}  // namespace

bool AtomicFile::IsTemporaryName(std::string_view fileName) {
    ParsedName parsed;
    return Parse(fileName, parsed);
}

std::filesystem::path AtomicFile::TemporaryPathBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned long> counter{0};
    const std::filesystem::path folder = target.parent_path();
    SweepOnce(folder);
    std::string name(kPrefix);
    name += std::to_string(::getpid());
    name += '-';
    name += RunToken();
    name += '-';
    // The shared atomic counter gives threads that write the same target at once different
    // temporary names.
    name += std::to_string(counter.fetch_add(1));
    return folder / name;
}

int AtomicFile::SweepStale(const std::filesystem::path& folder) {
    // With error codes instead of exceptions, a folder that cannot be listed just ends the sweep.
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    const long self = static_cast<long>(::getpid());
    int removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        ParsedName parsed;
        if (!Parse(name, parsed))
            continue;
        const bool ours = parsed.pid == self && parsed.run == RunToken();
        if (ours)
            continue;  // a write of this process may be in flight
        // Our own id is exempt from the liveness test: with another run token the file comes from
        // an earlier process that had this id, and the test would always call it alive.
        if (parsed.pid != self && ProcessAlive(parsed.pid))
            continue;  // another live process may be writing it
        std::error_code removeError;
        if (it->is_regular_file(removeError) && std::filesystem::remove(it->path(), removeError))
            ++removed;
    }
    return removed;
}

bool AtomicFile::SyncFolder(const std::filesystem::path& folder) {
    const auto dir = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool AtomicFile::Commit(const std::filesystem::path& temporary, const std::filesystem::path& target,
                        bool syncFolder, std::string* error) {
    // lstat looks at a link itself, so the mode of the file behind a symbolic link is not taken
    // over. The mode is set before the rename, so the target never shows up with the wrong
    // permissions.
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::chmod(temporary.c_str(), old.st_mode & 07777);
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // Saved first, as unlink may overwrite errno.
        const int saved = errno;
        ::unlink(temporary.c_str());
        return Fail(error, "cannot replace \"" + target.string() + "\": " + std::strerror(saved));
    }
    if (syncFolder && !SyncFolder(target.parent_path()))
        return Fail(error, "cannot flush the folder of \"" + target.string() + "\": " + std::strerror(errno));
    return true;
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, bool createDirectories,
                       std::string* error, bool syncFolder) {
    if (path.empty() || !path.has_filename())
        return Fail(error, "no file name in \"" + path.string() + "\"");
    std::error_code ec;
    if (createDirectories && path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            return Fail(error, "cannot create \"" + path.parent_path().string() + "\": " + ec.message());
    }
    if (std::filesystem::is_directory(path, ec))
        return Fail(error, "\"" + path.string() + "\" is a directory");

    const std::filesystem::path temp = TemporaryPathBeside(path);
    // O_EXCL makes the open fail if the name exists in any form, a symbolic link included.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return Fail(error, "cannot write \"" + path.string() + "\": " + std::strerror(errno));

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so a full disk is reported.
            int saved = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(error, "cannot write \"" + path.string() + "\": " + std::strerror(saved));
        }
        // A write may take only part: if 4 of 10 bytes went, the next round offers the other 6.
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // The flush must come before the rename; otherwise a power loss could leave the new name on a
    // file whose bytes never reached the disk. The first error of fsync and close is the one
    // reported.
    bool synced = ::fsync(fd) == 0;
    int saved = errno;
    bool closed = ::close(fd) == 0;
    if (!closed && synced)
        saved = errno;
    if (!synced || !closed) {
        ::unlink(temp.c_str());
        return Fail(error, "cannot flush \"" + path.string() + "\": " + std::strerror(saved));
    }
    return Commit(temp, path, syncFolder, error);
}

}  // namespace Engine
