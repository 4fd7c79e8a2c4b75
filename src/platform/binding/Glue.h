// Glue deduced from C++ signatures: one lua_CFunction per bound member,
// instantiated from the member pointer itself (a template argument), so a call
// does no lookup, allocation or type erasure beyond what its arguments need.
//
// Parameter kinds, by C++ parameter type:
//   T, const T&      read with ConvertOf<T> (class types without a Convert are
//                    value types: a copy of a value handle's structure);
//   T*, shared_ptr   an object handle of T or a derived class, or nil;
//   T& (class)       an object handle that must not be nil (IsValueType<T>:
//                    a value handle, by reference);
//   T& (other)       a by-reference value: read, and pushed after the result;
//   out parameters   (OutArg(i) in the mask) take a placeholder, are not read
//                    and are pushed after the result;
//   lua_State*       the state itself; takes no script position;
//   ParamArray       every remaining argument (last parameter only).
// Instance members read their object from argument 1: member pointers, and
// free functions whose first parameter is an object of the bound class (or of
// one of its bases) registered on that class. Either way a nil or released
// object fails with the null-object error before the body runs.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "platform/binding/Convert.h"
#include "platform/binding/Errors.h"

namespace Engine::Binding {

// Marks C++ parameter i (0-based) as an out parameter. A member function does
// not count its object; a free function taking the object first counts it as
// parameter 0.
constexpr unsigned OutArg(int i) {
    return 1u << i;
}

// The remaining script values of a call, from its position to the last one.
// Each element is read by the caller with its conversion.
struct ParamArray {
    lua_State* L = nullptr;
    int first = 0;
    int count = 0;
    int IndexOf(int i) const { return first + i; }
    // Every value converted with T's conversion (AnyValue: as the root object type).
    template <class T>
    std::vector<T> As() const {
        std::vector<T> out;
        out.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            out.push_back(ConvertOf<T>::Check(L, first + i));
        return out;
    }
};

// Names the function in argument errors raised while a setter converts its
// value (setters are reached through a metamethod and have no name of their own).
struct ArgNameScope {
    explicit ArgNameScope(const char* name);
    ~ArgNameScope();
    ArgNameScope(const ArgNameScope&) = delete;
    ArgNameScope& operator=(const ArgNameScope&) = delete;

  private:
    const char* previous_;
};

namespace Detail {
// The error for a member whose object (argument 1) is nil or released: a lent
// object that is gone says so; anything else gives `otherwise`.
template <class Otherwise>
std::string MissingSelf(lua_State* L, Otherwise&& otherwise) {
    const Handle* h = ToHandle(L, 1);
    if (h && h->lent && !h->ptr)
        return Messages::LentGone(h->cls->fullName);
    return std::string(otherwise());
}
}  // namespace Detail

// ---- Signatures -------------------------------------------------------------------
template <class F>
struct FnTraits;
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
    using Ret = R;
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr bool kMember = true;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Class = void;
    using Args = std::tuple<A...>;
    static constexpr bool kMember = false;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};

// ---- Parameters ---------------------------------------------------------------------
template <class P, bool Out = false, class Enable = void>
struct Arg;

namespace Detail {
template <class T>
inline constexpr bool kObjectClass =
    std::is_class_v<T> && !HasOwnConvert<T> && !IsValueType<T>::value && !std::is_same_v<T, ParamArray>;

template <class T>
const void* TypeIdOf() {
    return &typeid(T);
}

// The class of an object parameter (T*, T&, shared_ptr<T>), else void.
template <class P, class Enable = void>
struct ObjectParam {
    using type = void;
};
template <class P>
struct ObjectParam<P, std::enable_if_t<std::is_pointer_v<std::remove_cvref_t<P>> &&
                                       std::is_class_v<std::remove_pointer_t<std::remove_cvref_t<P>>>>> {
    using type = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<P>>>;
};
template <class P>
struct ObjectParam<P,
                   std::enable_if_t<std::is_lvalue_reference_v<P> && kObjectClass<std::remove_cvref_t<P>>>> {
    using type = std::remove_cvref_t<P>;
};
template <class T>
struct ObjectParam<std::shared_ptr<T>> {
    using type = std::remove_cv_t<T>;
};
template <class T>
struct ObjectParam<const std::shared_ptr<T>&> {
    using type = std::remove_cv_t<T>;
};

// Whether free function F, registered on class Owner, is a method: its first
// parameter is an object of Owner or of a base of Owner.
template <class Args, class Owner>
constexpr bool IsFreeMethod() {
    if constexpr (std::is_void_v<Owner> || std::tuple_size_v<Args> == 0)
        return false;
    else {
        using C = typename ObjectParam<std::tuple_element_t<0, Args>>::type;
        if constexpr (std::is_void_v<C>)
            return false;
        else
            return std::is_base_of_v<C, Owner>;
    }
}
}  // namespace Detail

