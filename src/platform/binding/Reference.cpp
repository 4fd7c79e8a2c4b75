/*
 * Anchors script values in the Lua registry and counts their C++ holders, so that a holder may
 * outlive the state or die on another thread. RefCore keeps two maps in step: a registry table
 * from value to ref, and the count for each ref. A ScriptRef gives up its count through Drop,
 * which either frees the registry slot at once or queues the ref for CollectPending. Close sets L
 * to null under the mutex, and from then on the counting calls change nothing.
 */
#include "platform/binding/Reference.h"

#include "platform/binding/Runtime.h"

namespace Engine::Binding {

// Lua is touched on the state's thread only and never while the mutex is held:
// an allocation may run a finalizer that drops another reference.
namespace {
// A depth rather than a flag: with two scopes nested, leaving the inner one takes it from 2 to 1
// and Active still holds.
thread_local int tFinalizing = 0;
}

FinalizerScope::FinalizerScope() {
    ++tFinalizing;
}
FinalizerScope::~FinalizerScope() {
    --tFinalizing;
}
bool FinalizerScope::Active() {
    return tFinalizing > 0;
}

int RefCore::Acquire(lua_State* Ls, int idx) {
    const int t = lua_type(Ls, idx);
    if (t != LUA_TFUNCTION && t != LUA_TTABLE && t != LUA_TUSERDATA && t != LUA_TTHREAD)
        return LUA_NOREF;
    bool collect = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!L)
            return LUA_NOREF;
        // References that died in finalizers wait in the batch; a long call
        // that keeps converting values releases them here, so it stays bounded.
        collect = pending.size() >= kPendingBound;
    }
    if (collect && !FinalizerScope::Active())
        CollectPending();
    // The pushes below would shift a relative index: -1 with five values on the stack becomes 5.
    const int abs = idx > 0 ? idx : lua_gettop(Ls) + idx + 1;
    lua_rawgeti(Ls, LUA_REGISTRYINDEX, byValue);
    lua_pushvalue(Ls, abs);
    lua_rawget(Ls, -2);
    // A number means that byValue already maps this value, so no second slot is made and equal
    // values share one ref.
    if (lua_type(Ls, -1) == LUA_TNUMBER) {
        const int ref = static_cast<int>(lua_tointeger(Ls, -1));
        lua_pop(Ls, 2);
        std::lock_guard<std::mutex> lock(mutex);
        ++counts[ref];  // a pending release of it is skipped at collection
        return ref;
    }
    lua_pop(Ls, 1);
    lua_pushvalue(Ls, abs);
    // luaL_ref pops the copy it anchors, so the value is pushed again as the key for byValue.
    const int ref = luaL_ref(Ls, LUA_REGISTRYINDEX);
    lua_pushvalue(Ls, abs);
    lua_pushinteger(Ls, ref);
    lua_rawset(Ls, -3);
    lua_pop(Ls, 1);
    std::lock_guard<std::mutex> lock(mutex);
    counts[ref] = 1;
    return ref;
}

void RefCore::AddCount(int ref) {
    std::lock_guard<std::mutex> lock(mutex);
    if (L && ref != LUA_NOREF)
        ++counts[ref];
}

int RefCore::Count(int ref) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = counts.find(ref);
    return it == counts.end() ? 0 : it->second;
}

void RefCore::Drop(int ref, bool now) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!L || ref == LUA_NOREF)
            return;
        auto it = counts.find(ref);
        if (it == counts.end() || it->second <= 0)
            return;
        // At zero the entry stays in counts while the ref is queued, so Acquire can still raise it
        // to 1 and CollectPending can tell the two cases apart.
        if (--it->second > 0)
            return;
        if (!now || std::this_thread::get_id() != owner) {
            pending.push_back(ref);
            return;
        }
        counts.erase(it);
    }
    Unref(ref);
}

