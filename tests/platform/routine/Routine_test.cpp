// Routine waits against the stepped clock (every frame lasts kStep = 0.1 s).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/routine/RoutineRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/time/Time.h"
#include "support/PlayerFixture.h"

namespace {

using Engine::GameObject;
using Engine::Routine;

// The update counter lets a routine tell whether it was resumed before or after this component's
// Update in the same frame.
struct Host : Engine::Component {
    std::vector<std::string> log;
    int updates = 0;

  protected:
    void Update() override { ++updates; }
};

class RoutineTest : public TesselTest::PlayerFixture {
  protected:
    // The base fixture is set up first, before the object and its component are created.
    void SetUp() override {
        PlayerFixture::SetUp();
        go = GameObject::Create("host");
        host = go->AddComponent<Host>();
    }
    GameObject* go = nullptr;
    Host* host = nullptr;
};

// Records the current frame at once and again after each wait, so a full run leaves count + 1
// entries. The routine holds only a reference, so the vector must outlive it.
Routine Frames(std::vector<int>& frames, int count) {
    frames.push_back(Engine::Time::FrameCount());
    for (int i = 0; i < count; ++i) {
        co_await Engine::WaitForNextFrame{};
        frames.push_back(Engine::Time::FrameCount());
    }
}

// Records nothing until the wait is over, so an empty vector means still waiting.
Routine Seconds(std::vector<int>& frames, float seconds, bool real) {
    if (real) {
        co_await Engine::WaitForSecondsRealtime{seconds};
    } else {
        co_await Engine::WaitForSeconds{seconds};
    }
    frames.push_back(Engine::Time::FrameCount());
}

Routine EndOfFrame(const Host& host, std::vector<int>& updatesSeen) {
    co_await Engine::WaitForEndOfFrame{};
    updatesSeen.push_back(host.updates);
    co_await Engine::WaitForEndOfFrame{};
    updatesSeen.push_back(host.updates);
}

}  // namespace

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOneStepPerFrame) {
    std::vector<int> frames;
    auto handle = host->StartRoutine(Frames(frames, 3));
    EXPECT_TRUE(handle);
    // The first entry is there before any Step: starting a routine runs it up to its first wait,
    // here in frame 0.
    EXPECT_EQ(frames, (std::vector<int>{0}));
    Step(5);
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Engine::RoutineRunner::Get().Count(), 0u) << "an ended routine is gone";
}

TEST_F(RoutineTest, ScaledSecondsHaltAtTimeScaleZeroRealSecondsDoNot) {
    std::vector<int> scaled, real;
    // The scaled wait gathers 0.2 s in frames 1 and 2, nothing in frames 3 to 12, and the last 0.3
    // s in frames 13 to 15. The real one needs five frames of 0.1 s whatever the scale.
    host->StartRoutine(Seconds(scaled, 0.5f, false));
    host->StartRoutine(Seconds(real, 0.5f, true));
    Step(2);
    Engine::Time::SetTimeScale(0);
    Step(10);
    EXPECT_TRUE(scaled.empty()) << "0.2 s of game time passed, then time stood still";
    EXPECT_EQ(real, (std::vector<int>{5}));
    Engine::Time::SetTimeScale(1);
    Step(3);
    EXPECT_EQ(scaled, (std::vector<int>{15}));
}

TEST_F(RoutineTest, ZeroSecondsStillWaitsForTheNextFrame) {
    std::vector<int> frames;
    Step(1);
    // Started in frame 1, the routine suspends even for zero seconds and resumes in frame 2.
    host->StartRoutine(Seconds(frames, 0, false));
    EXPECT_TRUE(frames.empty());
    Step(1);
    EXPECT_EQ(frames, (std::vector<int>{2}));
}