// By value or const reference: an ordinary argument.
template <class P, bool Out>
struct Arg<P, Out,
           std::enable_if_t<
               !std::is_pointer_v<std::remove_cvref_t<P>> &&
               !(std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)&&!(
                   std::is_lvalue_reference_v<P> && Detail::kObjectClass<std::remove_cvref_t<P>>)&&!std::
                   is_same_v<std::remove_cvref_t<P>, lua_State*> &&
               !std::is_same_v<std::remove_cvref_t<P>, ParamArray> &&
               !std::is_same_v<std::remove_cvref_t<P>, std::string_view>>> {
    using T = std::remove_cvref_t<P>;
    using Stored = T;
    static constexpr bool kConsumes = true;
    static constexpr bool kPushBack = Out;
    static bool Test(lua_State* L, int idx) { return ConvertOf<T>::Test(L, idx); }
    static Stored Read(lua_State* L, int idx) {
        if constexpr (Out)
            return Stored{};
        else
            return ConvertOf<T>::Check(L, idx);
    }
    static P Pass(Stored& s) { return static_cast<P>(s); }
    static void PushBack(lua_State* L, const Stored& s) { ConvertOf<T>::Push(L, s); }
    static const void* TypeId() { return Detail::TypeIdOf<T>(); }
};

// Non-const reference to a value: by reference (read, then pushed back).
template <class P, bool Out>
struct Arg<P, Out,
           std::enable_if_t<std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
                            !Detail::kObjectClass<std::remove_cvref_t<P>> &&
                            !std::is_same_v<std::remove_cvref_t<P>, ParamArray>>> {
    using T = std::remove_cvref_t<P>;
    using Stored = T;
    static constexpr bool kConsumes = true;
    static constexpr bool kPushBack = true;
    static bool Test(lua_State* L, int idx) { return ConvertOf<T>::Test(L, idx); }
    static Stored Read(lua_State* L, int idx) {
        if constexpr (Out)
            return Stored{};
        else
            return ConvertOf<T>::Check(L, idx);
    }
    static P Pass(Stored& s) { return s; }
    static void PushBack(lua_State* L, const Stored& s) { ConvertOf<T>::Push(L, s); }
    static const void* TypeId() { return Detail::TypeIdOf<T>(); }
};

// Object by pointer: nil gives null.
template <class P, bool Out>
struct Arg<P, Out,
           std::enable_if_t<std::is_pointer_v<std::remove_cvref_t<P>> &&
                            !std::is_same_v<std::remove_cvref_t<P>, lua_State*>>> {
    using T = std::remove_cvref_t<P>;
    using Stored = T;
    static constexpr bool kConsumes = true;
    static constexpr bool kPushBack = Out;
    static bool Test(lua_State* L, int idx) {
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>)
            return Convert<std::string>::Test(L, idx);
        else
            return Convert<T>::Test(L, idx);
    }
    static Stored Read(lua_State* L, int idx) {
        if constexpr (Out)
            return nullptr;
        else if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>) {
            if (lua_isnil(L, idx))
                return nullptr;
            if (lua_type(L, idx) != LUA_TSTRING)
                ThrowArgError(L, idx, "string");
            return lua_tostring(L, idx);
        } else
            return Convert<T>::Check(L, idx);
    }
    static P Pass(Stored& s) { return s; }
    static void PushBack(lua_State* L, const Stored& s) { Push(L, s); }
    static const void* TypeId() { return Detail::TypeIdOf<T>(); }
};

// Text view: valid for the call (the string stays on the stack).
template <class P, bool Out>
struct Arg<P, Out, std::enable_if_t<std::is_same_v<std::remove_cvref_t<P>, std::string_view>>> {
    using Stored = std::string_view;
    static constexpr bool kConsumes = true;
    static constexpr bool kPushBack = false;
    static bool Test(lua_State* L, int idx) { return Convert<std::string>::Test(L, idx); }
    static Stored Read(lua_State* L, int idx) {
        if (lua_isnil(L, idx))
            return {};
        if (lua_type(L, idx) == LUA_TNUMBER)
            lua_tostring(L, idx);  // the number's text form replaces it in its slot
        if (lua_type(L, idx) != LUA_TSTRING)
            ThrowArgError(L, idx, "string");
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return {s, n};
    }
    static P Pass(Stored& s) { return s; }
    static void PushBack(lua_State*, const Stored&) {}
    static const void* TypeId() { return Detail::TypeIdOf<std::string>(); }
};

