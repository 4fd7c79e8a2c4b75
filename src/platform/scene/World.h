// The scene's store: every live scene object, the hierarchy's roots, the run
// list of components, deferred destruction, scenes and their loading. The
// public face is GameObject, Component, Transform, Object and SceneManager;
// the player drives the frame passes. Not for subsystem code (tests reset it
// through the player fixture).
//
// Safety: a destroyed object is marked dead at once (handles test as gone) but
// its memory is kept until no engine callback is running, so `this` stays valid
// for the rest of a hook that destroys its own object.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"

namespace Engine {

class World {
  public:
    static World& Get();

    GameObject* CreateObject(std::string name);
    void Attach(GameObject& object, std::shared_ptr<Component> component);
    void SetActive(GameObject& object, bool active);
    void SetEnabled(Component& component, bool enabled);
    void SetParent(Transform& child, Transform* parent, bool worldPositionStays);
    // Puts `replacement` (a new transform of another kind) in place of the
    // object's transform: same parent, sibling place, children and placement.
    // The old transform is destroyed (handles to it test as gone).
    void ReplaceTransform(GameObject& object, std::shared_ptr<Transform> replacement);
    void Destroy(Object* object, float delaySeconds);
    void DestroyImmediate(Object* object);
    GameObject* Instantiate(const GameObject& original, Transform* parent);
    // Run by Instantiate for every copied component before the copy wakes, with
    // the source objects (objects, transforms, components) mapped to their
    // copies. The template layer installs it to re-point link fields.
    using CloneFixup = void (*)(const Component& source, Component& copy,
                                const std::unordered_map<const Object*, Object*>& map);
    static void SetCloneFixup(CloneFixup fixup);
    void DontDestroyOnLoad(Object* object);
    GameObject* Find(std::string_view nameOrPath) const;
    const std::string& SceneName(const GameObject& object) const;

    // Frame passes, in the player's order.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    // Deferred destruction that is due, then a requested scene switch.
    void EndOfFrame();

    void BroadcastQuit();
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);

    // Destroys every object at once (OnDisable/OnDestroy run) and stops every routine.
    void DestroyAll();
    // Back to a fresh process: no objects, routines, scenes, builders or listeners.
    void Reset();

    std::size_t ObjectCount() const { return objects_.size(); }
    std::size_t LiveComponentCount() const { return runList_.size() - tombstones_; }

    // Scenes (SceneManager's store).
    void RegisterScene(const std::string& name, SceneManager::Builder builder);
    bool IsSceneRegistered(std::string_view name) const;
    bool RequestLoad(const std::string& name, bool now);
    bool IsLoadPending() const { return loadPending_; }
    const std::string& ActiveSceneName() const { return sceneNames_[activeScene_]; }
    std::vector<GameObject*> Roots(int scene) const;
    int ActiveScene() const { return activeScene_; }
    int SubscribeLoaded(SceneManager::LoadedHandler handler);
    void UnsubscribeLoaded(int id);

    static constexpr int kKeptScene = 0;

  private:
    World();
    using HookFn = void (*)(Component&);

    // Calls a hook (a HookFn or a lambda) with exceptions logged; counts the
    // callback depth. Defined and used in World.cpp only.
    template <typename Hook>
    void Call(Component& component, const Hook& hook);
    // Calls a hook on every awoken, live component of the run list.
    template <typename Hook>
    void Broadcast(const Hook& hook);
    void UpdateActive(GameObject& object, bool parentActive);
    void Enable(Component& component);
    void Disable(Component& component);
    void QueueStart(Component& component);
    void DestroyTree(GameObject& object);
    void DestroyComponent(Component& component);
    void Detach(GameObject& object);
    void Bury(std::shared_ptr<Object> object);
    void Tidy();  // frees buried memory and compacts the run list when no callback runs
    void RunPass(HookFn hook);
    void LoadNow(const std::string& name);
    using CloneRecord = std::pair<std::unordered_map<const Object*, Object*>,
                                  std::vector<std::pair<const Component*, Component*>>>;
    GameObject* CloneTree(const GameObject& source, GameObject* parentCopy, bool isRoot, CloneRecord& record);
    static void SetSceneOf(GameObject& object, int scene);

    std::unordered_map<int, std::shared_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;  // every root, all scenes, in sibling order
    std::vector<Component*> runList_;
    std::size_t tombstones_ = 0;
    struct Queued {
        std::weak_ptr<Object> life;
        Component* component;
    };
    std::vector<Queued> startQueue_;
    struct PendingDestroy {
        std::weak_ptr<Object> life;
        Object* object;
        double due;  // scaled time; -1: this frame's end
    };
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<std::shared_ptr<Object>> graveyard_;
    int callDepth_ = 0;

    std::vector<std::string> sceneNames_;
    int activeScene_ = 1;
    std::map<std::string, SceneManager::Builder, std::less<>> builders_;
    std::string pendingLoad_;
    bool loadPending_ = false;
    std::vector<std::pair<int, SceneManager::LoadedHandler>> loadedHandlers_;
    int nextHandlerId_ = 1;
};

}  // namespace Engine
