/*
 * Runs the life of scene objects: creation, activation, component hooks, cloning, destruction and
 * scene switches. The id map owns the objects and each object owns its components, while the run
 * list, start queue and root list only refer to them. Component life-cycle hooks go through Call
 * and may create, move or destroy objects, so the loops around them use snapshots or fixed counts.
 * Destroyed objects wait in a graveyard that Tidy empties once no hook is running. EndOfFrame
 * carries out queued destruction first and then a pending scene load.
 */
#include "platform/scene/World.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <unordered_set>

#include "platform/log/Logger.h"
#include "platform/routine/RoutineRunner.h"
#include "platform/scene/ParentChangeListener.h"
#include "platform/scene/Ref.h"
#include "platform/text/TypeName.h"
#include "platform/time/Time.h"

namespace Engine {

namespace {

// Limits the loops that repeat while hooks cause more destruction, so hooks that keep doing so
// cannot hang a frame. What EndOfFrame has not reached by then stays queued for its next call.
constexpr int kMaxDestroyRounds = 64;

void LogHookError(const Component& component, const char* what) {
    Logger::Instance().Write(LogType::Exception,
                             std::string(what) + " (component of \"" + component.Name() + "\")");
}

std::string TypeName(const std::type_info& type) {
    return ReadableTypeName(type);
}

// Pre-order list of an object and its descendants, holding them alive.
void CollectTree(GameObject& root, std::vector<std::shared_ptr<GameObject>>& out) {
    out.push_back(std::static_pointer_cast<GameObject>(root.shared_from_this()));
    for (std::size_t i = 0; i < static_cast<std::size_t>(root.transform()->ChildCount()); ++i) {
        CollectTree(*root.transform()->GetChild(static_cast<int>(i))->gameObject(), out);
    }
}

// The shared pointers keep each component in memory while the caller runs hooks that may add or
// remove components. One added meanwhile is not in the list; Attach wakes it itself.
std::vector<std::shared_ptr<Component>> SnapshotComponents(const GameObject& object) {
    std::vector<std::shared_ptr<Component>> out;
    for (int i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.GetComponentAt(i);
        out.push_back(std::static_pointer_cast<Component>(c->shared_from_this()));
    }
    return out;
}

}  // namespace

World& World::Get() {
    static World world;
    return world;
}

// Scene numbers are indexes into this list, so the order matters: Reset sets the active scene to
// 1, which has to be "Main".
World::World() : sceneNames_{"DontDestroyOnLoad", "Main"} {}

template <typename Hook>
void World::Call(Component& component, const Hook& hook) {
    // While the depth is above zero Tidy frees nothing, so a hook can destroy its own component
    // and still return into valid memory. Catching exceptions keeps the count balanced and lets
    // the caller go on to the next component.
    ++callDepth_;
    try {
        hook(component);
    } catch (const std::exception& e) {
        LogHookError(component, e.what());
    } catch (...) {
        LogHookError(component, "unknown exception");
    }
    --callDepth_;
}

GameObject* World::CreateObject(std::string name) {
    auto object = std::make_shared<GameObject>(std::move(name), GameObject::Key{});
    object->transform_ = std::make_shared<Transform>(Transform::Key{});
    object->transform_->SetName(object->Name());
    object->transform_->owner_ = object.get();
    // The transform has to be the first component, because ReplaceTransform swaps slot 0. It is
    // not entered in runList_, so update passes and broadcasts do not reach it.
    object->components_.push_back(object->transform_);
    object->scene_ = activeScene_;
    GameObject* raw = object.get();
    objects_.emplace(raw->GetInstanceID(), std::move(object));
    roots_.push_back(raw);
    return raw;
}

void World::Attach(GameObject& object, std::shared_ptr<Component> component) {
    if (!object.IsAlive() || object.dying_) {
        Logger::Instance().Error("AddComponent on a destroyed object \"" + object.Name() + "\"");
        Bury(std::move(component));
        return;
    }
    Component& c = *component;
    c.SetName(object.Name());
    c.owner_ = &object;
    c.runSlot_ = static_cast<int>(runList_.size());
    runList_.push_back(&c);
    object.components_.push_back(std::move(component));
    // On an inactive object the component is only linked in; UpdateActive gives it Awake when the
    // object is first switched on.
    if (!object.activeInHierarchy_)
        return;
    c.awoken_ = true;
    Call(c, [](Component& x) { x.Awake(); });
    // Awake may have destroyed or disabled the component or switched its object off, so everything
    // is tested again before OnEnable.
    if (c.IsAlive() && !c.dying_ && c.owner_ && c.owner_->activeInHierarchy_ && c.enabled_)
        Enable(c);
}

void World::Enable(Component& c) {
    if (c.enableDelivered_ || c.dying_ || (c.owner_ && c.owner_->dying_))
        return;
    // The flag pairs each OnEnable with one OnDisable. It is set before the hook, so a nested
    // enable does nothing and a component that disables itself inside OnEnable still gets its
    // OnDisable.
    c.enableDelivered_ = true;
    Call(c, [](Component& x) { x.OnEnable(); });
    QueueStart(c);
}

void World::Disable(Component& c) {
    if (!c.enableDelivered_)
        return;
    c.enableDelivered_ = false;
    Call(c, [](Component& x) { x.OnDisable(); });
}

void World::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_)
        return;
    c.startQueued_ = true;
    // The weak reference tells RunStarts whether the raw pointer may still be used; waiting in the
    // queue does not keep a component alive.
    startQueue_.push_back({c.weak_from_this(), &c});
}

