// The two stateless loaders between the archive manager and the engine's
// archives: SyncAssetBundleLoader works within the call, AsynAssetBundleLoader
// as routines that finish on later frames. While the web cache is paused (the
// app returning to its entrance to restart) they load nothing: the
// synchronous ones set `paused` and return null, the routines call `onPaused`
// and end, so the manager can drop its in-flight key. Results go to the
// progress record handed in (error text, UpdateProgress(1), DoSucCallback).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive/AssetBundle.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"
#include "resources/progress/Progress.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace TesselFrameWork {

struct SyncAssetBundleLoader {
    static std::shared_ptr<Engine::AssetBundle> Load(
        const std::string& path, IProgress<std::shared_ptr<Engine::AssetBundle>>* progress, bool scrambled,
        bool* paused = nullptr);
    // The file's bytes, or none.
    static std::optional<std::string> ReadBytes(const std::string& path);
    static std::shared_ptr<Engine::Asset> Get(const std::shared_ptr<Engine::AssetBundle>& bundle,
                                              const std::string& name,
                                              IProgress<std::shared_ptr<Engine::Asset>>* progress,
                                              bool* paused = nullptr);
    static std::vector<std::shared_ptr<Engine::Asset>> LoadAll(
        const std::shared_ptr<Engine::AssetBundle>& bundle,
        IProgress<std::vector<std::shared_ptr<Engine::Asset>>>* progress, bool* paused = nullptr);
    static void Release(const std::shared_ptr<Engine::AssetBundle>& bundle);
    static void Dispos(const std::shared_ptr<Engine::AssetBundle>& bundle);
};

struct AsynAssetBundleLoader {
    static Engine::Routine Load(std::string path,
                                std::shared_ptr<IProgress<std::shared_ptr<Engine::AssetBundle>>> progress,
                                bool scrambled, std::function<void()> onPaused);
    static Engine::Routine Get(std::shared_ptr<Engine::AssetBundle> bundle, std::string name,
                               std::shared_ptr<IProgress<std::shared_ptr<Engine::Asset>>> progress,
                               std::function<void()> onPaused);
    static Engine::Routine LoadAll(
        std::shared_ptr<Engine::AssetBundle> bundle,
        std::shared_ptr<IProgress<std::vector<std::shared_ptr<Engine::Asset>>>> progress,
        std::function<void()> onPaused);
    // An archive outside the manifest: its template `name` instantiated under
    // `parent`, the archive closed keeping its objects, the instance to `callback`.
    static Engine::Routine LoadExtra(std::string path, std::string name,
                                     Engine::Ref<Engine::Transform> parent,
                                     std::function<void(Engine::GameObject*)> callback);
    static void Release(const std::shared_ptr<Engine::AssetBundle>& bundle) {
        SyncAssetBundleLoader::Release(bundle);
    }
    static void Dispos(const std::shared_ptr<Engine::AssetBundle>& bundle) {
        SyncAssetBundleLoader::Dispos(bundle);
    }
};

}  // namespace TesselFrameWork
