/*
 * Opens, drives and closes a Lua state for framework code. OpenLuaVM creates the state, then
 * queues nested steps that each check generation_, so a disposal or newer opening silences those
 * still waiting. Calls by name check lua_, push function and arguments under a guard, then go
 * through Call; failures of loading, pushing and calling meet in RaiseScriptError. Nested host
 * calls share hostCalls_ and routed_, so one error passing through several of them is routed once.
 * Closing a state that still runs script moves it to retired_, which the next CreateState sweeps.
 */
#include "core/script/LuaManager.h"

#include "core/paths/SafePath.h"
#include "core/script/LuaChunkKey.h"
#include "core/script/ScriptFile.h"
#include "core/script/ViewManagerFace.h"
#include "platform/binding/Coroutines.h"
#include "platform/binding/Profiler.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace TesselFrameWork {

namespace {

// A function-local static is built on first use, so InstallRegistry may run during static
// initialization in whatever order.
LuaManager::Registry& RegistrySlot() {
    static LuaManager::Registry registry;
    return registry;
}

}  // namespace

void LuaManager::InstallRegistry(Registry registry) {
    RegistrySlot() = std::move(registry);
}
const LuaManager::Registry& LuaManager::InstalledRegistry() {
    return RegistrySlot();
}

// Keeps routed_ alive until the outermost host call ends. If a script run by DoFile re-enters
// CallFunction and that fails, the inner call routes the message at depth 2 and the outer one, at
// depth 1, finds the same text and stays silent. Clearing at depth 0 lets the same error be routed
// again by a later call.
struct LuaManager::HostCall {
    LuaManager& host;
    explicit HostCall(LuaManager& h) : host(h) { ++host.hostCalls_; }
    ~HostCall() {
        if (--host.hostCalls_ == 0)
            host.routed_.clear();
    }
};

LuaManager::LuaManager() = default;

// Closes the state and looper only; disposing the source's archives and the singleton base belongs
// to Dispose.
LuaManager::~LuaManager() {
    CloseState();
}

namespace {

// The action is taken by value because the coroutine frame outlives the caller; a reference would
// dangle after the suspension.
Engine::Routine NextFrame(std::function<void()> action) {
    co_await Engine::WaitForNextFrame{};
    action();
}

}  // namespace

void LuaManager::OnNextFrame(std::function<void()> action) {
    if (frameRunner_) {
        frameRunner_(std::move(action));
    } else if (Engine::GameObject* object = gameObject(); object && object->ActiveInHierarchy()) {
        StartRoutine(NextFrame(std::move(action)));
    } else {
        // With neither a runner nor a live object the action runs inline, so a whole opening
        // finishes before OpenLuaVM returns.
        action();
    }
}

// On the host's own object when it has one, else on a kept object of its own.
void LuaManager::AttachLooper() {
    DetachLooper();
    Engine::GameObject* object = gameObject();
    if (!object) {
        object = Engine::GameObject::Create("LuaLooper");
        Engine::Object::DontDestroyOnLoad(object);
    }
    auto* looper = object->AddComponent<Engine::Binding::Looper>();
    looper->SetState(*runtime_);
    loop_ = looper;
}

void LuaManager::DetachLooper() {
    if (Engine::Binding::Looper* looper = loop_.Get()) {
        looper->Stop();  // releases its three beat events
        Engine::GameObject* object = looper->gameObject();
        // A kept object made just for the looper goes with it. On the host's own object only the
        // component is destroyed, since the host lives there too.
        if (object && object != gameObject())
            Engine::Object::Destroy(object);
        else
            Engine::Object::Destroy(looper);
    }
    loop_ = nullptr;
}

Engine::Binding::Looper* LuaManager::Looper() const {
    return loop_.Get();
}

// The result can be null: an unattached host has no runner until AttachLooper has set loop_.
Engine::Component* LuaManager::CoroutineRunner() {
    if (Engine::GameObject* object = gameObject(); object && object->ActiveInHierarchy())
        return this;
    return loop_.Get();
}

// lua_getstack sees only the thread it is given, here the main one, so a script coroutine being
// resumed has to be asked for separately.
bool LuaManager::StateBusy() const {
    lua_Debug frame;
    return lua_ && (lua_getstack(lua_->L(), 0, &frame) == 1 || Engine::Binding::ResumingCoroutine());
}

