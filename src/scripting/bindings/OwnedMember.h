// Glue for a member the object owns through a unique_ptr (a manager of the
// root): reading gives the member's handle, which keeps the owner alive, or nil.
#pragma once

#include "platform/binding/Glue.h"

namespace TesselFrameWork {

template <auto Member>
int OwnedMemberGetter(lua_State* L) {
    using namespace Engine::Binding;
    using MP = Detail::MemberPtr<decltype(Member)>;
    return Protect(L, [L] {
        const Handle* h = nullptr;
        auto* self = Detail::SelfOrNilIndex<typename MP::Class>(L, 2, h);
        PushObject(L, (self->*Member).get(), h->owner);
        return 1;
    });
}

}  // namespace TesselFrameWork
