/*
 * Deletes the contents of data folders on a background worker and answers on the main thread. Each
 * clear first checks on the main thread that there is something to do; then Begin counts it in,
 * downloads are cancelled and the worker deletes. A step queued back to the main thread calls End
 * and then the callback. The shared state is gRunning, changed on the main thread only, so it has
 * no lock. Each Begin needs its End, or the busy window stays up and the cache stays paused. A
 * deletion error is logged, and the callback still runs.
 */
#include "resources/clearing/FolderClearing.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/script/ViewManagerFace.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

namespace fs = std::filesystem;

namespace {

int gRunning = 0;

// Joins the pieces below the data directory with slashes. Backslashes are turned into slashes in
// the whole result, including the part that came from the data directory.
std::string Pieces(std::initializer_list<std::string> pieces) {
    std::string path = UtilTool::AppAssetPath();
    for (const auto& piece : pieces)
        path += "/" + piece;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Matches by substring and by case: "Artwork" and "MyLua" are kept, "art" is not.
bool Kept(const std::string& relative) {
    return relative.find("Art") != std::string::npos || relative.find("Lua") != std::string::npos;
}

// Worker: empties each folder; the first error ends the clear. Returns the error text or "".
std::string Empty(const std::vector<std::string>& paths, bool withHotupdate) {
    std::error_code ec;
    for (const auto& path : paths) {
        // A path that is missing or is not a folder is passed over without counting as an error;
        // the iterator of the next folder resets ec.
        if (!fs::is_directory(path, ec))
            continue;
        // Construction and increment both report through ec instead of throwing. A failed listing
        // ends the loop and is picked up by the check behind it.
        for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            const fs::path entry = it->path();
            // is_directory follows links, so a link to a folder must be ruled out here. It then
            // goes to fs::remove, which deletes the link and leaves its target alone.
            const bool folder = it->is_directory(ec) && !it->is_symlink(ec);
            if (folder) {
                // Only direct sub-folders are tested, by bare name. An "Art" folder deeper inside
                // a removed folder goes with it, and a plain file is removed whatever its name.
                if (!withHotupdate && Kept(entry.filename().string()))
                    continue;
                fs::remove_all(entry, ec);
            } else {
                fs::remove(entry, ec);
            }
            if (ec)
                return entry.string() + ": " + ec.message();
        }
        if (ec)
            return path + ": " + ec.message();
    }
    return "";
}

void Begin() {
    // Only the step from 0 to 1 acts. Two overlapping clears take the count through 1, 2, 1, 0, so
    // the window opens once and closes once.
    if (gRunning++ == 0) {
        ViewManagerFace::Current().PopCircleView({}, 0, {});
        if (WebTextrueMgrFields* cache = WebTextrueMgrFields::Current())
            cache->parseLoad = true;
    }
}

void End() {
    // The test for a count above zero keeps a call without a matching Begin from making the count
    // negative, which would stop the next Begin from acting.
    if (gRunning > 0 && --gRunning == 0) {
        if (WebTextrueMgrFields* cache = WebTextrueMgrFields::Current())
            cache->parseLoad = false;
        ViewManagerFace::Current().CloseCircleView({});
    }
}

}  // namespace

int FolderClearing::Running() {
    return gRunning;
}

void FolderClearing::ClearFolder(const std::string& path, bool withHotupdate, Callback callback) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        ClearFolder(std::vector<std::string>{path}, withHotupdate, std::move(callback));
    } else if (callback) {
        // Runs before ClearFolder returns, so the caller must have its own state ready before
        // making the call.
        callback();
    }
}

void FolderClearing::ClearFolder(std::vector<std::string> paths, bool withHotupdate, Callback callback) {
    if (paths.empty()) {
        if (callback)
            callback();
        return;
    }
    Begin();
    if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
        downloads->ClearDownload();
    LoomSingleton::RunAsync([paths = std::move(paths), withHotupdate, callback = std::move(callback)] {
        const std::string error = Empty(paths, withHotupdate);
        if (!error.empty())
            Engine::Logger::Instance().Error("clearing folders: " + error);
        LoomSingleton::_QueueOnMainThread([callback] {
            // End comes before the callback, so Running() no longer counts this clear there, and a
            // clear started from the callback is counted afresh.
            End();
            if (callback)
                callback();
        });
    });
}

void FolderClearing::ClearGameAsset(Callback callback) {
    ClearFolder(Pieces({"WebAb", UtilTool::AppPlatform()}), false, std::move(callback));
}

void FolderClearing::ClearWebRes(bool withClearGameAsset, Callback dispose, Callback callback) {
    const std::string webRes = UtilTool::AppAssetPath() + "/WebRes/";
    std::error_code ec;
    if (!fs::is_directory(webRes, ec)) {
        if (callback)
            callback();
        return;
    }
    Begin();
    if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
        downloads->ClearDownload();
    const std::string webAb = Pieces({"WebAb", UtilTool::AppPlatform()});
    LoomSingleton::RunAsync([webRes, webAb, withClearGameAsset, dispose = std::move(dispose),
                             callback = std::move(callback)] {
        std::string error;
        std::error_code ec;
        fs::remove_all(webRes, ec);
        if (ec)
            error = webRes + ": " + ec.message();
        // A failure on the web content folder leaves the archives untouched.
        if (error.empty() && withClearGameAsset && fs::is_directory(webAb, ec)) {
            // Removing each sub-folder takes every folder below it as well.
            std::vector<fs::path> folders;
            // The sub-folders are collected first, so the listing is over before anything in it is
            // removed.
            for (auto it = fs::directory_iterator(webAb, ec); !ec && it != fs::directory_iterator();
                 it.increment(ec))
                if (it->is_directory(ec) && !it->is_symlink(ec))
                    folders.push_back(it->path());
            for (const auto& folder : folders) {
                if (!error.empty())
                    break;
                fs::remove_all(folder, ec);
                if (ec)
                    error = folder.string() + ": " + ec.message();
            }
            if (error.empty() && ec)
                error = webAb + ": " + ec.message();
        }
        if (!error.empty())
            Engine::Logger::Instance().Error("clearing the web content: " + error);
        LoomSingleton::_QueueOnMainThread([dispose, callback] {
            // dispose runs before End, while this clear still holds the cache paused. Catching its
            // exception here lets End and the callback run regardless.
            try {
                if (dispose)
                    dispose();
            } catch (const std::exception& failure) {
                Engine::Logger::Instance().Error(std::string("clearing the web content: ") + failure.what());
            }
            End();
            if (callback)
                callback();
        });
    });
}

void FolderClearing::ClearHotUpdate(Callback callback) {
    std::error_code ec;
    fs::remove(Pieces({"GameAsset", UtilTool::AppPlatform(), "output.txt"}), ec);
    // Each clear gets its own copy of step, so the count sits behind a shared pointer for both
    // copies to raise the same number. A missing folder raises it at once, a present one when its
    // deletion has ended; the second raise runs the callback.
    auto counter = std::make_shared<int>(0);
    auto step = [counter, callback = std::move(callback)] {
        if (++*counter == 2 && callback)
            callback();
    };
    ClearFolder(Pieces({"GameAsset", UtilTool::AppPlatform(), "Art"}), true, step);
    ClearFolder(Pieces({"GameAsset", UtilTool::AppPlatform(), "Lua"}), true, step);
}

}  // namespace TesselFrameWork
