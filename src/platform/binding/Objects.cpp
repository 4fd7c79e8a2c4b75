// Handles: pushing, casting, collection, and the metamethods that reach a
// class's members through its tables and its base chain.
#include <cstring>
#include <new>

#include "platform/binding/Convert.h"
#include "platform/binding/Internal.h"
#include "platform/binding/Reference.h"
#include "platform/binding/Runtime.h"
#include "platform/text/TypeName.h"

namespace Engine::Binding {

void* CastHandle(const Handle* h, const void* key, CatchFn catchAs) {
    if (void* stored; StoredUpcast(h, key, stored))
        return stored;
    void* p = h->ptr;
    bool fixed = true;  // every step so far moves the pointer by a fixed amount
    for (const ClassInfo* c = h->cls; c; c = c->base) {
        if (c->key == key) {
            // A null pointer shows no offset; a chain with a virtual base has none.
            ClassInfo& own = *h->cls;
            if (fixed && h->ptr && c != h->cls && own.upcastCount < ClassInfo::kUpcasts)
                own.upcasts[own.upcastCount++] = {
                    key, static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(p) -
                                                     reinterpret_cast<std::uintptr_t>(h->ptr))};
            return p;
        }
        if (!c->toBase)
            break;
        fixed = fixed && c->fixedToBase;
        p = c->toBase(p);
    }
    if (catchAs && h->cls->throwAs && h->kind == HandleKind::Object)
        return catchAs(h->cls->throwAs, h->ptr);
    return nullptr;
}

namespace {
Handle* NewHandle(lua_State* L, size_t extra) {
    void* mem = lua_newuserdata(L, sizeof(Handle) + extra);
    return new (mem) Handle();
}
void SetClassMetatable(lua_State* L, const ClassInfo* cls) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
    lua_setmetatable(L, -2);
}
}  // namespace

void PushObjectHandle(lua_State* L, ObjectPush& push) {
    Runtime& rt = Runtime::Get(L);
    ClassInfo* cls = nullptr;
    void* ptr = push.staticPtr;
    if (push.dynamicType != push.staticType) {
        ClassInfo* dyn = rt.FindClass(KeyOf(*push.dynamicType));
        if (dyn && dyn->registered) {
            cls = dyn;
            ptr = push.completePtr;
        }
    }
    if (!cls) {
        cls = &rt.ClassFor(*push.staticType);
        if (!cls->throwAs)
            cls->throwAs = push.throwAs;
        if (!cls->registered)
            rt.FindRegisteredBase(*cls, ptr);
    }

    lua_pushlightuserdata(L, const_cast<char*>(&RegistryKeys::kHandles));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int handles = lua_gettop(L);
    lua_pushlightuserdata(L, push.completePtr);
    lua_rawget(L, handles);
    if (Handle* h = ToHandle(L, -1); h && h->ptr && h->cls == cls) {
        if (!h->owner && push.owner)
            h->owner = std::move(push.owner);
        lua_remove(L, handles);
        return;
    }
    lua_pop(L, 1);

    Handle* h = NewHandle(L, 0);
    h->cls = cls;
    h->ptr = ptr;
    h->identity = push.completePtr;
    h->alive = push.alive;
    h->aliveArg = push.staticPtr;
    h->owner = std::move(push.owner);
    h->kind = HandleKind::Object;
    h->lent = push.lent;
    push.made = true;
    SetClassMetatable(L, cls);
    lua_pushlightuserdata(L, push.completePtr);
    lua_pushvalue(L, -2);
    lua_rawset(L, handles);
    lua_remove(L, handles);
}

void ReleaseObjectHandle(lua_State* L, const void* identity) {
    // Reading and clearing an entry of the interning table neither allocates nor raises.
    if (!identity || !lua_checkstack(L, 3))
        return;
    lua_pushlightuserdata(L, const_cast<char*>(&RegistryKeys::kHandles));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, const_cast<void*>(identity));
    lua_rawget(L, -2);
    if (Handle* h = ToHandle(L, -1); h && h->kind == HandleKind::Object) {
        h->ptr = nullptr;
        h->alive = nullptr;
        h->aliveArg = nullptr;
        h->owner.reset();
        lua_pushlightuserdata(L, const_cast<void*>(identity));
        lua_pushnil(L);
        lua_rawset(L, -4);
    }
    lua_pop(L, 2);
}

