// What drives the player's frames: how much real time each frame lasts.
#pragma once

#include <chrono>
#include <cmath>

namespace Engine {

class FrameClock {
  public:
    virtual ~FrameClock() = default;
    // Real seconds since the previous frame (the first frame: one frame's worth).
    // A pacing clock waits here until the frame is due.
    virtual double NextFrame() = 0;
    // The longest scaled frame duration the player passes on (a hitch longer than
    // this slows game time instead of jumping it). 0: no limit.
    virtual double MaxDeltaTime() const { return 0; }
};

// Deterministic: every frame lasts exactly `step` seconds, real and scaled alike.
// For tests and for the client's fixed-step runs.
class SteppedClock final : public FrameClock {
  public:
    explicit SteppedClock(double stepSeconds = 1.0 / 30)
        : step_(Valid(stepSeconds) ? stepSeconds : 1.0 / 30) {}
    double NextFrame() override { return step_; }
    double Step() const { return step_; }
    // Finite positive steps only; anything else keeps the current step.
    void SetStep(double stepSeconds) {
        if (Valid(stepSeconds))
            step_ = stepSeconds;
    }

  private:
    static bool Valid(double seconds) { return seconds > 0 && std::isfinite(seconds); }
    double step_;
};

// Real time at Application's target frame rate, read at each frame.
class RealTimeClock final : public FrameClock {
  public:
    double NextFrame() override;
    double MaxDeltaTime() const override { return 1.0 / 3; }

  private:
    using Clock = std::chrono::steady_clock;
    bool started_ = false;
    Clock::time_point last_;
    Clock::time_point due_;
};

}  // namespace Engine
