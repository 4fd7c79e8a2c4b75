/*
 * Brackets each test with two resets of the engine's shared state and runs the player frame by
 * frame between them. SetUp hands the clock to the player and keeps a plain pointer to it, through
 * which StepStill halts time.
 */
#include "support/PlayerFixture.h"

#include "platform/app/Application.h"
#include "platform/app/SystemServices.h"
#include "platform/device/DeviceFacts.h"
#include "platform/input/Input.h"
#include "platform/native/AndroidWindow.h"
#include "platform/native/NativeMessages.h"
#include "platform/native/SimulatedAndroid.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Graphics.h"
#include "platform/routine/RoutineRunner.h"
#include "platform/scene/World.h"
#include "platform/settings/Settings.h"
#include "platform/time/ClockState.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"

namespace TesselTest {

void ResetEngine() {
    Engine::Tweening::Tweens::Clear(true);
    Engine::World::Get().Reset();
    Engine::Graphics::Reset();
    Engine::RoutineRunner::Get().Clear();
    Engine::Settings::DiscardShared();
    Engine::ClockState::Get().Reset();
    Engine::Application::Reset();
    Engine::NativeMessages::Reset();
    Engine::SystemServices::Reset();
    Engine::SimulatedAndroid::Instance().Reset();
    Engine::AndroidWindow::Reset();
    Engine::Input::Reset();
    Engine::UI::ResetUI();
    Engine::LayerMask::Reset();
    Engine::Handheld::Reset();
    Engine::DeviceFacts::Reset();
}

void PlayerFixture::SetUp() {
    ResetEngine();
    // Comes after ResetEngine, which also resets the Application facts.
    Engine::Application::SetDataPath(dataDir_.Path());
    auto clock = std::make_unique<FixtureClock>(kStep);
    // Taken before the move below leaves `clock` null.
    clock_ = clock.get();
    player_ = std::make_unique<Engine::Player>(std::move(clock));
}

void PlayerFixture::TearDown() {
    // The player goes first, so that its destruction still meets the state the test ran with.
    player_.reset();
    ResetEngine();
}

void PlayerFixture::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        player_->RunFrame();
}

void PlayerFixture::StepStill(int frames) {
    // While set, NextFrame returns 0.0 without asking the stepped clock, which later resumes where
    // it stopped.
    clock_->still = true;
    Step(frames);
    clock_->still = false;
}

}  // namespace TesselTest
