// Event variables: reading one gives a fresh token of the event's callback
// type; `token + f` and `token - f` convert f into that callback type and record
// the operation; assigning the token back adds or removes the callback.
// Assigning anything but a token raises the event message.
#pragma once

#include <string>
#include <type_traits>

#include <lua.hpp>

#include "platform/binding/Convert.h"
#include "platform/binding/Glue.h"
#include "platform/binding/Runtime.h"

namespace Engine::Binding {

enum class EventOp : uint8_t { None, Add, Remove };

template <class Cb>
struct EventToken {
    EventOp op = EventOp::None;
    Cb callback{};
};

namespace Detail {
// "The event '{class}.{name}' can only appear on the left hand side of += or -=
// when used outside of the type '{class}'"
std::string EventMessage(std::string_view classFullName, std::string_view name);
void PrepareTokenClass(lua_State* L, const std::type_info& type, lua_CFunction add, lua_CFunction sub);

template <class Cb, EventOp Op>
int TokenOperation(lua_State* L) {
    return Protect(L, [L] {
        // The token may stand on either side of the operator.
        const int tokenIdx = ValueConvert<EventToken<Cb>>::Test(L, 1) ? 1 : 2;
        const int valueIdx = tokenIdx == 1 ? 2 : 1;
        EventToken<Cb> result{Op, ConvertOf<Cb>::Check(L, valueIdx)};
        PushValue(L, result);
        return 1;
    });
}

template <class Cb>
void PushToken(lua_State* L) {
    PrepareTokenClass(L, typeid(EventToken<Cb>), &TokenOperation<Cb, EventOp::Add>,
                      &TokenOperation<Cb, EventOp::Remove>);
    PushValue(L, EventToken<Cb>{});
}

template <auto F>
struct EventSignature {
    using Tr = FnTraits<decltype(F)>;
    using Args = typename Tr::Args;
    static constexpr bool kMember = Tr::kMember;
    using Class =
        std::conditional_t<kMember, typename Tr::Class,
                           std::remove_cvref_t<std::remove_pointer_t<std::tuple_element_t<0, Args>>>>;
    using Cb = std::remove_cvref_t<std::tuple_element_t<kMember ? 0 : 1, Args>>;
    static void Call(Class* self, const Cb& cb) {
        if constexpr (kMember)
            (self->*F)(cb);
        else if constexpr (std::is_pointer_v<std::tuple_element_t<0, Args>>)
            F(self, cb);
        else
            F(*self, cb);
    }
};

template <auto Add, auto Remove>
int EventGetter(lua_State* L) {
    return Protect(L, [L] {
        PushToken<typename EventSignature<Add>::Cb>(L);
        return 1;
    });
}

template <auto Add, auto Remove>
int EventSetter(lua_State* L) {
    using S = EventSignature<Add>;
    using Cb = typename S::Cb;
    return Protect(L, [L] {
        ArgNameScope name(NameAt(L, 3));
        auto* self = Convert<typename S::Class*>::Check(L, 1);
        if (!ValueConvert<EventToken<Cb>>::Test(L, 2))
            throw ScriptError(EventMessage(ExpectedName(L, typeid(typename S::Class)), NameAt(L, 3)));
        if (!self)
            throw ScriptError(Messages::NilIndex(NameAt(L, 3)));
        const EventToken<Cb>& token = ValueConvert<EventToken<Cb>>::Ref(L, 2);
        if (token.op == EventOp::Add)
            S::Call(self, token.callback);
        else if (token.op == EventOp::Remove)
            EventSignature<Remove>::Call(self, token.callback);
        return 0;
    });
}
}  // namespace Detail

}  // namespace Engine::Binding