void* NewValueHandle(lua_State* L, const std::type_info& type, size_t size, size_t align,
                     void (*destroy)(void*)) {
    ClassInfo& cls = Runtime::Get(L).ClassFor(type);
    Handle* h = NewHandle(L, size + align);
    auto raw = reinterpret_cast<uintptr_t>(h + 1);
    raw = (raw + align - 1) / align * align;
    h->cls = &cls;
    h->ptr = reinterpret_cast<void*>(raw);
    h->identity = h->ptr;
    h->kind = HandleKind::Value;
    // The value is constructed by the caller right after; destroy runs at collection.
    h->destroyValue = destroy;
    SetClassMetatable(L, &cls);
    return h->ptr;
}

void PushEnumValue(lua_State* L, const std::type_info& type, int64_t value) {
    ClassInfo* cls = Runtime::LookupClass(L, KeyOf(type));
    if (!cls)
        cls = &Runtime::Get(L).ClassFor(type);
    if (cls->enumValues == LUA_NOREF) {
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushstring(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        cls->enumValues = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->enumValues);
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    Handle* h = NewHandle(L, 0);
    h->cls = cls;
    h->kind = HandleKind::Enum;
    h->enumValue = value;
    SetClassMetatable(L, cls);
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

void PrepareArrayClass(lua_State* L, const std::type_info& type, lua_CFunction index, lua_CFunction newIndex,
                       lua_CFunction length) {
    Internal::PrepareBuiltinClass(L, type, "Array", "System.Array",
                                  {{"__index", index}, {"__newindex", newIndex}, {"__len", length}});
}

std::string ExpectedName(lua_State* L, const std::type_info& type) {
    if (ClassInfo* cls = Runtime::LookupClass(L, KeyOf(type)); cls && cls->registered)
        return cls->fullName;
    return DottedTypeName(type);
}

namespace Detail {
std::string NumberText(lua_State* L, int idx) {
    lua_pushvalue(L, idx);
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string text(s, n);
    lua_pop(L, 1);
    return text;
}
}  // namespace Detail

namespace Internal {

namespace {
// Finds `key` (at 2) in c's own tables: with `tables`, its class table and
// getters; always its constants. Pushes the class-table value (kFound), the
// getter (kGetter) or the constant (kConstant), or nothing (kNone).
enum Found { kNone, kFound, kGetter, kConstant };
// Pushes the entry of `key` (at 2) in the registry table `ref`.
void PushEntry(lua_State* L, int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}
Found FindOwn(lua_State* L, const ClassInfo* c, bool tables) {
    if (tables) {
        PushEntry(L, c->classTable);
        if (!lua_isnil(L, -1))
            return kFound;
        lua_pop(L, 1);
        PushEntry(L, c->getters);
        if (lua_tocfunction(L, -1))
            return kGetter;
        lua_pop(L, 1);
    }
    PushEntry(L, c->constants);
    if (!lua_isnil(L, -1))
        return kConstant;
    lua_pop(L, 1);
    return kNone;
}

// Completes a find: a value is the result; a getter runs with (object, key).
int Finish(lua_State* L, Found found) {
    if (found == kGetter) {
        lua_CFunction getter = lua_tocfunction(L, -1);
        lua_settop(L, 2);
        return getter(L);
    }
    return 1;
}

// What served a name: the class whose class table holds it, or the getter.
struct Served {
    const ClassInfo* table = nullptr;
    lua_CFunction getter = nullptr;
};

// Looks `key` (at 2) up in cls's constants (and own tables unless the caller
// has), then along its bases, remembering which base had it. Returns the
// results' count, -1 when not found; `served` (when given) tells what served it.
int Lookup(lua_State* L, ClassInfo* cls, bool skipOwnTables, Served* served = nullptr) {
    auto finish = [&](const ClassInfo* c, Found f) {
        if (served && f == kFound)
            served->table = c;
        if (served && f == kGetter)
            served->getter = lua_tocfunction(L, -1);
        return Finish(L, f);
    };
    if (Found f = FindOwn(L, cls, !skipOwnTables))
        return finish(cls, f);
    if (!cls->base)
        return -1;
    if (cls->inheritedGeneration != *cls->generation || cls->inherited == LUA_NOREF) {
        luaL_unref(L, LUA_REGISTRYINDEX, cls->inherited);
        lua_newtable(L);
        cls->inherited = luaL_ref(L, LUA_REGISTRYINDEX);
        cls->inheritedGeneration = *cls->generation;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->inherited);
    const int cache = lua_gettop(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, cache);
    const auto* owner = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (owner) {
        if (Found f = FindOwn(L, owner, true)) {
            lua_remove(L, cache);
            return finish(owner, f);
        }
    }
    for (const ClassInfo* c = cls->base; c; c = c->base) {
        if (Found f = FindOwn(L, c, true)) {
            lua_pushvalue(L, 2);
            lua_pushlightuserdata(L, const_cast<ClassInfo*>(c));
            lua_rawset(L, cache);
            lua_remove(L, cache);
            return finish(c, f);
        }
    }
    lua_pop(L, 1);
    return -1;
}

// Whether the chain of cls has `key` (at 2) in the table `which` of a class.
bool ChainHas(lua_State* L, const ClassInfo* cls, int ClassInfo::*which) {
    for (const ClassInfo* c = cls; c; c = c->base) {
        PushEntry(L, c->*which);
        const bool found = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (found)
            return true;
    }
    return false;
}

// Pushes a message; the text's storage is gone when the caller then raises.
void PushText(lua_State* L, const std::string& message) {
    lua_pushlstring(L, message.data(), message.size());
}

// After a missed read: a write-only variable is an error; anything else is nil.
int MissedRead(lua_State* L, const ClassInfo* cls) {
    if (lua_type(L, 2) == LUA_TSTRING && ChainHas(L, cls, &ClassInfo::setters)) {
        const char* name = lua_tostring(L, 2);
        PushText(L, Messages::WriteOnly(cls->fullName, name));
        return RaiseTopWithTrace(L);
    }
    lua_pushnil(L);
    return 1;
}

// Finds the setter of `key` (at 2) along the chain and calls it with (object,
// value, key); returns false when there is none.
bool CallSetter(lua_State* L, const ClassInfo* cls, int setterUpvalue) {
    lua_pushvalue(L, 2);
    lua_rawget(L, setterUpvalue);
    lua_CFunction setter = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    for (const ClassInfo* c = cls->base; !setter && c; c = c->base) {
        PushEntry(L, c->setters);
        setter = lua_tocfunction(L, -1);
        lua_pop(L, 1);
    }
    if (!setter)
        return false;
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    lua_remove(L, 2);  // (object, value, key)
    setter(L);
    return true;
}
}  // namespace

void PrepareBuiltinClass(lua_State* L, const std::type_info& type, const char* name, const char* fullName,
                         std::initializer_list<std::pair<const char*, lua_CFunction>> metamethods) {
    ClassInfo& info = Runtime::Get(L).ClassFor(type);
    if (info.registered)
        return;
    info.registered = true;
    info.kind = ClassKind::Value;
    info.name = name;
    info.fullName = fullName;
    lua_rawgeti(L, LUA_REGISTRYINDEX, info.metatable);
    for (const auto& [event, f] : metamethods) {
        lua_pushcfunction(L, f);
        lua_setfield(L, -2, event);
    }
    lua_pop(L, 1);
}

int InstanceIndex(lua_State* L) {
    // Reached from the handles' __index when neither of its caches serves the
    // key: the class's own tables, then the chain. What served it is
    // remembered (a getter's results are on top then; the key is still at 2).
    lua_settop(L, 2);
    auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    Served served;
    const int n = Lookup(L, cls, false, &served);
    if (served.table) {
        lua_pushvalue(L, 2);
        lua_rawgeti(L, LUA_REGISTRYINDEX, served.table->classTable);
        lua_rawset(L, lua_upvalueindex(2));
        cls->cachesFilled = true;
    } else if (served.getter) {
        lua_pushvalue(L, 2);
        lua_pushcfunction(L, served.getter);
        lua_rawset(L, lua_upvalueindex(3));
        cls->cachesFilled = true;
    }
    return n >= 0 ? n : MissedRead(L, cls);
}

int InstanceNewIndex(lua_State* L) {
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (CallSetter(L, cls, lua_upvalueindex(1)))
        return 0;
    const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    if (ChainHas(L, cls, &ClassInfo::getters) || ChainHas(L, cls, &ClassInfo::constants)) {
        PushText(L, Messages::ReadOnly(cls->fullName, name));
        return RaiseTopWithTrace(L);
    }
    PushText(L, Messages::UnknownMember(cls->fullName, name));
    return RaiseTopWithTrace(L);
}

int StaticIndex(lua_State* L) {
    auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_CFunction getter = lua_tocfunction(L, -1)) {
        lua_settop(L, 2);
        return getter(L);
    }
    lua_pop(L, 1);
    const int n = Lookup(L, cls, true);
    return n >= 0 ? n : MissedRead(L, cls);
}

int StaticNewIndex(lua_State* L) {
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (CallSetter(L, cls, lua_upvalueindex(1)))
        return 0;
    if (ChainHas(L, cls, &ClassInfo::getters) || ChainHas(L, cls, &ClassInfo::constants)) {
        const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
        PushText(L, Messages::ReadOnly(cls->fullName, name));
        return RaiseTopWithTrace(L);
    }
    lua_settop(L, 3);
    lua_rawset(L, 1);  // a new entry of the class table
    if (Runtime* runtime = Runtime::Of(L))
        runtime->MembersChanged();
    else
        ++*cls->generation;
    return 0;
}

int HandleGc(lua_State* L) {
    auto* h = static_cast<Handle*>(lua_touserdata(L, 1));
    if (!h || h->magic != Handle::kMagic)
        return 0;
    FinalizerScope finalizing;
    if (h->destroyValue && h->ptr)
        h->destroyValue(h->ptr);
    h->destroyValue = nullptr;
    h->ptr = nullptr;
    h->alive = nullptr;
    h->owner.reset();
    return 0;
}

int HandleToString(lua_State* L) {
    const Handle* h = ToHandle(L, 1);
    if (!h) {
        lua_pushnil(L);
        return 1;
    }
    std::string text;
    if (h->kind == HandleKind::Enum) {
        for (const auto& [value, name] : h->cls->enumNames)
            if (value == h->enumValue)
                text = name;
        if (text.empty())
            text = std::to_string(h->enumValue);
    } else if (h->ptr && h->cls->toText) {
        try {
            text = h->cls->toText(h->ptr, *h->cls);
        } catch (const std::exception& e) {
            text = e.what();
        }
    } else {
        text = h->cls->fullName;
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int EngineEq(lua_State* L) {
    if (lua_gettop(L) != 2) {
        PushText(L, Messages::CountError(lua_gettop(L)));
        return RaiseTopWithTrace(L);
    }
    const Handle* a = ToHandle(L, 1);
    const Handle* b = ToHandle(L, 2);
    for (const Handle* h : {a, b}) {
        if (h && !h->cls->engineObject) {
            PushText(L, "bad argument to '__eq' (engine object expected, got " + h->cls->fullName + ")");
            return RaiseTopWithTrace(L);
        }
    }
    const void* pa = a && a->kind == HandleKind::Object && IsLive(a) ? a->identity : nullptr;
    const void* pb = b && b->kind == HandleKind::Object && IsLive(b) ? b->identity : nullptr;
    lua_pushboolean(L, pa == pb ? 1 : 0);
    return 1;
}

}  // namespace Internal
}  // namespace Engine::Binding
