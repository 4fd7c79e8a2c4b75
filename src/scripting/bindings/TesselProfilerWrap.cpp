// TesselProfiler (global table): the runtime's script profiler as a static
// library. Start, Stop and Clear run the profiler module's own operations
// (loading it on first use); Samples gives its counts ("source:line" -> calls)
// and Calls the total.
#include <lua.hpp>

#include "platform/binding/ClassBinder.h"
#include "platform/binding/Profiler.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

struct TesselProfiler {};

// Pushes the loaded profiler module.
void PushProfiler(lua_State* L) {
    lua_getglobal(L, "require");
    lua_pushstring(L, Engine::Binding::kProfilerModule);
    lua_call(L, 1, 1);
}

template <const char* Operation>
int Run(lua_State* L) {
    PushProfiler(L);
    lua_getfield(L, -1, Operation);
    lua_pushvalue(L, -2);
    lua_call(L, 1, 0);
    return 0;
}

template <const char* Field>
int Read(lua_State* L) {
    PushProfiler(L);
    lua_getfield(L, -1, Field);
    return 1;
}

constexpr char kStart[] = "start";
constexpr char kStop[] = "stop";
constexpr char kClear[] = "clear";
constexpr char kSamples[] = "samples";
constexpr char kCalls[] = "calls";

}  // namespace

void TesselProfilerWrap::Register(lua_State* L) {
    Engine::Binding::StaticLibraryBinder(L, typeid(TesselProfiler), "TesselProfiler")
        .Glue("Start", &Run<kStart>)
        .Glue("Stop", &Run<kStop>)
        .Glue("Clear", &Run<kClear>)
        .Glue("Samples", &Read<kSamples>)
        .Glue("Calls", &Read<kCalls>);
}

}  // namespace TesselFrameWork
