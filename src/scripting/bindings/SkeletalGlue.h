// Glue shared by the skeletal runtime's bindings: properties read through a
// free function of the object (lists handed out as arrays, renamed fields),
// and events over the runtime's handler lists (Spine::Delegate).
//
// An event's `+=` adds every entry of the script callback to the list, each
// keyed by its script delegate, adapted to the list's parameters (a reference
// becomes a pointer, a component the interface the callback names); `-=`
// removes the last entry added with the same key. Main thread only.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "characters/runtime/AnimationState.h"
#include "platform/binding/Glue.h"
#include "scripting/registry/DelegateFactory.h"

namespace TesselFrameWork::SkeletalGlue {

template <class F>
struct SelfFn;
template <class R, class C, class... A>
struct SelfFn<R (*)(C*, A...)> {
    using Class = C;
    using Ret = R;
    using Args = std::tuple<A...>;
};

// Var glue through free functions: Get(self) -> value, Set(self, value).
template <auto Get>
int SelfGetter(lua_State* L) {
    using Tr = SelfFn<decltype(Get)>;
    using namespace Engine::Binding;
    return Protect(L, [L] {
        return Detail::WithSelf<typename Tr::Class>(L, 2, [L](typename Tr::Class* self) {
            PushResult<typename Tr::Ret>(L, Get(self));
            return 1;
        });
    });
}
template <auto Set>
int SelfSetter(lua_State* L) {
    using Tr = SelfFn<decltype(Set)>;
    using P = std::tuple_element_t<0, typename Tr::Args>;
    using namespace Engine::Binding;
    return Protect(L, [L] {
        ArgNameScope name(Detail::NameAt(L, 3));
        return Detail::WithSelf<typename Tr::Class>(L, 3, [L](typename Tr::Class* self) {
            auto v = Arg<P>::Read(L, 2);
            Set(self, Arg<P>::Pass(v));
            return 0;
        });
    });
}

// A list as an array of its items (a copy).
template <class List>
auto AsArray(const List& list) {
    return std::vector<typename List::value_type>(list.begin(), list.end());
}

// A value handed to a handler as the parameter type the script callback takes.
template <class To, class From>
To Pass(From& value) {
    using F = std::remove_cv_t<From>;
    if constexpr (std::is_convertible_v<F, To>)
        return value;
    else if constexpr (std::is_pointer_v<F>)
        return dynamic_cast<To>(value);
    else
        return const_cast<To>(&value);
}

template <class Sig, class Handler>
struct Adapt;
template <class... P, class... A>
struct Adapt<void(P...), std::function<void(A...)>> {
    static std::function<void(A...)> Make(std::function<void(P...)> entry) {
        return [entry = std::move(entry)](A... args) { entry(Pass<P>(args)...); };
    }
};

template <class Sig>
const void* KeyOf(const std::function<Sig>& entry) {
    const auto* script = DelegateFactory::ScriptTarget(entry);
    return script ? static_cast<const void*>(script->target.get()) : nullptr;
}

// An event over the handler list List(self) returns, taking callbacks of Sig.
template <auto List, class Sig>
struct DelegateEvent {
    using Class = typename SelfFn<decltype(List)>::Class;
    using Callback = std::function<Sig>;
    static void Add(Class* self, const Callback& callback) {
        auto& list = List(self);
        using Handler = typename std::remove_reference_t<decltype(list)>::Handler;
        for (auto& entry : DelegateFactory::Entries(callback)) {
            const void* key = KeyOf(entry);
            list.Add(Adapt<Sig, Handler>::Make(std::move(entry)), key);
        }
    }
    static void Remove(Class* self, const Callback& callback) {
        auto& list = List(self);
        for (const auto& entry : DelegateFactory::Entries(callback))
            list.RemoveByKey(KeyOf(entry));
    }
};

// The handler list of a member: &Field<&Class::member>.
template <auto Member>
auto& Field(typename Engine::Binding::Detail::MemberPtr<decltype(Member)>::Class* self) {
    return self->*Member;
}

}  // namespace TesselFrameWork::SkeletalGlue
