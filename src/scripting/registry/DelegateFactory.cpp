/*
 * Gives Lua callback handles their metatable and keeps the weak record that lets one script
 * function convert to one shared delegate. Operators on a handle land in the Box functions, which
 * validate the userdata and dispatch through its ops table to code typed by signature. New handles
 * are built in two steps, NewBox then AttachBox, with the caller storing the callback in between.
 * Register must run before conversions: it sets the flag they test, notes the script thread and
 * prunes the record that KeyAt and KeyOf index.
 */
#include "scripting/registry/DelegateFactory.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unordered_set>

#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace CallbackTypeIds {
// The final true sets `listed`, which IsRegistered requires; a CallbackType built elsewhere
// defaults to false and is refused even after Register.
#define TESSEL_DEFINE_CALLBACK_TYPE(Id, Module, Name, Sig) \
    const CallbackType Id{Module, Name, &typeid(Sig), true};
TESSEL_CALLBACK_TYPES(TESSEL_DEFINE_CALLBACK_TYPE)
#undef TESSEL_DEFINE_CALLBACK_TYPE
}  // namespace CallbackTypeIds

namespace {

std::unordered_set<const CallbackType*>& Table() {
    static std::unordered_set<const CallbackType*> table;
    return table;
}

// Only the address matters: it is the registry key of the metatable, so no string key can clash
// with it.
const char kCallbackMeta = 0;

int BoxGc(lua_State* L) {
    // Destroy clears `live` and `magic`, so a second finaliser run gets null here and does
    // nothing.
    if (CallbackBox* box = ToCallbackBox(L, 1)) {
        Engine::Binding::FinalizerScope finalizing;
        if (box->calls > 0)
            box->doomed = true;  // called by hand from inside its own call
        else
            box->Destroy();
    }
    return 0;
}

// Two handles are equal when they hold one script delegate with one entry (or
// are the same handle).
int BoxEq(lua_State* L) {
    CallbackBox* a = ToCallbackBox(L, 1);
    CallbackBox* b = ToCallbackBox(L, 2);
    bool equal = a && b && a == b;
    if (a && b && !equal) {
        bool aSelf = false, bSelf = false;
        // Native and multicast callbacks have no target, so two separate handles of them compare
        // unequal even when their contents match.
        const ScriptDelegateBase* target = a->ops->target(a->storage, aSelf);
        equal = target && target == b->ops->target(b->storage, bSelf) && aSelf == bSelf;
    }
    lua_pushboolean(L, equal);
    return 1;
}

// `+` and `-` of callback handles: the first operand that is a handle decides the type.
template <bool Subtract>
int BoxArith(lua_State* L) {
    // For `f + handle` this gives 2. When neither operand is a live handle it is also 2, and the
    // null check below raises the error.
    const int boxIdx = ToCallbackBox(L, 1) ? 1 : 2;
    const CallbackBox* box = ToCallbackBox(L, boxIdx);
    if (!box)
        return luaL_error(L, "attempt to perform arithmetic on a callback that has been released");
    return Engine::Binding::Protect(L, [&] { return box->ops->arith(L, Subtract, boxIdx); });
}

int BoxCall(lua_State* L) {
    const CallbackBox* box = ToCallbackBox(L, 1);
    if (!box)
        return luaL_error(L, "attempt to call a callback that has been released");
    return Engine::Binding::Protect(L, [&] { return box->ops->invoke(L); });
}

int BoxToString(lua_State* L) {
    const CallbackBox* box = ToCallbackBox(L, 1);
    // A released handle yields nil here instead of raising an error as calls and arithmetic do.
    if (!box) {
        lua_pushnil(L);
        return 1;
    }
    const std::string text = box->type->FullName();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

}  // namespace

void DelegateFactory::PushMetatable(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kCallbackMeta));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 4);
    lua_pushcfunction(L, &BoxGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, &BoxEq);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, &BoxToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, &BoxCall);
    lua_setfield(L, -2, "__call");
    lua_pushcfunction(L, &BoxArith<false>);
    lua_setfield(L, -2, "__add");
    lua_pushcfunction(L, &BoxArith<true>);
    lua_setfield(L, -2, "__sub");
    // Makes getmetatable return this string and setmetatable fail, so ordinary script code cannot
    // swap the finaliser.
    lua_pushstring(L, "callback");
    lua_setfield(L, -2, "__metatable");
    lua_pushlightuserdata(L, const_cast<char*>(&kCallbackMeta));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

bool IsReleasedCallbackHandle(lua_State* L, int idx) {
    // The pushes below would shift a relative index, so it is made absolute: with three values on
    // the stack, -1 becomes 3. Pseudo-indices stay as they are.
    if (idx < 0 && idx > LUA_REGISTRYINDEX)
        idx = lua_gettop(L) + idx + 1;
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(CallbackBox) ||
        !lua_getmetatable(L, idx))
        return false;
    lua_pushlightuserdata(L, const_cast<char*>(&kCallbackMeta));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // Destroy wipes the magic, so a released box is recognised by its metatable instead.
    const bool handle = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return handle && !static_cast<const CallbackBox*>(lua_touserdata(L, idx))->live;
}

