/*
 * Forwards creation, lookup, activation and attachment to World, which thus applies changes that
 * reach beyond one object. Layer checks and indexed component access are handled here.
 */
#include "platform/scene/GameObject.h"

#include "platform/log/Logger.h"
#include "platform/scene/World.h"

namespace Engine {

GameObject* GameObject::Create(std::string name) {
    return World::Get().CreateObject(std::move(name));
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    return World::Get().Find(nameOrPath);
}

// Only World can make a Key, so this public constructor stays usable by make_shared-style creation
// without being open to others.
GameObject::GameObject(std::string name, Key) : Object(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    // Accepts 0 and 31; a value such as 32 is logged and the old layer stays.
    if (layer < 0 || layer > 31) {
        Logger::Instance().Error("Layer " + std::to_string(layer) + " of \"" + Name() +
                                 "\" is out of range 0..31");
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    World::Get().SetActive(*this, active);
}

const std::string& GameObject::SceneName() const {
    return World::Get().SceneName(*this);
}

bool GameObject::IsKeptAcrossLoads() const {
    return scene_ == World::kKeptScene;
}

Component* GameObject::GetComponentAt(int index) const {
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    // Index 0 is the transform, which is kept first.
    return components_[static_cast<std::size_t>(index)].get();
}

void GameObject::Attach(std::shared_ptr<Component> component) {
    World::Get().Attach(*this, std::move(component));
}

}  // namespace Engine
