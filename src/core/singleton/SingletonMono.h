// SingletonMono<T>: one shared component of class T. The first request makes a
// scene object named after T's full class name ("TesselFrameWork.LoomSingleton")
// with a T added to it; the component wakes at once, caches its object and
// transform (`go`, `trans`) and keeps the object across scene loads, all before
// the request returns. Once the app has begun to quit (the base quit handler
// ran for this closed type), requests yield null. A component placed in a scene
// is not registered by the base; the derived class registers itself. Main thread.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/app/Application.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/text/TypeName.h"

namespace TesselFrameWork {

namespace detail {
// "TesselFrameWork::LoomSingleton" as "TesselFrameWork.LoomSingleton".
inline std::string DottedTypeName(const std::type_info& type) {
    return Engine::DottedTypeName(type);
}
}  // namespace detail

template <typename T>
class SingletonMono : public Engine::Component {
  public:
    static T* Instance() { return Initialize(); }
    // The live instance, or null; never makes one.
    static T* Existing() { return instance.Get(); }

    static T* Initialize() {
        if (_applicationIsQuitting)
            return nullptr;
        if (!initialized && !instance.Get()) {
            initialized = true;
            Engine::GameObject* object = Engine::GameObject::Create(FullName());
            // Wakes at once: CreateSingleton has run when AddComponent returns.
            instance = object->AddComponent<T>();
        }
        return instance.Get();
    }

    // The full class name the made object is named after.
    static std::string FullName() { return detail::DottedTypeName(typeid(T)); }

    // Caches the component's object and transform and keeps the object across
    // scene loads, the first time; later calls do nothing. Does not register the
    // component as the instance.
    virtual void CreateSingleton() {
        if (go.Get())
            return;
        go = gameObject();
        trans = transform();
        Engine::Object::DontDestroyOnLoad(gameObject());
    }

    // When `go` is set: destroys that object, clears `go` and `trans`, the
    // instance and the created flag. Without `go` nothing changes at all.
    virtual void Dispos() {
        Engine::GameObject* object = go.Get();
        if (!object)
            return;
        Engine::Object::Destroy(object);
        go = nullptr;
        trans = nullptr;
        instance = nullptr;
        initialized = false;
    }

    Engine::Ref<Engine::GameObject> go;
    Engine::Ref<Engine::Transform> trans;

  protected:
    SingletonMono() { RegisterReset(); }
    SingletonMono(const SingletonMono& other) : Engine::Component(other) {}

    // The wake-up hook.
    void Awake() override { CreateSingleton(); }
    // The destruction hook.
    void OnDestroy() override {}

    static inline Engine::Ref<T> instance;
    static inline bool initialized = false;

  private:
    // The base quit handler. A derived class that declares its own quit handler
    // replaces this one, and its quitting flag then stays clear.
    void OnApplicationQuit() override { _applicationIsQuitting = true; }

    // A test's fresh engine (Engine::Application::Reset) is a fresh process for
    // this closed type too: not quitting, nothing created.
    static void RegisterReset() {
        if (resetRegistered)
            return;
        resetRegistered = true;
        Engine::Application::AddResetHook([] {
            _applicationIsQuitting = false;
            initialized = false;
            instance = nullptr;
        });
    }

    static inline bool _applicationIsQuitting = false;
    static inline bool resetRegistered = false;
};

}  // namespace TesselFrameWork