CallbackBox* ToCallbackBox(lua_State* L, int idx) {
    // The size is tested before the cast so that `magic` is not read from a smaller block.
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(CallbackBox))
        return nullptr;
    auto* box = static_cast<CallbackBox*>(lua_touserdata(L, idx));
    return box->magic == CallbackBox::kMagic && box->live ? box : nullptr;
}

std::thread::id ScriptThread::id = std::this_thread::get_id();
bool ScriptThread::Refuse() {
    Engine::Logger::Instance().Error("a script callback was fired off the main thread and did not run");
    return false;
}

void DelegateFactory::Register() {
    // Replaces the id taken during static initialisation, so Register has to be called on the
    // thread that runs scripts.
    ScriptThread::id = std::this_thread::get_id();
    auto& table = Table();
    table.clear();
#define TESSEL_REGISTER_CALLBACK_TYPE(Id, Module, Name, Sig) table.insert(&CallbackTypeIds::Id);
    TESSEL_CALLBACK_TYPES(TESSEL_REGISTER_CALLBACK_TYPE)
#undef TESSEL_REGISTER_CALLBACK_TYPE
    registered_ = true;
    // Delegates of closed states and dead ones leave the record.
    auto& records = Records();
    for (auto it = records.begin(); it != records.end();) {
        auto target = it->second.lock();
        it = target && target->IsLive() ? std::next(it) : records.erase(it);
    }
}

size_t DelegateFactory::RegisteredCount() {
    return Table().size();
}

void DelegateFactory::ThrowNotRegistered(const CallbackType& type) {
    throw Engine::Binding::ScriptError("Delegate " + type.FullName() + " not register");
}

DelegateFactory::RecordMap& DelegateFactory::Records() {
    static RecordMap records;
    return records;
}

DelegateFactory::RecordKey DelegateFactory::KeyAt(lua_State* L, int funcIdx, int selfIdx, bool withSelf,
                                                  const void* signature) {
    // `withSelf` is kept apart from the pointer because a constructor call `(f, nil)` has a null
    // self yet must not share the delegate of `(f)`.
    return {lua_topointer(L, LUA_REGISTRYINDEX), lua_topointer(L, funcIdx),
            selfIdx ? lua_topointer(L, selfIdx) : nullptr, withSelf, signature};
}

DelegateFactory::RecordKey DelegateFactory::KeyOf(const ScriptFunction& func, const ScriptTable& self,
                                                  bool withSelf, const void* signature) {
    lua_State* L = func.State();
    lua_checkstack(L, 2);
    func.Push(L);
    // A dead table is pushed as nil, which keeps the pop at two values and becomes index 0,
    // meaning no table, in the key.
    if (self.IsAlive())
        self.Push(L);
    else
        lua_pushnil(L);
    const RecordKey key = KeyAt(L, -2, lua_istable(L, -1) ? -1 : 0, withSelf, signature);
    lua_pop(L, 2);
    return key;
}

void DelegateFactory::SweepRecords() {
    static size_t sweepAt = 64;
    auto& records = Records();
    if (records.size() < sweepAt)
        return;
    for (auto it = records.begin(); it != records.end();) {
        auto target = it->second.lock();
        it = target && target->IsLive() ? std::next(it) : records.erase(it);
    }
    // With 100 entries left the next sweep waits for 200; with 20 left it waits for 64. Scanning
    // cost thus stays proportional to the entries added.
    sweepAt = std::max<size_t>(64, records.size() * 2);
}

size_t DelegateFactory::RecordedCount() {
    size_t live = 0;
    // Counts without erasing, so RecordSize may report more.
    for (const auto& [key, weak] : Records()) {
        auto target = weak.lock();
        live += target && target->IsLive() ? 1 : 0;
    }
    return live;
}

bool DelegateFactory::Check(lua_State* L, int idx, const CallbackType& type) {
    if (lua_isnil(L, idx) || IsReleasedCallbackHandle(L, idx))
        return true;
    const CallbackBox* box = ToCallbackBox(L, idx);
    // Types are compared by address, so two that share a signature remain distinct. A bare
    // function fails here although ToCallback converts one.
    return box && box->type == &type;
}

// The metatable goes first: once the box holds its callback nothing may fail
// before the finaliser is attached.
CallbackBox* DelegateFactory::NewBox(lua_State* L, int metatable) {
    if (metatable != 0 && lua_istable(L, metatable))
        lua_pushvalue(L, metatable);
    else
        PushMetatable(L);
    // The box starts with `live` false and no metatable, so it can be collected before it is
    // filled without the finaliser touching empty storage.
    return new (lua_newuserdata(L, sizeof(CallbackBox))) CallbackBox();
}

void DelegateFactory::AttachBox(lua_State* L) {
    // The stack holds metatable then box; swapping them lets lua_setmetatable pop the metatable
    // and leave the box on top.
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

}  // namespace TesselFrameWork
