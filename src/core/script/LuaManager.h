// The script host: owns the process's one Lua state and is the only road from
// framework code into the scripts. A SingletonMono component (the root keeps
// it); it also works unattached (tests, desk tools). Main thread only.
//
// Opening runs in four steps, each on its own frame: through the frame runner
// when one is set, else as a routine of the host's component when it is on a
// live object, else all at once:
//   1. the state, with "cjson" and "cjson.safe" stored in the loaded modules;
//   2. the registry's Bind (every script-visible class and module);
//   3. the registry's callback types, then the runtime's script wait
//      functions, whose routines run on the host's component (on the looper's
//      when the host is unattached);
//   4. the start: the runtime's looper (Engine::Binding::Looper, the beat
//      events) is attached to the host's object, the entry runs when asked, and
//      the pending open action (the language pack) runs.
// A disposed or re-opened host drops the steps of an earlier opening.
//
// Every chunk read by name (DoFile, require, the entries) goes through the
// chunk reader: name -> resource key (LuaChunkKey) -> LuaChunkSource ->
// decipher when configured -> run under the chunk name. No search paths exist.
//
// Script errors (loading, running, calling, and those the binding runtime
// reports) are routed to the view manager as a code exception and raised to the
// framework caller as Engine::Binding::ScriptException; the host catches none
// of them. The engine's dispatch of frame callbacks catches what reaches it, so
// the frame goes on. A missing function is not an error: CallFunction
// does nothing and InvokeFunction returns the default of its result type.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/script/LuaArgs.h"
#include "core/script/LuaChunkSource.h"
#include "core/singleton/SingletonMono.h"
#include "platform/binding/AnyValue.h"
#include "platform/binding/Errors.h"
#include "platform/binding/Looper.h"
#include "platform/binding/Reference.h"
#include "platform/binding/Runtime.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/Ref.h"

namespace TesselFrameWork {

class ViewManagerFace;

class LuaManager : public SingletonMono<LuaManager> {
  public:
    // Runs an action on the next frame (the scheduler, or the routine runner of the host's object).
    using FrameRunner = std::function<void(std::function<void()>)>;
    // Deciphers a packed chunk in place; set when the configuration says chunks are enciphered.
    using Decipher = std::function<void(std::string& bytes)>;
    using StateStep = std::function<void(Engine::LuaState& state)>;

    // What the binding registry adds to every new state. Installed once by the
    // scripting layer; empty steps are skipped.
    struct Registry {
        StateStep bind;           // step 2: LuaBinder.Bind
        StateStep initCallbacks;  // step 3: DelegateFactory.Init (the host then adds the wait functions)
        StateStep start;          // step 4: the runtime's start
    };
    static void InstallRegistry(Registry registry);
    static const Registry& InstalledRegistry();

    LuaManager();
    ~LuaManager() override;
    LuaManager(const LuaManager&) = delete;
    LuaManager& operator=(const LuaManager&) = delete;

    // --- configuration (set by the root object before opening) ---
    void SetChunkSource(std::shared_ptr<LuaChunkSource> source) { source_ = std::move(source); }
    LuaChunkSource* ChunkSource() const { return source_.get(); }
    void SetDecipher(Decipher decipher) { decipher_ = std::move(decipher); }
    void SetFrameRunner(FrameRunner runner) { frameRunner_ = std::move(runner); }
    // The writable data root (language files) and the packaged content root.
    void SetAppAssetPath(std::filesystem::path path) { appAssetPath_ = std::move(path); }
    void SetStreamingAssetsPath(std::filesystem::path path) { streamingAssetsPath_ = std::move(path); }
    // Where script errors are routed; the shared least-form view manager by default.
    void SetViewManager(ViewManagerFace* viewManager) { viewManager_ = viewManager; }

    // --- state and lifecycle ---
    void OpenLuaVM(bool start = true, bool callLua = true, std::function<void()> callback = {});
    bool isOpenLuaVM() const { return lua_ != nullptr; }
    void AppStart();
    std::string Version();
    // Closes the state and the looper, then the singleton base's disposal (its
    // scene object goes, the next Instance makes a new host).
    void Dispose();

    // The state, or null without one.
    Engine::LuaState* Lua() const { return lua_.get(); }
    // The looper component while a started state exists, else null.
    Engine::Binding::Looper* Looper() const;
    // The binding runtime of the state, or null without one.
    Engine::Binding::Runtime* Runtime() const { return runtime_.get(); }
    // Kilobytes in use times 1024; 0 without a state.
    int64_t Memory() const;

    // --- running chunks ---
    void DoFile(const std::string& file);
    // Runs given bytes under a chunk name, not through the chunk reader (language files).
    void RunBytes(const std::string& bytes, const std::string& chunkName);
    // Loads one language file from the data root, else from the packaged copy;
    // only files under a "Language" folder run. The callback runs in every case.
    void RequireLanguage(const std::string& fileName, std::function<void()> callback = {});
    // The chunk reader: the bytes of a chunk name, deciphered; nothing when missing.
    std::optional<std::string> ReadChunk(std::string_view chunkName);

    // --- calls by dotted name ---
    // The table at a dotted path, or an empty reference (also without a state).
    Engine::Binding::ScriptTable GetTable(const std::string& file);
    // The argument-array form: each value pushed by its run-time kind.
    void CallFunction(std::string_view funcName, const std::vector<Engine::Binding::AnyValue>& args);
    template <typename... Args>
    void CallFunction(std::string_view funcName, const Args&... args);
    template <typename R, typename... Args>
    R InvokeFunction(std::string_view funcName, const Args&... args);

    void LuaGC();
    std::string GetStack();

