// TesselFrameWork.Debugger: the log switch; its log functions do nothing.
#include <memory>
#include <string>

#include "core/debug/Debugger.h"
#include "platform/binding/AnyValue.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Any = Engine::Binding::AnyValue;

// Accepts a value and a string and drops both. It stands behind Log, LogWithColor, LogError and
// LogWarning, so script calls to them stay valid but print nothing, whatever SetLogEnable was
// given.
void Quiet(const Any&, const std::string&) {}
void DebugStack() {
    Debugger::DebugStack();
}
void CheckLogSize() {
    Debugger::CheckLogSize();
}

}  // namespace

// Binds the log switch next to the silent log functions. DebugStack and CheckLogSize do forward to
// the Debugger, unlike the four names bound to Quiet.
void TesselFrameWork_DebuggerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The second argument may be left out for Log, LogError and LogWarning, but LogWithColor is
    // bound without a fallback and needs both.
    ClassBinder<Debugger>(L, "Debugger")
        .Constructors(Form<kMakeShared<Debugger>>())
        .Function<&Debugger::Open>("Open")
        .Function<&Debugger::SetLogEnable>("SetLogEnable")
        .Overloads("Log", Form<&Quiet>(std::string()))
        .Function<&Quiet>("LogWithColor")
        .Overloads("LogError", Form<&Quiet>(std::string()))
        .Overloads("LogWarning", Form<&Quiet>(std::string()))
        .Function<&DebugStack>("DebugStack")
        .Function<&CheckLogSize>("CheckLogSize")
        .ReadOnly<&Debugger::IsLogEnable>("IsLogEnable");
}

}  // namespace TesselFrameWork
