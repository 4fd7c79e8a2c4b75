// A component: behaviour attached to a scene object. The engine calls its
// life-cycle hooks on the main thread, in this order:
//
//   Awake        once, when the component is added to an object that is active in
//                the hierarchy, else when that object first becomes active;
//   OnEnable     each time it becomes enabled and active in the hierarchy (right
//                after Awake the first time);
//   Start        once, before its first FixedUpdate/Update, in the first frame in
//                which it is enabled and active;
//   FixedUpdate  at each fixed-step beat; Update once a frame; LateUpdate once a
//                frame after every Update;
//   OnDisable    each time it stops being enabled and active, and before
//                destruction;
//   OnDestroy    when it or its object is destroyed (only if it woke).
//
// OnApplicationQuit, OnApplicationPause and OnApplicationFocus reach every
// component that woke. An exception thrown by a hook is logged as an
// Exception and does not stop the frame.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/Object.h"

namespace Engine {

class Component : public Object {
  public:
    ~Component() override;

    // The object this component is attached to; null once it has been destroyed.
    GameObject* gameObject() const;
    Transform* transform() const;

    bool Enabled() const { return enabled_; }
    // Enabling and disabling runs OnEnable / OnDisable when the object is active.
    // Routines keep running while the component is disabled.
    void SetEnabled(bool enabled);
    // Enabled, and its object is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;

    // Starts a routine owned by this component: its first step runs now, the
    // rest on later frames. Returns an empty handle when the object is inactive
    // (the routine is not run) or the routine ended in its first step.
    // The routine stops when this component or its object is destroyed, or the
    // object becomes inactive in the hierarchy.
    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine of this component; an ended or foreign handle is ignored.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

  protected:
    Component();
    // A copy belongs to no object yet; it keeps the enabled flag and the fields of
    // the derived class.
    Component(const Component& other);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    // Makes the copy that Instantiate attaches to the copied object. The default
    // copies through the copy constructor of the class given to AddComponent; a
    // class that cannot be copied is left out of the copy (with a warning).
    virtual std::shared_ptr<Component> Clone() const;

  private:
    friend class World;
    friend class GameObject;
    friend class RoutineRunner;
    using Cloner = std::shared_ptr<Component> (*)(const Component&);

    GameObject* owner_ = nullptr;  // cleared when the component is destroyed
    Cloner cloner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;  // OnEnable ran and OnDisable has not yet
    bool startQueued_ = false;
    int runSlot_ = -1;      // position in the frame's run list
    int routineCount_ = 0;  // live routines this component owns
};

}  // namespace Engine