void World::SetEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled)
        return;
    c.enabled_ = enabled;
    // On an inactive object only the flag changes. UpdateActive reads it when the object is
    // switched on and delivers the hooks then.
    if (!c.owner_ || !c.IsAlive() || c.dying_ || !c.owner_->activeInHierarchy_)
        return;
    if (enabled) {
        // An earlier component's hook can enable this one while UpdateActive is still walking
        // their object, before this one's turn. It is woken here, and the mark stops that walk
        // from calling Awake again.
        if (!c.awoken_) {
            c.awoken_ = true;
            Call(c, [](Component& x) { x.Awake(); });
        }
        if (c.enabled_ && c.IsAlive())
            Enable(c);
    } else {
        Disable(c);
    }
}

void World::SetActive(GameObject& object, bool active) {
    if (!object.IsAlive() || object.activeSelf_ == active)
        return;
    if (object.activating_) {
        // A hook of this change switching the same object again would recurse
        // without end; the change being delivered completes instead.
        Logger::Instance().Error("SetActive(" + std::string(active ? "true" : "false") + ") on \"" +
                                 object.Name() + "\" refused: its activation change is being delivered");
        return;
    }
    object.activeSelf_ = active;
    if (object.dying_)
        return;  // a dying object is never switched on again
    Transform* parent = object.transform_->parent_;
    auto keep = object.shared_from_this();
    object.activating_ = true;
    // Clears the flag on every way out. It is declared after the pointer that keeps the object
    // alive, so it is destroyed first and still has an object to write to.
    struct Reset {
        GameObject& o;
        ~Reset() { o.activating_ = false; }
    } reset{object};
    UpdateActive(object, parent ? parent->gameObject()->activeInHierarchy_ : true);
}

void World::UpdateActive(GameObject& object, bool parentActive) {
    const bool now = parentActive && object.activeSelf_;
    // An unchanged state ends the walk for the whole subtree. If a parent comes on but this object
    // is itself switched off, the new state is false as before, and nothing below it can change
    // either.
    if (now == object.activeInHierarchy_ || !object.IsAlive() || object.dying_)
        return;
    object.activeInHierarchy_ = now;
    auto keep = object.shared_from_this();
    for (auto& c : SnapshotComponents(object)) {
        if (!c->IsAlive() || c->owner_ != &object)
            continue;
        if (now) {
            if (!object.activeInHierarchy_)
                break;  // switched off again by a hook
            if (!c->awoken_) {
                c->awoken_ = true;
                Call(*c, [](Component& x) { x.Awake(); });
            }
            // Awake may have disabled the component or switched the object off, so both are read
            // again.
            if (c->IsAlive() && c->enabled_ && object.activeInHierarchy_)
                Enable(*c);
        } else {
            // Switching an object off stops its components' routines, before OnDisable. Disabling
            // a single component through SetEnabled makes no such call.
            RoutineRunner::Get().StopAllOf(*c);
            Disable(*c);
        }
    }
    std::vector<std::shared_ptr<GameObject>> children;
    for (Transform* child : object.transform_->children_) {
        children.push_back(std::static_pointer_cast<GameObject>(child->gameObject()->shared_from_this()));
    }
    // Hooks may move or destroy children, hence the copy. A child that now has another parent is
    // skipped, since SetParent has already updated it. The object's current state is passed down,
    // not the one this call began with, because a hook may have switched it.
    for (auto& child : children) {
        if (!child->IsAlive() || child->transform_->parent_ != object.transform_.get())
            continue;
        UpdateActive(*child, object.activeInHierarchy_);
    }
}

