// Glue for fields that hold a collection (scheduler lists, element tables):
// reading gives a handle of the field itself, which keeps its owner alive, so
// changes through it reach the owner; assigning copies another collection of
// the same type in (nil is refused, as the owner relies on the field).
#pragma once

#include <typeinfo>

#include "platform/binding/Glue.h"

namespace TesselFrameWork {

template <auto Member>
int MemberHandleGetter(lua_State* L) {
    using namespace Engine::Binding;
    using MP = Detail::MemberPtr<decltype(Member)>;
    return Protect(L, [L] {
        const Handle* h = nullptr;
        auto* self = Detail::SelfOrNilIndex<typename MP::Class>(L, 2, h);
        PushObject(L, &(self->*Member), h->owner);
        return 1;
    });
}

template <auto Member>
int MemberHandleSetter(lua_State* L) {
    using namespace Engine::Binding;
    using MP = Detail::MemberPtr<decltype(Member)>;
    using M = typename MP::Type;
    return Protect(L, [L] {
        const Handle* h = nullptr;
        auto* self = Detail::SelfOrNilIndex<typename MP::Class>(L, 3, h);
        ArgNameScope name(Detail::NameAt(L, 3));
        M* value = Convert<M*>::Check(L, 2);
        if (!value)
            ThrowArgError(L, 2, ExpectedName(L, typeid(M)));
        self->*Member = *value;
        return 0;
    });
}

}  // namespace TesselFrameWork