void LuaManager::CloseState() {
    DetachLooper();
    if (!lua_)
        return;
    const bool busy = StateBusy();
    if (runtime_)
        runtime_->Close();  // every reference goes; callbacks of this state turn inert
    // Freeing a state under the script that runs in it would pull the stack out
    // from under it: such a state (and its closed runtime, which may be inside a
    // call) stays, inert, until nothing runs in it.
    if (busy)
        retired_.push_back(Retired{std::move(lua_), std::move(runtime_)});
    // The runtime was built on this lua_State, so it goes first. After a move into retired_ both
    // pointers are already null and these resets do nothing.
    runtime_.reset();
    lua_.reset();
}

void LuaManager::FreeRetiredStates() {
    // A coroutine in progress may belong to a retired state, and the main-thread test below would
    // not show it, so nothing is freed now.
    if (Engine::Binding::ResumingCoroutine())
        return;
    std::erase_if(retired_, [](const Retired& retired) {
        lua_Debug frame;
        return lua_getstack(retired.state->L(), 0, &frame) == 0;
    });
}

// ---------------------------------------------------------------- opening

void LuaManager::OpenLuaVM(bool start, bool callLua, std::function<void()> callback) {
    // With a state present no step is repeated: the entry runs again if asked, then the callback,
    // and onOpenFunc is left alone.
    if (lua_) {
        if (callLua) {
            if (start)
                AppStart();
            else
                AppEntrance();
        }
        if (callback)
            callback();
        return;
    }
    // Each step carries this number. If it is 5, a Dispose raises generation_ past 5 and the steps
    // still queued return without touching the state.
    const uint64_t generation = ++generation_;
    CreateState();
    // Each step queues the next as its last act, so a step that throws ends the opening there.
    RunStep(generation, [this, generation, start, callLua, callback]() {
        if (RegistrySlot().bind)
            RegistrySlot().bind(*lua_);
        RunStep(generation, [this, generation, start, callLua, callback]() {
            if (RegistrySlot().initCallbacks)
                RegistrySlot().initCallbacks(*lua_);
            // The runner is passed as a function, not a component, because an unattached host gets
            // its looper only in the following step.
            Engine::Binding::RegisterWaitFunctions(lua_->L(), [this] { return CoroutineRunner(); });
            RunStep(generation, [this, start, callLua, callback]() {
                if (RegistrySlot().start)
                    RegistrySlot().start(*lua_);
                AttachLooper();
                FinishOpening(start, callLua, callback);
            });
        });
    });
}

void LuaManager::RunStep(uint64_t generation, std::function<void()> step) {
    auto guarded = [this, generation, step = std::move(step)]() {
        // A disposal or a newer opening in between makes this step stale.
        if (generation != generation_ || !lua_)
            return;
        // The handler only observes the message; the bare throw passes the original exception on
        // with its type intact.
        try {
            step();
        } catch (const std::exception& error) {
            if (onOpenFailed)
                onOpenFailed(error.what());
            throw;
        }
    };
    OnNextFrame(std::move(guarded));
}

void LuaManager::CreateState() {
    FreeRetiredStates();
    lua_ = std::make_unique<Engine::LuaState>();
    lua_State* L = lua_->L();
    runtime_ = std::make_unique<Engine::Binding::Runtime>(L);
    // Errors the runtime surfaces itself (modules that cannot be opened) take the host's route.
    runtime_->SetErrorReporter([this](const std::string& message) { RouteScriptError(message); });
    // _LOADED is the table behind package.loaded, so a script's require("cjson") finds the module
    // there and no searcher runs. Each lua_setfield pops the module its luaopen call left on top.
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    luaopen_cjson(L);
    lua_setfield(L, -2, "cjson");
    luaopen_cjson_safe(L);
    lua_setfield(L, -2, "cjson.safe");
    lua_settop(L, 0);
    InstallChunkLoader();
}

// If the entry raises, openLuaVM stays false and onOpenFunc stays pending.
void LuaManager::FinishOpening(bool start, bool callLua, const std::function<void()>& callback) {
    if (callLua) {
        if (start)
            AppStart();
        else
            AppEntrance();
    }
    // Every opening ends here, also the start-up flow's without an entry, so a
    // language pack that arrived while the state was opening is loaded now.
    openLuaVM = true;
    if (onOpenFunc) {
        // Taken out and cleared before it runs, so an action that sets a new onOpenFunc does not
        // have it wiped afterwards.
        auto pending = std::move(onOpenFunc);
        onOpenFunc = nullptr;
        pending();
    }
    if (callback)
        callback();
}

