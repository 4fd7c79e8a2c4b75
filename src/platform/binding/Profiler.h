// The runtime's script profiler module, in its least form: a Lua module that
// scripts (and the host) load with require(kProfilerModule). Its "start" installs
// a call hook on the calling coroutine that counts calls per function
// ("source:line" -> count in the module's `samples`, the total in `calls`);
// "stop" removes the hook; "clear" empties the counts. Main thread only.
#pragma once

#include <lua.hpp>

namespace Engine::Binding {

inline constexpr const char* kProfilerModule = "tessel.profiler";

// Puts the module's loader in the preload table (done when the runtime opens).
void OpenProfilerModule(lua_State* L);
// Clears the collected samples and forgets the loaded module, so the next
// require loads it afresh.
void ClearProfilerSamples(lua_State* L);

}  // namespace Engine::Binding
