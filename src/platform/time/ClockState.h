// The clock's storage, written by the player (and by tests that drive it) and
// read through Engine::Time. Not for subsystem code.
#pragma once

#include <atomic>

namespace Engine {

struct ClockState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    int frameCount = 0;
    double timeSinceStart = 0;
    std::atomic<double> realtimeSinceStartup{0};

    static ClockState& Get();
    // Back to the state of a fresh process.
    void Reset();
};

}  // namespace Engine
