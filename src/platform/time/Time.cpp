/*
 * Gives access to the one process-wide ClockState: the getters read its fields, and the two
 * setters filter their input before storing it. Time itself holds no state.
 */
#include "platform/time/Time.h"

#include <cmath>

#include "platform/time/ClockState.h"

namespace Engine {

ClockState& ClockState::Get() {
    // Created on first use, so code running during static initialization can read it too.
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

float Time::DeltaTime() {
    return ClockState::Get().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return ClockState::Get().unscaledDeltaTime;
}
float Time::TimeScale() {
    return ClockState::Get().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A non-finite scale would poison the scaled clock for the rest of the run.
    if (!std::isfinite(scale))
        return;
    ClockState::Get().timeScale = scale < 0 ? 0 : scale;
}
float Time::FixedDeltaTime() {
    return ClockState::Get().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Zero, negative, NaN or infinite steps are ignored and the old interval stays.
    if (seconds > 0 && std::isfinite(seconds))
        ClockState::Get().fixedDeltaTime = seconds;
}
int Time::FrameCount() {
    return ClockState::Get().frameCount;
}
double Time::TimeSinceStart() {
    return ClockState::Get().timeSinceStart;
}
double Time::RealtimeSinceStartup() {
    // The one atomic field, which is why other threads may read it.
    return ClockState::Get().realtimeSinceStartup.load();
}

}  // namespace Engine
