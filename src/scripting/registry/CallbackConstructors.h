// The script-side constructors of the callback types, one table per slice of
// the callback list (CallbackTypes.h), each compiled in its own file.
#pragma once

#include <span>

#include <lua.hpp>

#include "scripting/registry/DelegateFactory.h"

namespace TesselFrameWork {

struct CallbackConstructor {
    const CallbackType* type;
    lua_CFunction create;
};

#define TESSEL_CALLBACK_CONSTRUCTOR(Id, Module, Name, Sig) \
    CallbackConstructor{&CallbackTypeIds::Id, &DelegateFactory::Constructor<Sig>},

std::span<const CallbackConstructor> CallbackConstructors1();
std::span<const CallbackConstructor> CallbackConstructors2();
std::span<const CallbackConstructor> CallbackConstructors3();
std::span<const CallbackConstructor> CallbackConstructors4();

}  // namespace TesselFrameWork
