/*
 * Parks Lua coroutines that call a wait function and wakes them from engine routines. The wait
 * function checks its argument, Schedule starts a ResumeLater routine on the owner's component and
 * files the coroutine in the store's waiting map, and then the coroutine yields. When the
 * routine's await ends, Resume takes the entry out and runs the coroutine on. StartCoroutine and
 * the replaced coroutine.resume run coroutines directly, against the same nesting limit.
 * RegisterWaitFunctions has to set the owner before a wait can succeed.
 */
#include "platform/binding/Coroutines.h"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/binding/Errors.h"
#include "platform/binding/Runtime.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine::Binding {

// WaitFunction uses the value as an index into kNames, so both lists must keep the same order.
enum class WaitKind { Frames, Seconds, FixedStep, EndOfFrame };

struct CoroutineStore {
    Runtime* runtime = nullptr;  // null once closed
    RoutineOwner owner;
    struct Waiting {
        int threadRef = LUA_NOREF;  // keeps the coroutine alive while it waits
        Engine::Ref<Engine::Component> runner;
        Engine::RoutineHandle routine;
        // Tells this wait from an earlier one of the same coroutine; Resume ignores a routine
        // whose serial differs.
        uint64_t serial = 0;
    };
    std::unordered_map<lua_State*, Waiting> waiting;  // by coroutine
    uint64_t nextSerial = 1;
};

std::shared_ptr<CoroutineStore> MakeCoroutineStore(Runtime& runtime) {
    auto store = std::make_shared<CoroutineStore>();
    store->runtime = &runtime;
    return store;
}

