/*
 * Advances the game one frame at a time: RunFrame takes a duration from the clock, publishes real
 * and scaled times in the shared ClockState, then runs the world, routine, tween and render
 * stages, which read those times. Run repeats this until a limit or a quit request and then calls
 * Shutdown. Once the shutdown flag is set, the frame, pause and focus calls return at once, so
 * none of them touches the destroyed world.
 */
#include "platform/player/Player.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Application.h"
#include "platform/http/HttpClient.h"
#include "platform/input/Input.h"
#include "platform/log/Logger.h"
#include "platform/native/NativeMessages.h"
#include "platform/render/Graphics.h"
#include "platform/routine/RoutineRunner.h"
#include "platform/scene/World.h"
#include "platform/settings/Settings.h"
#include "platform/time/ClockState.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"

namespace Engine {

Player::Player(std::unique_ptr<FrameClock> clock) : clock_(std::move(clock)) {
    if (!clock_)
        clock_ = std::make_unique<SteppedClock>();
    Application::SetPlaying(true);
}

Player::~Player() {
    if (!shutDown_)
        Shutdown();
}

void Player::RunFrame() {
    if (shutDown_)
        return;
    auto& clock = ClockState::Get();
    World& world = World::Get();
    RoutineRunner& routines = RoutineRunner::Get();

    // A negative or non-finite frame duration counts as 0: one bad reading must
    // not stop the clocks for the rest of the run.
    const auto sane = [](double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0; };
    const double real = sane(clock_->NextFrame());
    double scaledFrame = real;
    if (const double cap = clock_->MaxDeltaTime(); cap > 0)
        scaledFrame = std::min(scaledFrame, cap);
    // The scale applies after the cap: at timeScale 2, a 1 s hitch capped to 1/3 s still moves
    // game time by 2/3 s. A negative scale gives 0.
    const double scaled = sane(scaledFrame * clock.timeScale);
    clock.frameCount += 1;
    clock.unscaledDeltaTime = static_cast<float>(real);
    clock.deltaTime = static_cast<float>(scaled);
    clock.timeSinceStart += scaled;
    clock.realtimeSinceStartup = clock.realtimeSinceStartup.load() + real;

    world.RunStarts();
    // Messages of the native layer reach their receivers before the frame's beats.
    NativeMessages::Deliver();
    // So do the web requests' completions and progress: a reply that arrived
    // between two frames is handled in the next one (the framework's own
    // handling queues on its main-thread queue, drained in this frame's Update).
    Http::Client::Shared().Pump();

    fixedAccumulator_ += scaled;
    const double fixed = clock.fixedDeltaTime;
    int beats = 0;
    // The 1e-6 lets a beat run when rounding leaves the sum just short of a step, so the remainder
    // can dip slightly below zero. With a 0.02 step, a 0.05 s frame runs two beats and carries
    // 0.01 over.
    while (fixed > 0 && fixedAccumulator_ + 1e-6 >= fixed) {
        if (beats == kMaxFixedBeatsPerFrame) {
            fixedAccumulator_ = 0;
            break;
        }
        fixedAccumulator_ -= fixed;
        ++beats;
        const float frameDelta = clock.deltaTime;
        clock.deltaTime = clock.fixedDeltaTime;
        world.RunFixedUpdate();
        routines.RunFixedStep();
        clock.deltaTime = frameDelta;
    }

    world.RunUpdate();
    routines.RunAfterUpdate();
    Tweening::Tweens::Step(Time::DeltaTime());
    world.RunLateUpdate();
    RenderPipeline::RenderFrame();

    routines.RunEndOfFrame();
    world.EndOfFrame();
    Input::EndFrame();
    Settings::SaveSharedSoon();
}

long Player::Run(long frames, double gameSeconds) {
    const double start = Time::TimeSinceStart();
    long ran = 0;
    while (!shutDown_ && !Application::IsQuitRequested()) {
        if (frames >= 0 && ran >= frames)
            break;
        // Both limits are tested before a frame, so Run(0) runs none and still shuts down. The
        // 1e-9 keeps a sum that rounds just under the limit from costing an extra frame.
        if (gameSeconds >= 0 && Time::TimeSinceStart() - start >= gameSeconds - 1e-9)
            break;
        if (frameGate_)
            frameGate_();
        RunFrame();
        ++ran;
    }
    Shutdown();
    return ran;
}

void Player::Shutdown() {
    if (shutDown_)
        return;
    // Set before the broadcast, so a quit handler that calls Shutdown again returns at once.
    shutDown_ = true;
    Application::Quit();
    World::Get().BroadcastQuit();
    World::Get().DestroyAll();
    // Saving after the objects are destroyed includes settings they change while going away.
    Settings::SaveSharedNow();
    Application::SetPlaying(false);
}

void Player::SetPaused(bool paused) {
    if (shutDown_)
        return;
    Application::SetPausedState(paused);
    World::Get().BroadcastPause(paused);
    if (paused)
        Settings::SaveSharedNow();
}

void Player::SetFocused(bool focused) {
    if (shutDown_)
        return;
    Application::SetFocusedState(focused);
    World::Get().BroadcastFocus(focused);
    if (!focused)
        Settings::SaveSharedNow();
}

}  // namespace Engine
