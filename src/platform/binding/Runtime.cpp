/*
 * Ties one Lua state to its C++ bindings: it sets up the registry entries, runs script code under
 * protection, keeps the stack of open modules and builds the record and tables of each bound
 * class. The constructor stores the runtime's address in the registry, where Of finds it from any
 * coroutine until Close removes it. Registration works on the module at the top of the stack, so
 * each BeginModule or BeginPreload needs its EndModule. Class records belong to a userdata in the
 * state and not to the runtime, so they outlast Close. Handles remember past lookups in per-class
 * caches, which MembersChanged empties whenever a registration could make them stale.
 */
#include "platform/binding/Runtime.h"

#include <cstring>
#include <string_view>

#include "platform/binding/Coroutines.h"
#include "platform/binding/Internal.h"
#include "platform/binding/Looper.h"
#include "platform/binding/Profiler.h"
#include "platform/binding/Recorder.h"
#include "platform/binding/Reference.h"
#include "platform/binding/Values.h"
#include "platform/lua/LuaState.h"
#include "platform/text/TypeName.h"

namespace Engine::Binding {

namespace RegistryKeys {
// The runtime and handle entries are keyed by the address of these objects, which differs although
// both hold zero.
const char kRuntime = 0;
const char kHandles = 0;
const char kInt64Meta = 0;
const char kVectorMeta[kVectorKinds] = {};
}  // namespace RegistryKeys

namespace {
// Pops the value on top of the stack and anchors it in the registry.
int NewRef(lua_State* L) {
    return luaL_ref(L, LUA_REGISTRYINDEX);
}
void PushRef(lua_State* L, int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}
// A new table with a metatable whose __mode is `mode`.
void NewWeakTable(lua_State* L, const char* mode) {
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
}
}  // namespace

Runtime::Runtime(lua_State* L, RuntimeOptions options)
    : L_(L), options_(std::move(options)), refs_(std::make_shared<RefCore>()) {
    const int top = lua_gettop(L_);
    // The runtime's address goes in first, since Of and Get work only once it is there and the
    // libraries opened below are handed just the state.
    lua_pushlightuserdata(L_, const_cast<char*>(&RegistryKeys::kRuntime));
    lua_pushlightuserdata(L_, this);
    lua_rawset(L_, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L_, const_cast<char*>(&RegistryKeys::kHandles));
    // Weak values: this table alone does not keep a handle from being collected.
    NewWeakTable(L_, "v");
    lua_rawset(L_, LUA_REGISTRYINDEX);

    refs_->L = L_;
    refs_->runtime = this;
    refs_->owner = std::this_thread::get_id();
    lua_newtable(L_);
    refs_->byValue = NewRef(L_);

    // The bottom frame is the global table with an empty path. EndModule leaves it in place, so
    // CurrentModule has a frame to read at all times.
    modules_.push_back({LUA_NOREF, ""});
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    modules_.back().ref = NewRef(L_);

    // Made once and shared, because pushing the same C function again would give a different
    // function value, and __eq compares those.
    lua_pushcfunction(L_, &Internal::EngineEq);
    sharedEq_ = NewRef(L_);
    lua_pushcfunction(L_, &Runtime::MessageHandler);
    messageHandler_ = NewRef(L_);
    // The handles' __index, in Lua (no C call on these paths): a name read
    // before is one lookup in the class table that served it, own or a
    // base's (read live, so a value stored over it since is seen), or a call
    // of the getter that served it; anything else (the first read of a name,
    // constants, misses, an entry gone from its table) goes to InstanceIndex,
    // which finds it along the chain and remembers what served it.
    static constexpr std::string_view kIndex = R"(
local rawget = rawget
return function(members, getters, slow)
  return function(o, k)
    local t = rawget(members, k)
    if t ~= nil then
      local v = rawget(t, k)
      if v ~= nil then return v end
    end
    local g = rawget(getters, k)
    if g ~= nil then return g(o, k) end
    return slow(o, k)
  end
end
)";
    if (luaL_loadbuffer(L_, kIndex.data(), kIndex.size(), "=index") != 0 || lua_pcall(L_, 0, 1, 0) != 0)
        throw ScriptException("cannot make the handles' index function");
    indexFactory_ = NewRef(L_);
    lua_newtable(L_);
    classTables_ = NewRef(L_);

