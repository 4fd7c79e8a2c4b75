/*
 * Keeps the books for one scene object: whether it is in use, how large it counts as, and whether
 * it has been destroyed. Show and Hide flip the in-use mark and may move the object in the
 * hierarchy, while Unload destroys it only when it is idle, disposable and large enough.
 */
#include "core/pool/RegenerantGameObject.h"

#include "core/pool/ViewHideRoot.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork {

RegenerantGameObject::RegenerantGameObject(Engine::GameObject* instance, float size)
    : _size(size), _model(Engine::SceneManager::ActiveSceneName()), object(instance) {
    if (instance)
        trans = instance->transform();
}

Engine::GameObject* RegenerantGameObject::asset() const {
    return object.Get();
}

void RegenerantGameObject::asset(Engine::GameObject* instance) {
    object = instance;
    trans = instance ? instance->transform() : nullptr;
}

bool RegenerantGameObject::Hide(bool setParent) {
    if (!mIsUsed || !trans)
        return false;
    mIsUsed = false;
    if (setParent) {
        if (Engine::Transform* hidden = ViewHideRoot())
            trans.Get()->SetParent(hidden, false);
    }
    return true;
}

bool RegenerantGameObject::Show() {
    if (mIsUsed)
        return false;
    mIsUsed = true;
    return true;
}

bool RegenerantGameObject::Show(Engine::Transform* parent) {
    if (mIsUsed || !trans)
        return false;
    mIsUsed = true;
    // Unlike RegenerantBaseMono, which logs an error for a null parent, this falls back to the
    // hidden root.
    Engine::Transform* target = parent ? parent : ViewHideRoot();
    if (target)
        trans.Get()->SetParent(target, false);
    return true;
}

float RegenerantGameObject::Destroy() {
    // A second call returns 0, so the size is reported as freed once.
    if (!object || isDispos)
        return 0;
    mIsUsed = false;
    isDispos = true;
    Engine::Object::Destroy(object.Get());
    object.Reset();
    trans.Reset();
    return _size;
}

bool RegenerantGameObject::disposable() const {
    return _size > 0.2f && _disposable && !mIsUsed;
}

float RegenerantGameObject::Unload() {
    if (_size > 0.2f && _disposable && !mIsUsed)
        return Destroy();
    // A size of 0.18 grows to 0.23 and this call returns 0; the next call on an idle, disposable
    // record destroys it and returns 0.23.
    if (_size < 0.2f)
        _size = _size + 0.05f;
    return 0;
}

}  // namespace TesselFrameWork
