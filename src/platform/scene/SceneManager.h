// Scenes by name. A scene is a builder registered under a name that makes the
// scene's objects. Loading a scene (at the end of the current frame) destroys
// every root object that is not kept across loads, with its children, then
// runs the builder and tells the scene-loaded listeners. Before any load the
// active scene is the start-up scene named "Main".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/routine/AsyncOperation.h"

namespace Engine {

class GameObject;

// A scene load in flight: done once the switch to its scene has happened.
class SceneLoadOperation final : public AsyncOperation {
  public:
    explicit SceneLoadOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}

  protected:
    bool Ready() const override;

  private:
    std::string sceneName_;
};

class SceneManager {
  public:
    using Builder = std::function<void()>;
    using LoadedHandler = std::function<void(const std::string& sceneName)>;

    // Registers (or replaces) the builder of a scene.
    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(std::string_view name);

    // Asks for a scene switch at the end of the current frame. An unknown name is
    // refused with an error and false; a later request in the same frame wins.
    static bool LoadScene(const std::string& name);
    // Switches at once (tests, start-up). The same rules as LoadScene.
    static bool LoadSceneNow(const std::string& name);
    // LoadScene as an operation to wait on; null when the name is refused.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    // True while a requested switch has not happened yet.
    static bool IsLoadPending();

    static const std::string& ActiveSceneName();
    // Root objects of the active scene in sibling order (kept objects excluded).
    static std::vector<GameObject*> ActiveSceneRoots();
    // Root objects kept across loads.
    static std::vector<GameObject*> KeptRoots();

    // Called after each switch, once the builder has run. Returns an id for Unsubscribe.
    static int SubscribeLoaded(LoadedHandler handler);
    static void UnsubscribeLoaded(int id);
};

}  // namespace Engine