namespace {

// A count rather than a flag, so a nested Resume that ends leaves it above zero for the outer one.
int gResuming = 0;  // main thread only

// Drops the pending wait of co; without one it does nothing. The entry is copied and erased before
// the routine is stopped, so a call that came back here meanwhile would find nothing and could not
// release the reference twice.
void Forget(CoroutineStore& store, lua_State* co, bool stopRoutine) {
    auto it = store.waiting.find(co);
    if (it == store.waiting.end())
        return;
    CoroutineStore::Waiting entry = it->second;
    store.waiting.erase(it);
    if (stopRoutine)
        if (Engine::Component* runner = entry.runner.Get())
            runner->StopRoutine(entry.routine);
    if (store.runtime && !store.runtime->IsClosed())
        luaL_unref(store.runtime->L(), LUA_REGISTRYINDEX, entry.threadRef);
}

// The message of a failed coroutine with the coroutine's own stack trace.
std::string CoroutineFailure(lua_State* L, lua_State* co) {
    const char* message = lua_tostring(co, -1);
    std::string text = message ? message : "(error object is not a string)";
    // Errors raised through Protect already carry a trace; a second one is not added.
    if (text.find("\nstack traceback:") != std::string::npos)
        return text;
    // Lua leaves a failed coroutine's frames in place, so the trace can still be read here.
    // Callers must do this before they clear co's stack.
    luaL_traceback(L, co, text.c_str(), 0);
    text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

void Resume(const std::weak_ptr<CoroutineStore>& weak, lua_State* co, uint64_t serial) {
    auto store = weak.lock();
    if (!store || !store->runtime)
        return;
    auto it = store->waiting.find(co);
    if (it == store->waiting.end() || it->second.serial != serial)
        return;  // stopped, or waiting again elsewhere
    const int anchor = it->second.threadRef;
    // Erased before the resume because the coroutine may wait again while it runs and file a new
    // entry under the same key; erasing afterwards would lose that wait. The reference lives on in
    // the local anchor.
    store->waiting.erase(it);
    Runtime* runtime = store->runtime;
    lua_State* L = runtime->L();
    // The anchor keeps the coroutine alive until it has yielded again or ended.
    if (lua_status(co) == LUA_YIELD) {
        ++gResuming;
        // Keeps this value when the nesting limit refuses the resume, so the pushed message takes
        // the same failure path as a script error.
        int rc = LUA_ERRRUN;
        {
            NestedCall nested(runtime->NestingCounter());
            if (nested.Entered())
                rc = lua_resume(co, 0);
            else
                lua_pushstring(co, Messages::kStackOverflow);
        }
        --gResuming;
        // CloseCoroutines clears this field, and the local shared_ptr keeps the store readable.
        // Once it is null, neither L, co nor the anchor is touched again.
        if (!store->runtime)
            return;  // the coroutine closed the state
        if (rc != 0 && rc != LUA_YIELD) {
            const std::string failure = CoroutineFailure(L, co);
            lua_settop(co, 0);
            runtime->Report(failure);
        } else if (rc == 0) {
            lua_settop(co, 0);
        }
    }
    if (!runtime->IsClosed())
        luaL_unref(L, LUA_REGISTRYINDEX, anchor);
}

// Waits, then resumes the coroutine. Takes everything by value: it outlives the wait call.
Engine::Routine ResumeLater(std::weak_ptr<CoroutineStore> store, lua_State* co, uint64_t serial,
                            WaitKind kind, double amount) {
    switch (kind) {
        case WaitKind::Frames:
            // WaitFunction has already brought amount into 1 to 1,000,000, so the cast cannot
            // overflow; 3 awaits three frames.
            for (int i = 0; i < static_cast<int>(amount); ++i)
                co_await Engine::WaitForNextFrame{};
            break;
        case WaitKind::Seconds:
            co_await Engine::WaitForSeconds{static_cast<float>(amount)};
            break;
        case WaitKind::FixedStep:
            co_await Engine::WaitForFixedUpdate{};
            break;
        case WaitKind::EndOfFrame:
            co_await Engine::WaitForEndOfFrame{};
            break;
    }
    Resume(store, co, serial);
}

// Reports failure by throwing, so it may only be called inside a Protect body.
CoroutineStore& StoreOf(lua_State* L) {
    Runtime& runtime = Runtime::Get(L);
    if (!runtime.Coroutines())
        throw ScriptError("the script state has no coroutine support");
    return *runtime.Coroutines();
}

// Schedules the resume of the running coroutine L; throws when it cannot wait.
void Schedule(lua_State* L, const char* name, WaitKind kind, double amount) {
    CoroutineStore& store = StoreOf(L);
    // lua_pushthread returns 1 for the state's main thread, which has nothing to yield to.
    if (lua_pushthread(L) == 1) {
        lua_pop(L, 1);
        throw ScriptError(std::string(name) + " must be called inside a coroutine");
    }
    lua_pop(L, 1);
    // Checked before anything is scheduled: the yield comes only after this function returns, and
    // a failure there would leave a routine pending for a coroutine that never paused.
    if (!lua_isyieldable(L))
        throw ScriptError(std::string(name) + ": attempt to yield across a C-call boundary");
    Engine::Component* runner = store.owner ? store.owner() : nullptr;
    if (!runner)
        throw ScriptError(std::string(name) + ": no component runs script coroutines");
    // A coroutine has at most one entry. Overwriting an old one below would lose its registry
    // reference and leave its routine running.
    Forget(store, L, true);
    const uint64_t serial = store.nextSerial++;
    // ResumeLater holds the store through a weak_ptr, so a sleeping routine does not keep it
    // alive.
    Engine::RoutineHandle routine =
        runner->StartRoutine(ResumeLater(store.runtime->Coroutines(), L, serial, kind, amount));
    // Thrown before the anchor and the entry exist, so there is nothing to undo.
    if (!routine)
        throw ScriptError(std::string(name) + ": the component that runs script coroutines is inactive");
    // The coroutine pushes itself and is moved to the runtime's own state to be anchored there.
    // All threads of a state share one registry, so Forget and Resume can release the reference
    // through that state.
    lua_pushthread(L);
    lua_xmove(L, store.runtime->L(), 1);
    const int anchor = luaL_ref(store.runtime->L(), LUA_REGISTRYINDEX);
    store.waiting[L] = CoroutineStore::Waiting{anchor, runner, routine, serial};
}

// Glue of one wait kind. Protect raises on failure, so the yield is reached only after Schedule
// succeeded and once the body's locals are gone. The wait returns no values to the script, since
// Resume passes none.
template <WaitKind Kind>
int WaitFunction(lua_State* L) {
    static constexpr const char* kNames[] = {"Yield", "WaitForSeconds", "WaitForFixedUpdate",
                                             "WaitForEndOfFrame"};
    const char* name = kNames[static_cast<int>(Kind)];
    Protect(L, [&] {
        double amount = 0;
        if constexpr (Kind == WaitKind::Seconds) {
            if (!lua_isnumber(L, 1))
                ThrowArgError(L, 1, "number");
            amount = lua_tonumber(L, 1);
        } else if constexpr (Kind == WaitKind::Frames) {
            if (!lua_isnoneornil(L, 1) && !lua_isnumber(L, 1))
                ThrowArgError(L, 1, "number");
            const double n = lua_isnoneornil(L, 1) ? 1 : lua_tonumber(L, 1);
            // For example 2.7 gives 2, 0.5 gives 1 and 5e9 gives 1,000,000.
            amount = n >= 1 ? std::floor(n < 1e6 ? n : 1e6) : 1;  // NaN and below 1: one frame
        }
        Schedule(L, name, Kind, amount);
        return 0;
    });
    return lua_yield(L, 0);
}

int StartCoroutine(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Each start runs the coroutine at once, inside this call: starts nest.
    Runtime* runtime = Runtime::Of(L);
    int* nesting = runtime ? runtime->NestingCounter() : nullptr;
    if (nesting && *nesting >= Runtime::kMaxNesting)
        return luaL_error(L, "%s", Messages::kStackOverflow);
    const int nargs = lua_gettop(L) - 1;
    lua_State* co = lua_newthread(L);
    // At index 1 the new thread is safe from collection while it runs and is ready to be the
    // return value.
    lua_insert(L, 1);  // (co, f, args...)
    // Moves f and its arguments: for (f, a, b) nargs is 2 and three values move.
    lua_xmove(L, co, nargs + 1);
    if (nesting)
        ++*nesting;
    // Failures come back as a code instead of a raised error, so the decrement below is always
    // reached.
    const int rc = lua_resume(co, nargs);
    if (nesting)
        --*nesting;
    if (rc != 0 && rc != LUA_YIELD) {
        const std::string failure = CoroutineFailure(L, co);
        lua_settop(co, 0);
        lua_pushlstring(L, failure.data(), failure.size());
        return lua_error(L);
    }
    if (rc == 0)
        lua_settop(co, 0);
    lua_settop(L, 1);
    return 1;
}

int StopCoroutine(lua_State* L) {
    if (lua_isnoneornil(L, 1))
        return 0;
    luaL_checktype(L, 1, LUA_TTHREAD);
    lua_State* co = lua_tothread(L, 1);
    // A coroutine that is not waiting has no entry, and nothing changes for it.
    Protect(L, [&] {
        Forget(StoreOf(L), co, true);
        return 0;
    });
    // Stopping itself: yield with nothing to resume it.
    if (co == L && lua_isyieldable(L))
        return lua_yield(L, 0);
    return 0;
}

// coroutine.resume, counted as a nested call into the state (the
// interpreter bounds neither the nesting nor its C stack). A coroutine the
// script resumes itself no longer waits on the engine: its pending wait is dropped.
int CountedResume(lua_State* L) {
    if (lua_type(L, 1) == LUA_TTHREAD) {
        if (Runtime* runtime = Runtime::Of(L)) {
            // The store's runtime is null once CloseCoroutines has run; there is no wait left to
            // drop then.
            if (runtime->Coroutines() && runtime->Coroutines()->runtime)
                Forget(*runtime->Coroutines(), lua_tothread(L, 1), true);
            int* nesting = runtime->NestingCounter();
            // Refuses in the form resume itself uses for failures, false and a message, so callers
            // and the wrap chunk need no special case.
            if (*nesting >= Runtime::kMaxNesting) {
                lua_pushboolean(L, 0);
                lua_pushstring(L, Messages::kStackOverflow);
                return 2;
            }
            // Upvalue 1 is the library's own resume. It goes below the arguments: (co, a) becomes
            // (resume, co, a), called with 2 arguments.
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_insert(L, 1);
            ++*nesting;
            lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);  // resume reports failures as results
            --*nesting;
            return lua_gettop(L);
        }
    }
    // Without a thread or a runtime there is nothing to count; the library's resume raises its own
    // argument error.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// coroutine.wrap over the counted resume; errors propagate as the library's do.
constexpr std::string_view kWrap = R"(
local resume, create, error = ...
local function pass(ok, ...)
  if ok then return ... end
  error((...), 0)
end
return function(f)
  local co = create(f)
  return function(...) return pass(resume(co, ...)) end
end
)";

}  // namespace

