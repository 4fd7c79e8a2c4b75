/*
 * Passes the static scene calls on to the single World, which holds the builders, the pending
 * request and the listeners, so no state is kept here. A load operation stores only its scene's
 * name and asks that same state whether the switch has happened.
 */
#include "platform/scene/SceneManager.h"

#include "platform/scene/World.h"

namespace Engine {

void SceneManager::Register(const std::string& name, Builder builder) {
    World::Get().RegisterScene(name, std::move(builder));
}

bool SceneManager::IsRegistered(std::string_view name) {
    return World::Get().IsSceneRegistered(name);
}

bool SceneManager::LoadScene(const std::string& name) {
    return World::Get().RequestLoad(name, false);
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    return World::Get().RequestLoad(name, true);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!LoadScene(name))
        return nullptr;
    return std::make_shared<SceneLoadOperation>(name);
}

// Both tests are needed. When the active scene is loaded again its name matches from the start,
// and only the pending request shows that the switch is still to come.
bool SceneLoadOperation::Ready() const {
    return !SceneManager::IsLoadPending() && SceneManager::ActiveSceneName() == sceneName_;
}

bool SceneManager::IsLoadPending() {
    return World::Get().IsLoadPending();
}

const std::string& SceneManager::ActiveSceneName() {
    return World::Get().ActiveSceneName();
}

std::vector<GameObject*> SceneManager::ActiveSceneRoots() {
    return World::Get().Roots(World::Get().ActiveScene());
}

std::vector<GameObject*> SceneManager::KeptRoots() {
    return World::Get().Roots(World::kKeptScene);
}

int SceneManager::SubscribeLoaded(LoadedHandler handler) {
    return World::Get().SubscribeLoaded(std::move(handler));
}

void SceneManager::UnsubscribeLoaded(int id) {
    World::Get().UnsubscribeLoaded(id);
}

}  // namespace Engine
