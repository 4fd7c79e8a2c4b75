#include "platform/time/Time.h"

#include "platform/time/ClockState.h"

namespace Engine {

ClockState& ClockState::Get() {
    static ClockState state;
    return state;
}

void ClockState::Reset() {
    deltaTime = 0;
    unscaledDeltaTime = 0;
    timeScale = 1;
    fixedDeltaTime = 0.02f;
    frameCount = 0;
    timeSinceStart = 0;
    realtimeSinceStartup = 0;
}

float Time::DeltaTime() { return ClockState::Get().deltaTime; }
float Time::UnscaledDeltaTime() { return ClockState::Get().unscaledDeltaTime; }
float Time::TimeScale() { return ClockState::Get().timeScale; }
void Time::SetTimeScale(float scale) { ClockState::Get().timeScale = scale < 0 ? 0 : scale; }
float Time::FixedDeltaTime() { return ClockState::Get().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0) ClockState::Get().fixedDeltaTime = seconds;
}
int Time::FrameCount() { return ClockState::Get().frameCount; }
double Time::TimeSinceStart() { return ClockState::Get().timeSinceStart; }
double Time::RealtimeSinceStartup() { return ClockState::Get().realtimeSinceStartup.load(); }

}  // namespace Engine