    // The store hangs on a userdata so that the state decides when the records die. Closures and
    // registry entries hold raw pointers to them, and these can still be reached after the runtime
    // has closed.
    auto** box = static_cast<ClassStore**>(lua_newuserdata(L_, sizeof(ClassStore*)));
    *box = new ClassStore();
    store_ = *box;
    nesting_ = &store_->nesting;
    lua_createtable(L_, 0, 2);
    lua_pushcfunction(L_, [](lua_State* Ls) {
        // Every class record dies with the state: the collector finalises the
        // store while the state closes, on its main thread with no frame above.
        // A script that reaches this function through the debug library calls
        // it from a frame of its own, and the records stay.
        lua_Debug caller;
        // Level 0 is this function itself, so a level 1 means that something called it.
        // lua_pushthread gives 1 only on the main thread.
        if (lua_getstack(Ls, 1, &caller) != 0 || lua_pushthread(Ls) != 1) {
            lua_settop(Ls, 1);
            return 0;
        }
        auto** b = static_cast<ClassStore**>(lua_touserdata(Ls, 1));
        if (b) {
            delete *b;
            *b = nullptr;
        }
        return 0;
    });
    lua_setfield(L_, -2, "__gc");
    // With this field set, getmetatable returns false instead of the metatable, which keeps __gc
    // out of ordinary scripts' reach.
    lua_pushboolean(L_, 0);
    lua_setfield(L_, -2, "__metatable");
    lua_setmetatable(L_, -2);
    luaL_ref(L_, LUA_REGISTRYINDEX);  // anchored until the state closes

    coroutines_ = MakeCoroutineStore(*this);
    OpenBaseLibrary();
    WatchRawStores();
    lua_settop(L_, top);
}

Runtime::~Runtime() {
    Close();
}

void Runtime::Close() {
    // Makes a second call harmless, such as the destructor's after an explicit Close. On the first
    // call the Lua state must still be open, because the steps below use it.
    if (!L_)
        return;
    CloseCoroutines(*coroutines_);
    // The references are detached while L_ is still set; afterwards the registry entry goes, and
    // Of gives null for this state.
    refs_->Close();
    lua_pushlightuserdata(L_, const_cast<char*>(&RegistryKeys::kRuntime));
    lua_pushnil(L_);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    L_ = nullptr;
}

Runtime* Runtime::Of(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&RegistryKeys::kRuntime));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // A missing entry reads as nil, for which lua_touserdata gives null.
    auto* rt = static_cast<Runtime*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return rt;
}

Runtime& Runtime::Get(lua_State* L) {
    Runtime* rt = Of(L);
    if (!rt)
        throw ScriptError("the script state has no binding runtime");
    return *rt;
}

void Runtime::OpenBaseLibrary() {
    // Opens the global table as a frame of its own. That works only at depth 1, so the calls here
    // must balance for a later nameless BeginModule to succeed.
    BeginModule(nullptr);
    OpenLooperLibrary(L_);
    // Opened and closed at once, just to make sure that the table exists.
    BeginModule("System");
    EndModule();
    // The depth is 2 here, so an empty module name would make BeginModule throw.
    BeginModule(options_.engineModule.c_str());
    PushRef(L_, CurrentModule());
    OpenValues(L_, lua_gettop(L_));
    lua_pop(L_, 1);
    EndModule();
    EndModule();
    OpenProfilerModule(L_);
    GuardCoroutineLibrary(L_);
}

