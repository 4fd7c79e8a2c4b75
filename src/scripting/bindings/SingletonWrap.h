// The one binding of the plain-singleton base, instantiated per type argument:
// Initialize, Dispos and Instance, and "New" giving a bare object of the base.
// The shared instance travels with shared ownership, so a handle outlives a Dispos.
#pragma once

#include <memory>
#include <string>

#include "core/singleton/Singleton.h"
#include "platform/binding/ClassBinder.h"

namespace TesselFrameWork {

template <class T>
struct SingletonWrap {
    struct Bare : Singleton<T> {};
    static std::shared_ptr<Singleton<T>> New() { return std::make_shared<Bare>(); }
    static std::shared_ptr<T> Initialize() {
        Singleton<T>::Initialize();
        return Singleton<T>::Shared();
    }

    // `name` is the flattened script name, `fullName` the name with its type argument.
    static void Register(lua_State* L, const char* name, const std::string& fullName) {
        using namespace Engine::Binding;
        ClassBinder<Singleton<T>>(L, name, fullName)
            .template Function<&Initialize>("Initialize")
            .template Function<&Singleton<T>::Dispos>("Dispos")
            .Constructors(Form<&New>())
            .template ReadOnly<&Initialize>("Instance");
    }
};

}  // namespace TesselFrameWork
