/*
 * Holds an exclusive flock through an open descriptor, kept in fd_ while the lock is held and -1
 * otherwise. TryLock opens the lock file, locks it without waiting and writes the process id into
 * it; a refused process reads that id for its message. Unlock and the destructor release the lock.
 */
#include "platform/file/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

FolderLock::~FolderLock() {
    Unlock();
}

bool FolderLock::TryLock(const std::filesystem::path& folder, std::string* error) {
    // Lets go of a lock already held, so after a failed call the object holds none.
    Unlock();
    const std::filesystem::path path = folder / kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before pread, which may overwrite errno.
        const int cause = errno;
        if (error) {
            char holder[32] = {};
            const ssize_t got = ::pread(fd, holder, sizeof holder - 1, 0);
            std::string pid(holder, got > 0 ? static_cast<std::size_t>(got) : 0);
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
                pid.pop_back();
            *error = cause == EWOULDBLOCK
                         ? "in use by " + (pid.empty() ? std::string("another process") : "process " + pid)
                         : std::string("cannot lock: ") + std::strerror(cause);
        }
        ::close(fd);
        return false;
    }
    // The file is emptied before the write, so "77" over "12345" does not leave "77" and a newline
    // followed by old digits.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The id is only for the message of a refused process; the lock holds without it.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    return true;
}

void FolderLock::Unlock() {
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace Engine
