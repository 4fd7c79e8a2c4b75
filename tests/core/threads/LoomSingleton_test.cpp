/*
 * Runs the worker queue inside a simulated player, with a GameCenter root whose frames start the
 * worker and hand its results back to the main thread. Work goes out through RunAsync; results
 * return through _QueueOnMainThread, or through the scheduler when they carry a delay. The worker,
 * its queues and the recorded prompts are process-wide, so the fixture resets them around each
 * test. Nothing comes back by itself: a test has to step frames until the result it waits for has
 * arrived.
 */
#include "core/threads/LoomSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/root/GameCenter.h"
#include "core/scheduler/MessageHandle.h"
#include "core/threads/LoomPrompts.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/PlayerFixture.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

class LoomSingletonTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The player's shutdown is the app quitting, which disposes the
        // worker; every test starts from a fresh one.
        LoomSingleton::Worker().Reset();
        // The prompt and map records are static too, so entries from an earlier test would upset
        // the counts below.
        LoomPrompts::ClearRecords();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    }
    void TearDown() override {
        LoomPrompts::ClearRecords();
        PlayerFixture::TearDown();
        // This comes after the player's teardown, because that shutdown disposes the worker again;
        // resetting earlier would leave a disposed one behind.
        LoomSingleton::Worker().Reset();
    }

    // Steps frames until `done` holds; the worker thread runs meanwhile.
    template <typename Done>
    void StepUntil(Done done) {
        // Each poll steps one frame, since queued results run only within a frame; waiting without
        // stepping would not end.
        TesselTest::PollUntil(
            done, [this] { Step(1); }, "the worker's results");
    }

    GameCenter* root = nullptr;
};

TEST_F(LoomSingletonTest, WorkResultsComeBackThroughTheRootsFramePump) {
    LoomSingleton* loom = SingletonMono<LoomSingleton>::Instance();
    ASSERT_NE(loom, nullptr);
    // No such component exists yet, so asking for the instance creates an object named after the
    // full type.
    EXPECT_EQ(loom->gameObject()->Name(), "TesselFrameWork.LoomSingleton");

    const auto mainId = std::this_thread::get_id();
    // Written on the worker thread and read here, hence atomic. The plain flag below is set by an
    // action that the main thread runs.
    std::atomic<bool> workedOffMain{false};
    bool resultOnMain = false;
    LoomSingleton::RunAsync([&] {
        workedOffMain = std::this_thread::get_id() != mainId;
        LoomSingleton::_QueueOnMainThread([&] { resultOnMain = std::this_thread::get_id() == mainId; });
    });
    StepUntil([&] { return resultOnMain; });
    EXPECT_TRUE(workedOffMain.load());
    EXPECT_TRUE(resultOnMain);
}

TEST_F(LoomSingletonTest, AComponentPlacedInASceneBecomesTheInstance) {
    // Placed before the first request for the instance, so the lookup finds this component and
    // creates nothing.
    LoomSingleton* placed = Engine::GameObject::Create("Loom")->AddComponent<LoomSingleton>();
    EXPECT_EQ(SingletonMono<LoomSingleton>::Instance(), placed);
    EXPECT_EQ(Engine::GameObject::Find("TesselFrameWork.LoomSingleton"), nullptr);  // no second object
}

TEST_F(LoomSingletonTest, ATimedResultBecomesADelayedMainEvent) {
    std::atomic<bool> posted{false};
    int ranAtFrame = -1;
    int takenAtFrame = -1;
    LoomSingleton::RunAsync([&] {
        LoomSingleton::_QueueOnMainThread(2.0f, [&] { ranAtFrame = Engine::Time::FrameCount(); });
        posted = true;
    });
    // The flag is set after the result was queued, so once it is true an empty queue means that a
    // frame has taken the result and passed it to the scheduler, not that it is still to come.
    StepUntil([&] { return posted.load() && LoomSingleton::Worker().MainQueueCount() == 0; });
    MessageHandle* scheduler = Singleton<MessageHandle>::Instance();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_EQ(scheduler->GetEvtCountByName("QueueOnMainThread"), 1);
    takenAtFrame = Engine::Time::FrameCount();
    EXPECT_EQ(ranAtFrame, -1);
    Step(25);  // 0.1 s per frame
    ASSERT_NE(ranAtFrame, -1);
    // Two seconds at 0.1 s per frame are 20 frames. One frame either way is allowed, and the 25
    // steps above leave room for it.
    EXPECT_GE(ranAtFrame - takenAtFrame, 19);
    EXPECT_LE(ranAtFrame - takenAtFrame, 21);
}

