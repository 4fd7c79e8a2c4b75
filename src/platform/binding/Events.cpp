#include "platform/binding/Events.h"

namespace Engine::Binding::Detail {

std::string EventMessage(std::string_view classFullName, std::string_view name) {
    std::string s = "The event '";
    s.append(classFullName).append(".").append(name);
    s.append("' can only appear on the left hand side of += or -= when used outside of the type '");
    s.append(classFullName).append("'");
    return s;
}

void PrepareTokenClass(lua_State* L, const std::type_info& type, lua_CFunction add, lua_CFunction sub) {
    ClassInfo& info = Runtime::Get(L).ClassFor(type);
    if (info.registered)
        return;
    info.registered = true;
    info.kind = ClassKind::Value;
    info.name = "EventObject";
    info.fullName = "EventObject";
    lua_rawgeti(L, LUA_REGISTRYINDEX, info.metatable);
    lua_pushcfunction(L, add);
    lua_setfield(L, -2, "__add");
    lua_pushcfunction(L, sub);
    lua_setfield(L, -2, "__sub");
    lua_pop(L, 1);
}

}  // namespace Engine::Binding::Detail
