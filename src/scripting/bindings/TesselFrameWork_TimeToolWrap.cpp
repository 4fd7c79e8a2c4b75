// TesselFrameWork.TimeTool: the device clock and the server-time estimate.
// Date-time values have no script form yet, so GetTimeStamp and
// TimestampToDate are not bound.
#include <cstdint>
#include <string>

#include "core/time/TimeTool.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// Two script forms share the name SetResponseTime: this one takes a text, the next one a number.
// Wrapping the string in TextRef picks the text overload of the C++ method.
void SetResponseTimeText(const std::string& timestr) {
    TimeTool::SetResponseTime(TextRef(timestr));
}
// Script numbers carry the seconds (whole seconds, truncated).
void SetResponseTimeSeconds(double time) {
    // The cast drops the fraction towards zero and picks the int64_t overload, so 1700000000.9 is
    // passed on as 1700000000.
    TimeTool::SetResponseTime(static_cast<int64_t>(time));
}
void SetServerConnectTicks(double ticks) {
    TimeTool::SetServerConnectTicks(static_cast<int64_t>(ticks));
}
std::string TimestampToString(int32_t timeStamp) {
    return TimeTool::TimestampToString(timeStamp);
}
// Gives the static value through a getter, which is what the read-only binding below is handed.
int64_t Epoch() {
    return TimeTool::epoch;
}

}  // namespace

void TesselFrameWork_TimeToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The static library gets no constructor here, so scripts call the members on TimeTool itself.
    // Both forms of SetResponseTime sit in one Overloads call; epoch and ServerTime get no setter,
    // and serverConnectTicks gets no getter.
    StaticLibraryBinder(L, typeid(TimeTool), "TimeTool")
        .Function<&TimeTool::NowMillisecond>("NowMillisecond")
        .Function<&TimeTool::NowSeconds>("NowSeconds")
        .Function<&TimeTool::NewSecondsBeiJ>("NewSecondsBeiJ")
        .Function<&TimeTool::NowUnix>("NowUnix")
        .Function<&TimeTool::ServerNowUnix>("ServerNowUnix")
        .Function<&TimeTool::ServerNowUnixToLua>("ServerNowUnixToLua")
        .Function<&TimeTool::NowTick>("NowTick")
        .Overloads("SetResponseTime", Form<&SetResponseTimeText>(), Form<&SetResponseTimeSeconds>())
        .Function<&TimeTool::TimestampToStringMinute>("TimestampToStringMinute")
        .Function<&TimestampToString>("TimestampToString")
        .Function<&TimeTool::GetLocalTime>("GetLocalTime")
        .Function<&TimeTool::GetTimeOffset>("GetTimeOffset")
        .ReadOnly<&Epoch>("epoch")
        .ReadOnly<&TimeTool::ServerTime>("ServerTime")
        .WriteOnly<&SetServerConnectTicks>("serverConnectTicks");
}

}  // namespace TesselFrameWork
