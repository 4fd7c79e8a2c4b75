// Base of pooled scene-object components (RegenerantMono, and through it the
// sound object and the story character): the in-use mark, the pool id, the
// cached object and transform, and the cache accounting of the instance.
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "core/pool/IRegenerantMono.h"
#include "core/pool/ViewHideRoot.h"
#include "platform/log/Logger.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork {

template <typename T>
class RegenerantBaseMono : public Engine::Component, public IRegenerantMono<T> {
  public:
    bool mIsUsed = false;
    // The component's instance id in decimal; a unique name for derived classes.
    std::string MonoId;

    Engine::GameObject* getGo() const override { return go.Get(); }
    Engine::Transform* getTrans() const override { return isDispos ? nullptr : trans.Get(); }

    void Revert(Engine::Transform* parent, int layer) override {
        Engine::Transform* t = trans.Get();
        Engine::GameObject* object = go.Get();
        if (!t || !object)
            return;
        t->SetParent(parent, false);
        object->SetLayer(layer);
    }
    void PutOut(Engine::Transform* parent, int layer) override { Revert(parent, layer); }

    void InitMono(const std::string& regId) override {
        _disposable = true;
        MonoId = std::to_string(GetInstanceID());
        mRegId = regId;
        go = gameObject();
        trans = transform();
        _instanceId = go ? go.Get()->GetInstanceID() : 0;
    }

    // Once: not in use, disposed, the scene object destroyed.
    void Dispos() override {
        if (isDispos)
            return;
        mIsUsed = false;
        isDispos = true;
        DestroyObject();
    }

    int instanceId() const override { return _instanceId; }
    void instanceId(int id) override { _instanceId = id; }
    Engine::GameObject* asset() const override { return isDispos ? nullptr : go.Get(); }
    void asset(Engine::GameObject*) override {}

    bool Hide(bool setParent) override {
        if (!mIsUsed || !getTrans())
            return false;
        mIsUsed = false;
        if (setParent) {
            if (Engine::Transform* hidden = ViewHideRoot())
                getTrans()->SetParent(hidden, false);
        }
        return true;
    }
    bool Show() override {
        if (mIsUsed)
            return false;
        mIsUsed = true;
        return true;
    }
    bool Show(Engine::Transform* parent) override {
        if (mIsUsed || !getTrans())
            return false;
        mIsUsed = true;
        if (parent) {
            getTrans()->SetParent(parent, false);
        } else {
            Engine::Logger::Instance().Error("传入的父物体空异常");
        }
        return true;
    }
    // Destroys the scene object and returns the size; the in-use mark stays.
    float Destroy() override {
        if (isDispos)
            return 0;
        isDispos = true;
        DestroyObject();
        return _size;
    }
    bool IsDispos() const override { return isDispos; }

    float size() const override { return _size; }
    void size(float megabytes) override { _size = megabytes; }
    // Idle and disposable: destroyed, size returned. Otherwise a size below 0.2
    // grows by 0.05 and nothing is freed.
    float Unload() override {
        if (disposable())
            return Destroy();
        if (_size < 0.2f)
            _size = _size + 0.05f;
        return 0;
    }
    const std::string& model() const override { return _model; }
    void model(const std::string& text) override { _model = text; }
    bool disposable() const override { return _disposable && !isCitedBy(); }
    void disposable(bool flag) override { _disposable = flag; }
    bool IsUsed() const override { return mIsUsed; }
    bool isCitedBy() const override { return mIsUsed || !_disposable; }
    const std::optional<std::string>& GetRegId() const override { return mRegId; }

    // Free text for scripts; the framework neither sets nor reads it.
    const std::string& skinId() const { return skinId_; }
    void skinId(const std::string& text) { skinId_ = text; }

    // A copy of the scene object; its component of this class, not in use.
    T* CloneInstance() const {
        Engine::GameObject* object = go.Get();
        if (!object)
            return nullptr;
        Engine::GameObject* copy = Engine::Object::Instantiate(object);
        T* component = copy ? copy->GetComponent<T>() : nullptr;
        if (component)
            component->mIsUsed = false;
        return component;
    }

  protected:
    bool isDispos = false;
    std::optional<std::string> mRegId;
    Engine::Ref<Engine::GameObject> go;
    Engine::Ref<Engine::Transform> trans;

  private:
    void DestroyObject() {
        Engine::GameObject* object = go ? go.Get() : gameObject();
        if (object)
            Engine::Object::Destroy(object);
        go.Reset();
        trans.Reset();
    }

    float _size = 0;
    std::string _model;
    bool _disposable = false;
    std::string skinId_;
    int _instanceId = 0;
};

}  // namespace TesselFrameWork
