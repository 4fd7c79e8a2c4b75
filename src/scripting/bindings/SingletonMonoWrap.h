// The one binding of the singleton-component base, instantiated per type
// argument: Initialize, CreateSingleton, Dispos, go, trans and Instance.
#pragma once

#include <string>

#include "core/singleton/SingletonMono.h"
#include "platform/binding/ClassBinder.h"

namespace TesselFrameWork {

template <class T>
struct SingletonMonoWrap {
    static T* Initialize() { return SingletonMono<T>::Initialize(); }

    // `name` is the flattened script name, `fullName` the name with its type argument.
    static void Register(lua_State* L, const char* name, const std::string& fullName) {
        using namespace Engine::Binding;
        using Base = SingletonMono<T>;
        ClassBinder<Base, Engine::Component>(L, name, fullName)
            .template Function<&Initialize>("Initialize")
            .template Function<&Base::CreateSingleton>("CreateSingleton")
            .template Function<&Base::Dispos>("Dispos")
            .template Var<&Base::go>("go")
            .template Var<&Base::trans>("trans")
            .template ReadOnly<&Initialize>("Instance");
    }
};

}  // namespace TesselFrameWork
