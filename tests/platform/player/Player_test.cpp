// The player's clock facts and fixed-step beats on the stepped clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/PlayerFixture.h"

namespace {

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
    Engine::Time::SetTimeScale(0);
    Step(2);
    EXPECT_EQ(Engine::Time::FrameCount(), 5);
    EXPECT_EQ(Engine::Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Engine::Time::UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Engine::Time::TimeSinceStart(), 0.3, 1e-9);
    EXPECT_NEAR(Engine::Time::RealtimeSinceStartup(), 0.5, 1e-9);
    Engine::Time::SetTimeScale(2);
    Step(1);
    EXPECT_NEAR(Engine::Time::TimeSinceStart(), 0.5, 1e-6);
}

TEST_F(PlayerTest, FixedBeatsFollowScaledTime) {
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
        TesselTest::ResetEngine();
        Engine::Player player(std::make_unique<Engine::SteppedClock>(kStep));
        Engine::Time::SetFixedDeltaTime(c.fixed);
        Engine::Time::SetTimeScale(c.scale);
        auto* counter = Engine::GameObject::Create("c")->AddComponent<BeatCounter>();
        for (int i = 0; i < c.frames; ++i)
            player.RunFrame();
        EXPECT_EQ(counter->beats, c.beats) << "fixed " << c.fixed << " scale " << c.scale;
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
            if (Engine::Time::FrameCount() == at)
                Engine::Application::Quit();
        }
    };
    Engine::GameObject::Create("q")->AddComponent<Quitter>()->at = 4;
    EXPECT_EQ(player().Run(100), 4) << "the frame that asked to quit is the last";
    EXPECT_TRUE(player().IsShutDown());
    EXPECT_EQ(Engine::GameObject::Find("q"), nullptr) << "shut down: the scene is gone";
    player().RunFrame();
    EXPECT_EQ(Engine::Time::FrameCount(), 4) << "no frames after shutting down";
}