void World::SetSceneOf(GameObject& object, int scene) {
    object.scene_ = scene;
    for (Transform* child : object.transform_->children_)
        SetSceneOf(*child->gameObject(), scene);
}

// Leaves the object in neither the root list nor a child list. The caller has to link it in again
// at once, or be destroying it.
void World::Detach(GameObject& object) {
    Transform& t = *object.transform_;
    if (t.parent_) {
        auto& siblings = t.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
        t.parent_ = nullptr;
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
    }
}

void World::SetParent(Transform& child, Transform* parent, bool worldPositionStays) {
    GameObject* object = child.gameObject();
    if (!object || !object->IsAlive())
        return;
    if (parent == child.parent_)
        return;
    if (parent && (!parent->IsAlive() || !parent->gameObject() || parent->gameObject()->dying_)) {
        Logger::Instance().Error("SetParent: the new parent of \"" + object->Name() + "\" is destroyed");
        return;
    }
    // IsChildOf also holds for the transform itself, so this one test refuses both an object under
    // itself and a longer cycle, which would make the parent walks endless.
    if (parent && parent->IsChildOf(&child)) {
        Logger::Instance().Error("SetParent: \"" + object->Name() +
                                 "\" cannot become a child of itself or of its descendant");
        return;
    }
    // World values are composed through the old parents, so they have to be read before Detach.
    const Vector3 worldPosition = child.Position();
    const Quaternion worldRotation = child.Rotation();
    const Vector3 worldScale = child.LossyScale();

    Detach(*object);
    if (parent) {
        child.parent_ = parent;
        parent->children_.push_back(&child);
        SetSceneOf(*object, parent->gameObject()->scene_);
    } else {
        // The scene number is left as it is, so a child taken out of a kept object becomes a kept
        // root.
        roots_.push_back(object);
    }
    if (worldPositionStays) {
        if (parent) {
            child.localPosition_ = parent->InverseTransformPoint(worldPosition);
            child.localRotation_ = (parent->Rotation().Inverse() * worldRotation).Normalized();
            const Vector3 ps = parent->LossyScale();
            auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
            // The new local scale is the world scale divided by the parent's: world scale 2 under
            // a parent of scale 4 gives 0.5. A parent axis of zero gives 0.
            child.localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        } else {
            child.localPosition_ = worldPosition;
            child.localRotation_ = worldRotation;
            child.localScale_ = worldScale;
        }
    }
    // Activation follows the new parent before anyone is told of the move. Its hooks may destroy
    // the object, which is why the transform is tested before OnParentChanged.
    UpdateActive(*object, parent ? parent->gameObject()->activeInHierarchy_ : true);
    if (child.IsAlive())
        child.OnParentChanged();
    // The listening components of the object and of its descendants hear of it
    // (a listener may move or destroy objects while it does).
    std::vector<Ref<Component>> listeners;
    for (Component* c : object->GetComponentsInChildren<Component>(true))
        if (dynamic_cast<IParentChangeListener*>(c))
            listeners.emplace_back(c);
    // Each reference is resolved just before its call. A listener destroyed by an earlier one
    // gives null, and the cast of null is null, so it is passed over.
    for (const Ref<Component>& c : listeners)
        if (auto* live = dynamic_cast<IParentChangeListener*>(c.Get()))
            live->OnTransformParentChanged();
}