TEST_F(LoomSingletonTest, QueueOnMainThreadSchedulesOnTheRoot) {
    int ran = 0;
    // Unlike the variant with the leading underscore, this one puts the action straight into the
    // scheduler and returns the message for it, so the event is counted before any frame runs.
    MessagePtr message = LoomSingleton::QueueOnMainThread([&] { ++ran; });
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(Singleton<MessageHandle>::Instance()->GetEvtCountByName("QueueOnMainThread"), 1);
    LoomSingleton::QueueOnMainThread(0.3f, "Named", [&] { ran += 10; });
    Step(1);
    EXPECT_EQ(ran, 1);
    // 0.3 s take about three frames. The first step ran only the immediate action, and four more
    // are enough for the named one.
    Step(4);
    EXPECT_EQ(ran, 11);
}

TEST_F(LoomSingletonTest, AFailedWorkerActionOffersRetryAndCancel) {
    std::atomic<int> attempts{0};
    // Only the first attempt throws, so the retry can succeed.
    LoomSingleton::RunAsync([&] {
        if (++attempts == 1)
            throw std::runtime_error("boom");
    });
    StepUntil([&] { return !LoomPrompts::ShownPrompts().empty(); });
    ASSERT_EQ(LoomPrompts::ShownPrompts().size(), 1u);
    const ErrorViewPrompt prompt = LoomPrompts::ShownPrompts()[0];
    EXPECT_EQ(prompt.message, "多线程抓取异常:boom");
    EXPECT_EQ(prompt.kind, ClientExceptionType::NETWORK_TIMEOUT);
    EXPECT_EQ(prompt.crashType, CrashType::EXCEPTION);
    EXPECT_TRUE(prompt.reportServer);
    EXPECT_EQ(prompt.first.text, "Retry");
    EXPECT_EQ(prompt.second.text, "Cancel");

    // Retry sends the same action to the worker again, so the second attempt needs further frames.
    prompt.first.Press();
    StepUntil([&] { return attempts.load() == 2; });
    EXPECT_EQ(attempts.load(), 2);

    // Cancel acts at once and loads the entrance scene, with no step needed in between.
    prompt.second.Press();
    ASSERT_EQ(LoomPrompts::LoadedMaps().size(), 1u);
    EXPECT_EQ(LoomPrompts::LoadedMaps()[0], "Art.Scenes.Entrance");
}

TEST_F(LoomSingletonTest, QuittingTheAppDisposesTheWorker) {
    LoomSingleton::RunAsync([] {});
    // RunAsync only queues; the worker is started by the next frame.
    Step(1);
    EXPECT_TRUE(LoomSingleton::Worker().IsSetupCalled());
    player().Shutdown();
    EXPECT_TRUE(LoomSingleton::Worker().QueuesGone());
    int ran = 0;
    // With the queues gone the action is dropped silently, and neither this call nor the update
    // fails.
    LoomSingleton::_QueueOnMainThread([&] { ++ran; });
    LoomSingleton::Worker().Update();
    EXPECT_EQ(ran, 0);
}

TEST_F(LoomSingletonTest, TheQueuesSurviveARestart) {
    int ran = 0;
    // Queued before the root is replaced and run only under the new one, which shows that the
    // queue does not belong to the root.
    LoomSingleton::_QueueOnMainThread([&] { ++ran; });
    // The start scene's new root disposes the old one; the queue is kept.
    Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    SingletonMono<LoomSingleton>::Instance()->CreateSingleton();
    StepUntil([&] { return ran == 1; });
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace TesselFrameWork
