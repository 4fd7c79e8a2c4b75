// A fresh engine per test: an empty scene, a reset clock and app facts, a data
// directory in a temporary folder, and a player on a stepped clock (every frame
// lasts kStep seconds). Use it for frame logic instead of sleeping.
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
    Engine::SteppedClock& clock() { return *clock_; }
    const TempDir& dataDir() const { return dataDir_; }

    // Runs `frames` frames.
    void Step(int frames = 1);

  private:
    TempDir dataDir_;
    Engine::SteppedClock* clock_ = nullptr;
    std::unique_ptr<Engine::Player> player_;
};

}  // namespace TesselTest