void World::ReplaceTransform(GameObject& object, std::shared_ptr<Transform> replacement) {
    if (!replacement || !object.IsAlive())
        return;
    std::shared_ptr<Transform> old = object.transform_;
    Transform& t = *replacement;
    t.SetName(object.Name());
    t.owner_ = &object;
    t.awoken_ = old->awoken_;
    t.parent_ = old->parent_;
    t.children_ = std::move(old->children_);
    old->children_.clear();
    t.localPosition_ = old->localPosition_;
    t.localRotation_ = old->localRotation_;
    t.localScale_ = old->localScale_;
    // Pointers to the old transform sit in the children, in the parent's list, in the object and
    // in component slot 0, and all have to be redirected. The swap in the parent's list is made in
    // place, which keeps the sibling order.
    for (Transform* child : t.children_)
        child->parent_ = &t;
    if (t.parent_)
        std::replace(t.parent_->children_.begin(), t.parent_->children_.end(), old.get(), &t);
    object.transform_ = replacement;
    object.components_[0] = std::move(replacement);
    // The old transform is unlinked and marked destroyed before burial, so handles that still
    // refer to it test as gone.
    old->parent_ = nullptr;
    old->owner_ = nullptr;
    old->destroyed_ = true;
    Bury(std::move(old));
}

void World::Bury(std::shared_ptr<Object> object) {
    graveyard_.push_back(std::move(object));
}

void World::Destroy(Object* object, float delaySeconds) {
    if (!object || !object->IsAlive() || object->dying_)
        return;
    if (dynamic_cast<Transform*>(object)) {
        Logger::Instance().Error("Destroying the transform of \"" + object->Name() +
                                 "\" is not allowed; destroy its scene object instead");
        return;
    }
    // The queue needs a weak reference to check later, so an object not held by a shared pointer
    // cannot be queued.
    if (object->weak_from_this().expired())
        return;
    // A due time of -1 means the next EndOfFrame; a delay of 2 seconds asked for at time 10 gives
    // 12. Only the undelayed case sets destroyPending_. Queuing an object twice does no harm, as
    // the later entry finds it dead.
    const double due = delaySeconds > 0 ? Time::TimeSinceStart() + delaySeconds : -1;
    if (due < 0)
        object->destroyPending_ = true;
    destroyQueue_.push_back({object->weak_from_this(), object, due});
}

void World::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive() || object->dying_)
        return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyTree(*go);
    } else if (dynamic_cast<Transform*>(object)) {
        Logger::Instance().Error("Destroying the transform of \"" + object->Name() +
                                 "\" is not allowed; destroy its scene object instead");
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        DestroyComponent(*c);
    } else {
        // An asset (texture, material, mesh, ...): dead at once; its owner frees the memory.
        auto keep = object->weak_from_this().lock();
        // The mark makes a nested destroy call from the hook return at once. The asset counts as
        // destroyed only after the hook has run.
        object->dying_ = true;
        object->OnAssetDestroyed();
        object->dying_ = false;
        object->destroyed_ = true;
    }
}

void World::DestroyComponent(Component& c) {
    if (c.dying_ || !c.IsAlive())
        return;
    auto keep = c.shared_from_this();
    // Marked first, so hooks that destroy or enable this component again are turned away.
    // OnDisable comes before OnDestroy, and OnDestroy is left out if Awake never ran.
    c.dying_ = true;
    Disable(c);
    RoutineRunner::Get().StopAllOf(c);
    if (c.awoken_)
        Call(c, [](Component& x) { x.OnDestroy(); });
    RoutineRunner::Get().StopAllOf(c);  // routines started by OnDestroy
    if (GameObject* owner = c.owner_) {
        auto& list = owner->components_;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
        if (it != list.end()) {
            Bury(std::move(*it));
            list.erase(it);
        }
    }
    if (c.runSlot_ >= 0) {
        // The slot is emptied, not erased, because a pass may be walking the list by index. Tidy
        // closes the gaps later.
        runList_[c.runSlot_] = nullptr;
        c.runSlot_ = -1;
        ++tombstones_;
    }
    c.destroyed_ = true;
    // The owner is cleared last, so OnDisable and OnDestroy can still reach the object.
    c.owner_ = nullptr;
}

