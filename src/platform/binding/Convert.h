// Conversions between script values and C++ values, one specialisation of
// Convert<T> per parameter kind:
//
//   Test(L, idx)   the overload type test (no errors);
//   Check(L, idx)  the strict read: the value, or the argument error for idx;
//   Push(L, v)     pushes exactly one value.
//
// The lenient read after a passed test is Check itself (it cannot fail then).
// Integers truncate toward zero and wrap to their width; floats narrow; bool
// takes booleans only; texts take strings, numbers and nil (null); objects take
// nil or a handle of the class or a derived class; enumerations take their own
// values only. Results of callbacks convert differently (CallbackResult, Call.h).
// Add a specialisation beside a type to give it a script form.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <lua.hpp>

#include "platform/binding/ClassInfo.h"
#include "platform/binding/EngineTypes.h"
#include "platform/binding/Errors.h"
#include "platform/binding/Handle.h"
#include "platform/binding/Lifetime.h"
#include "platform/binding/Reference.h"
#include "platform/binding/Values.h"

// Engine records of the UI layer that travel as values (below).
namespace Engine {
struct RectOffset;
struct UIVertex;
}  // namespace Engine

namespace Engine::Binding {

template <class T, class Enable = void>
struct Convert;  // no script form for this type

// ---- Numbers with a defined result for every input ---------------------------
namespace Numeric {
// Toward zero, to int64 (beyond its range: its limits; NaN: 0).
inline int64_t TruncateToInt64(double v) {
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}
// The parameter conversion: toward zero, then wrapped to T's width.
template <class T>
T TruncateWrap(double v) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
        if (v >= 18446744073709551615.0)
            return std::numeric_limits<T>::max();
        if (v >= 9223372036854775807.0)
            return static_cast<T>(std::trunc(v));
    }
    return static_cast<T>(static_cast<uint64_t>(TruncateToInt64(v)));
}
// The callback-result conversion: toward zero, saturated at T's limits, NaN 0.
template <class T>
T TruncateSaturate(double v) {
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (t <= static_cast<double>(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    return static_cast<T>(t);
}
// Narrowing to float without undefined behaviour: out of range gives infinity.
inline float NarrowToFloat(double v) {
    if (v > static_cast<double>(std::numeric_limits<float>::max()))
        return std::isinf(v) || v > 3.4028235677973366e38 ? std::numeric_limits<float>::infinity()
                                                          : std::numeric_limits<float>::max();
    if (v < -static_cast<double>(std::numeric_limits<float>::max()))
        return std::isinf(v) || v < -3.4028235677973366e38 ? -std::numeric_limits<float>::infinity()
                                                           : -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}
}  // namespace Numeric

// ---- Objects, values and enumerations (Objects.cpp) -----------------------------
struct ObjectPush {
    const std::type_info* staticType;
    const std::type_info* dynamicType;
    void* staticPtr;
    void* completePtr;  // the complete object (dynamic type's pointer)
    std::shared_ptr<void> owner;
    bool (*alive)(const void*) = nullptr;
    // Throws the static pointer, so a class no binder registered still reads as
    // any of its bases.
    void (*throwAs)(void*) = nullptr;
    bool lent = false;  // lent for one call (LentForOneCall)
    bool made = false;  // set by the push: a new handle was made (none was interned)
};
void PushObjectHandle(lua_State* L, ObjectPush& push);
// Releases the handle interned for `identity` (a complete object's address), so
// it reads as gone, and forgets it; nothing when there is none. Never raises.
void ReleaseObjectHandle(lua_State* L, const void* identity);
void* NewValueHandle(lua_State* L, const std::type_info& type, size_t size, size_t align,
                     void (*destroy)(void*));
void PushEnumValue(lua_State* L, const std::type_info& type, int64_t value);
// The full name of a registered type for messages (its C++ name when unknown).
std::string ExpectedName(lua_State* L, const std::type_info& type);

namespace Detail {
// What a push of q records: its static and actual class, its complete object,
// what keeps it alive and how it tells that it was destroyed.
template <class U>
ObjectPush MakeObjectPush(U* q, std::shared_ptr<void> owner) {
    ObjectPush push{&typeid(U), &typeid(U), q, q, std::move(owner)};
    if constexpr (std::is_polymorphic_v<U>) {
        push.dynamicType = &typeid(*q);
        push.completePtr = dynamic_cast<void*>(q);
    }
    if (!push.owner)
        push.owner = SharedOwnerOf(q);
    if constexpr (ObjectLifetime<U>::kEngineObject)
        push.alive = [](const void* o) { return ObjectLifetime<U>::Alive(static_cast<const U*>(o)); };
    if constexpr (std::is_class_v<U>)
        push.throwAs = [](void* o) { throw static_cast<U*>(o); };
    return push;
}
}  // namespace Detail

// Pushes an object handle of p's actual class (nil for null, and for destroyed
// engine objects unless the declared class is sealed). `owner` keeps it alive.
template <class T>
void PushObject(lua_State* L, T* p, std::shared_ptr<void> owner = {}) {
    using U = std::remove_cv_t<T>;
    if (!p) {
        lua_pushnil(L);
        return;
    }
    if constexpr (!kPushWhenDestroyed<U>) {
        if (!ObjectLifetime<U>::Alive(p)) {
            lua_pushnil(L);
            return;
        }
    }
    ObjectPush push = Detail::MakeObjectPush<U>(const_cast<U*>(p), std::move(owner));
    PushObjectHandle(L, push);
}

// Pushes an object lent for one call (LentForOneCall); returns its identity
// when this push made its handle (the caller releases it with
// ReleaseObjectHandle once the call is over), null when the object had a live
// handle already or is null.
template <class T>
const void* PushLentObject(lua_State* L, T* p) {
    using U = std::remove_cv_t<T>;
    if (!p) {
        lua_pushnil(L);
        return nullptr;
    }
    ObjectPush push = Detail::MakeObjectPush<U>(const_cast<U*>(p), {});
    push.lent = true;
    PushObjectHandle(L, push);
    return push.made ? push.completePtr : nullptr;
}

// As PushObject, but nil for every destroyed engine object, sealed classes
// included (how callbacks pass engine objects to scripts).
template <class T>
void PushLiveObject(lua_State* L, T* p, std::shared_ptr<void> owner = {}) {
    using U = std::remove_cv_t<T>;
    if constexpr (ObjectLifetime<U>::kEngineObject) {
        if (p && !ObjectLifetime<U>::Alive(p)) {
            lua_pushnil(L);
            return;
        }
    }
    PushObject<U>(L, const_cast<U*>(p), std::move(owner));
}

// The object at idx as a T: null for nil, `ok` false for anything else that is
// not a handle of T or a derived class.
template <class T>
T* ReadObject(lua_State* L, int idx, bool& ok) {
    ok = true;
    if (lua_isnil(L, idx))
        return nullptr;
    Handle* h = ToHandle(L, idx);
    if (!h || h->kind == HandleKind::Enum) {
        ok = false;
        return nullptr;
    }
    if (!h->ptr)
        return nullptr;  // released
    T* p = HandleAs<T>(h);
    ok = p != nullptr;
    return p;
}

// Whether T travels as a value handle (a copy) rather than as an object handle
// when taken by reference. Types taken by value always do.
template <class T>
struct IsValueType : std::false_type {};

// The engine's small records that scripts hold as copies, declared beside the
// trait so that every file converting them sees the same answer.
#ifdef TESSEL_BINDING_HAS_ENGINE_MATH
template <>
struct IsValueType<Engine::Color32> : std::true_type {};
#endif
template <>
struct IsValueType<Engine::RectOffset> : std::true_type {};
template <>
struct IsValueType<Engine::UIVertex> : std::true_type {};

template <class T>
void PushValue(lua_State* L, const T& v) {
    void* storage =
        NewValueHandle(L, typeid(T), sizeof(T), alignof(T), [](void* p) { static_cast<T*>(p)->~T(); });
    new (storage) T(v);
}

// ---- Specialisations ------------------------------------------------------------
template <>
struct Convert<bool> {
    static bool Test(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
    static bool Check(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TBOOLEAN)
            ThrowArgError(L, idx, "boolean");
        return lua_toboolean(L, idx) != 0;
    }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
};

template <class T>
inline constexpr bool kIsInt64Value = std::is_integral_v<T>&& std::is_signed_v<T> && sizeof(T) == 8;

template <class T>
struct Convert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !kIsInt64Value<T>>> {
    static bool Test(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Check(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) {
            if constexpr (sizeof(T) == 8) {  // unsigned 64-bit: an int64 value also serves
                if (IsInt64(L, idx))
                    return static_cast<T>(ToInt64(L, idx));
            }
            ThrowArgError(L, idx, "number");
        }
        return Numeric::TruncateWrap<T>(lua_tonumber(L, idx));
    }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <class T>
struct Convert<T, std::enable_if_t<kIsInt64Value<T>>> {
    static bool Test(lua_State* L, int idx) { return IsInt64(L, idx); }
    static T Check(lua_State* L, int idx) {
        if (!IsInt64(L, idx))
            ThrowArgError(L, idx, "int64");
        return static_cast<T>(ToInt64(L, idx));
    }
    static void Push(lua_State* L, T v) { PushInt64(L, static_cast<int64_t>(v)); }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Test(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Check(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER)
            ThrowArgError(L, idx, "number");
        if constexpr (std::is_same_v<T, float>)
            return Numeric::NarrowToFloat(lua_tonumber(L, idx));
        else
            return static_cast<T>(lua_tonumber(L, idx));
    }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

namespace Detail {
// A string or number at idx as text without changing the stack slot.
inline std::string_view TextAt(lua_State* L, int idx) {
    size_t n = 0;
    if (lua_type(L, idx) == LUA_TSTRING) {
        const char* s = lua_tolstring(L, idx, &n);
        return {s, n};
    }
    return {};
}
std::string NumberText(lua_State* L, int idx);
}  // namespace Detail

template <>
struct Convert<std::string> {
    static bool Test(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        return t == LUA_TSTRING || t == LUA_TNIL;
    }
    static std::string Check(lua_State* L, int idx) {
        switch (lua_type(L, idx)) {
            case LUA_TSTRING:
                return std::string(Detail::TextAt(L, idx));
            case LUA_TNUMBER:
                return Detail::NumberText(L, idx);
            case LUA_TNIL:
                return {};
            default:
                ThrowArgError(L, idx, "string");
        }
    }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

// A text that tells null (nil) apart from "".
template <>
struct Convert<std::optional<std::string>> {
    static bool Test(lua_State* L, int idx) { return Convert<std::string>::Test(L, idx); }
    static std::optional<std::string> Check(lua_State* L, int idx) {
        if (lua_isnil(L, idx))
            return std::nullopt;
        return Convert<std::string>::Check(L, idx);
    }
    static void Push(lua_State* L, const std::optional<std::string>& v) {
        if (v)
            lua_pushlstring(L, v->data(), v->size());
        else
            lua_pushnil(L);
    }
};

template <>
struct Convert<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Convert<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
};

// Byte arrays: a script string (its raw bytes); pushed as a string.
template <>
struct Convert<std::vector<uint8_t>> {
    static bool Test(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        return t == LUA_TSTRING || t == LUA_TNIL;
    }
    static std::vector<uint8_t> Check(lua_State* L, int idx) {
        if (lua_isnil(L, idx))
            return {};
        if (lua_type(L, idx) != LUA_TSTRING)
            ThrowArgError(L, idx, "string");
        const std::string_view s = Detail::TextAt(L, idx);
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    static void Push(lua_State* L, const std::vector<uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
};

template <class E>
struct Convert<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Test(lua_State* L, int idx) {
        const Handle* h = ToHandle(L, idx);
        return h && h->kind == HandleKind::Enum && h->cls->key == KeyOf<E>();
    }
    static E Check(lua_State* L, int idx) {
        if (!Test(L, idx))
            ThrowArgError(L, idx, ExpectedName(L, typeid(E)));
        return static_cast<E>(ToHandle(L, idx)->enumValue);
    }
    static void Push(lua_State* L, E v) { PushEnumValue(L, typeid(E), static_cast<int64_t>(v)); }
};

template <class T>
struct Convert<T*, std::enable_if_t<std::is_class_v<T>>> {
    using U = std::remove_cv_t<T>;
    static bool Test(lua_State* L, int idx) {
        bool ok;
        ReadObject<U>(L, idx, ok);
        return ok;
    }
    static T* Check(lua_State* L, int idx) {
        bool ok;
        T* p = ReadObject<U>(L, idx, ok);
        if (!ok)
            ThrowArgError(L, idx, ExpectedName(L, typeid(U)));
        return p;
    }
    static void Push(lua_State* L, T* v) { PushObject<U>(L, const_cast<U*>(v)); }
};

template <class T>
struct Convert<std::shared_ptr<T>> {
    using U = std::remove_cv_t<T>;
    static bool Test(lua_State* L, int idx) { return Convert<U*>::Test(L, idx); }
    static std::shared_ptr<T> Check(lua_State* L, int idx) {
        T* p = Convert<U*>::Check(L, idx);
        if (!p)
            return {};
        const Handle* h = ToHandle(L, idx);
        return std::shared_ptr<T>(h->owner, p);  // shares the handle's ownership, if any
    }
    static void Push(lua_State* L, const std::shared_ptr<T>& v) {
        PushObject<U>(L, const_cast<U*>(v.get()), std::shared_ptr<void>(v, const_cast<U*>(v.get())));
    }
};

// Script references of one Lua type; nil reads as the empty reference.
template <class Ref, int LuaType>
struct ScriptRefConvert {
    static bool Test(lua_State* L, int idx) { return lua_type(L, idx) == LuaType || lua_isnil(L, idx); }
    static Ref Check(lua_State* L, int idx) {
        if (lua_isnil(L, idx))
            return {};
        if (lua_type(L, idx) != LuaType)
            ThrowArgError(L, idx, lua_typename(L, LuaType));
        return Ref::FromStack(L, idx);
    }
    static void Push(lua_State* L, const Ref& v) { v.Push(L); }
};
template <>
struct Convert<ScriptFunction> : ScriptRefConvert<ScriptFunction, LUA_TFUNCTION> {};
template <>
struct Convert<ScriptTable> : ScriptRefConvert<ScriptTable, LUA_TTABLE> {};

// Vector values: read by field, without a separate type test.
template <class T>
struct Convert<T, std::void_t<decltype(VectorTraits<T>::kKind)>> {
    using Tr = VectorTraits<T>;
    static bool Test(lua_State* L, int idx) { return lua_istable(L, idx); }
    static T Check(lua_State* L, int idx) {
        float c[4] = {0, 0, 0, 0};
        if (!ReadVector(L, idx, Tr::kKind, c))
            ThrowArgError(L, idx, VectorName(Tr::kKind));
        return Tr::FromArray(c);
    }
    static void Push(lua_State* L, const T& v) {
        float c[4] = {0, 0, 0, 0};
        Tr::ToArray(v, c);
        PushVector(L, Tr::kKind, c);
    }
};

// What remains of class types taken by value: value types, copied into and out
// of value handles.
template <class T>
struct IsSpecialValue : std::false_type {};

template <class T>
concept HasOwnConvert = requires {
    Convert<T>::Push;
};

// A script function travels as a callback, never as a value handle. Its
// conversion belongs to the layer that makes callbacks (the delegate factory);
// a file that converts one without seeing that conversion stops here instead
// of compiling a second, different conversion of the same type.
template <class T>
struct IsStdFunction : std::false_type {};
template <class Sig>
struct IsStdFunction<std::function<Sig>> : std::true_type {};

template <class T>
struct ValueConvert {
    static_assert(!IsStdFunction<T>::value,
                  "a script function is converted by the delegate factory: include its conversion "
                  "(scripting/registry/DelegateFactory.h)");
    static bool Test(lua_State* L, int idx) {
        const Handle* h = ToHandle(L, idx);
        return h && h->kind == HandleKind::Value && h->ptr && h->cls->key == KeyOf<T>();
    }
    static T& Ref(lua_State* L, int idx) {
        if (!Test(L, idx))
            ThrowArgError(L, idx, ExpectedName(L, typeid(T)));
        return *static_cast<T*>(ToHandle(L, idx)->ptr);
    }
    static T Check(lua_State* L, int idx) { return Ref(L, idx); }
    static void Push(lua_State* L, const T& v) { PushValue(L, v); }
};

// The conversion used for T: its own Convert when it has one, else (for class
// types) the value-handle conversion.
template <class T, class Enable = void>
struct ConvertFor {
    using type = ValueConvert<T>;
};
template <class T>
struct ConvertFor<T, std::void_t<decltype(&Convert<T>::Push)>> {
    using type = Convert<T>;
};
template <class T>
using ConvertOf = typename ConvertFor<std::remove_cv_t<T>>::type;

// nil or a T (a value type through its value handle).
template <class T>
struct Convert<std::optional<T>, std::enable_if_t<!std::is_same_v<T, std::string>>> {
    static bool Test(lua_State* L, int idx) { return lua_isnil(L, idx) || ConvertOf<T>::Test(L, idx); }
    static std::optional<T> Check(lua_State* L, int idx) {
        if (lua_isnil(L, idx))
            return std::nullopt;
        return ConvertOf<T>::Check(L, idx);
    }
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            ConvertOf<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
};

// Arrays: read from a script table used as a sequence from index 1, or from an
// array handle; pushed as an array handle (a copy): `a.Length`, `a[i]` from 0,
// `a[i] = v`, `#a`, and `a:ToTable()` for a sequence.
void PrepareArrayClass(lua_State* L, const std::type_info& type, lua_CFunction index, lua_CFunction newIndex,
                       lua_CFunction length);

namespace Detail {
template <class V>
V* ArrayAt(lua_State* L) {
    const Handle* h = ToHandle(L, 1);
    return h && h->ptr && h->cls->key == KeyOf<V>() ? static_cast<V*>(h->ptr) : nullptr;
}
template <class T>
int ArrayToTable(lua_State* L) {
    return Protect(L, [L] {
        auto* v = ArrayAt<std::vector<T>>(L);
        if (!v)
            ThrowArgError(L, 1, "System.Array");
        lua_createtable(L, static_cast<int>(v->size()), 0);
        for (size_t i = 0; i < v->size(); ++i) {
            ConvertOf<T>::Push(L, (*v)[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return 1;
    });
}
template <class T>
int ArrayIndex(lua_State* L) {
    return Protect(L, [L] {
        auto* v = ArrayAt<std::vector<T>>(L);
        if (!v)
            ThrowArgError(L, 1, "System.Array");
        if (lua_type(L, 2) == LUA_TNUMBER) {
            const double i = lua_tonumber(L, 2);
            if (!(i >= 0 && i < static_cast<double>(v->size())))
                throw ScriptError("array index " + Detail::NumberText(L, 2) + " out of range");
            ConvertOf<T>::Push(L, (*v)[static_cast<size_t>(i)]);
        } else if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "Length") == 0) {
            lua_pushnumber(L, static_cast<lua_Number>(v->size()));
        } else if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "ToTable") == 0) {
            lua_pushcfunction(L, &ArrayToTable<T>);
        } else {
            lua_pushnil(L);
        }
        return 1;
    });
}
template <class T>
int ArrayNewIndex(lua_State* L) {
    return Protect(L, [L] {
        auto* v = ArrayAt<std::vector<T>>(L);
        if (!v)
            ThrowArgError(L, 1, "System.Array");
        const double i = lua_type(L, 2) == LUA_TNUMBER ? lua_tonumber(L, 2) : -1;
        if (!(i >= 0 && i < static_cast<double>(v->size())))
            throw ScriptError("array index " + Detail::NumberText(L, 2) + " out of range");
        (*v)[static_cast<size_t>(i)] = ConvertOf<T>::Check(L, 3);
        return 0;
    });
}
template <class T>
int ArrayLength(lua_State* L) {
    auto* v = ArrayAt<std::vector<T>>(L);
    lua_pushnumber(L, v ? static_cast<lua_Number>(v->size()) : 0);
    return 1;
}
}  // namespace Detail

template <class T>
struct Convert<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    using V = std::vector<T>;
    static bool IsArray(lua_State* L, int idx) {
        const Handle* h = ToHandle(L, idx);
        return h && h->ptr && h->kind == HandleKind::Value && h->cls->key == KeyOf<V>();
    }
    static bool Test(lua_State* L, int idx) {
        return lua_istable(L, idx) || lua_isnil(L, idx) || IsArray(L, idx);
    }
    static V Check(lua_State* L, int idx) {
        V out;
        if (lua_isnil(L, idx))
            return out;
        if (IsArray(L, idx))
            return *static_cast<const V*>(ToHandle(L, idx)->ptr);
        if (!lua_istable(L, idx))
            ThrowArgError(L, idx, "table");
        const int abs = idx > 0 ? idx : lua_gettop(L) + idx + 1;
        const size_t n = lua_objlen(L, abs);
        out.reserve(n);
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, abs, static_cast<int>(i));
            struct Pop {
                lua_State* L;
                ~Pop() { lua_pop(L, 1); }
            } pop{L};
            out.push_back(ConvertOf<T>::Check(L, lua_gettop(L)));
        }
        return out;
    }
    static void Push(lua_State* L, const V& v) {
        PrepareArrayClass(L, typeid(V), &Detail::ArrayIndex<T>, &Detail::ArrayNewIndex<T>,
                          &Detail::ArrayLength<T>);
        PushValue(L, v);
    }
};

// Pushes any value with its conversion.
template <class T>
void Push(lua_State* L, const T& v) {
    ConvertOf<T>::Push(L, v);
}
inline void Push(lua_State* L, const char* v) {
    Convert<const char*>::Push(L, v);
}
template <class T>
void Push(lua_State* L, T* v) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, char>)
        Convert<const char*>::Push(L, v);
    else
        PushObject<std::remove_cv_t<T>>(L, const_cast<std::remove_cv_t<T>*>(v));
}

#ifdef TESSEL_BINDING_HAS_ENGINE_OBJECT
// A stored reference to a scene object or component (Engine::Ref) as scripts
// see it: the object's handle while it is alive, nil once it is gone; assigning
// takes a handle of the class (or nil).
template <class T>
struct Convert<Engine::Ref<T>> {
    static bool Test(lua_State* L, int idx) { return Convert<T*>::Test(L, idx); }
    static Engine::Ref<T> Check(lua_State* L, int idx) { return Engine::Ref<T>(Convert<T*>::Check(L, idx)); }
    static void Push(lua_State* L, const Engine::Ref<T>& ref) { PushObject<T>(L, ref.Get()); }
};
#endif

}  // namespace Engine::Binding