TEST_F(RoutineTest, EndOfFrameComesAfterThisFramesUpdates) {
    std::vector<int> seen;
    // The first wait begins in frame 0, before any update. Seeing 1 and then 2 shows that each
    // wait ends after that frame's Update, and that the second does not end in the frame where it
    // began.
    host->StartRoutine(EndOfFrame(*host, seen));
    Step(1);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    Step(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(RoutineTest, WaitUntilAndWhileFollowTheCondition) {
    bool ready = false;
    int resumedAt = 0;
    // The lambda has a name because its coroutine reaches the captures through the closure object.
    // A temporary closure would be gone before the first resume.
    auto until = [&]() -> Routine {
        co_await Engine::WaitUntil{[&] { return ready; }};
        resumedAt = Engine::Time::FrameCount();
        co_await Engine::WaitWhile{[&] { return ready; }};
        // The minus sign tells the second wait's end from the first's: 4 means WaitUntil ended in
        // frame 4, -7 that WaitWhile ended in frame 7.
        resumedAt = -Engine::Time::FrameCount();
    };
    host->StartRoutine(until());
    Step(3);
    EXPECT_EQ(resumedAt, 0);
    ready = true;
    Step(1);
    EXPECT_EQ(resumedAt, 4);
    Step(2);
    EXPECT_EQ(resumedAt, 4);
    ready = false;
    Step(1);
    EXPECT_EQ(resumedAt, -7);
}

TEST_F(RoutineTest, StoppedByDestructionDeactivationOrRequest) {
    int ticks = 0;
    // The loop below never ends, so this destructor can run only when the coroutine's frame is
    // destroyed. That makes the counter a direct sign of a stopped routine.
    struct Guard {
        int& destroyed;
        ~Guard() { ++destroyed; }
    };
    int destroyed = 0;
    auto forever = [&]() -> Routine {
        Guard guard{destroyed};
        for (;;) {
            co_await Engine::WaitForNextFrame{};
            ++ticks;
        }
    };
    auto handle = host->StartRoutine(forever());
    Step(2);
    EXPECT_EQ(ticks, 2);
    host->StopRoutine(handle);
    // Read before the next Step: stopping destroys the frame at once, as deactivation does further
    // down.
    EXPECT_EQ(destroyed, 1) << "the stopped routine's locals are destroyed";
    Step(2);
    EXPECT_EQ(ticks, 2);

    host->StartRoutine(forever());
    go->SetActive(false);
    EXPECT_EQ(destroyed, 2);
    go->SetActive(true);
    Step(2);
    EXPECT_EQ(ticks, 2) << "reactivation does not restart it";

    host->StartRoutine(forever());
    // Destroy is checked only after a step, unlike the two stops above. The object has to be
    // active again by then, or the routine would not have started.
    Engine::Object::Destroy(go);
    Step(1);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(Engine::RoutineRunner::Get().Count(), 0u);
}

TEST_F(RoutineTest, InactiveObjectStartsNothing) {
    go->SetActive(false);
    std::vector<int> frames;
    // Frames records before its first wait, so the empty vector proves that not even the first
    // step ran.
    EXPECT_FALSE(host->StartRoutine(Frames(frames, 1)));
    EXPECT_TRUE(frames.empty());
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndAndPassesErrorsUp) {
    std::vector<std::string> log;
    auto child = [&](int n) -> Routine {
        for (int i = 0; i < n; ++i)
            co_await Engine::WaitForNextFrame{};
        log.push_back("child " + std::to_string(Engine::Time::FrameCount()));
        if (n == 0)
            throw std::runtime_error("child failed");
    };
    auto parent = [&]() -> Routine {
        // The child starts in the parent's own step, in frame 0, and its two waits end in frame 2.
        // The parent goes on in that same frame, without losing one for the return.
        co_await child(2);
        log.push_back("parent " + std::to_string(Engine::Time::FrameCount()));
        try {
            // With n = 0 the child never suspends: it logs and throws within frame 2, and the
            // exception comes out of this co_await.
            co_await child(0);
        } catch (const std::runtime_error& e) {
            log.push_back(e.what());
        }
    };
    host->StartRoutine(parent());
    Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"child 2", "parent 2", "child 2", "child failed"}));
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnObjectEndsSafely) {
    auto selfDestroy = [&]() -> Routine {
        co_await Engine::WaitForNextFrame{};
        // The routine is running while its own object goes away, and a coroutine may be destroyed
        // only while suspended. It must therefore get as far as the next wait and never be resumed
        // from there.
        Engine::Object::DestroyImmediate(go);
        co_await Engine::WaitForNextFrame{};
        ADD_FAILURE() << "runs past its own destruction";
    };
    // Taken before the start because host is a plain pointer that dangles once the object is
    // destroyed; the Ref can still be asked.
    Engine::Ref<Host> handle = host;
    host->StartRoutine(selfDestroy());
    Step(3);
    EXPECT_TRUE(handle.IsGone());
}