void Runtime::WatchRawStores() {
    // What a handle remembers of a lookup stays right through stores the
    // class tables' __newindex cannot see: a value stored over an existing
    // entry is read live, and rawset into a class table drops the memories.
    // The wrapper tail-calls the library's rawset, so its errors read as before.
    static constexpr std::string_view kRawset = R"(
local rawset, classes, changed = ...
return function(t, k, v)
  if classes[t] ~= nil then changed() end
  return rawset(t, k, v)
end
)";
    const int top = lua_gettop(L_);
    lua_getglobal(L_, "rawset");
    // Without the base library there is no rawset to wrap, and nothing is changed.
    if (!lua_isfunction(L_, -1)) {
        lua_settop(L_, top);
        return;
    }
    if (luaL_loadbuffer(L_, kRawset.data(), kRawset.size(), "=rawset") != 0)
        throw ScriptException("cannot watch the class tables' raw stores");
    // Puts the chunk below the library's rawset, which becomes its first argument; the class
    // tables and the callback follow as the second and third.
    lua_insert(L_, -2);
    PushRef(L_, classTables_);
    lua_pushcfunction(L_, [](lua_State* Ls) {
        // Scripts may keep the wrapper after the runtime has closed; Of then gives null and only
        // the plain rawset is left.
        if (Runtime* runtime = Runtime::Of(Ls))
            runtime->MembersChanged();
        return 0;
    });
    if (lua_pcall(L_, 3, 1, 0) != 0)
        throw ScriptException("cannot watch the class tables' raw stores");
    lua_setglobal(L_, "rawset");
    lua_settop(L_, top);
}

void Runtime::Report(const std::string& message) const {
    if (reporter_)
        reporter_(message);
}

// ---- Protected calls ------------------------------------------------------------------
int Runtime::MessageHandler(lua_State* L) {
    // Strings and numbers convert directly; only other error values need the steps below.
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            msg = lua_tostring(L, -1);
        else
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // An error that passed through an inner protected call already carries its traceback, and
    // adding another at each level would bury the message.
    if (std::strstr(msg, "\nstack traceback:")) {
        lua_pushstring(L, msg);
        return 1;
    }
    // Level 1 leaves this handler out of the trace.
    luaL_traceback(L, L, msg, 1);
    return 1;
}

// The state is held in a local: the script may close the runtime while it runs.
CallStatus Runtime::PCall(int nargs, int nresults, bool report) {
    lua_State* L = L_;
    // With five values on the stack and two arguments, the function is at 3. Every failure cuts
    // the stack back to base - 1, so function and arguments are gone whatever went wrong.
    const int base = lua_gettop(L) - nargs;  // the function's index
    NestedCall nested(NestingCounter());
    if (!nested.Entered()) {
        lua_settop(L, base - 1);
        CallStatus status{false, Messages::kStackOverflow};
        if (report)
            Report(status.message);
        return status;
    }
    // One more slot is needed for the message handler.
    if (!lua_checkstack(L, 1)) {
        lua_settop(L, base - 1);
        CallStatus status{false, "stack overflow: too many arguments for a script call"};
        if (report)
            Report(status.message);
        return status;
    }
    PushMessageHandler();  // no allocation: nothing can raise before the call is protected
    // The handler takes index base and moves the function up to base + 1. Removing it after the
    // call lets the results, or the error value, start at base.
    lua_insert(L, base);
    const int rc = lua_pcall(L, nargs, nresults, base);
    lua_remove(L, base);
    if (rc == 0)
        return {};
    // The message is read before lua_settop drops it, since Lua may collect a string that is no
    // longer on the stack.
    CallStatus status{false, lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "unknown script error"};
    lua_settop(L, base - 1);
    // L_ is null when the script closed the runtime during the call; the failure is then only
    // returned.
    if (report && L_)
        Report(status.message);
    return status;
}

void Runtime::Call(int nargs, int nresults, bool report) {
    CallStatus status = PCall(nargs, nresults, report);
    if (!status)
        throw ScriptException(status.message);
}

