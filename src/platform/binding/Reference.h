// Counted references to script functions and tables.
//
// Converting the same script value twice gives one registry reference with a
// count of two; every ScriptRef object holds one count, copies add one. When the
// last count goes, the reference is released at once (Release, and destruction
// on the main thread outside the runtime's finalizers) or put in the pending
// batch (ReleaseLater, destruction inside a finalizer, or any release from
// another thread) that Runtime::CollectPending empties each frame,
// on CollectGarbage and at close. A value converted again before its batch is
// collected keeps its reference. Once the runtime is closed every operation
// does nothing: Push gives nil and calls are inert.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <atomic>

#include <lua.hpp>

namespace Engine::Binding {

class Runtime;

// Marks a finalizer of the runtime's own userdata running on this thread:
// references that die inside it wait for the pending batch.
class FinalizerScope {
  public:
    FinalizerScope();
    ~FinalizerScope();
    FinalizerScope(const FinalizerScope&) = delete;
    FinalizerScope& operator=(const FinalizerScope&) = delete;
    static bool Active();
};

// Shared by the runtime and its references; lives as long as any of them.
struct RefCore {
    std::mutex mutex;
    // Null once the runtime has closed; written under the mutex, read without
    // it where only whether the state is open matters.
    std::atomic<lua_State*> L{nullptr};
    std::thread::id owner;                // the state's thread
    std::unordered_map<int, int> counts;  // registry ref -> counts held
    std::vector<int> pending;             // refs whose count reached 0, not yet released
    int byValue = LUA_NOREF;              // registry table: script value -> ref
    Runtime* runtime = nullptr;           // the owner; valid while L is set

    // Adds a count for the value at idx (a function, table, userdata or
    // coroutine), making the reference on first use; first releases the batch
    // when it holds kPendingBound or more. Main thread. Returns LUA_NOREF for
    // other values.
    static constexpr size_t kPendingBound = 1024;
    int Acquire(lua_State* L, int idx);
    void AddCount(int ref);
    // Drops a count; at zero releases at once when `now` and on the owner
    // thread, else queues.
    void Drop(int ref, bool now);
    int Count(int ref);
    // Releases the queued refs whose count is still zero. Main thread.
    void CollectPending();
    // Releases everything and detaches. Main thread.
    void Close();

  private:
    void Unref(int ref);  // main thread, mutex not held
};

class ScriptRef {
  public:
    ScriptRef() = default;
    ScriptRef(const ScriptRef& other);
    ScriptRef(ScriptRef&& other) noexcept;
    ScriptRef& operator=(const ScriptRef& other);
    ScriptRef& operator=(ScriptRef&& other) noexcept;
    ~ScriptRef() { Die(); }

    // The function, table or userdata at idx (other values give an empty reference).
    static ScriptRef FromStack(lua_State* L, int idx);

    // Pushes the value; nil for an empty or released reference, a closed state
    // or a state other than the reference's own.
    void Push(lua_State* L) const {
        if (ref_ != LUA_NOREF && L == State()) [[likely]]
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
        else
            PushElsewhere(L);
    }
    // Lets go of this object's count: at once on the main thread, else delayed.
    void Release();
    // Lets go of this object's count through the pending batch.
    void ReleaseLater();

    bool Empty() const { return ref_ == LUA_NOREF; }
    explicit operator bool() const { return IsAlive(); }
    // Holds a reference into a state that is still open.
    bool IsAlive() const {
        return core_ && ref_ != LUA_NOREF && core_->L.load(std::memory_order_acquire) != nullptr;
    }
    // The state, or null once closed.
    lua_State* State() const { return core_ ? core_->L.load(std::memory_order_acquire) : nullptr; }
    // The runtime of the state, or null once closed (no lookup in the state:
    // a call from C++ starts here). Main thread.
    Runtime* OwnerRuntime() const { return State() ? core_->runtime : nullptr; }
    int Id() const { return ref_; }
    // Counts held on the reference (all objects together); 0 when empty.
    int Count() const;

    friend bool operator==(const ScriptRef& a, const ScriptRef& b) {
        return a.core_ == b.core_ && a.ref_ == b.ref_;
    }

  protected:
    // Push into a thread of the state, or nil.
    void PushElsewhere(lua_State* L) const;
    ScriptRef(std::shared_ptr<RefCore> core, int ref) : core_(std::move(core)), ref_(ref) {}
    // Gives up the count: at once where that is safe, else through the batch.
    void Die();

    std::shared_ptr<RefCore> core_;
    int ref_ = LUA_NOREF;
};

// A reference to a script function. Calling it: Call.h.
class ScriptFunction : public ScriptRef {
  public:
    ScriptFunction() = default;
    explicit ScriptFunction(ScriptRef ref) : ScriptRef(std::move(ref)) {}
    static ScriptFunction FromStack(lua_State* L, int idx);
};

// A reference to a script table.
class ScriptTable : public ScriptRef {
  public:
    ScriptTable() = default;
    explicit ScriptTable(ScriptRef ref) : ScriptRef(std::move(ref)) {}
    static ScriptTable FromStack(lua_State* L, int idx);
};

}  // namespace Engine::Binding
