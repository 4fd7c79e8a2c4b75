// Instance variables of a bound class read and written through free
// functions of the object (for fields a class takes from an unbound base):
// VarGlue("name", &SelfGet<C, &Get>, &SelfSet<C, V, &Set>).
#pragma once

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

}  // namespace TesselFrameWork
