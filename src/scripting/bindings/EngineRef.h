// A stored reference to a scene object or component (Engine::Ref) as scripts
// see it: the object's handle while it is alive, nil once it is gone; assigning
// takes a handle of the class (or nil).
#pragma once

#include "platform/binding/Convert.h"
#include "platform/scene/Ref.h"

namespace Engine::Binding {

template <class T>
struct Convert<Engine::Ref<T>> {
    static bool Test(lua_State* L, int idx) { return Convert<T*>::Test(L, idx); }
    static Engine::Ref<T> Check(lua_State* L, int idx) { return Engine::Ref<T>(Convert<T*>::Check(L, idx)); }
    static void Push(lua_State* L, const Engine::Ref<T>& ref) { PushObject<T>(L, ref.Get()); }
};

}  // namespace Engine::Binding
