/*
 * Holds the parts of event variables that do not depend on the callback type: the text for a wrong
 * assignment, and the token class whose + runs add and whose - runs sub.
 */
#include "platform/binding/Events.h"

#include "platform/binding/Internal.h"

namespace Engine::Binding::Detail {

std::string EventMessage(std::string_view classFullName, std::string_view name) {
    std::string s = "The event '";
    s.append(classFullName).append(".").append(name);
    s.append("' can only appear on the left hand side of += or -= when used outside of the type '");
    s.append(classFullName).append("'");
    return s;
}

// PushToken calls this before each push, so it also runs for types already prepared.
void PrepareTokenClass(lua_State* L, const std::type_info& type, lua_CFunction add, lua_CFunction sub) {
    Internal::PrepareBuiltinClass(L, type, "EventObject", "EventObject", {{"__add", add}, {"__sub", sub}});
}

}  // namespace Engine::Binding::Detail
