// The player's clock facts and fixed-step beats on the stepped clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/app/Application.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/time/Time.h"
#include "support/PlayerFixture.h"

namespace {

// Records what DeltaTime reads in each beat and each frame, so a test can check both how often the
// callbacks ran and which interval they saw.
struct BeatCounter : Engine::Component {
    int beats = 0;
    int updates = 0;
    std::vector<float> fixedDeltas;
    std::vector<float> frameDeltas;

  protected:
    void FixedUpdate() override {
        ++beats;
        fixedDeltas.push_back(Engine::Time::DeltaTime());
    }
    void Update() override {
        ++updates;
        frameDeltas.push_back(Engine::Time::DeltaTime());
    }
};

using PlayerTest = TesselTest::PlayerFixture;

}  // namespace

TEST_F(PlayerTest, ClockFactsAdvanceByTheStepAndScaleHaltsGameTime) {
    Step(3);
    EXPECT_EQ(Engine::Time::FrameCount(), 3);
    EXPECT_NEAR(Engine::Time::TimeSinceStart(), 0.3, 1e-9);
    EXPECT_NEAR(Engine::Time::RealtimeSinceStartup(), 0.3, 1e-9);
    EXPECT_FLOAT_EQ(Engine::Time::DeltaTime(), 0.1f);
    // At scale 0 the frame count, the unscaled delta and real time go on, while game time stays at
    // 0.3.
    Engine::Time::SetTimeScale(0);
    Step(2);
    EXPECT_EQ(Engine::Time::FrameCount(), 5);
    EXPECT_EQ(Engine::Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Engine::Time::UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Engine::Time::TimeSinceStart(), 0.3, 1e-9);
    EXPECT_NEAR(Engine::Time::RealtimeSinceStartup(), 0.5, 1e-9);
    // One step of 0.1 s at scale 2 adds 0.2 s to game time: 0.3 becomes 0.5.
    Engine::Time::SetTimeScale(2);
    Step(1);
    EXPECT_NEAR(Engine::Time::TimeSinceStart(), 0.5, 1e-6);
}

TEST_F(PlayerTest, FixedBeatsFollowScaledTime) {
    // Beats are the whole fixed intervals in the scaled time: 5 frames hold 0.5 s, which is 2
    // beats of 0.25; 4 frames at half scale hold 0.2 s, which is 4 beats of 0.05.
    struct Case {
        float fixed;
        float scale;
        int frames;
        int beats;
    };
    // Frames last 0.1 s.
    const Case cases[] = {
        {0.02f, 1, 3, 15},                      // five beats a frame
        {0.1f, 1, 3, 3},     {0.25f, 1, 5, 2},  // a beat every 2.5 frames
        {0.02f, 0, 4, 0},                       // time stands still
        {0.05f, 0.5f, 4, 4},
    };
    for (const Case& c : cases) {
        // The time scale, the fixed interval and the scene are global, so each case starts from a
        // reset engine with a player of its own.
        TesselTest::ResetEngine();
        Engine::Player player(std::make_unique<Engine::SteppedClock>(kStep));
        Engine::Time::SetFixedDeltaTime(c.fixed);
        Engine::Time::SetTimeScale(c.scale);
        auto* counter = Engine::GameObject::Create("c")->AddComponent<BeatCounter>();
        for (int i = 0; i < c.frames; ++i)
            player.RunFrame();
        EXPECT_EQ(counter->beats, c.beats) << "fixed " << c.fixed << " scale " << c.scale;
        // Update runs once a frame whatever the scale, even when no beat falls due.
        EXPECT_EQ(counter->updates, c.frames);
        for (float d : counter->fixedDeltas)
            EXPECT_FLOAT_EQ(d, c.fixed) << "DeltaTime reads the fixed interval in a beat";
        for (float d : counter->frameDeltas)
            EXPECT_FLOAT_EQ(d, 0.1f * c.scale);
    }
}