void LuaManager::AppStart() {
    RunEntry("AppMain");
    ViewManagerFace* views = viewManager_ ? viewManager_ : &ViewManagerFace::Current();
    if (views->loadingView)
        views->loadingView->UpdateSlider(0.6f);
}

void LuaManager::AppEntrance() {
    RunEntry("EditorMain");
}

// For "AppMain" this runs the chunk "Start/AppMain" and then calls AppMain.Entrance without
// arguments. Unlike in CallFunction, a missing function is an error here.
void LuaManager::RunEntry(const std::string& module) {
    if (!lua_)
        return;
    const std::string chunk = "Start/" + module;
    DoFile(chunk);
    if (!PushCall(module + ".Entrance", [](lua_State*) {}))
        RaiseScriptError(module + ".Entrance is missing: " + chunk + " defines no entry function");
    Call(0, 0);
}

std::string LuaManager::Version() {
    if (!lua_)
        return "";
    DoFile("Start/Config");
    std::string version;
    Guarded([&](lua_State* L) {
        lua_->PushPath("Config.Version");
        // The exact type test turns a numeric version into "", where lua_isstring would accept it.
        // The text is copied before the pop, after which Lua may free it.
        version = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
    });
    return version;
}

void LuaManager::Dispose() {
    openLuaVM = false;
    ++generation_;  // pending opening steps become stale
    if (lua_) {
        // A finalizer run while the state closes may open a new one: close that too.
        for (int round = 0; lua_ && round < 8; ++round) {
            // Bumped every round so that steps queued by an opening made in a finalizer go stale
            // as well. The bound of 8 stops a finalizer that reopens each time from looping
            // forever.
            ++generation_;
            CloseState();
        }
        if (source_)
            source_->DisposeLuaArchives();
    }
    SingletonMono<LuaManager>::Dispos();
}

int64_t LuaManager::Memory() const {
    if (!lua_)
        return 0;
    // Widened before multiplying: 2097152 KB times 1024 is 2^31, one more than a 32-bit int holds.
    return static_cast<int64_t>(runtime_->MemoryKB()) * 1024;
}

// ---------------------------------------------------------------- chunks

std::optional<std::string> LuaManager::ReadChunk(std::string_view chunkName) {
    if (!source_)
        return std::nullopt;
    auto chunk = source_->ReadLua(LuaChunkKey(chunkName));
    if (!chunk)
        return std::nullopt;
    // Unpacked chunks skip the decipher, and a packed one passes through unchanged when no
    // decipher is set.
    if (chunk->packed && decipher_)
        decipher_(chunk->bytes);
    return std::move(chunk->bytes);
}

// Callers check lua_ first. The "@" marks the name as a file name, so Lua's messages begin with
// it, as in Start/AppMain:12:, and not with a quoted piece of source.
void LuaManager::RunChunkBytes(const char* data, size_t size, const std::string& chunkName) {
    HostCall call(*this);
    if (auto status = runtime_->DoBuffer(std::string_view(data, size), "@" + chunkName, false); !status)
        RaiseScriptError(status.message);
}

void LuaManager::DoFile(const std::string& file) {
    if (!lua_)
        return;
    auto bytes = ReadChunk(file);
    if (!bytes)
        RaiseScriptError("cannot open " + file + ": No such file or directory\n\tno chunk '" +
                         LuaChunkKey(file) + "'");
    RunChunkBytes(bytes->data(), bytes->size(), file);
}

void LuaManager::RunBytes(const std::string& bytes, const std::string& chunkName) {
    if (!lua_)
        return;
    RunChunkBytes(bytes.data(), bytes.size(), chunkName);
}

// require: the module name's dots become "/" and the chunk comes from the chunk
// reader. The preload table stays first; no file or native-library searcher is left.
void LuaManager::InstallChunkLoader() {
    lua_State* L = lua_->L();
    lua_getglobal(L, "package");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "path");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "cpath");
    lua_getfield(L, -1, "loaders");
    // From here the stack is package, the old loaders, the preload searcher and the new table,
    // which is why index -4 below reaches package.
    lua_rawgeti(L, -1, 1);  // the preload searcher
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    // The closure holds a bare pointer to the host, so no state may outlive it; retired states are
    // owned by the host for that reason too.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &LuaManager::ChunkLoader, 1);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -4, "loaders");
    lua_settop(L, 0);
}

