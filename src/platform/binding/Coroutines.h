// Script coroutines that wait on the engine's frame.
//
// RegisterWaitFunctions adds these globals to a state:
//
//   StartCoroutine(f, ...)   a new coroutine running f(...); its first step runs
//                            now, and the coroutine is returned
//   WaitForSeconds(s)        resumes once s seconds of scaled time have passed
//                            (halts while the time scale is 0)
//   WaitForFixedUpdate()     resumes after the next fixed-step beat
//   WaitForEndOfFrame()      resumes at the end-of-frame point
//   Yield([n])               resumes n frames later (1 when left out)
//   StopCoroutine(co)        co is never resumed again (a coroutine may stop itself)
//
// A wait yields the calling coroutine and starts an engine routine on the
// runner component (asked for at each wait) that resumes it at the engine's
// matching point. Calling a wait outside a coroutine, or where it cannot yield,
// is a script error in the caller. An error inside a resumed coroutine ends
// that coroutine and is reported through the runtime's error reporter; it never
// leaves the routine. Closing the runtime stops every pending resume. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include <lua.hpp>

namespace Engine {
class Component;
}

namespace Engine::Binding {

class Runtime;

// The component whose routines resume the coroutines; null when none can.
using RoutineOwner = std::function<Engine::Component*()>;

void RegisterWaitFunctions(lua_State* L, RoutineOwner owner);
// Counts coroutine.resume and coroutine.wrap calls as nested calls into the
// state (Runtime::kMaxNesting) and lets a resume by the script drop the
// coroutine's pending engine wait. The runtime does this when it opens.
void GuardCoroutineLibrary(lua_State* L);

// Coroutines with a pending resume in L's state.
std::size_t WaitingCoroutines(lua_State* L);
// Whether a coroutine is being resumed from C++ right now (in any state).
bool ResumingCoroutine();

// The runtime's record of waiting coroutines (kept by the Runtime).
struct CoroutineStore;
std::shared_ptr<CoroutineStore> MakeCoroutineStore(Runtime& runtime);
// Stops every pending resume and lets go of the coroutines. Idempotent.
void CloseCoroutines(CoroutineStore& store);

}  // namespace Engine::Binding
