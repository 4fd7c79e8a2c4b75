// The binding runtime of one script state: the classes registered into it, the
// module being filled, the counted references to script values, the protected
// calls from C++ into Lua and the hook every script error is reported through.
//
// Create it right after the state and destroy (or Close) it before the state
// is closed. Main thread only, except ScriptRef releases (Reference.h), which
// may come from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "platform/binding/ClassInfo.h"
#include "platform/binding/Errors.h"
#include "platform/binding/Values.h"

namespace Engine::Binding {

struct RefCore;
struct CoroutineStore;

struct RuntimeOptions {
    // Name of the engine's root module, created at start beside "System".
    std::string engineModule = "Engine";
};

// Outcome of a protected call; on failure the message carries the stack trace.
struct CallStatus {
    bool ok = true;
    std::string message;
    explicit operator bool() const { return ok; }
};

class Runtime {
  public:
    explicit Runtime(lua_State* L, RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime installed in L's state (any thread of it), or null.
    static Runtime* Of(lua_State* L);
    // The same, throwing ScriptError when there is none.
    static Runtime& Get(lua_State* L);

    lua_State* L() const { return L_; }
    const RuntimeOptions& Options() const { return options_; }

    // Releases every reference and the pending batch and detaches from the
    // state; later reference operations do nothing. Idempotent.
    void Close();
    bool IsClosed() const { return L_ == nullptr; }

    // ---- Error reporting -------------------------------------------------
    // Called with the message (stack trace included) of every script error
    // that the runtime surfaces to C++: failed protected calls (unless asked
    // not to report), chunks that do not load, modules that cannot be opened.
    using ErrorReporter = std::function<void(const std::string& message)>;
    void SetErrorReporter(ErrorReporter reporter) { reporter_ = std::move(reporter); }
    void Report(const std::string& message) const;

    // ---- Protected calls ----------------------------------------------------
    // Calls the function below nargs arguments in a protected frame. On success
    // the function and arguments are replaced by nresults results; on failure
    // the stack is back to its height below the function, and the message
    // (with the stack trace) is reported when `report` is set.
    CallStatus PCall(int nargs, int nresults, bool report = true);
    // Loads (LuaState::LoadSource: source text only) and runs a chunk (results dropped); the stack top is
    // unchanged.
    CallStatus DoBuffer(std::string_view code, std::string_view chunkName, bool report = true);
    // As PCall, throwing ScriptException on failure.
    void Call(int nargs, int nresults, bool report = true);
    // The message handler of every protected call: appends the stack trace
    // unless the message carries one already.
    static int MessageHandler(lua_State* L);
    // Pushes MessageHandler without allocating (it is kept in the registry).
    void PushMessageHandler() const { lua_rawgeti(L_, LUA_REGISTRYINDEX, messageHandler_); }

    // ---- Re-entry -------------------------------------------------------------
    // Calls into the state that may be in progress at once: host calls,
    // callback calls, coroutine starts and the engine's resumes of coroutines.
    // One more fails with Messages::kStackOverflow, a script error, long before
    // the thread's stack runs out.
    static constexpr int kMaxNesting = 200;
    // The state's count of those calls (it lives as long as the state).
    int* NestingCounter() const { return nesting_; }

    // ---- Modules ------------------------------------------------------------
    // Opens the module `name` inside the current one (the global table when
    // `name` is null or empty and no module is open), reusing a table already
    // there and creating it otherwise. A non-table value under that name is
    // reported and thrown as ScriptException "create table {name} fail".
    void BeginModule(const char* name);
    void EndModule();
    // Registers a native function into the current module.
    void AddFunction(const char* name, lua_CFunction function);
    // Opens the preload table (package.preload) as the current module; close it
    // with EndModule.
    void BeginPreload();
    // The registry reference of the current module's table (globals when none).
    int CurrentModule() const;
    // Dotted path of the current module ("" for the global table).
    const std::string& CurrentModulePath() const;

    // ---- Classes ------------------------------------------------------------
    // The record of a type, made (as a placeholder with empty tables) on first
    // use. Registering fills it.
    ClassInfo& ClassFor(const std::type_info& type);
    ClassInfo* FindClass(const void* key) const;
    // Fast lookup from glue: the record with `key` in L's state, or null.
    static ClassInfo* LookupClass(lua_State* L, const void* key);

    // A class was registered (what unregistered classes read as is found again).
    void ClassRegistered() { ++store_->registrations; }
    // For a class no binder registered whose objects can be thrown (`throwAs`):
    // makes its nearest registered base (the deepest registered class that
    // catches `object`) its base, so lookups walk that base's members and
    // casts reach it by catching. Looked for again after new registrations.
    void FindRegisteredBase(ClassInfo& cls, void* object);

    // Members may have changed somewhere (a registration, a script's new
    // class-table entry, a rawset into a class table): what classes remember
    // of their lookups is dropped and found again on the next read.
    void MembersChanged();
    // A class's base changed: the casts classes stored (ClassInfo::upcasts)
    // are dropped and found again by the next cast.
    void BasesChanged();

    // The shared "__eq" of engine-object classes (one function, so handles of
    // different classes compare through it).
    void PushSharedEq();

    // ---- References and collection -------------------------------------------
    const std::shared_ptr<RefCore>& Refs() const { return refs_; }
    // Releases the references whose release is pending (called each frame after
    // the scripts' update, and by CollectGarbage).
    void CollectPending();
    // Pending releases, then a full collection of the state.
    void CollectGarbage();
    // Kilobytes in use by the state.
    int MemoryKB() const;

    // ---- Coroutines -------------------------------------------------------------
    // The script coroutines waiting on engine routines (Coroutines.h); closing
    // the runtime stops their resumes.
    const std::shared_ptr<CoroutineStore>& Coroutines() const { return coroutines_; }

  private:
    void OpenBaseLibrary();
    // Makes `rawset` tell the runtime when it stores into a class table.
    void WatchRawStores();

    struct ModuleFrame {
        int ref;
        std::string path;
    };

    lua_State* L_;
    RuntimeOptions options_;
    ErrorReporter reporter_;
    std::shared_ptr<RefCore> refs_;
    std::shared_ptr<CoroutineStore> coroutines_;
    std::vector<ModuleFrame> modules_;
    // Class records live as long as the state (a userdata owns them), so glue
    // and metamethods that hold a record stay valid after the runtime is gone.
    struct ClassStore {
        std::unordered_map<const void*, std::unique_ptr<ClassInfo>> classes;
        uint64_t generation = 1;     // bumped whenever what a name resolves to may change
        uint64_t registrations = 1;  // bumped by every class registration
        int nesting = 0;             // calls into the state in progress (NestedCall)
    };
    ClassStore* store_ = nullptr;
    int* nesting_ = nullptr;  // &store_->nesting
    int sharedEq_ = LUA_NOREF;
    int messageHandler_ = LUA_NOREF;
    int indexFactory_ = LUA_NOREF;  // makes the handles' __index functions
    int classTables_ = LUA_NOREF;   // class table -> true (the tables rawset watches)
};

// One call into a state counted against Runtime::kMaxNesting while it lives.
class NestedCall {
  public:
    explicit NestedCall(int* counter) : counter_(counter) {
        if (counter_ && *counter_ >= Runtime::kMaxNesting)
            counter_ = nullptr, entered_ = false;
        else if (counter_)
            ++*counter_;
    }
    ~NestedCall() {
        if (counter_)
            --*counter_;
    }
    NestedCall(const NestedCall&) = delete;
    NestedCall& operator=(const NestedCall&) = delete;
    // False when the call would nest too deeply (nothing is counted then).
    bool Entered() const { return entered_; }

  private:
    int* counter_;
    bool entered_ = true;
};

// Registry keys of the runtime's shared tables (lightuserdata addresses).
namespace RegistryKeys {
extern const char kRuntime;
extern const char kHandles;  // weak-valued: object identity -> handle
extern const char kInt64Meta;
extern const char kVectorMeta[kVectorKinds];
}  // namespace RegistryKeys

}  // namespace Engine::Binding