int LuaManager::ChunkLoader(lua_State* L) {
    auto* self = static_cast<LuaManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string name = luaL_checkstring(L, 1);
    // "UI.Main" is read as the chunk "UI/Main".
    for (char& c : name)
        if (c == '.')
            c = '/';
    std::optional<std::string> bytes;
    std::string failure;
    // A C++ exception must not cross Lua's C frames, so its text is carried out of the handler and
    // raised as a Lua error.
    try {
        bytes = self->ReadChunk(name);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty())
        return luaL_error(L, "%s", failure.c_str());
    // A searcher that returns a string tells require it found nothing; require adds the text to
    // its own error message.
    if (!bytes) {
        const std::string detail = "\n\tno chunk '" + LuaChunkKey(name) + "'";
        lua_pushlstring(L, detail.data(), detail.size());
        return 1;
    }
    const std::string chunkName = "@" + name;
    if (Engine::LuaState::LoadSource(L, *bytes, chunkName.c_str()) != 0)
        return lua_error(L);
    return 1;
}

// ---------------------------------------------------------------- language files

void LuaManager::RequireLanguage(const std::string& fileName, std::function<void()> callback) {
    if (RunLanguageFile(appAssetPath_, fileName)) {
        if (callback)
            callback();
        return;
    }
    // The packaged copy is read on a later frame, as a web read would be.
    const uint64_t generation = generation_;
    auto readPackaged = [this, generation, fileName, callback]() {
        // A closing or reopening in between skips the file, yet the callback still runs so its
        // caller is not left waiting.
        if (generation == generation_)
            RunLanguageFile(streamingAssetsPath_, fileName);
        if (callback)
            callback();
    };
    OnNextFrame(std::move(readPackaged));
}

// Downloaded language scripts run only from files that resolve under the
// root's "Language" folder; anything else is refused and logged.
bool LuaManager::RunLanguageFile(const std::filesystem::path& root, const std::string& fileName) {
    if (root.empty())
        return false;
    const RelativePath relative = SafePath::NormalizeRelative(fileName);
    constexpr std::string_view folder = "Language/";
    // The normalized text is tested, not the raw name. "Language/en.lua" matches the 9-character
    // prefix and leaves "en.lua" to resolve; "Language/" alone names no file and is refused.
    if (!relative || relative.text.compare(0, folder.size(), folder) != 0 ||
        relative.text.size() == folder.size()) {
        Engine::Logger::Instance().Error("language file refused: " + fileName +
                                         (relative
                                              ? " (not under the Language folder)"
                                              : std::string(" (") + PathErrorText(relative.error) + ")"));
        return false;
    }
    const auto resolved = SafePath::ResolveUnder(root / "Language", relative.text.substr(folder.size()));
    if (!resolved) {
        Engine::Logger::Instance().Error("language file refused: " + fileName + " (" +
                                         PathErrorText(resolved.error) + ")");
        return false;
    }
    auto bytes = ReadRegularFile(resolved.path);
    // A missing file is not logged, since RequireLanguage then turns to the packaged copy.
    if (!bytes)
        return false;
    // Without a state the file still counts as found, so the packaged copy is not tried.
    if (lua_)
        RunChunkBytes(bytes->data(), bytes->size(), fileName);
    return true;
}

// ---------------------------------------------------------------- calls