    // With a state and no profiler attached (or one whose table is gone):
    // requires the runtime's profiler module, keeps it and calls its "start"
    // with the module first. Script errors are routed and raised.
    void AttachProfiler();
    // With a state and a profiler attached: calls its "stop" the same way,
    // releases the module and clears the collected samples.
    void DetachProfiler();
    // The attached profiler module (empty when none).
    const Engine::Binding::ScriptTable& Profiler() const { return profiler_; }

    // Routes a script error to the view manager as a code exception.
    void RouteScriptError(const std::string& message);
    // Routes a script error and raises it to the caller.
    [[noreturn]] void RaiseScriptError(const std::string& message);

    bool openLuaVM = false;
    // One pending action for the end of an opening; run once and cleared.
    std::function<void()> onOpenFunc;
    // Told the message of an opening step that fails (a start script that does
    // not load or whose entry raises) before the error leaves the step.
    std::function<void(const std::string& message)> onOpenFailed;

  private:
    void CreateState();
    void RunStep(uint64_t generation, std::function<void()> step);
    void FinishOpening(bool start, bool callLua, const std::function<void()>& callback);
    void AppEntrance();
    // Runs the chunk "Start/<module>", then the `<module>.Entrance` it defines.
    void RunEntry(const std::string& module);
    void InstallChunkLoader();
    void RunChunkBytes(const char* data, size_t size, const std::string& chunkName);
    // Pushes the function of a dotted name; false (stack unchanged) when it is missing.
    bool PushFunction(std::string_view funcName);
    // PushFunction, then the arguments pushes(L) pushes. A Lua error raised while
    // pushing (a finalizer run by a collection step) leaves the stack as it was
    // and is routed and raised as the call's error.
    template <class Pushes>
    bool PushCall(std::string_view funcName, Pushes&& pushes);
    // Runs pushes(L) at the top of the stack, guarded as PushCall's are.
    template <class Pushes>
    void Guarded(Pushes&& pushes);
    // Calls the function below nargs arguments; routes and raises on failure.
    void Call(int nargs, int nresults);
    bool RunLanguageFile(const std::filesystem::path& root, const std::string& fileName);
    static int ChunkLoader(lua_State* L);

    // Closes the state; a state that is running script code (Dispose called by
    // a script) is detached from its runtime and freed only once nothing runs in it.
    void CloseState();
    bool StateBusy() const;
    void FreeRetiredStates();
    // Runs an action on the next frame (see the opening above).
    void OnNextFrame(std::function<void()> action);
    void AttachLooper();
    void DetachLooper();
    // The component whose routines resume waiting script coroutines.
    Engine::Component* CoroutineRunner();
    // Calls the profiler module's function `name` with the module first.
    void CallProfiler(const Engine::Binding::ScriptTable& module, const char* name);

    std::unique_ptr<Engine::LuaState> lua_;
    // States closed while running script code, with their closed runtimes.
    struct Retired {
        std::unique_ptr<Engine::LuaState> state;
        std::unique_ptr<Engine::Binding::Runtime> runtime;
    };
    std::vector<Retired> retired_;
    std::unique_ptr<Engine::Binding::Runtime> runtime_;
    Engine::Ref<Engine::Binding::Looper> loop_;  // while a started state exists
    Engine::Binding::ScriptTable profiler_;
    uint64_t generation_ = 0;  // bumped by every opening and disposal
    std::shared_ptr<LuaChunkSource> source_;
    Decipher decipher_;
    FrameRunner frameRunner_;
    std::filesystem::path appAssetPath_;
    std::filesystem::path streamingAssetsPath_;
    ViewManagerFace* viewManager_ = nullptr;
    // The host's own calls in progress, and the last error routed by one of
    // them: an outer call does not route again what an inner one routed.
    struct HostCall;
    int hostCalls_ = 0;
    std::string routed_;
};

template <class Pushes>
void LuaManager::Guarded(Pushes&& pushes) {
    lua_State* L = lua_->L();
    if (auto failure = Engine::Binding::CatchPushFailure(L, lua_gettop(L), [&] { pushes(L); }))
        RaiseScriptError(*failure);
}

template <class Pushes>
bool LuaManager::PushCall(std::string_view funcName, Pushes&& pushes) {
    lua_State* L = lua_->L();
    bool found = false;
    if (auto failure = Engine::Binding::CatchPushFailure(L, lua_gettop(L), [&] {
            found = PushFunction(funcName);
            if (found)
                pushes(L);
        }))
        RaiseScriptError(*failure);
    return found;
}

template <typename... Args>
void LuaManager::CallFunction(std::string_view funcName, const Args&... args) {
    if (!lua_ || !PushCall(funcName, [&]([[maybe_unused]] lua_State* L) { (LuaArgs::Push(L, args), ...); }))
        return;
    Call(static_cast<int>(sizeof...(Args)), 0);
}

template <typename R, typename... Args>
R LuaManager::InvokeFunction(std::string_view funcName, const Args&... args) {
    if (!lua_)
        return R{};
    lua_State* L = lua_->L();
    const int base = lua_gettop(L);
    if (!PushCall(funcName, [&]([[maybe_unused]] lua_State* Ls) { (LuaArgs::Push(Ls, args), ...); }))
        return R{};
    Call(static_cast<int>(sizeof...(Args)), 1);
    R result{};
    auto failure =
        Engine::Binding::CatchPushFailure(L, base, [&] { result = LuaArgs::Reader<R>::Read(L, base + 1); });
    lua_settop(L, base);
    if (failure)
        RaiseScriptError(*failure);
    return result;
}

}  // namespace TesselFrameWork
