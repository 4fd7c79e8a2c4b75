// The resource manager in the least form the archive manager and the script
// host need before its typed loads, web loads and downloads land: the memory
// count, the archive manager it was given, the script reader ReadLua, the
// unload pass and the clearing of the hot update. The root holds it
// (GameCenter::mResManager). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Ref.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

class ResManager : public ResManagerFields {
  public:
    // The archive manager on the root object.
    Engine::Ref<AssetBundleMgr> bundleMgr;

    // Initialises the archive manager, which reads the manifest and then calls `finishCallback`.
    void Init(std::function<void()> finishCallback);
    // The bytes of the script text asset under `resKey` (accounted at 0.01 MB,
    // kept), after which the asset itself is unloaded; none when it is missing.
    std::optional<std::string> ReadLua(const std::string& resKey);
    // A sprite key "Group.Archive.Atlas:sprite": the atlas key (the text before
    // the first ":") and the sprite name. False without a ":" or when the atlas
    // key has fewer than three parts.
    static bool SplitSpriteKey(const std::string& key, std::string& atlasKey, std::string& spriteName);
    // The weighted unload pass with the whole memory count as the target.
    void UnloadAssets();

    // The folder clears (resources/clearing/FolderClearing, where the rules
    // live): deletes the installed manifest, then empties the installed "Art"
    // and "Lua" folders on the worker behind the busy indicator; `callback`
    // runs on the main thread once both are done.
    static void ClearHotUpdate(std::function<void()> callback = {});
    // Empties the folder (when it exists) or each existing folder of `paths`
    // on the worker (the folders themselves stay); without `withHotupdate`,
    // sub-folders whose name holds "Art" or "Lua" are kept. `callback` runs on
    // the main thread.
    static void ClearFolder(const std::string& path, bool withHotupdate, std::function<void()> callback);
    static void ClearFolder(std::vector<std::string> paths, bool withHotupdate,
                            std::function<void()> callback);
    // Empties the downloaded archives of this platform ("WebAb/<platform>").
    static void ClearGameAsset(std::function<void()> callback = {});
};

}  // namespace TesselFrameWork
