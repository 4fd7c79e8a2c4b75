/*
 * Writes the bytes to a temporary file beside the target, flushes it, then renames it over the
 * target, so a reader finds either the old content or the complete new one. Failures after the
 * temporary file is opened close and remove it, and Fail turns each into a false result with an
 * optional text.
 */
#include "core/util/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace TesselFrameWork {

namespace {

// Stays in the target's directory because rename cannot cross file systems. In process 42 the
// first name for "a.json" is ".a.json.tmp42_0"; the counter keeps concurrent writes apart.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
    static std::atomic<unsigned long> counter{0};
    std::string name = "." + path.filename().string() + ".tmp" + std::to_string(getpid()) + "_" +
                       std::to_string(counter.fetch_add(1));
    return path.parent_path() / name;
}

bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

}  // namespace

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, bool createDirectories,
                       std::string* error) {
    if (path.empty() || !path.has_filename())
        return Fail(error, "no file name in \"" + path.string() + "\"");
    std::error_code ec;
    if (createDirectories && path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            return Fail(error, "cannot create \"" + path.parent_path().string() + "\": " + ec.message());
    }
    // A target that does not exist yet is normal, so ec is not examined here.
    if (std::filesystem::is_directory(path, ec))
        return Fail(error, "\"" + path.string() + "\" is a directory");

    const std::filesystem::path temp = TemporaryBeside(path);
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
            // close and unlink may overwrite errno, so it is kept for the message.
            int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(error, "cannot write \"" + path.string() + "\": " + std::strerror(saved));
        }
        // write may take fewer bytes than asked; the loop goes on with the rest.
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Flushing must come before the rename, or a crash could leave the target's name on incomplete
    // data.
    bool synced = ::fsync(fd) == 0;
    int saved = errno;
    bool closed = ::close(fd) == 0;
    // A failed fsync keeps its own error; close's counts when the flush succeeded.
    if (!closed && synced)
        saved = errno;
    if (!synced || !closed) {
        ::unlink(temp.c_str());
        return Fail(error, "cannot flush \"" + path.string() + "\": " + std::strerror(saved));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        return Fail(error, "cannot replace \"" + path.string() + "\": " + std::strerror(saved));
    }
    return true;
}

}  // namespace TesselFrameWork