// Object by reference: must not be nil.
template <class P, bool Out>
struct Arg<P, Out,
           std::enable_if_t<std::is_lvalue_reference_v<P> && Detail::kObjectClass<std::remove_cvref_t<P>>>> {
    using T = std::remove_cvref_t<P>;
    using Stored = T*;
    static constexpr bool kConsumes = true;
    static constexpr bool kPushBack = false;
    static bool Test(lua_State* L, int idx) { return !lua_isnil(L, idx) && Convert<T*>::Test(L, idx); }
    static Stored Read(lua_State* L, int idx) {
        T* p = Convert<T*>::Check(L, idx);
        if (!p)
            ThrowArgError(L, idx, ExpectedName(L, typeid(T)));
        return p;
    }
    static P Pass(Stored& s) { return *s; }
    static void PushBack(lua_State*, const Stored&) {}
    static const void* TypeId() { return Detail::TypeIdOf<T*>(); }
};

template <class P, bool Out>
struct Arg<P, Out, std::enable_if_t<std::is_same_v<std::remove_cvref_t<P>, lua_State*>>> {
    using Stored = lua_State*;
    static constexpr bool kConsumes = false;
    static constexpr bool kPushBack = false;
    static bool Test(lua_State*, int) { return true; }
    static Stored Read(lua_State* L, int) { return L; }
    static P Pass(Stored& s) { return s; }
    static void PushBack(lua_State*, const Stored&) {}
    static const void* TypeId() { return nullptr; }
};

template <class P, bool Out>
struct Arg<P, Out, std::enable_if_t<std::is_same_v<std::remove_cvref_t<P>, ParamArray>>> {
    using Stored = ParamArray;
    static constexpr bool kConsumes = false;  // counted apart: takes the rest
    static constexpr bool kPushBack = false;
    static bool Test(lua_State*, int) { return true; }
    static Stored Read(lua_State* L, int idx) {
        const int top = lua_gettop(L);
        return ParamArray{L, idx, top >= idx ? top - idx + 1 : 0};
    }
    static P Pass(Stored& s) { return s; }
    static void PushBack(lua_State*, const Stored&) {}
    static const void* TypeId() { return nullptr; }
};

// ---- Results ----------------------------------------------------------------------
template <class R>
void PushResult(lua_State* L, R&& r) {
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && Detail::kObjectClass<T>)
        PushObject<T>(L, const_cast<T*>(&r));
    else
        Push(L, static_cast<const T&>(r));
}

// ---- Calling a signature ------------------------------------------------------------
// Owner is the class the glue is registered on (void for constructors and
// static classes).
template <auto F, unsigned OutMask = 0, class Owner = void>
struct Signature {
    using Tr = FnTraits<decltype(F)>;
    using Args = typename Tr::Args;
    using Class = typename Tr::Class;
    static constexpr size_t N = std::tuple_size_v<Args>;
    static constexpr bool kMember = Tr::kMember;
    // A free function taking the object first: argument 1 is its object.
    static constexpr bool kFreeMethod = !kMember && Detail::IsFreeMethod<Args, Owner>();
    static constexpr int kSelf = kMember ? 1 : 0;

    template <size_t I>
    using ArgAt = Arg<std::tuple_element_t<I, Args>, ((OutMask >> I) & 1u) != 0>;

    static constexpr bool kHasParamArray = [] {
        if constexpr (N == 0)
            return false;
        else
            return std::is_same_v<std::remove_cvref_t<std::tuple_element_t<N - 1, Args>>, ParamArray>;
    }();

    // Script position (1-based, the object counted) of C++ parameter I.
    template <size_t I>
    static constexpr int Position() {
        return [] {
            int pos = kSelf + 1;
            [&]<size_t... J>(std::index_sequence<J...>) {
                ((pos += ArgAt<J>::kConsumes ? 1 : 0), ...);
            }
            (std::make_index_sequence<I>());
            return pos;
        }();
    }
    // Script values the full signature takes (the object counted, no param array).
    static constexpr int kCount = [] {
        int n = kSelf;
        [&]<size_t... J>(std::index_sequence<J...>) {
            ((n += ArgAt<J>::kConsumes ? 1 : 0), ...);
        }
        (std::make_index_sequence<N>());
        return n;
    }();

