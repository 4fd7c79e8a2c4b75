// The resource manager's folder clearing: folders of the data directory are
// emptied on the background worker while the busy window is up, downloads are
// cancelled and the web content cache is paused; the callback runs on the
// main thread afterwards. The folders named stay; only their contents go.
//
// Without `withHotupdate`, sub-folders whose name (their path relative to the
// folder being cleared) holds "Art" or "Lua" are kept; where the data
// directory itself lies never changes what is deleted. Clears may overlap:
// the first one pauses the cache and opens the busy window, the last one to
// end resumes the cache and closes it. Main thread, except the deletion.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace TesselFrameWork {

class FolderClearing {
  public:
    using Callback = std::function<void()>;

    // `callback` at once when the folder does not exist.
    static void ClearFolder(const std::string& path, bool withHotupdate, Callback callback);
    static void ClearFolder(std::vector<std::string> paths, bool withHotupdate, Callback callback);
    // The downloaded archives of this platform ("WebAb/<platform>"), keeping "Art" and "Lua" folders.
    static void ClearGameAsset(Callback callback);
    // Deletes the installed manifest, then empties the installed "Art" and
    // "Lua" folders; `callback` once both are done.
    static void ClearHotUpdate(Callback callback);

    // Deletes the web content folder ("WebRes") and, with
    // `withClearGameAsset`, every sub-folder of "WebAb/<platform>" (files lying
    // directly in it stay), on the worker. Then on the main thread `dispose`
    // (the caller's freeing of what it holds from those folders; an exception
    // it throws is logged), the cache resumes, the busy window closes and
    // `callback` runs. Without a "WebRes" folder, only `callback`, at once.
    static void ClearWebRes(bool withClearGameAsset, Callback dispose, Callback callback);

    // Clears in progress.
    static int Running();
};

}  // namespace TesselFrameWork
