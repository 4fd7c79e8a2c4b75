// What the runtime knows of one bound type in one script state: its tables,
// its registered base and how a pointer of it becomes a pointer of that base.
//
// A class registered before its base gets a placeholder record for the base
// (tables made empty, `registered` false) that the base's own registration
// fills later; lookups walk the base chain, and what served a name (the class
// table that holds it, or its getter) is remembered by the class until members
// change. A cast to a base further up is found by walking the chain once and
// then remembered as one pointer adjustment, until a base changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <lua.hpp>

namespace Engine::Binding {

enum class ClassKind : uint8_t { Class, Value, Enum, StaticLibrary };

// One key per C++ type, the same in every state: its type_info's address
// (the program is linked statically, so each type has one). typeid of a
// polymorphic object gives the key of its actual class.
template <class T>
const void* KeyOf() {
    return &typeid(T);
}
inline const void* KeyOf(const std::type_info& type) {
    return &type;
}

struct ClassInfo {
    const void* key = nullptr;
    const std::type_info* type = nullptr;
    ClassKind kind = ClassKind::Class;
    bool registered = false;
    // Derives from the engine's object base: handles compare with the engine's
    // equality and destroyed objects read as gone.
    bool engineObject = false;
    std::string name;      // script name in its module
    std::string fullName;  // namespace-qualified name, used in messages

    ClassInfo* base = nullptr;
    // Pointer of this class -> pointer of `base`.
    void* (*toBase)(void*) = nullptr;
    // `toBase` moves every pointer by the same amount (no virtual base on the
    // way), so a chain of such steps is one fixed adjustment.
    bool fixedToBase = false;
    // Casts to ancestors (registered bases further up the chain) found before:
    // the ancestor's key and how far the pointer moves. Stored by the first
    // cast through a chain of fixed steps (CastHandle); emptied whenever any
    // class's base changes (Runtime::BasesChanged).
    struct Upcast {
        const void* key = nullptr;
        std::ptrdiff_t offset = 0;
    };
    static constexpr int kUpcasts = 4;
    Upcast upcasts[kUpcasts] = {};
    int upcastCount = 0;
    // Throws the pointer as this class's pointer type (reads as an unrelated
    // registered base, such as an interface, catch it).
    void (*throwAs)(void*) = nullptr;
    // Registered classes: catches a pointer thrown by `throwAs` as this class's
    // pointer (null when the thrown object is not one of this class).
    void* (*catchAs)(void (*thrower)(void*), void* object) = nullptr;
    // Classes no binder registered: their nearest registered base was looked
    // for when the registrations counted this many (0: not yet). It becomes
    // `base`, so their objects show that base's members.
    uint64_t basesFoundAt = 0;
    // Text form of an object of this class (null: the class's full name).
    std::string (*toText)(void* object, const ClassInfo& cls) = nullptr;

    // Registry references of the script-side tables.
    int classTable = LUA_NOREF;                              // methods, "New", nested modules
    int metatable = LUA_NOREF;                               // metatable of handles of this class
    int getters = LUA_NOREF;                                 // name -> getter glue
    int setters = LUA_NOREF;                                 // name -> setter glue
    int constants = LUA_NOREF;                               // name -> number
    int enumValues = LUA_NOREF;                              // enumerations: integer -> interned value (weak)
    std::vector<std::pair<int64_t, std::string>> enumNames;  // enumerations: named values

    // Names found along the base chain: name -> the base that has it (a
    // registry table, dropped when the store's generation moves on).
    int inherited = LUA_NOREF;
    uint64_t inheritedGeneration = 0;
    uint64_t* generation = nullptr;
    // What served a name read through a handle, read by the handles' __index
    // before any C code runs: name -> the class table (this class's or a
    // base's) holding it, read live there, so a new value stored over it is
    // seen; name -> the getter found for it. Both are emptied whenever members
    // may have changed anywhere (Runtime::MembersChanged).
    int memberCache = LUA_NOREF;
    int getterCache = LUA_NOREF;
    // A name was remembered in either cache since they were last emptied
    // (only InstanceIndex writes them), so emptying them has work to do.
    bool cachesFilled = false;
};

}  // namespace Engine::Binding