bool LuaManager::PushFunction(std::string_view funcName) {
    lua_State* L = lua_->L();
    lua_->PushPath(funcName);
    // Only real functions count; a table made callable by __call is treated as missing.
    if (lua_isfunction(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

// On success nresults values stay on the stack for the caller to read and pop.
void LuaManager::Call(int nargs, int nresults) {
    HostCall call(*this);
    if (auto status = runtime_->PCall(nargs, nresults, false); !status)
        RaiseScriptError(status.message);
}

Engine::Binding::ScriptTable LuaManager::GetTable(const std::string& file) {
    if (!lua_)
        return {};
    Engine::Binding::ScriptTable table;
    Guarded([&](lua_State* L) {
        lua_->PushPath(file);
        table = Engine::Binding::ScriptTable::FromStack(L, -1);  // empty unless a table
        lua_pop(L, 1);
    });
    return table;
}

void LuaManager::CallFunction(std::string_view funcName, const std::vector<Engine::Binding::AnyValue>& args) {
    if (!lua_ || !PushCall(funcName, [&](lua_State* L) {
            // The argument count is known only at run time and may exceed the free slots Lua
            // grants by default. A refusal is a Lua error, which PushCall catches and raises.
            luaL_checkstack(L, static_cast<int>(args.size()) + LUA_MINSTACK, "too many arguments");
            for (const auto& value : args)
                value.Push(L);
        }))
        return;
    Call(static_cast<int>(args.size()), 0);
}

void LuaManager::LuaGC() {
    if (!lua_)
        return;
    runtime_->CollectGarbage();
}

std::string LuaManager::GetStack() {
    if (!lua_)
        return "";
    lua_State* L = lua_->L();
    static constexpr std::string_view kChunk = "return debug.traceback()";
    if (luaL_loadbuffer(L, kChunk.data(), kChunk.size(), "=GetStack") != 0) {
        const std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        RaiseScriptError(message);
    }
    if (auto status = runtime_->PCall(0, 1, false); !status)
        RaiseScriptError(status.message);
    std::string stack = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return stack;
}

// ---------------------------------------------------------------- profiler

void LuaManager::AttachProfiler() {
    if (!lua_ || profiler_.IsAlive())
        return;
    lua_State* L = lua_->L();
    // Even these pushes can raise a Lua error, which outside a protected call would end in Lua's
    // panic handler.
    Guarded([](lua_State* Ls) {
        lua_getglobal(Ls, "require");
        lua_pushstring(Ls, Engine::Binding::kProfilerModule);
    });
    Call(1, 1);
    profiler_ = Engine::Binding::ScriptTable::FromStack(L, -1);
    lua_pop(L, 1);
    if (!profiler_.IsAlive())
        RaiseScriptError(std::string("the profiler module ") + Engine::Binding::kProfilerModule +
                         " gave no table");
    try {
        CallProfiler(profiler_, "start");
    } catch (...) {
        profiler_.Release();  // a profiler that did not start is not attached
        profiler_ = {};
        throw;
    }
}

void LuaManager::DetachProfiler() {
    if (!lua_ || !profiler_.IsAlive())
        return;
    // Moved out first, so the host already counts as detached while "stop" runs, even if that call
    // raises.
    Engine::Binding::ScriptTable module = std::move(profiler_);
    profiler_ = {};
    // A destructor does the cleanup so that it also happens when "stop" raises. lua_ is tested
    // again because the script may have closed the state.
    struct ClearAfter {
        LuaManager& host;
        Engine::Binding::ScriptTable& module;
        ~ClearAfter() {
            module.Release();
            if (host.lua_)
                Engine::Binding::ClearProfilerSamples(host.lua_->L());
        }
    } clear{*this, module};
    CallProfiler(module, "stop");
}

void LuaManager::CallProfiler(const Engine::Binding::ScriptTable& module, const char* name) {
    lua_State* L = lua_->L();
    Guarded([&](lua_State* Ls) {
        module.Push(Ls);
        lua_getfield(Ls, -1, name);
    });
    if (!lua_isfunction(L, -1)) {
        // Both the module and the non-function value above it are dropped, leaving the stack as it
        // was before the error is raised.
        lua_pop(L, 2);
        RaiseScriptError(std::string("the profiler module has no function \"") + name + "\"");
    }
    lua_insert(L, -2);  // (function, module)
    Call(1, 0);
}

void LuaManager::RouteScriptError(const std::string& message) {
    // An error an inner host call routed comes back through the outer calls unchanged.
    if (hostCalls_ > 0) {
        // Only identical text is held back; a message changed on its way out is routed again.
        if (message == routed_)
            return;
        routed_ = message;
    }
    ViewManagerFace& route = viewManager_ ? *viewManager_ : ViewManagerFace::Current();
    route.PopErrorViewAndReportServer(message, ClientExceptionType::CODE_EXCEPTION, CrashType::EXCEPTION,
                                      true, "", {}, "", {});
}

void LuaManager::RaiseScriptError(const std::string& message) {
    // Routed before the throw, so the error is reported even when a caller swallows the exception.
    RouteScriptError(message);
    throw Engine::Binding::ScriptException(message);
}

}  // namespace TesselFrameWork