void World::DestroyTree(GameObject& root) {
    if (root.dying_ || !root.IsAlive())
        return;
    std::vector<std::shared_ptr<GameObject>> tree;
    CollectTree(root, tree);
    // The whole tree is marked before the first hook runs. From then on Enable and Destroy ignore
    // its members, and Attach and SetParent refuse them as targets.
    for (auto& o : tree)
        o->dying_ = true;
    // Disable everything first, then destroy, parents before children.
    for (auto& o : tree) {
        o->activeInHierarchy_ = false;
        for (auto& c : SnapshotComponents(*o)) {
            RoutineRunner::Get().StopAllOf(*c);
            Disable(*c);
        }
    }
    for (auto& o : tree) {
        for (auto& c : SnapshotComponents(*o)) {
            if (c->dying_ || !c->IsAlive())
                continue;
            // Marking each component before its OnDestroy means a hook that destroys it again
            // changes nothing. One that an earlier hook has already destroyed fails the test above
            // and gets no second OnDestroy.
            c->dying_ = true;
            if (c->awoken_)
                Call(*c, [](Component& x) { x.OnDestroy(); });
        }
    }
    // Objects attached to the dying tree by the hooks go with it.
    std::vector<std::shared_ptr<GameObject>> final;
    CollectTree(root, final);
    if (final.size() != tree.size() || !std::equal(final.begin(), final.end(), tree.begin())) {
        // Only newcomers are added. Objects that a hook moved out of the tree remain in the first
        // list and are destroyed as well.
        std::unordered_set<GameObject*> known;
        for (auto& o : tree)
            known.insert(o.get());
        for (auto& o : final) {
            if (known.insert(o.get()).second)
                tree.push_back(o);
        }
    }
    Detach(root);
    // Teardown runs backwards, so a child leaves its parent's list before that parent is taken
    // apart. The root has been detached already.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject& o = **it;
        if (&o != &root) {
            // Anything moved out of the tree by a hook is detached from where it went.
            Detach(o);
        }
        for (auto& c : o.components_) {
            RoutineRunner::Get().StopAllOf(*c);
            if (c->runSlot_ >= 0) {
                runList_[c->runSlot_] = nullptr;
                c->runSlot_ = -1;
                ++tombstones_;
            }
            c->enableDelivered_ = false;
            c->destroyed_ = true;
            c->owner_ = nullptr;
        }
        o.transform_->children_.clear();
        o.destroyed_ = true;
        auto found = objects_.find(o.GetInstanceID());
        if (found != objects_.end()) {
            // Ownership moves to the graveyard before the map entry goes, because callers further
            // up the stack may still be using the object.
            Bury(std::move(found->second));
            objects_.erase(found);
        }
    }
}

void World::Tidy() {
    if (callDepth_ > 0)
        return;
    while (!graveyard_.empty()) {
        // The list is moved out before it is cleared, as a destructor may bury more objects. Those
        // land in the emptied list and are freed in the next round.
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        ++callDepth_;  // destructors must not free what they are walking
        dead.clear();
        --callDepth_;
    }
    // Compacts the run list once more than 64 slots are empty and they make up over a quarter of
    // it: 65 gaps in 200 slots qualify (260 > 200), 65 in 300 do not. Order is kept and each
    // component learns its new slot. This needs depth zero, since passes hold indexes into the
    // list.
    if (tombstones_ > 64 && tombstones_ * 4 > runList_.size()) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < runList_.size(); ++i) {
            if (Component* c = runList_[i]) {
                c->runSlot_ = static_cast<int>(out);
                runList_[out++] = c;
            }
        }
        runList_.resize(out);
        tombstones_ = 0;
    }
}

void World::RunStarts() {
    // Components that become enabled during a Start are queued anew and started within this same
    // call.
    while (!startQueue_.empty()) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& q : queue) {
            auto keep = q.life.lock();
            if (!keep)
                continue;
            Component& c = *q.component;
            // Cleared before the tests, so a component disabled while it waited is dropped here
            // but can be queued again by its next Enable.
            c.startQueued_ = false;
            if (c.started_ || !c.IsAlive() || c.dying_ || !c.enableDelivered_)
                continue;
            // Set before the call, so a Start that throws is not repeated.
            c.started_ = true;
            Call(c, [](Component& x) { x.Start(); });
        }
    }
    Tidy();
}

void World::RunPass(HookFn hook) {
    ++callDepth_;
    // The count is fixed at the beginning: components attached during the pass go to the end and
    // wait for a later one. Access is by index because such an addition may move the list's
    // storage, and components destroyed meanwhile show up as empty slots.
    const std::size_t count = runList_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = runList_[i];
        if (!c || !c->started_ || !c->enableDelivered_)
            continue;
        Call(*c, hook);
    }
    --callDepth_;
    Tidy();
}

