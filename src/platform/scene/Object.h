// The base of everything that lives in the scene: scene objects and their
// components. An object has a name and an instance id that no other object of
// this process shares. It stays alive until it is destroyed; destruction is
// deferred to the end of the frame unless asked for at once.
//
// Raw pointers to objects are valid for the current call only. Anything a later
// frame may read is stored as a Ref<T> (Ref.h), which tests as gone once the
// object has been destroyed.
#pragma once

#include <memory>
#include <string>

namespace Engine {

class GameObject;
class Transform;

class Object : public std::enable_shared_from_this<Object> {
  public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Unique for the process; never reused.
    int GetInstanceID() const { return instanceId_; }

    // True from creation until the object has been destroyed. An object marked by
    // Destroy stays alive until the end of the frame.
    bool IsAlive() const { return !destroyed_; }
    // Marked by Destroy and waiting for the end of the frame (or its delay).
    bool IsDestroyPending() const { return destroyPending_; }

    // Destroys a scene object (with its children and components), a component or
    // an asset held by a shared pointer at the end of the frame, or once `delaySeconds` of scaled time have
    // passed. Null or already destroyed objects are ignored; the transform cannot be destroyed on its own
    // (destroy its scene object).
    static void Destroy(Object* object, float delaySeconds = 0);
    // The same, at once: OnDisable and OnDestroy run before this returns.
    static void DestroyImmediate(Object* object);

    // A deep copy of a scene object and its children: names (the copy's root is
    // named after the original with "(Clone)" appended), layers, active flags, local
    // placement and every component that can be cloned (Component::Clone).
    // The copy is placed under `parent` (or at the root of the active scene) with
    // the original's local placement; its components wake once the whole copy
    // is built. Handles held in copied fields still refer to what the
    // original's fields referred to.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

    // Keeps a root scene object (with its children) across scene loads. For a
    // component, its scene object is kept. A child is kept by keeping its root.
    static void DontDestroyOnLoad(Object* object);

  protected:
    explicit Object(std::string name);
    // A copy is a new object: same name, new instance id, alive.
    Object(const Object& other);
    // Its destruction is running (OnDisable/OnDestroy in progress).
    bool IsDying() const { return dying_; }
    // An object that is neither a scene object nor a component (an asset such as a
    // texture) is told here when it is destroyed, to drop what it holds.
    virtual void OnAssetDestroyed() {}

  private:
    friend class World;
    std::string name_;
    int instanceId_;
    bool destroyed_ = false;
    bool destroyPending_ = false;
    bool dying_ = false;  // its destruction is running (guards re-entry from OnDisable/OnDestroy)
};

}  // namespace Engine
