/*
 * Reads a file to its end with plain system calls and sorts the result into read, missing or
 * failed. Each failure after the open closes the descriptor and drops the bytes read so far.
 */
#include "platform/file/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
    out.clear();
    auto fail = [&](int code) {
        out.clear();
        if (error)
            *error = "cannot read \"" + path.string() + "\": " + std::strerror(code);
        return ReadStatus::Failed;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)  // ENOTDIR: a file where a folder of the path should be
            return ReadStatus::Missing;
        return fail(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, as close may overwrite errno.
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    // The size only saves reallocations. The loop reads until read() returns 0, so a file that
    // grows, or one that reports size 0, is still read whole.
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        out.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

}  // namespace Engine