CallStatus Runtime::DoBuffer(std::string_view code, std::string_view chunkName, bool report) {
    lua_State* L = L_;
    // A string_view need not end in a null character, which the c_str() below requires.
    const std::string name(chunkName);
    const int top = lua_gettop(L);
    int rc = 0;
    // Loading can fail in two ways: a failure caught here comes back as text, while a source that
    // does not load gives a nonzero rc and leaves its message on the stack.
    if (auto failure = CatchPushFailure(L, top, [&] { rc = LuaState::LoadSource(L, code, name.c_str()); })) {
        lua_settop(L, top);
        if (report)
            Report(*failure);
        return {false, *failure};
    }
    if (rc != 0) {
        CallStatus status{false, lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "cannot load chunk"};
        lua_settop(L, top);
        if (report)
            Report(status.message);
        return status;
    }
    // No results are requested, so values returned by the chunk are dropped.
    CallStatus status = PCall(0, 0, report);
    lua_settop(L, top);
    return status;
}

// ---- Modules ------------------------------------------------------------------------
void Runtime::BeginModule(const char* name) {
    if (!name || !*name) {
        if (modules_.size() == 1) {
            // The copied frame gets a reference of its own, because EndModule frees the one it
            // pops and the bottom frame must keep its own.
            modules_.push_back(modules_.front());
            lua_rawgeti(L_, LUA_REGISTRYINDEX, modules_.front().ref);
            modules_.back().ref = NewRef(L_);
            RegistrationRecorder::Record(L_, {Registration::Kind::Module, "", "", nullptr});
            return;
        }
        throw ScriptException("a module without a name opens only the global table");
    }
    // A reference into modules_, valid only until the push_back at the end may move the frames;
    // every use of it has to come before that.
    const ModuleFrame& parent = modules_.back();
    std::string path = parent.path.empty() ? name : parent.path + "." + name;
    PushRef(L_, parent.ref);
    lua_pushstring(L_, name);
    // Raw access looks only at the parent's own entries, so a name supplied by a metatable does
    // not count as an open module.
    lua_rawget(L_, -2);
    if (lua_isnil(L_, -1)) {
        // The new table is stored in its parent and also left on top, so both branches reach
        // NewRef with the same stack.
        lua_pop(L_, 1);
        lua_newtable(L_);
        lua_pushstring(L_, name);
        lua_pushvalue(L_, -2);
        lua_rawset(L_, -4);
    } else if (!lua_istable(L_, -1)) {
        // The stack is put back before the throw; an existing value that is not a table is kept as
        // it was.
        lua_pop(L_, 2);
        const std::string message = Messages::CreateTableFail(path);
        Report(message);
        throw ScriptException(message);
    }
    const int ref = NewRef(L_);
    lua_pop(L_, 1);
    RegistrationRecorder::Record(L_, {Registration::Kind::Module, parent.path, name, nullptr});
    modules_.push_back({ref, std::move(path)});
}

void Runtime::EndModule() {
    // The frame of the global table stays, so one EndModule too many does nothing.
    if (modules_.size() <= 1)
        return;
    luaL_unref(L_, LUA_REGISTRYINDEX, modules_.back().ref);
    modules_.pop_back();
}

void Runtime::AddFunction(const char* name, lua_CFunction function) {
    PushRef(L_, CurrentModule());
    lua_pushstring(L_, name);
    lua_pushcfunction(L_, function);
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
}

void Runtime::BeginPreload() {
    lua_getglobal(L_, "package");
    if (!lua_istable(L_, -1)) {
        lua_pop(L_, 1);
        throw ScriptException("the package library is not open");
    }
    lua_getfield(L_, -1, "preload");
    // A missing preload table is created and stored in package, with a copy left on the stack to
    // take the reference from.
    if (!lua_istable(L_, -1)) {
        lua_pop(L_, 1);
        lua_newtable(L_);
        lua_pushvalue(L_, -1);
        lua_setfield(L_, -3, "preload");
    }
    const int ref = NewRef(L_);
    lua_pop(L_, 1);
    modules_.push_back({ref, "package.preload"});
}

int Runtime::CurrentModule() const {
    return modules_.back().ref;
}

const std::string& Runtime::CurrentModulePath() const {
    return modules_.back().path;
}

