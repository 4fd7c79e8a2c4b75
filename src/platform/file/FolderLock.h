// An advisory lock on a folder for as long as the object lives: an exclusive
// `flock` on a lock file inside it, so that two processes never work on one
// data folder at once. The lock goes with the process (a crash frees it); the
// file stays and holds the holder's process id for the message of the next
// one that is refused.
#pragma once

#include <filesystem>
#include <string>

namespace Engine {

class FolderLock {
  public:
    static constexpr const char* kFileName = ".tessel.lock";

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting; false (with the reason in `error`:
    // "in use by process N", or why the lock file cannot be made) when it
    // cannot be had.
    bool TryLock(const std::filesystem::path& folder, std::string* error);
    bool Held() const { return fd_ >= 0; }
    void Unlock();

  private:
    int fd_ = -1;
};

}  // namespace Engine
