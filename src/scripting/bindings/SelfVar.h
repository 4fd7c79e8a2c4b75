// Instance variables of a bound class read and written through free
// functions of the object (for fields a class takes from an unbound base):
// VarGlue("name", &SelfGet<C, &Get>, &SelfSet<C, V, &Set>), or SelfSetOf<C, &Set>
// where the value type is the setter's second parameter.
#pragma once

#include <tuple>
#include <type_traits>

#include "platform/binding/Glue.h"

namespace TesselFrameWork {

template <class C, auto Get>
int SelfGet(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        return Detail::WithSelf<C>(L, 2, [L](C* self) {
            PushResult<decltype(Get(self))>(L, Get(self));
            return 1;
        });
    });
}

template <class C, class V, auto Set>
int SelfSet(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        ArgNameScope name(Detail::NameAt(L, 3));
        return Detail::WithSelf<C>(L, 3, [L](C* self) {
            Set(self, Arg<V>::Read(L, 2));
            return 0;
        });
    });
}

template <class C, auto Set>
int SelfSetOf(lua_State* L) {
    using Args = typename Engine::Binding::FnTraits<decltype(Set)>::Args;
    return SelfSet<C, std::decay_t<std::tuple_element_t<1, Args>>, Set>(L);
}

}  // namespace TesselFrameWork
