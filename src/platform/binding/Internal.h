// Shared between the runtime's own source files; not for bindings.
#pragma once

#include <initializer_list>
#include <typeinfo>
#include <utility>

#include <lua.hpp>

#include "platform/binding/ClassInfo.h"

namespace Engine::Binding::Internal {

// Metamethods of handles; upvalues as Runtime::ClassFor sets them.
int InstanceIndex(lua_State* L);     // upvalues: ClassInfo*, member cache, getter cache
int InstanceNewIndex(lua_State* L);  // upvalues: setters, ClassInfo*
int StaticIndex(lua_State* L);       // upvalues: getters, ClassInfo*
int StaticNewIndex(lua_State* L);    // upvalues: setters, ClassInfo*
int HandleGc(lua_State* L);
int HandleToString(lua_State* L);  // the shared "__tostring"
int EngineEq(lua_State* L);        // the shared "__eq" of engine objects

// Registers the runtime's own value class of `type` once (arrays, event
// tokens): its names and the metamethods of its handles.
void PrepareBuiltinClass(lua_State* L, const std::type_info& type, const char* name, const char* fullName,
                         std::initializer_list<std::pair<const char*, lua_CFunction>> metamethods);

}  // namespace Engine::Binding::Internal