void World::RunFixedUpdate() {
    RunStarts();
    RunPass([](Component& x) { x.FixedUpdate(); });
}

void World::RunUpdate() {
    RunStarts();
    RunPass([](Component& x) { x.Update(); });
}

void World::RunLateUpdate() {
    // No starts are run here, so a component first enabled during Update gets its Start, and then
    // its first LateUpdate, only after a later RunFixedUpdate or RunUpdate.
    RunPass([](Component& x) { x.LateUpdate(); });
}

void World::EndOfFrame() {
    const double now = Time::TimeSinceStart();
    for (int round = 0; round < kMaxDestroyRounds && !destroyQueue_.empty(); ++round) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        // At time 12, entries due at -1 or 12 go now and one due at 12.5 stays. The queue is
        // replaced before anything is destroyed, so requests made by the hooks are added to it and
        // handled in the next round.
        for (auto& p : destroyQueue_)
            (p.due < 0 || p.due <= now ? due : later).push_back(p);
        destroyQueue_ = std::move(later);
        if (due.empty())
            break;
        for (auto& p : due) {
            auto keep = p.life.lock();
            if (keep && p.object->IsAlive())
                DestroyImmediate(p.object);
        }
    }
    if (loadPending_) {
        // The request is cleared before loading, so a load asked for by the new scene's builder or
        // a listener stays pending until the next EndOfFrame.
        loadPending_ = false;
        auto name = std::move(pendingLoad_);
        pendingLoad_.clear();
        LoadNow(name);
    }
    Tidy();
}

template <typename Hook>
void World::Broadcast(const Hook& hook) {
    ++callDepth_;
    const std::size_t count = runList_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = runList_[i];
        // Reaches disabled and not yet started components too, unlike RunPass; having had Awake is
        // enough.
        if (c && c->awoken_ && c->IsAlive())
            Call(*c, hook);
    }
    --callDepth_;
    Tidy();
}

void World::BroadcastQuit() {
    Broadcast([](Component& x) { x.OnApplicationQuit(); });
}

void World::BroadcastPause(bool paused) {
    Broadcast([paused](Component& x) { x.OnApplicationPause(paused); });
}

void World::BroadcastFocus(bool focused) {
    Broadcast([focused](Component& x) { x.OnApplicationFocus(focused); });
}

void World::DestroyAll() {
    // An OnDestroy hook may create new roots, so the list is read again until it is empty or the
    // rounds run out. Kept objects are destroyed as well.
    for (int round = 0; round < kMaxDestroyRounds && !roots_.empty(); ++round) {
        auto roots = roots_;
        for (GameObject* root : roots) {
            // An earlier root's hooks may have destroyed this one. Its memory is still held by the
            // graveyard, so its id can be read, and the lookup then finds no entry.
            auto found = objects_.find(root->GetInstanceID());
            if (found != objects_.end() && root->IsAlive())
                DestroyTree(*root);
        }
    }
    destroyQueue_.clear();
    startQueue_.clear();
    RoutineRunner::Get().Clear();
    Tidy();
}

void World::Reset() {
    // Comes first because its hooks may still request a load or subscribe; the lines below wipe
    // what they leave.
    DestroyAll();
    loadPending_ = false;
    pendingLoad_.clear();
    sceneNames_ = {"DontDestroyOnLoad", "Main"};
    activeScene_ = 1;
    builders_.clear();
    loadedHandlers_.clear();
}

namespace {
World::CloneFixup cloneFixup = nullptr;
}  // namespace

void World::SetCloneFixup(CloneFixup fixup) {
    cloneFixup = fixup;
}