// ---- Classes ------------------------------------------------------------------------
ClassInfo* Runtime::FindClass(const void* key) const {
    auto it = store_->classes.find(key);
    return it == store_->classes.end() ? nullptr : it->second.get();
}

ClassInfo* Runtime::LookupClass(lua_State* L, const void* key) {
    // Reads the entry that ClassFor leaves in the registry, so a lookup needs only the state and
    // no runtime. A type without a record gives null.
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* info = static_cast<ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return info;
}

ClassInfo& Runtime::ClassFor(const std::type_info& type) {
    const void* key = KeyOf(type);
    if (ClassInfo* found = FindClass(key))
        return *found;
    auto owned = std::make_unique<ClassInfo>();
    ClassInfo* info = owned.get();
    // The map owns the record through a pointer, so its address stays put as the map grows. The
    // closures below keep that address.
    store_->classes.emplace(key, std::move(owned));
    info->key = key;
    info->generation = &store_->generation;
    info->type = &type;
    // Until the type is registered under a script name: its qualified C++ name.
    info->fullName = DottedTypeName(type);
    // A.B.C gives C. Without a dot rfind returns npos, and adding 1 wraps it to 0, so the whole
    // name is kept.
    info->name = info->fullName.substr(info->fullName.rfind('.') + 1);

    const int top = lua_gettop(L_);
    lua_newtable(L_);  // getters
    const int getters = lua_gettop(L_);
    lua_newtable(L_);  // setters
    const int setters = lua_gettop(L_);
    lua_newtable(L_);  // class table
    const int cls = lua_gettop(L_);

    // Class table's metatable: static variables and the base chain.
    lua_createtable(L_, 0, 2);
    // The same getters and setters tables serve the class table and the handles, so a variable
    // added later is seen by both without rebuilding a closure.
    lua_pushvalue(L_, getters);
    lua_pushlightuserdata(L_, info);
    lua_pushcclosure(L_, &Internal::StaticIndex, 2);
    lua_setfield(L_, -2, "__index");
    lua_pushvalue(L_, setters);
    lua_pushlightuserdata(L_, info);
    lua_pushcclosure(L_, &Internal::StaticNewIndex, 2);
    lua_setfield(L_, -2, "__newindex");
    lua_setmetatable(L_, cls);

    // The class table is one of those rawset watches.
    PushRef(L_, classTables_);
    lua_pushvalue(L_, cls);
    lua_pushboolean(L_, 1);
    lua_rawset(L_, -3);
    lua_pop(L_, 1);

    // Metatable of handles.
    lua_newtable(L_);  // member cache
    const int members = lua_gettop(L_);
    lua_newtable(L_);  // getter cache
    const int getterCache = lua_gettop(L_);
    lua_createtable(L_, 0, 6);
    // The factory gets the two caches and the slow path. InstanceIndex holds the same caches as
    // upvalues, so what it remembers is found by the Lua function on the next read.
    PushRef(L_, indexFactory_);
    lua_pushvalue(L_, members);
    lua_pushvalue(L_, getterCache);
    lua_pushlightuserdata(L_, info);
    lua_pushvalue(L_, members);
    lua_pushvalue(L_, getterCache);
    lua_pushcclosure(L_, &Internal::InstanceIndex, 3);
    lua_call(L_, 3, 1);
    lua_setfield(L_, -2, "__index");
    lua_pushvalue(L_, setters);
    lua_pushlightuserdata(L_, info);
    lua_pushcclosure(L_, &Internal::InstanceNewIndex, 2);
    lua_setfield(L_, -2, "__newindex");
    lua_pushcfunction(L_, &Internal::HandleGc);
    lua_setfield(L_, -2, "__gc");
    lua_pushcfunction(L_, &Internal::HandleToString);
    lua_setfield(L_, -2, "__tostring");
    // NewRef pops the metatable; the other tables lie deeper in the stack and are pushed again as
    // copies before they are anchored.
    info->metatable = NewRef(L_);

    lua_pushvalue(L_, cls);
    info->classTable = NewRef(L_);
    lua_pushvalue(L_, getters);
    info->getters = NewRef(L_);
    lua_pushvalue(L_, setters);
    info->setters = NewRef(L_);
    lua_newtable(L_);
    info->constants = NewRef(L_);
    lua_pushvalue(L_, members);
    info->memberCache = NewRef(L_);
    lua_pushvalue(L_, getterCache);
    info->getterCache = NewRef(L_);
    lua_settop(L_, top);

    // Lets LookupClass find the record by type key.
    lua_pushlightuserdata(L_, const_cast<void*>(key));
    lua_pushlightuserdata(L_, info);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    return *info;
}