TEST_F(PlayerTest, RunStopsAtTheLimitOrAtQuit) {
    struct Quitter : Engine::Component {
        int at = 0;

      protected:
        void Update() override {
            // The count already includes the running frame, so at = 4 quits during the fourth
            // frame.
            if (Engine::Time::FrameCount() == at)
                Engine::Application::Quit();
        }
    };
    Engine::GameObject::Create("q")->AddComponent<Quitter>()->at = 4;
    // The 100 is only a ceiling; the quit request ends the run long before it.
    EXPECT_EQ(player().Run(100), 4) << "the frame that asked to quit is the last";
    EXPECT_TRUE(player().IsShutDown());
    EXPECT_EQ(Engine::GameObject::Find("q"), nullptr) << "shut down: the scene is gone";
    player().RunFrame();
    EXPECT_EQ(Engine::Time::FrameCount(), 4) << "no frames after shutting down";
}

namespace {

// Reports the real duration it is given for each frame.
class ScriptedClock final : public Engine::FrameClock {
  public:
    explicit ScriptedClock(std::vector<double> steps) : steps_(std::move(steps)) {}
    // Once the script has run out, frames last a regular 0.1 s.
    double NextFrame() override { return next_ < steps_.size() ? steps_[next_++] : 0.1; }

  private:
    std::vector<double> steps_;
    size_t next_ = 0;
};

}  // namespace

TEST(PlayerClockTest, NonFiniteScalesAndDurationsNeverStopScaledTime) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        float scale;        // set for the first two frames
        double firstSteps;  // duration of the first two frames
    };
    const Case cases[] = {
        {"NaN scale", std::numeric_limits<float>::quiet_NaN(), 0.1},
        {"infinite scale", std::numeric_limits<float>::infinity(), 0.1},
        {"negative scale", -1, 0.1},
        {"NaN frame", 1, nan},
        {"infinite frame", 1, inf},
        {"negative frame", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The inner block destroys the player before the engine is reset again at the end of the
        // case.
        TesselTest::ResetEngine();
        {
            Engine::Player player(
                std::make_unique<ScriptedClock>(std::vector<double>{c.firstSteps, c.firstSteps}));
            auto* doomed = Engine::GameObject::Create("doomed");
            Engine::Ref<Engine::GameObject> ref(doomed);
            // The delay runs in scaled time. If a bad frame left that clock at NaN or infinity,
            // the deadline could never be judged properly. The five good frames give 0.5 s, enough
            // for the 0.35 even when the bad ones added nothing.
            Engine::Object::Destroy(doomed, 0.35f);
            Engine::Time::SetTimeScale(c.scale);
            player.RunFrame();
            player.RunFrame();
            // Only the scale is put back here; the script has also used up its two bad durations,
            // so the frames that follow are regular in both respects.
            Engine::Time::SetTimeScale(1);
            // How far the two bad frames moved the clock is left open; it only has to be finite.
            // Progress is measured from here.
            const double before = Engine::Time::TimeSinceStart();
            EXPECT_TRUE(std::isfinite(before));
            EXPECT_TRUE(std::isfinite(Engine::Time::RealtimeSinceStartup()));
            for (int i = 0; i < 5; ++i)
                player.RunFrame();
            // Five frames of 0.1 s at scale 1 must add exactly their 0.5 s.
            EXPECT_NEAR(Engine::Time::TimeSinceStart() - before, 0.5, 1e-6);
            EXPECT_FALSE(ref) << "a timed destruction still happens";
        }
        TesselTest::ResetEngine();
    }
}

TEST(PlayerClockTest, SteppedClockTakesFinitePositiveStepsOnly) {
    Engine::SteppedClock clock(0.05);
    for (double bad :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // A refused step leaves the one in force, here 0.05, untouched.
        clock.SetStep(bad);
        EXPECT_EQ(clock.Step(), 0.05);
    }
    // The constructor has no earlier step to keep, so a bad one falls back to 1/30 s.
    EXPECT_EQ(Engine::SteppedClock(std::numeric_limits<double>::infinity()).Step(), 1.0 / 30);
    // Earlier refusals do not keep a good step from being taken.
    clock.SetStep(0.2);
    EXPECT_EQ(clock.Step(), 0.2);
}