GameObject* World::CloneTree(const GameObject& source, GameObject* parentCopy, bool isRoot,
                             CloneRecord& record) {
    GameObject* copy = CreateObject(isRoot ? source.Name() + "(Clone)" : source.Name());
    // Held off until the whole copy is built: nothing wakes yet.
    copy->activeInHierarchy_ = false;
    copy->activeSelf_ = source.activeSelf_;
    copy->layer_ = source.layer_;
    if (auto kind = source.transform_->CloneKind())
        ReplaceTransform(*copy, std::move(kind));
    // Taken only after a possible ReplaceTransform, which would leave an earlier reference on the
    // buried transform.
    Transform& t = *copy->transform_;
    record.first[&source] = copy;
    record.first[source.transform_.get()] = &t;
    t.localPosition_ = source.transform_->localPosition_;
    t.localRotation_ = source.transform_->localRotation_;
    t.localScale_ = source.transform_->localScale_;
    if (parentCopy) {
        // CreateObject enters each new object as a root, so a copied child has to be taken out
        // again.
        roots_.erase(std::remove(roots_.begin(), roots_.end(), copy), roots_.end());
        t.parent_ = parentCopy->transform_.get();
        parentCopy->transform_->children_.push_back(&t);
    }
    for (const auto& c : source.components_) {
        if (c.get() == source.transform_.get() || !c->IsAlive())
            continue;
        std::shared_ptr<Component> clone;
        try {
            clone = c->Clone();
        } catch (const std::exception& e) {
            LogHookError(*c, e.what());
        }
        if (!clone) {
            // Through a reference, typeid gives the component's actual class for the message, not
            // the base type.
            const Component& kind = *c;
            Logger::Instance().Warning("Instantiate: a component of \"" + source.Name() + "\" (" +
                                       TypeName(typeid(kind)) + ") cannot be copied and is left out");
            continue;
        }
        clone->cloner_ = c->cloner_;
        clone->SetName(copy->Name());
        clone->owner_ = copy;
        clone->runSlot_ = static_cast<int>(runList_.size());
        // The copy is linked in by hand and not through Attach, which could call Awake before the
        // rest of the tree exists.
        runList_.push_back(clone.get());
        record.first[c.get()] = clone.get();
        record.second.emplace_back(c.get(), clone.get());
        copy->components_.push_back(std::move(clone));
    }
    for (Transform* child : source.transform_->children_)
        CloneTree(*child->gameObject(), copy, false, record);
    return copy;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    if (!original.IsAlive())
        return nullptr;
    if (parent && (!parent->IsAlive() || !parent->gameObject() || parent->gameObject()->dying_))
        parent = nullptr;
    CloneRecord record;
    GameObject* copy = CloneTree(original, nullptr, true, record);
    // Runs after the whole tree is copied and before any Awake. The map from source to copy is
    // complete by then, including objects that come later in the tree.
    if (cloneFixup) {
        for (const auto& [source, clone] : record.second)
            cloneFixup(*source, *clone, record.first);
    }
    // The copy joins its parent only now, so an object instantiated under itself or a descendant
    // does not meet its own copy while its children are being walked.
    if (parent) {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), copy), roots_.end());
        copy->transform_->parent_ = parent;
        parent->children_.push_back(copy->transform_.get());
        SetSceneOf(*copy, parent->gameObject()->scene_);
    } else {
        SetSceneOf(*copy, activeScene_);
    }
    // Wake the copy the way activation does, parents first.
    const bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
    // activeInHierarchy_ is false on every copied object; UpdateActive wakes the
    // ones that end up active.
    UpdateActive(*copy, parentActive);
    // A hook run by the activation may have destroyed the copy again; the caller then gets null.
    return copy->IsAlive() ? copy : nullptr;
}

void World::DontDestroyOnLoad(Object* object) {
    if (!object || !object->IsAlive())
        return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(object))
            go = c->gameObject();
    }
    if (!go)
        return;
    if (go->transform_->parent_) {
        Logger::Instance().Warning("DontDestroyOnLoad only keeps root objects; \"" + go->Name() +
                                   "\" is a child");
        return;
    }
    // The object stays in the root list. Only the scene number of it and its descendants changes,
    // and LoadNow spares roots with that number.
    SetSceneOf(*go, kKeptScene);
}

namespace {

GameObject* FindActiveByName(GameObject& object, std::string_view name) {
    // Nothing below an inactive object can be active in the hierarchy, so the whole branch is
    // skipped.
    if (!object.ActiveInHierarchy())
        return nullptr;
    if (object.Name() == name)
        return &object;
    Transform* t = object.transform();
    for (int i = 0; i < t->ChildCount(); ++i) {
        if (GameObject* found = FindActiveByName(*t->GetChild(i)->gameObject(), name))
            return found;
    }
    return nullptr;
}

}  // namespace

GameObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty())
        return nullptr;
    const auto slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (GameObject* root : roots_) {
            if (GameObject* found = FindActiveByName(*root, nameOrPath))
                return found;
        }
        return nullptr;
    }
    // Paths start at a root, with or without a leading slash: "/Menu/Panel" gives first "Menu" and
    // rest "Panel". "/Menu" has no rest and matches roots only, while plain "Menu" is looked for
    // at every depth above.
    std::string_view path = nameOrPath;
    if (path.front() == '/')
        path.remove_prefix(1);
    const auto cut = path.find('/');
    const std::string_view first = path.substr(0, cut);
    const std::string_view rest = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    for (GameObject* root : roots_) {
        if (root->Name() != first)
            continue;
        // If the rest is missing or inactive under one root, the search goes on to the next root
        // of the same name.
        Transform* t = rest.empty() ? root->transform() : root->transform()->Find(rest);
        if (t && t->gameObject()->ActiveInHierarchy())
            return t->gameObject();
    }
    return nullptr;
}

const std::string& World::SceneName(const GameObject& object) const {
    return sceneNames_[object.scene_];
}

void World::RegisterScene(const std::string& name, SceneManager::Builder builder) {
    builders_[name] = std::move(builder);
}

bool World::IsSceneRegistered(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

bool World::RequestLoad(const std::string& name, bool now) {
    if (!IsSceneRegistered(name)) {
        Logger::Instance().Error("Scene \"" + name + "\" cannot be loaded: it is not registered");
        return false;
    }
    if (now) {
        // An immediate switch drops a request still waiting, which would otherwise replace the new
        // scene at the end of the frame. A request made during the switch itself survives.
        loadPending_ = false;
        pendingLoad_.clear();
        LoadNow(name);
        Tidy();
    } else {
        pendingLoad_ = name;
        loadPending_ = true;
    }
    return true;
}

void World::LoadNow(const std::string& name) {
    // DestroyTree edits the root list, so the roots to destroy are gathered first.
    std::vector<GameObject*> doomed;
    for (GameObject* root : roots_) {
        if (root->scene_ != kKeptScene)
            doomed.push_back(root);
    }
    for (GameObject* root : doomed) {
        auto found = objects_.find(root->GetInstanceID());
        if (found != objects_.end() && root->IsAlive())
            DestroyTree(*root);
    }
    // Pending deferred destruction of the old scene's objects is moot now.
    sceneNames_.push_back(name);
    // Each load takes a new number, even for a scene loaded before; the first one after start-up
    // gets 2. It is set before the builder runs because CreateObject stamps new objects with it.
    activeScene_ = static_cast<int>(sceneNames_.size()) - 1;
    auto builder = builders_.find(name);
    if (builder != builders_.end() && builder->second) {
        try {
            auto build = builder->second;  // the builder may register scenes
            build();
        } catch (const std::exception& e) {
            // A builder that throws a standard exception does not undo the switch: what it has
            // made so far stays, and the listeners are still told.
            Logger::Instance().Write(LogType::Exception,
                                     "Scene \"" + name + "\" failed to build: " + e.what());
        }
    }
    // Listeners may subscribe or unsubscribe while being called, so a copy is walked. One removed
    // during the round is still called in it, and one added waits for the next load.
    auto handlers = loadedHandlers_;
    for (auto& [id, handler] : handlers) {
        try {
            handler(name);
        } catch (const std::exception& e) {
            Logger::Instance().Write(LogType::Exception,
                                     std::string("scene-loaded listener failed: ") + e.what());
        }
    }
}

std::vector<GameObject*> World::Roots(int scene) const {
    std::vector<GameObject*> out;
    for (GameObject* root : roots_) {
        if (root->scene_ == scene)
            out.push_back(root);
    }
    return out;
}

int World::SubscribeLoaded(SceneManager::LoadedHandler handler) {
    // Ids only count up, and Reset drops the listeners without resetting the counter, so an old id
    // cannot remove a newer subscription.
    const int id = nextHandlerId_++;
    loadedHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void World::UnsubscribeLoaded(int id) {
    std::erase_if(loadedHandlers_, [id](const auto& h) { return h.first == id; });
}

}  // namespace Engine