    // Type id of the parameter at script position pos (null when none or free).
    static const void* TypeAtPosition(int pos) {
        const void* id = nullptr;
        [&]<size_t... J>(std::index_sequence<J...>) {
            ((Position<J>() == pos && ArgAt<J>::kConsumes ? (id = ArgAt<J>::TypeId(), 0) : 0), ...);
        }
        (std::make_index_sequence<N>());
        if (kMember && pos == 1)
            return &typeid(Class);
        return id;
    }

    // Type test of the script values from position `from` to `given`.
    static bool TestFrom(lua_State* L, int from, int given) {
        bool ok = true;
        if constexpr (kMember) {
            if (from <= 1 && given >= 1)
                ok = Convert<Class*>::Test(L, 1);
        }
        [&]<size_t... J>(std::index_sequence<J...>) {
            ((ok = ok && (!ArgAt<J>::kConsumes || Position<J>() < from || Position<J>() > given ||
                          ((OutMask >> J) & 1u) != 0 || ArgAt<J>::Test(L, Position<J>()))),
             ...);
        }
        (std::make_index_sequence<N>());
        return ok;
    }

    static Class* Self(lua_State* L) {
        Class* self = Convert<Class*>::Check(L, 1);
        if (!self)
            throw ScriptError(Detail::MissingSelf(L, [] { return Messages::kNilSelf; }));
        return self;
    }
    // The object of a free-function method: nil or released fails as Self does.
    static void CheckFreeSelf(lua_State* L) {
        using C = typename Detail::ObjectParam<std::tuple_element_t<0, Args>>::type;
        if (!Convert<C*>::Check(L, 1))
            throw ScriptError(Detail::MissingSelf(L, [] { return Messages::kNilSelf; }));
    }

    // Reads parameter I: from its position when given, else its default
    // (defaults hold the last std::tuple_size<D> parameters).
    template <size_t I, class D>
    static typename ArgAt<I>::Stored ReadOne(lua_State* L, int given, const D* defaults) {
        constexpr size_t K = std::tuple_size_v<D>;
        constexpr int pos = Position<I>();
        if constexpr (I + K >= N) {
            if (pos > given && ArgAt<I>::kConsumes) {
                if constexpr (I + K >= N && K > 0)
                    return static_cast<typename ArgAt<I>::Stored>(std::get<I + K - N>(*defaults));
            }
        }
        return ArgAt<I>::Read(L, pos);
    }

    // Calls with the script values on the stack; returns the number pushed.
    template <class D = std::tuple<>>
    static int Invoke(lua_State* L, int given, const D* defaults = nullptr) {
        return [&]<size_t... I>(std::index_sequence<I...>) {
            Class* self = nullptr;
            if constexpr (kMember)
                self = Self(L);
            if constexpr (kFreeMethod)
                CheckFreeSelf(L);
            std::tuple<typename ArgAt<I>::Stored...> args{ReadOne<I>(L, given, defaults)...};
            (void)self;
            int pushed = 0;
            using R = typename Tr::Ret;
            if constexpr (std::is_void_v<R>) {
                if constexpr (kMember)
                    std::invoke(F, self, ArgAt<I>::Pass(std::get<I>(args))...);
                else
                    std::invoke(F, ArgAt<I>::Pass(std::get<I>(args))...);
            } else {
                if constexpr (kMember)
                    PushResult<R>(L, std::invoke(F, self, ArgAt<I>::Pass(std::get<I>(args))...));
                else
                    PushResult<R>(L, std::invoke(F, ArgAt<I>::Pass(std::get<I>(args))...));
                pushed = 1;
            }
            ((ArgAt<I>::kPushBack ? (ArgAt<I>::PushBack(L, std::get<I>(args)), ++pushed) : 0), ...);
            return pushed;
        }
        (std::make_index_sequence<N>());
    }
};

// The glue of a member with one form: exact count (no count check with a
// parameter array), strict reads, call, pushes.
template <auto F, unsigned OutMask = 0, class Owner = void>
int FunctionGlue(lua_State* L) {
    using S = Signature<F, OutMask, Owner>;
    return Protect(L, [L] {
        const int given = lua_gettop(L);
        if constexpr (!S::kHasParamArray) {
            if (given != S::kCount)
                ThrowCountError(given);
        }
        return S::Invoke(L, given);
    });
}