void RefCore::Unref(int ref) {
    // The value is fetched before its slot is freed, because it is the key to clear. A leftover
    // entry would keep the value alive and map it to a ref that luaL_ref may hand out again.
    lua_rawgeti(L, LUA_REGISTRYINDEX, byValue);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void RefCore::CollectPending() {
    std::vector<int> batch;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!L)
            return;
        for (int ref : pending) {
            auto it = counts.find(ref);
            // A ref queued twice (dropped, converted again, dropped again) is freed once: the
            // first pass erases its count and the second finds none.
            if (it != counts.end() && it->second == 0) {  // not converted again since
                counts.erase(it);
                batch.push_back(ref);
            }
        }
        pending.clear();
    }
    for (int ref : batch)
        Unref(ref);
}

void RefCore::Close() {
    lua_State* state = nullptr;
    std::unordered_map<int, int> all;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!L)
            return;
        state = L;
        // The counts move out and L goes null before Lua is touched, so a Drop made while the loop
        // runs finds the core closed.
        all.swap(counts);
        pending.clear();
        L = nullptr;
    }
    for (const auto& [ref, count] : all)
        luaL_unref(state, LUA_REGISTRYINDEX, ref);
    luaL_unref(state, LUA_REGISTRYINDEX, byValue);
    byValue = LUA_NOREF;
}

// ---- ScriptRef -----------------------------------------------------------------------
ScriptRef::ScriptRef(const ScriptRef& other) : core_(other.core_), ref_(other.ref_) {
    if (core_)
        core_->AddCount(ref_);
}

ScriptRef::ScriptRef(ScriptRef&& other) noexcept : core_(std::move(other.core_)), ref_(other.ref_) {
    // The count passes over unchanged. The source's core is already null, and clearing its ref
    // makes Empty true as well.
    other.ref_ = LUA_NOREF;
}

ScriptRef& ScriptRef::operator=(const ScriptRef& other) {
    if (this != &other) {
        // The copy raises the new value's count before the old one is dropped; the move then hands
        // that count over without another change.
        ScriptRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ScriptRef& ScriptRef::operator=(ScriptRef&& other) noexcept {
    if (this != &other) {
        Die();
        core_ = std::move(other.core_);
        ref_ = other.ref_;
        other.ref_ = LUA_NOREF;
    }
    return *this;
}

ScriptRef ScriptRef::FromStack(lua_State* L, int idx) {
    Runtime* rt = Runtime::Of(L);
    if (!rt || rt->IsClosed())
        return {};
    const int ref = rt->Refs()->Acquire(L, idx);
    if (ref == LUA_NOREF)
        return {};
    return ScriptRef(rt->Refs(), ref);
}

void ScriptRef::PushElsewhere(lua_State* L) const {
    // A reference indexes its own state's registry only: in another state the
    // same index holds something else.
    lua_State* own = State();
    // Coroutines of one state share its registry, so equal registry pointers mean that the index
    // is valid in L even when L is not the state stored in the core.
    if (!own || ref_ == LUA_NOREF ||
        (L != own && lua_topointer(L, LUA_REGISTRYINDEX) != lua_topointer(own, LUA_REGISTRYINDEX))) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
}

void ScriptRef::Release() {
    if (core_)
        core_->Drop(ref_, true);
    core_.reset();
    ref_ = LUA_NOREF;
}

void ScriptRef::Die() {
    if (core_)
        core_->Drop(ref_, !FinalizerScope::Active());  // Drop queues it off the owner thread
    core_.reset();
    ref_ = LUA_NOREF;
}

void ScriptRef::ReleaseLater() {
    if (core_)
        core_->Drop(ref_, false);
    core_.reset();
    ref_ = LUA_NOREF;
}

int ScriptRef::Count() const {
    return core_ && ref_ != LUA_NOREF ? core_->Count(ref_) : 0;
}

ScriptFunction ScriptFunction::FromStack(lua_State* L, int idx) {
    if (!lua_isfunction(L, idx))
        return {};
    return ScriptFunction(ScriptRef::FromStack(L, idx));
}

ScriptTable ScriptTable::FromStack(lua_State* L, int idx) {
    if (!lua_istable(L, idx))
        return {};
    return ScriptTable(ScriptRef::FromStack(L, idx));
}

}  // namespace Engine::Binding