void Runtime::FindRegisteredBase(ClassInfo& cls, void* object) {
    // Only an unregistered type that can be thrown is searched, and only when something was
    // registered since its last search.
    if (cls.registered || !cls.throwAs || cls.basesFoundAt == store_->registrations)
        return;
    cls.basesFoundAt = store_->registrations;
    // Counts the class itself: 1 without a base, 2 with one.
    auto depth = [](const ClassInfo* c) {
        int n = 0;
        for (; c; c = c->base)
            ++n;
        return n;
    };
    ClassInfo* best = nullptr;
    int bestDepth = 0;
    for (auto& [key, info] : store_->classes) {
        ClassInfo* c = info.get();
        if (c == &cls || !c->registered || !c->catchAs || c->kind != ClassKind::Class)
            continue;
        // The deepest match is the most derived one: if classes of depth 1 and 2 both catch the
        // object, depth 2 wins. The depth is compared first, which spares a catch that could not
        // improve the result.
        if (const int d = depth(c); d > bestDepth && c->catchAs(cls.throwAs, object)) {
            best = c;
            bestDepth = d;
        }
    }
    // Without a match an earlier base is kept, and an unchanged one leaves the caches alone.
    if (best && best != cls.base) {
        cls.base = best;
        cls.toBase = nullptr;  // no fixed conversion: casts catch
        BasesChanged();
        MembersChanged();
    }
}

void Runtime::BasesChanged() {
    // All classes are reset, because a new base also changes the chains of the classes derived
    // from this one.
    for (auto& [key, info] : store_->classes)
        info->upcastCount = 0;
}

void Runtime::MembersChanged() {
    // Each record points at this counter, so the change can be noticed without looking into the
    // caches.
    ++store_->generation;
    for (auto& [key, info] : store_->classes) {
        if (!info->cachesFilled)
            continue;  // nothing remembered since the last emptying
        info->cachesFilled = false;
        // The tables are emptied and not replaced, because the __index functions hold these very
        // tables as upvalues.
        for (int cache : {info->memberCache, info->getterCache}) {
            if (cache == LUA_NOREF)
                continue;
            lua_rawgeti(L_, LUA_REGISTRYINDEX, cache);
            lua_pushnil(L_);
            while (lua_next(L_, -2) != 0) {
                lua_pop(L_, 1);
                // The key is copied since lua_rawset pops it, and lua_next needs the original to
                // continue.
                lua_pushvalue(L_, -1);
                lua_pushnil(L_);
                lua_rawset(L_, -4);  // clearing an existing field keeps the walk valid
            }
            lua_pop(L_, 1);
        }
    }
}

void Runtime::PushSharedEq() {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, sharedEq_);
}

// ---- Collection ---------------------------------------------------------------------
void Runtime::CollectPending() {
    refs_->CollectPending();
}

void Runtime::CollectGarbage() {
    if (!L_)
        return;
    // Queued references go first: while they are in the registry, their values would survive the
    // full collection. Those dropped by finalizers during it wait for the next batch.
    CollectPending();
    lua_gc(L_, LUA_GCCOLLECT, 0);
}

int Runtime::MemoryKB() const {
    // Whole kilobytes, rounded down, and 0 once the runtime is closed.
    return L_ ? lua_gc(L_, LUA_GCCOUNT, 0) : 0;
}

}  // namespace Engine::Binding
