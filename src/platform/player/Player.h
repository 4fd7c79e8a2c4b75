// The frame loop. Each frame, in this order:
//   1. the clock facts advance (frame count, scaled and real durations and times);
//   2. pending Starts, then the native layer's messages and the web requests'
//      completions and progress (Http::Client::Pump);
//   3. as many fixed-step beats as the scaled time allows: FixedUpdate, then the
//      routines waiting for the fixed step (Time::DeltaTime() reads the fixed
//      interval during a beat);
//   4. Update, then the routines waiting for the next frame, seconds or conditions,
//      then one step of the tweens;
//   5. LateUpdate, then the render (the canvas update stage and the cameras,
//      render/Graphics.h);
//   6. the end-of-frame point: routines waiting for it, then deferred destruction
//      and a requested scene switch, then the shared settings are saved when changed.
// One player runs at a time, on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/player/FrameClock.h"

namespace Engine {

class Player {
  public:
    explicit Player(std::unique_ptr<FrameClock> clock);
    ~Player();  // shuts down when still running
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void RunFrame();
    // Runs frames until Application::Quit, until `frames` frames have run
    // (negative: no limit) or until `gameSeconds` of scaled time have passed since
    // the call (negative: no limit), then shuts down. Returns the frames run.
    long Run(long frames = -1, double gameSeconds = -1);
    // Quitting: OnApplicationQuit for every component (once), then every object is
    // destroyed and the shared settings are saved. The player runs no more frames.
    void Shutdown();
    bool IsShutDown() const { return shutDown_; }

    // The app goes into or out of a pause, or gains or loses focus.
    void SetPaused(bool paused);
    void SetFocused(bool focused);

    FrameClock& Clock() { return *clock_; }
    // Called by Run before each frame (not by RunFrame): it may hold the next
    // frame back, as a stepped run does while network replies are on their way.
    void SetFrameGate(std::function<void()> gate) { frameGate_ = std::move(gate); }

    // At most this many fixed-step beats run in one frame; the rest of the time is dropped.
    static constexpr int kMaxFixedBeatsPerFrame = 50;

  private:
    std::unique_ptr<FrameClock> clock_;
    std::function<void()> frameGate_;
    double fixedAccumulator_ = 0;
    bool shutDown_ = false;
};

}  // namespace Engine