// ---- Overload sets and optional arguments ------------------------------------------
// One candidate form: a signature and the defaults of its last parameters.
struct FormBase {
    virtual ~FormBase() = default;
    int minCount = 0;  // script values, the object counted
    int maxCount = 0;
    bool paramArray = false;
    bool Fits(int given) const { return given >= minCount && (paramArray || given <= maxCount); }
    virtual bool TestFrom(lua_State* L, int from, int given) const = 0;
    virtual int Call(lua_State* L, int given) const = 0;
    virtual const void* TypeAt(int pos) const = 0;
};

template <auto F, unsigned OutMask, class Owner, class... D>
struct FormOf final : FormBase {
    using S = Signature<F, OutMask, Owner>;
    std::tuple<D...> defaults;
    explicit FormOf(std::tuple<D...> d) : defaults(std::move(d)) {
        maxCount = S::kCount;
        minCount = S::kCount - static_cast<int>(sizeof...(D));
        paramArray = S::kHasParamArray;
    }
    bool TestFrom(lua_State* L, int from, int given) const override { return S::TestFrom(L, from, given); }
    int Call(lua_State* L, int given) const override { return S::Invoke(L, given, &defaults); }
    const void* TypeAt(int pos) const override { return S::TypeAtPosition(pos); }
};

// A form as listed, before the binder knows the class it belongs to.
template <auto F, unsigned OutMask, class... D>
struct FormSpec {
    std::tuple<D...> defaults;
    template <class Owner>
    std::unique_ptr<FormBase> Make() && {
        return std::make_unique<FormOf<F, OutMask, Owner, D...>>(std::move(defaults));
    }
};

// A form to list in Overloads/Constructors: Form<&Foo::Bar>(defaults of its
// last parameters...), OutForm<&Foo::Bar, OutArg(1)>(...).
template <auto F, unsigned OutMask = 0, class... D>
FormSpec<F, OutMask, D...> OutForm(D... defaults) {
    return {std::tuple<D...>(std::move(defaults)...)};
}
template <auto F, class... D>
FormSpec<F, 0, D...> Form(D... defaults) {
    return OutForm<F, 0, D...>(std::move(defaults)...);
}

// The forms of one script name, dispatched by count and then by type tests in
// the order given.
struct OverloadSet {
    std::vector<std::unique_ptr<FormBase>> forms;
    std::string errorText;  // the invalid-arguments message of this member
    int Dispatch(lua_State* L) const;
};
// Pushes the glue closure of a set (the set is owned by the closure).
void PushOverloadGlue(lua_State* L, std::unique_ptr<OverloadSet> set);

// Factories that construct a T for "New": objects are owned by their handle
// through shared ownership.
template <class T, class... A>
std::shared_ptr<T> MakeShared(A... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
}
template <class T, class... A>
inline constexpr auto kMakeShared = &MakeShared<T, A...>;

// ---- Variables ----------------------------------------------------------------------
// Getters run with (object, name) on the stack, setters with (object, value,
// name); static ones ignore the object.
namespace Detail {
inline const char* NameAt(lua_State* L, int idx) {
    const char* s = lua_tostring(L, idx);
    return s ? s : "?";
}
// The object of a variable access: null when argument 1 is nil, not a handle,
// released, or of another class.
template <class C>
C* LenientSelf(lua_State* L, const Handle*& handle) {
    handle = ToHandle(L, 1);
    if (!handle || !handle->ptr || handle->kind == HandleKind::Enum)
        return nullptr;
    return HandleAs<C>(handle);
}
// The object of a variable access; indexing nil (named by the key at
// nameIdx) when there is none.
template <class C>
C* SelfOrNilIndex(lua_State* L, int nameIdx, const Handle*& handle) {
    C* self = LenientSelf<C>(L, handle);
    if (!self)
        throw ScriptError(MissingSelf(L, [&] { return Messages::NilIndex(NameAt(L, nameIdx)); }));
    return self;
}
template <class C, class Body>
int WithSelf(lua_State* L, int nameIdx, Body&& body) {
    const Handle* h = nullptr;
    C* self = SelfOrNilIndex<C>(L, nameIdx, h);
    if (!IsLive(h)) {
        // A destroyed engine object: a failure here reads as indexing nil.
        try {
            return body(self);
        } catch (const std::exception&) {
            throw ScriptError(Messages::NilIndex(NameAt(L, nameIdx)));
        }
    }
    return body(self);
}

template <class M>
struct MemberPtr;
template <class C, class M>
struct MemberPtr<M C::*> {
    using Class = C;
    using Type = M;
};
}  // namespace Detail

