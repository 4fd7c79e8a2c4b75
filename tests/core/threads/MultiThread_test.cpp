#include "core/threads/MultiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "core/root/GameCenter.h"
#include "core/scheduler/MessageHandle.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

TEST(MultiThreadTest, AddTaskAfterDisposDoesNothingWhateverTheDelay) {
    std::atomic<int> ran{0};
    // Each task holds a copy of `marker` until it has run; a task handed to
    // the pool or the scheduler keeps the count above 1 until `ran` is counted.
    auto marker = std::make_shared<int>(0);
    {
        MultiThread probe(10);
        probe.Dispos();  // removes the worker scheduler from the singleton
        EXPECT_EQ(Singleton<ThreadHandle>::Instance(), nullptr);
        probe.AddTask([&ran, marker] { ++ran; });
        probe.AddTask(2, [&ran, marker] { ++ran; });
    }
    EXPECT_EQ(marker.use_count(), 1) << "a task was kept after Dispos";
    EXPECT_EQ(ran.load(), 0);
}

TEST(MultiThreadTest, ConstructionInstallsItsOwnPausedSchedulerOnDispos) {
    MultiThread first(10);
    ThreadHandle* a = Singleton<ThreadHandle>::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->mPoolMessage, nullptr);
    MultiThread second(20);
    ThreadHandle* b = Singleton<ThreadHandle>::Instance();
    EXPECT_NE(a, b);  // a second construction replaces the instance
    EXPECT_EQ(second.mThreadInterval, 20);
    second.Dispos();
    EXPECT_EQ(Singleton<ThreadHandle>::Instance(), nullptr);
}

TEST(MultiThreadTest, TasksNeverRunAtTheSameTime) {
    MultiThread runner(10);
    std::atomic<int> inside{0}, most{0}, done{0};
    for (int i = 0; i < 8; ++i) {
        runner.AddTask([&] {
            int now = ++inside;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            --inside;
            ++done;
        });
    }
    // A throwing task releases the lock for the ones behind it.
    runner.AddTask([] { throw std::runtime_error("task failed"); });
    runner.AddTask([&] { ++done; });
    TesselTest::PollUntil([&] { return done.load() == 9; }, "the nine tasks");
    EXPECT_EQ(done.load(), 9);
    EXPECT_EQ(most.load(), 1);
    runner.Dispos();
}

class MultiThreadDelayTest : public TesselTest::PlayerFixture {};

TEST_F(MultiThreadDelayTest, ADelayCountsMainSchedulerPasses) {
    Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    MultiThread runner(10);
    std::atomic<bool> ran{false};
    runner.AddTask(3, [&] { ran = true; });
    EXPECT_EQ(Singleton<MessageHandle>::Instance()->GetEvtCountByName(MultiThread::EVENT_NAME), 1);
    Step(2);
    // Still waiting in the main scheduler, so not yet handed to the pool.
    EXPECT_EQ(Singleton<MessageHandle>::Instance()->GetEvtCountByName(MultiThread::EVENT_NAME), 1);
    EXPECT_FALSE(ran.load());
    Step(1);
    EXPECT_EQ(Singleton<MessageHandle>::Instance()->GetEvtCountByName(MultiThread::EVENT_NAME), 0);
    TesselTest::PollUntil([&] { return ran.load(); }, "the delayed task");
    EXPECT_TRUE(ran.load());
    runner.Dispos();
}

}  // namespace
}  // namespace TesselFrameWork
