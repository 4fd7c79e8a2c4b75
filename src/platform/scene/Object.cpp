/*
 * Gives scene objects their identity and passes destruction, copying and keeping across loads to
 * World.
 */
#include "platform/scene/Object.h"

#include "platform/scene/World.h"

namespace Engine {

namespace {
int NextInstanceId() {
    static int next = 0;
    // Incremented before use, so the first id is 1.
    return ++next;
}
}  // namespace

Object::Object(std::string name) : name_(std::move(name)), instanceId_(NextInstanceId()) {}

// The copy takes only the name: it gets a new id, cleared destruction flags and no share in the
// original's ownership.
Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), name_(other.name_), instanceId_(NextInstanceId()) {}

Object::~Object() = default;

void Object::Destroy(Object* object, float delaySeconds) {
    World::Get().Destroy(object, delaySeconds);
}

void Object::DestroyImmediate(Object* object) {
    World::Get().DestroyImmediate(object);
}

GameObject* Object::Instantiate(const GameObject* original, Transform* parent) {
    if (!original)
        return nullptr;
    return World::Get().Instantiate(*original, parent);
}

void Object::DontDestroyOnLoad(Object* object) {
    World::Get().DontDestroyOnLoad(object);
}

}  // namespace Engine