// Replaces resume first and then rebuilds wrap on top of it, because the library's wrap would
// bypass the count. A state without a coroutine table is left as it is.
void GuardCoroutineLibrary(lua_State* L) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "coroutine");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    const int library = lua_gettop(L);
    lua_getfield(L, library, "resume");
    lua_pushcclosure(L, &CountedResume, 1);
    // One copy is consumed by setfield; the other stays to be handed to the wrap chunk.
    lua_pushvalue(L, -1);
    lua_setfield(L, library, "resume");
    const int resume = lua_gettop(L);
    // The chunk receives resume, create and error as arguments, so scripts that later replace
    // those names do not affect wrap. If it fails to load or run, the existing wrap stays and the
    // final settop drops the message.
    if (luaL_loadbuffer(L, kWrap.data(), kWrap.size(), "=coroutine") == 0) {
        lua_pushvalue(L, resume);
        lua_getfield(L, library, "create");
        lua_getglobal(L, "error");
        if (lua_pcall(L, 3, 1, 0) == 0)
            lua_setfield(L, library, "wrap");
    }
    lua_settop(L, top);
}

// The runtime's store must already exist. Registering again replaces the owner for later waits.
void RegisterWaitFunctions(lua_State* L, RoutineOwner owner) {
    Runtime& runtime = Runtime::Get(L);
    runtime.Coroutines()->owner = std::move(owner);
    const struct {
        const char* name;
        lua_CFunction function;
    } functions[] = {
        {"StartCoroutine", &StartCoroutine},
        {"WaitForSeconds", &WaitFunction<WaitKind::Seconds>},
        {"WaitForFixedUpdate", &WaitFunction<WaitKind::FixedStep>},
        {"WaitForEndOfFrame", &WaitFunction<WaitKind::EndOfFrame>},
        {"Yield", &WaitFunction<WaitKind::Frames>},
        {"StopCoroutine", &StopCoroutine},
    };
    for (const auto& f : functions) {
        lua_pushcfunction(L, f.function);
        lua_setglobal(L, f.name);
    }
}

bool ResumingCoroutine() {
    return gResuming > 0;
}

// A coroutine that is running is not counted, since Resume removes its entry first.
std::size_t WaitingCoroutines(lua_State* L) {
    Runtime* runtime = Runtime::Of(L);
    return runtime && runtime->Coroutines() ? runtime->Coroutines()->waiting.size() : 0;
}

// Forget needs the runtime to release references, so the map is emptied before the pointer is
// cleared. Each pass takes begin() afresh because Forget erases that entry. The null runtime then
// marks the store as closed.
void CloseCoroutines(CoroutineStore& store) {
    if (!store.runtime)
        return;
    while (!store.waiting.empty())
        Forget(store, store.waiting.begin()->first, true);
    store.runtime = nullptr;
    store.owner = nullptr;
}

}  // namespace Engine::Binding
