// A named scene object: a transform, a layer, an active flag and components.
// Objects are made with GameObject::Create (or Object::Instantiate) and live
// until destroyed; the scene owns them. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

namespace Engine {

class GameObject final : public Object {
  public:
    // A new active object on layer 0 at the root of the active scene.
    static GameObject* Create(std::string name = "GameObject");

    // The first object active in the hierarchy with this name, searched root by
    // root in sibling order, depth first. A name with "/" is a path from a root
    // object ("Root/Child"). Null when none.
    static GameObject* Find(std::string_view nameOrPath);

    // Made only by Create and Instantiate (the key is private to the scene).
    class Key {
        friend class World;
        Key() = default;
    };
    GameObject(std::string name, Key);
    ~GameObject() override;

    Transform* transform() const { return transform_.get(); }

    // Layers 0..31; other values are refused with an error.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    // Active itself and every parent active.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Activating wakes and enables the components below (Awake/OnEnable);
    // deactivating disables them and stops their routines.
    void SetActive(bool active);

    // Name of the scene the object belongs to; "DontDestroyOnLoad" once kept.
    const std::string& SceneName() const;
    bool IsKeptAcrossLoads() const;

    // Adds a component made from `args`; it wakes at once when the object is
    // active in the hierarchy. A second Transform cannot be added.
    template <typename T, typename... Args>
    requires std::is_base_of_v<Component, T> &&
        (!std::is_base_of_v<Transform, T>)T* AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        if constexpr (std::is_copy_constructible_v<T>) {
            SetCloner(*raw, [](const Component& source) -> std::shared_ptr<Component> {
                return std::make_shared<T>(static_cast<const T&>(source));
            });
        }
        Attach(std::move(component));
        return raw;
    }

    // The first component of type T (or derived from it), else null. Components
    // marked for destruction are still found until the end of the frame.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* found = dynamic_cast<T*>(c.get()); found && c->IsAlive())
                return found;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* found = dynamic_cast<T*>(c.get()); found && c->IsAlive())
                out.push_back(found);
        }
        return out;
    }
    // On this object or its descendants, depth first; inactive objects only on request.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return nullptr;
        if (T* found = GetComponent<T>())
            return found;
        for (Transform* child : transform_->children_) {
            if (T* found = child->gameObject()->GetComponentInChildren<T>(includeInactive))
                return found;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // On this object or its parents, nearest first.
    template <typename T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_.get(); t; t = t->Parent()) {
            if (T* found = t->gameObject()->GetComponent<T>())
                return found;
        }
        return nullptr;
    }

    // Every component, the transform first.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    Component* GetComponentAt(int index) const;

  private:
    friend class World;
    friend class Transform;
    friend class Component;

    void Attach(std::shared_ptr<Component> component);
    static void SetCloner(Component& component, Component::Cloner cloner) { component.cloner_ = cloner; }
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        for (T* found : GetComponents<T>())
            out.push_back(found);
        for (Transform* child : transform_->children_) {
            child->gameObject()->CollectInChildren(out, includeInactive);
        }
    }

    std::shared_ptr<Transform> transform_;
    std::vector<std::shared_ptr<Component>> components_;  // transform_ first
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool activating_ = false;  // its SetActive change is being delivered
    int scene_ = 0;            // index in the world's scene table
};

template <typename T>
T* Component::GetComponent() const {
    GameObject* go = gameObject();
    return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace Engine
