// The content host's own file serving: failure modes of static files and
// counted (optionally held) replies.
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "DevServer.h"
#include "core/paths/SafePath.h"
#include "platform/file/ReadFile.h"

namespace TesselDev {

void DevServer::SetStallBytes(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    stallBytes_ = bytes;
}

std::size_t DevServer::StallBytes() const {
    std::lock_guard lock(mutex_);
    return stallBytes_;
}

void DevServer::CountFiles(bool on) {
    std::lock_guard lock(mutex_);
    countFiles_ = on;
}

void DevServer::HoldFiles(bool hold) {
    {
        std::lock_guard lock(mutex_);
        holdFiles_ = hold;
    }
    stallWake_.notify_all();
}

int DevServer::ActiveFiles() const {
    std::lock_guard lock(mutex_);
    return activeFiles_;
}

int DevServer::PeakFiles() const {
    std::lock_guard lock(mutex_);
    return peakFiles_;
}

std::string DevServer::ContentFile(const std::string& path) const {
    std::string relative = path.substr(
        path.find_first_not_of('/') == std::string::npos ? path.size() : path.find_first_not_of('/'));
    std::filesystem::path root = options_.contentDir;
    // The update's content host tree lies under "/cdn/".
    if (!options_.updateDir.empty() && relative.rfind("cdn/", 0) == 0) {
        root = options_.updateDir;
        relative = relative.substr(4);
    }
    if (root.empty())
        return "";
    TesselFrameWork::ResolvedPath resolved = TesselFrameWork::SafePath::ResolveUnder(root, relative);
    std::error_code ec;
    if (!resolved || !std::filesystem::is_regular_file(resolved.path, ec))
        return "";
    return resolved.path.string();
}

bool DevServer::ServeFile(const std::string& path, Failure failure, httplib::Response& res) {
    const std::string file = ContentFile(path);
    if (file.empty())
        return false;
    auto bytes = std::make_shared<std::string>();
    if (Engine::ReadWholeFile(file, *bytes) != Engine::ReadStatus::Ok)
        return false;
    const std::size_t length = bytes->size();
    if (length == 0) {
        res.set_content("", "application/octet-stream");
        return true;
    }
    uint64_t generation = 0;
    std::size_t stallAt = 0;
    {
        std::lock_guard lock(mutex_);
        generation = stallGeneration_;
        stallAt = std::min(stallBytes_, length);
        ++activeFiles_;
        peakFiles_ = std::max(peakFiles_, activeFiles_);
    }
    if (failure == Failure::Corrupt)
        for (std::size_t i = 0; i < length; i += 97)
            (*bytes)[i] = static_cast<char>((*bytes)[i] ^ 0x5a);
    res.set_content_provider(
        length, "application/octet-stream",
        [this, bytes, failure, generation, stallAt](size_t offset, size_t available,
                                                    httplib::DataSink& sink) {
            {
                std::unique_lock lock(mutex_);
                stallWake_.wait(lock, [&] { return stopping_ || !holdFiles_; });
                if (stopping_)
                    return false;
            }
            std::size_t end = offset + std::min<std::size_t>(available, 64 * 1024);
            if (failure == Failure::ShortBody) {
                if (offset >= bytes->size() / 2)
                    return false;
                end = std::min(end, bytes->size() / 2);
            }
            if (failure == Failure::StallAfter && end > stallAt) {
                if (offset < stallAt)
                    end = stallAt;
                else {
                    std::unique_lock lock(mutex_);
                    stallWake_.wait(lock, [&] { return stopping_ || stallGeneration_ != generation; });
                    return false;
                }
            }
            return sink.write(bytes->data() + offset, end - offset);
        },
        [this](bool) {
            std::lock_guard lock(mutex_);
            --activeFiles_;
        });
    return true;
}

}  // namespace TesselDev
