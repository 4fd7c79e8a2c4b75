// The frame clock's facts, as the engine's player publishes them each frame.
// Read on the main thread; RealtimeSinceStartup may be read on any thread.
#pragma once

namespace Engine {

class Time {
  public:
    // Scaled duration of the last frame, in seconds (0 while the time scale is 0).
    static float DeltaTime();
    // Real duration of the last frame, in seconds, ignoring the time scale.
    static float UnscaledDeltaTime();
    // Multiplier of game time; 0 halts scaled time. Negative values set 0; NaN and
    // infinity are refused (the scale stays).
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Interval of the fixed-step beats, in seconds of scaled time.
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Frames begun since start; the first frame is frame 1.
    static int FrameCount();
    // Scaled game time since start, in seconds.
    static double TimeSinceStart();
    // Real time since start, in seconds; the steppable clock advances it by its step.
    static double RealtimeSinceStartup();
};

}  // namespace Engine
