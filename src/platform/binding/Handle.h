// The userdata behind every object handle, value handle and enumeration value.
//
// Object handles are interned: one handle per live C++ object per state (a
// weak table maps the object's address to its handle), so `==` on two handles
// of one object holds without a metamethod. A handle carries the class of the
// object's actual type (for polymorphic types) and keeps the object alive while
// it exists: through the object's shared ownership when it has one (pushed as
// shared_ptr, or an enable_shared_from_this object); framework-owned objects
// without shared ownership (singletons, members of the root) are only pointed to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <lua.hpp>

#include "platform/binding/ClassInfo.h"

namespace Engine::Binding {

enum class HandleKind : uint8_t { Object, Value, Enum };

struct Handle {
    static constexpr uint64_t kMagic = 0x7e55e1b1d1a9d1e5ull;

    uint64_t magic = kMagic;
    ClassInfo* cls = nullptr;
    void* ptr = nullptr;  // as `cls`: the object, the inline value; null for enums and once released
    const void* identity = nullptr;  // the interning key: the complete object's address
    // Engine objects: whether the object is still alive (not destroyed).
    bool (*alive)(const void* object) = nullptr;
    const void* aliveArg = nullptr;
    void (*destroyValue)(void* value) = nullptr;
    std::shared_ptr<void> owner;
    int64_t enumValue = 0;
    HandleKind kind = HandleKind::Object;
    // Lent for one call (LentForOneCall): once released, errors name it as gone.
    bool lent = false;
};

// The handle at idx, or null when the value there is not one of ours.
inline Handle* ToHandle(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) < sizeof(Handle))
        return nullptr;
    auto* h = static_cast<Handle*>(lua_touserdata(L, idx));
    return h->magic == Handle::kMagic ? h : nullptr;
}

// A live object: not released, and not destroyed when it is an engine object.
inline bool IsLive(const Handle* h) {
    return h && h->ptr && (!h->alive || h->alive(h->aliveArg));
}

// h's object as a pointer of the class with `key`, walking the registered base
// chain (and storing the cast in h's class when every step on it is fixed);
// `catchAs` (may be null) is the last resort for bases outside the chain
// (interfaces). Null when the object is not of that class.
using CatchFn = void* (*)(void (*thrower)(void*), void* object);
void* CastHandle(const Handle* h, const void* key, CatchFn catchAs);

// A cast to `key` that h's class stored, or false when it has none.
inline bool StoredUpcast(const Handle* h, const void* key, void*& out) {
    const ClassInfo* c = h->cls;
    for (int i = 0; i < c->upcastCount; ++i) {
        if (c->upcasts[i].key == key) {
            out = h->ptr ? reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(h->ptr) +
                                                   static_cast<std::uintptr_t>(c->upcasts[i].offset))
                         : nullptr;
            return true;
        }
    }
    return false;
}

template <class T>
void* CatchAs(void (*thrower)(void*), void* object) {
    try {
        thrower(object);
    } catch (T* p) {
        return const_cast<void*>(static_cast<const void*>(p));
    } catch (...) {
    }
    return nullptr;
}

template <class T>
T* HandleAs(const Handle* h) {
    if (h->cls->key == KeyOf<T>())
        return static_cast<T*>(h->ptr);
    if constexpr (std::is_class_v<T>)
        return static_cast<T*>(CastHandle(h, KeyOf<T>(), &CatchAs<T>));
    else
        return static_cast<T*>(CastHandle(h, KeyOf<T>(), nullptr));
}

}  // namespace Engine::Binding