// Field of an object: Var<&Foo::field>.
template <auto Field>
int FieldGetter(lua_State* L) {
    using MP = Detail::MemberPtr<decltype(Field)>;
    return Protect(L, [L] {
        return Detail::WithSelf<typename MP::Class>(L, 2, [L](typename MP::Class* self) {
            Push(L, self->*Field);
            return 1;
        });
    });
}
template <auto Field>
int FieldSetter(lua_State* L) {
    using MP = Detail::MemberPtr<decltype(Field)>;
    return Protect(L, [L] {
        ArgNameScope name(Detail::NameAt(L, 3));
        return Detail::WithSelf<typename MP::Class>(L, 3, [L](typename MP::Class* self) {
            self->*Field = Arg<typename MP::Type>::Read(L, 2);
            return 0;
        });
    });
}
// Property through member functions: Var<&Foo::GetX, &Foo::SetX>.
template <auto Get>
int PropertyGetter(lua_State* L) {
    using Tr = FnTraits<decltype(Get)>;
    return Protect(L, [L] {
        return Detail::WithSelf<typename Tr::Class>(L, 2, [L](typename Tr::Class* self) {
            PushResult<typename Tr::Ret>(L, std::invoke(Get, self));
            return 1;
        });
    });
}
template <auto Set>
int PropertySetter(lua_State* L) {
    using Tr = FnTraits<decltype(Set)>;
    using P = std::tuple_element_t<0, typename Tr::Args>;
    return Protect(L, [L] {
        ArgNameScope name(Detail::NameAt(L, 3));
        return Detail::WithSelf<typename Tr::Class>(L, 3, [L](typename Tr::Class* self) {
            auto v = Arg<P>::Read(L, 2);
            std::invoke(Set, self, Arg<P>::Pass(v));
            return 0;
        });
    });
}
// Static variable: Var<&variable> or Var<&GetX, &SetX> with free functions.
template <auto Var>
int StaticGetter(lua_State* L) {
    return Protect(L, [L] {
        if constexpr (std::is_function_v<std::remove_pointer_t<decltype(Var)>>) {
            using Tr = FnTraits<decltype(Var)>;
            PushResult<typename Tr::Ret>(L, Var());
        } else {
            PushResult<decltype(*Var)>(L, *Var);
        }
        return 1;
    });
}
template <auto Var>
int StaticSetter(lua_State* L) {
    return Protect(L, [L] {
        ArgNameScope name(Detail::NameAt(L, 3));
        if constexpr (std::is_function_v<std::remove_pointer_t<decltype(Var)>>) {
            using P = std::tuple_element_t<0, typename FnTraits<decltype(Var)>::Args>;
            auto v = Arg<P>::Read(L, 2);
            Var(Arg<P>::Pass(v));
        } else {
            using T = std::remove_reference_t<decltype(*Var)>;
            *Var = Arg<T>::Read(L, 2);
        }
        return 0;
    });
}

// The getter and setter glue of a variable, picked from what Get and Set are.
template <auto Get>
constexpr lua_CFunction GetterOf() {
    using G = decltype(Get);
    if constexpr (std::is_null_pointer_v<G>)
        return nullptr;
    else if constexpr (std::is_member_object_pointer_v<G>)
        return &FieldGetter<Get>;
    else if constexpr (std::is_member_function_pointer_v<G>)
        return &PropertyGetter<Get>;
    else
        return &StaticGetter<Get>;
}
template <auto Set>
constexpr lua_CFunction SetterOf() {
    using S = decltype(Set);
    if constexpr (std::is_null_pointer_v<S>)
        return nullptr;
    else if constexpr (std::is_member_object_pointer_v<S>)
        return &FieldSetter<Set>;
    else if constexpr (std::is_member_function_pointer_v<S>)
        return &PropertySetter<Set>;
    else
        return &StaticSetter<Set>;
}
// A field or static variable gets a setter unless it is const.
template <auto Get>
constexpr bool kWritable = [] {
    using G = decltype(Get);
    if constexpr (std::is_member_object_pointer_v<G>)
        return !std::is_const_v<typename Detail::MemberPtr<G>::Type>;
    else if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>)
        return !std::is_const_v<std::remove_pointer_t<G>>;
    else
        return false;
}();

}  // namespace Engine::Binding
