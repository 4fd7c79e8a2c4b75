// A fresh engine per test: an empty scene, a reset clock and app facts, a data
// directory in a temporary folder, and a player on a stepped clock (every frame
// lasts kStep seconds). Use it for frame logic instead of sleeping.
//
// StepStill runs frames that last no time at all: queues, routines waiting for
// frames and updates move on while every clock stands still. Waits for work on
// other threads use them, so that how long that work takes in real time never
// decides how much game time passes (a watchdog counting seconds sees only the
// seconds a test steps on purpose).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "support/TempDir.h"

namespace TesselTest {

// Destroys every scene object and routine and resets the clock, the app facts,
// the scenes and the shared settings (forgotten, not saved).
void ResetEngine();

class PlayerFixture : public ::testing::Test {
  protected:
    static constexpr double kStep = 0.1;

    void SetUp() override;
    void TearDown() override;

    Engine::Player& player() { return *player_; }
    Engine::SteppedClock& clock() { return clock_->stepped; }
    const TempDir& dataDir() const { return dataDir_; }

    // Runs `frames` frames.
    void Step(int frames = 1);
    // Runs `frames` frames of no duration.
    void StepStill(int frames = 1);

  private:
    // The stepped clock, or no time at all while `still`.
    class FixtureClock final : public Engine::FrameClock {
      public:
        explicit FixtureClock(double step) : stepped(step) {}
        double NextFrame() override { return still ? 0.0 : stepped.NextFrame(); }
        Engine::SteppedClock stepped;
        bool still = false;
    };

    TempDir dataDir_;
    FixtureClock* clock_ = nullptr;
    std::unique_ptr<Engine::Player> player_;
};

}  // namespace TesselTest
