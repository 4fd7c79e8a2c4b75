// The content host's file serving: every static file, inside the content
// folders only, counted (optionally held), and its failure modes.
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include "DevServer.h"
#include "core/paths/SafePath.h"
#include "platform/file/ReadFile.h"
#include "platform/text/AsciiCase.h"

namespace TesselDev {

namespace {

// The media type of a static file by its extension.
std::string ContentType(const std::string& file) {
    static const std::map<std::string, std::string> types = {
        {".json", "application/json"}, {".txt", "text/plain"}, {".html", "text/html"},
        {".png", "image/png"},         {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".zip", "application/zip"},   {".ogg", "audio/ogg"},  {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"}};
    // Lower-casing lets "A.PNG" match ".png". Only the last extension counts, so "a.tar.zip" is a
    // zip, and a name without one looks up "" and falls through to application/octet-stream.
    const std::string extension = Engine::AsciiLower(std::filesystem::path(file).extension().string());
    auto found = types.find(extension);
    return found == types.end() ? "application/octet-stream" : found->second;
}

}  // namespace

void DevServer::SetStallBytes(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    stallBytes_ = bytes;
}

std::size_t DevServer::StallBytes() const {
    std::lock_guard lock(mutex_);
    return stallBytes_;
}

// The flag changes under mutex_ because the providers in ServeFile test it there before they
// sleep. notify_all is needed: several replies can wait on stallWake_, some for the hold and some
// for a stall, and each rechecks its own condition.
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

// Turns a request path into a file path in steps that each may answer "": choose the root, resolve
// under it, require a regular file, then refuse the private ones.
std::string DevServer::ContentFile(const std::string& path) const {
    std::string relative = path.substr(
        path.find_first_not_of('/') == std::string::npos ? path.size() : path.find_first_not_of('/'));
    std::filesystem::path root = options_.contentDir;
    // The update's content host tree lies under "/cdn/".
    if (!options_.updateDir.empty() && relative.rfind("cdn/", 0) == 0) {
        root = options_.updateDir;
        // Drops the four characters of "cdn/": "/cdn/a/b.zip" becomes "a/b.zip" under updateDir,
        // and contentDir is not consulted for it.
        relative = relative.substr(4);
    }
    if (root.empty())
        return "";
    TesselFrameWork::ResolvedPath resolved = TesselFrameWork::SafePath::ResolveUnder(root, relative);
    std::error_code ec;
    if (!resolved || !std::filesystem::is_regular_file(resolved.path, ec))
        return "";
    // The content folder's "config/" (the key file) is the server's, not content.
    const std::filesystem::path canonical = std::filesystem::canonical(resolved.path, ec);
    // IsPrivate compares real locations, so it needs the path with links resolved. A path that
    // cannot be made canonical counts as not found.
    if (ec || IsPrivate(canonical))
        return "";
    return resolved.path.string();
}

// Two separate tests: the key file by identity, wherever it lies and however its path is spelled,
// then everything below "config" by location.
bool DevServer::IsPrivate(const std::filesystem::path& canonicalFile) const {
    std::error_code ec;
    const std::filesystem::path keys =
        options_.keysFile.empty() ? options_.contentDir / "config" / "keys.json" : options_.keysFile;
    if (std::filesystem::exists(keys, ec) && std::filesystem::equivalent(keys, canonicalFile, ec))
        return true;
    if (options_.contentDir.empty())
        return false;
    // weakly_canonical also works when the folder does not exist. Both sides must be canonical,
    // since the comparison below is purely textual.
    const std::filesystem::path config =
        std::filesystem::weakly_canonical(options_.contentDir / "config", ec);
    if (ec)
        return false;
    // With config at /c/config, /c/config/keys.json gives "keys.json" and is private, while
    // /c/img/a.png gives "../img/a.png" and is not. An empty result means no relative path exists.
    const auto rel = canonicalFile.lexically_relative(config);
    return !rel.empty() && *rel.begin() != "..";
}

// False leaves res untouched and nothing counted. On true the reply is only prepared: the library
// calls the provider below after this method has returned, so the bytes are shared with it instead
// of living on this stack.
bool DevServer::ServeFile(const std::string& path, Failure failure, httplib::Response& res, int peerPort) {
    const std::string file = ContentFile(path);
    if (file.empty())
        return false;
    auto bytes = std::make_shared<std::string>();
    if (Engine::ReadWholeFile(file, *bytes) != Engine::ReadStatus::Ok)
        return false;
    const std::size_t length = bytes->size();
    const std::string type = ContentType(file);
    if (length == 0) {
        res.set_content("", type);
        return true;
    }
    uint64_t generation = 0;
    std::size_t stallAt = 0;
    {
        std::lock_guard lock(mutex_);
        // Remembered now, so a release that comes before the provider starts waiting is still
        // noticed as a changed number.
        generation = stallGeneration_;
        // A file no longer than stallBytes_ never stalls: with 200 bytes and a limit of 500,
        // stallAt is 200 and no chunk ends past it.
        stallAt = std::min(stallBytes_, length);
        // Counted before the hold is tested, so held files show in both the active and the peak
        // number.
        ++activeFiles_;
        peakFiles_ = std::max(peakFiles_, activeFiles_);
    }
    if (failure == Failure::Corrupt)
        for (std::size_t i = 0; i < length; i += 97)
            (*bytes)[i] = static_cast<char>((*bytes)[i] ^ 0x5a);
    res.set_content_provider(
        length, type,
        [this, bytes, failure, generation, stallAt](size_t offset, size_t available,
                                                    httplib::DataSink& sink) {
            {
                std::unique_lock lock(mutex_);
                // Tested for each chunk, so a hold set during a transfer stops it at its next
                // chunk.
                stallWake_.wait(lock, [&] { return stopping_ || !holdFiles_; });
                if (stopping_)
                    return false;
            }
            std::size_t end = offset + std::min<std::size_t>(available, 64 * 1024);
            if (failure == Failure::ShortBody) {
                // For 1000 bytes, 500 go out and the next call, at offset 500, returns false,
                // which ends the connection short of the promised length.
                if (offset >= bytes->size() / 2)
                    return false;
                end = std::min(end, bytes->size() / 2);
            }
            // For 2000 bytes and stallAt 500, the first chunk is cut to 500 and the second call
            // waits here. Even when released it returns false, so the file is never completed.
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
        [this, peerPort](bool) {
            {
                // Runs when the reply is finished with, whether it succeeded or not, which keeps
                // the count balanced for dropped and stalled replies too.
                std::lock_guard lock(mutex_);
                --activeFiles_;
            }
            // The reply is out: the connection's next request head is due.
            Arm(peerPort, options_.headSeconds);
        });
    return true;
}

}  // namespace TesselDev
