/*
 * Tests LoomWorker by itself: two queues, one drained by a worker thread and one by the main
 * thread through Update. RunAsync only stores an action; the first Update that finds one starts
 * the thread, and later updates run a few main actions each. Many tests call RunCycle directly
 * instead, which runs one worker cycle on the test's own thread and makes the counts exact. Two
 * hooks connect the worker to its surroundings: one receives a failure together with the action to
 * retry, the other takes delayed actions. After Dispos both queues are gone and further actions
 * are dropped.
 */
#include "core/threads/LoomWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Logger.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

// Collects error lines of the engine logger while alive.
class ErrorLog {
  public:
    ErrorLog() {
        // The callback holds a pointer to this object, so the destructor has to unsubscribe before
        // the lines are destroyed.
        id_ = Engine::Logger::Instance().Subscribe(
            [this](const std::string& text, const std::string&, Engine::LogType type) {
                if (type == Engine::LogType::Error)
                    lines.push_back(text);
            });
    }
    ~ErrorLog() { Engine::Logger::Instance().Unsubscribe(id_); }
    std::vector<std::string> lines;

  private:
    int id_ = 0;
};

TEST(LoomWorkerTest, ACycleRunsAtMostTwelveActions) {
    LoomWorker worker;
    int ran = 0;
    for (int i = 0; i < 13; ++i)
        worker.RunAsync([&] { ++ran; });
    EXPECT_EQ(worker.TaskCount(), 13);

    // Called here without a thread having been started, so the actions run on the test thread and
    // a plain counter is enough. Of the 13 actions 12 run, and the last waits for the next cycle.
    EXPECT_EQ(worker.RunCycle(), 12);
    EXPECT_EQ(ran, 12);
    EXPECT_EQ(worker.WorkerQueueCount(), 1u);
    EXPECT_EQ(worker.RunCycle(), 1);
    EXPECT_EQ(ran, 13);
    // The count covers actions until they have run, so it falls back to zero only after the second
    // cycle.
    EXPECT_EQ(worker.TaskCount(), 0);
}

TEST(LoomWorkerTest, EmptyActionsAreIgnoredOrSkipped) {
    LoomWorker worker;
    // An empty worker action is turned away before it is counted, so nothing would wait for it.
    worker.RunAsync(LoomAction());
    EXPECT_EQ(worker.TaskCount(), 0);
    EXPECT_EQ(worker.WorkerQueueCount(), 0u);

    worker.QueueOnMainThread(LoomAction());
    int ran = 0;
    worker.QueueOnMainThread([&] { ++ran; });
    worker.Update();
    // The empty action ahead in the queue neither throws nor stops the pass.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(worker.MainQueueCount(), 0u);
}

TEST(LoomWorkerTest, MainQueueRunsFivePerFrameAndLateAdditionsWait) {
    LoomWorker worker;
    std::vector<int> order;
    for (int i = 0; i < 7; ++i) {
        // The number is captured by value, as the loop variable has changed by the time the action
        // runs.
        worker.QueueOnMainThread([&, i] {
            order.push_back(i);
            if (i == 0)
                worker.QueueOnMainThread([&] { order.push_back(100); });
        });
    }
    worker.Update();
    // Seven actions are waiting and one update runs five. The first of them adds another, which
    // lands behind 5 and 6, so the second update runs three.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    worker.Update();
    // The action queued by the first one is behind the two left over.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 100}));
}

TEST(LoomWorkerTest, TheFrameThatStartsTheWorkerRunsNoMainAction) {
    LoomWorker worker;
    int mainRan = 0;
    worker.QueueOnMainThread([&] { ++mainRan; });
    worker.RunAsync([] {});
    EXPECT_FALSE(worker.IsSetupCalled());

    // This update finds worker actions, starts the thread and stops there, so the waiting main
    // action needs one more frame.
    worker.Update();
    EXPECT_TRUE(worker.IsSetupCalled());
    EXPECT_EQ(mainRan, 0);
    worker.Update();
    EXPECT_EQ(mainRan, 1);
}

// Runs frames until `done` holds; the worker thread does the rest meanwhile.
template <typename Done>
void PumpUntil(LoomWorker& worker, Done done) {
    // Frames must go on while waiting, because the first one starts the thread and the later ones
    // deliver its results.
    TesselTest::PollUntil(
        done, [&worker] { worker.Update(); }, "the worker's results");
}

TEST(LoomWorkerTest, AThrowingWorkerActionEndsTheCycleAndCanBeRetried) {
    std::vector<std::string> messages;  // main thread only
    LoomAction retry;
    // The first hook receives the error text and the failed action; the second, for delayed
    // actions, is left empty because this test has none.
    LoomWorker worker(LoomHooks{[&](const std::string& message, LoomAction again) {
                                    messages.push_back(message);
                                    retry = again;
                                },
                                {}});
    std::atomic<int> attempts{0};
    std::atomic<int> after{0};
    worker.RunAsync([&] {
        if (++attempts == 1)
            throw std::runtime_error("disk gone");
    });
    worker.RunAsync([&] { ++after; });

    // The throwing action counts as run and ends the cycle, so the return value is 1 and the
    // second action stays queued.
    EXPECT_EQ(worker.RunCycle(), 1);
    EXPECT_EQ(after.load(), 0);  // waits for the next cycle
    EXPECT_EQ(worker.WorkerQueueCount(), 1u);
    EXPECT_TRUE(messages.empty());  // reported on the main thread only

    // The first update starts the thread, which picks up the leftover action, while the failure
    // report waits in the main queue until a later update calls the hook.
    PumpUntil(worker, [&] { return !messages.empty() && after.load() == 1; });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "disk gone");
    EXPECT_EQ(after.load(), 1);

    ASSERT_TRUE(retry);
    // Calling this only queues the action again. It runs on the worker thread, so more frames are
    // pumped before the counter is checked.
    retry();  // the Retry button: the same action runs again on the worker
    PumpUntil(worker, [&] { return attempts.load() == 2; });
    EXPECT_EQ(attempts.load(), 2);
    // The second attempt did not throw, so no further report was made.
    EXPECT_EQ(messages.size(), 1u);
}

// What a stepped frame waits for: WaitIdle returns once every action queued
// for the worker has ended, over several cycles and past a throwing one,
// with what they queued for the main thread already queued; a retry counts
// again. It does not wait for a worker that only the next frame starts, nor
// for queues that are gone.
TEST(LoomWorkerTest, WaitIdleReturnsOnceEveryQueuedActionHasEnded) {
    LoomAction retry;
    LoomWorker worker(LoomHooks{[&](const std::string&, LoomAction again) { retry = again; }, {}});
    std::atomic<int> ran{0};
    std::atomic<bool> failed{false};
    worker.RunAsync([&] {
        // exchange returns the old value, so exactly the first run throws and the retry gets
        // through.
        if (!failed.exchange(true))
            throw std::runtime_error("first try fails");
        ++ran;
    });
    worker.WaitIdle();  // not started: returns at once
    EXPECT_EQ(worker.Outstanding(), 1);
    EXPECT_EQ(ran.load(), 0);

    worker.Update();  // starts the worker thread
    // Three times the limit of one cycle, so waiting for a single cycle to end would not be
    // enough.
    constexpr int kActions = 3 * LoomWorker::MAX_COUNT;
    for (int i = 0; i < kActions; ++i)
        worker.RunAsync([&] {
            // The short sleep keeps actions unfinished when WaitIdle is called, so that it really
            // has to wait.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++ran;
            worker.QueueOnMainThread([] {});
        });
    worker.WaitIdle();
    EXPECT_EQ(worker.Outstanding(), 0);
    EXPECT_EQ(ran.load(), kActions);
    // One result for each of the 36 actions and one report from the action that threw, 37 in
    // total. No update has run since the thread was started, so they are still queued.
    EXPECT_EQ(worker.MainQueueCount(), static_cast<std::size_t>(kActions) + 1)
        << "the results and the report";

    PumpUntil(worker, [&] { return static_cast<bool>(retry); });
    retry();
    EXPECT_EQ(worker.Outstanding(), 1);
    worker.WaitIdle();
    EXPECT_EQ(ran.load(), kActions + 1);

    worker.Dispos();
    worker.RunAsync([&] { ++ran; });
    // The action above was dropped, so there is nothing to wait for; a wait that counted it would
    // hang.
    worker.WaitIdle();  // the queues are gone
}

TEST(LoomWorkerTest, AThrowingMainActionIsLoggedAndTheRestWait) {
    ErrorLog log;
    LoomWorker worker;
    int ran = 0;
    worker.QueueOnMainThread([] { throw std::logic_error("bad state"); });
    worker.QueueOnMainThread([&] { ++ran; });

    // The exception ends this frame's pass over the main queue. It is logged and does not leave
    // Update, and the second action runs in the next frame.
    worker.Update();
    EXPECT_EQ(ran, 0);
    ASSERT_EQ(log.lines.size(), 1u);
    // Before the worker has started the full text is logged.
    EXPECT_NE(log.lines[0].find("logic_error"), std::string::npos);
    EXPECT_NE(log.lines[0].find("bad state"), std::string::npos);
    worker.Update();
    EXPECT_EQ(ran, 1);
}

TEST(LoomWorkerTest, DelayedMainActionsGoThroughTheScheduler) {
    std::vector<std::pair<float, std::string>> scheduled;
    LoomWorker worker(LoomHooks{{}, [&](float seconds, const std::string& name, LoomAction action) {
                                    scheduled.emplace_back(seconds, name);
                                    action();
                                }});
    int ran = 0;
    worker.QueueOnMainThread(2.0f, LoomWorker::DELAY_EVENT_NAME, [&] { ++ran; });
    worker.QueueOnMainThread(0.0f, "Now", [&] { ran += 10; });
    // Queuing does not reach the scheduler yet; the hook is called from Update, on the main
    // thread.
    EXPECT_TRUE(scheduled.empty());

    worker.Update();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].first, 2.0f);
    EXPECT_EQ(scheduled[0].second, "QueueOnMainThread");
    // Both actions ran, 1 plus 10, but only one was recorded above: a delay of zero runs directly
    // and bypasses the scheduler.
    EXPECT_EQ(ran, 11);
}

TEST(LoomWorkerTest, AfterDisposNothingIsQueuedOrRun) {
    LoomWorker worker;
    int ran = 0;
    worker.QueueOnMainThread([&] { ++ran; });
    worker.RunAsync([&] { ++ran; });
    // One action waits in each queue at this point, and disposing throws both away without running
    // them.
    worker.Dispos();
    EXPECT_TRUE(worker.QueuesGone());
    EXPECT_FALSE(worker.IsRunning());

    worker.RunAsync([&] { ++ran; });
    worker.QueueOnMainThread([&] { ++ran; });
    worker.Update();
    worker.Update();
    EXPECT_EQ(worker.RunCycle(), 0);
    EXPECT_EQ(ran, 0);
    // Updates after disposal do not start the thread, although an action was offered in between.
    EXPECT_FALSE(worker.IsSetupCalled());
}

TEST(LoomWorkerTest, ManyProducersLoseNothingAndKeepTheirOrder) {
    LoomWorker worker;
    constexpr int kProducers = 4;
    constexpr int kEach = 250;
    // Main-thread only: written by actions the main thread runs.
    std::vector<std::vector<int>> viaWorker(kProducers), direct(kProducers);
    std::atomic<int> workerThreadRuns{0};
    const auto mainId = std::this_thread::get_id();
    // Starts as true and can only be cleared, so one action on the main thread is enough to fail
    // the check at the end.
    std::atomic<bool> ranOffMain{true};

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                // Each number takes two routes: through the worker and then the main queue, and
                // straight into the main queue. The vectors need no lock because only actions run
                // by the main thread touch them.
                worker.RunAsync([&, p, i] {
                    ++workerThreadRuns;
                    if (std::this_thread::get_id() == mainId)
                        ranOffMain = false;
                    worker.QueueOnMainThread([&, p, i] { viaWorker[p].push_back(i); });
                });
                worker.QueueOnMainThread([&, p, i] { direct[p].push_back(i); });
            }
        });
    }
    // No update has run yet, so the worker thread starts only after the producers are done and
    // finds the full queue waiting.
    for (auto& t : producers)
        t.join();

    auto total = [&] {
        std::size_t n = 0;
        for (int p = 0; p < kProducers; ++p)
            n += viaWorker[p].size() + direct[p].size();
        return n;
    };
    // Two routes times 4 producers times 250 numbers make 2000 actions. At five per frame that
    // takes at least 400 updates.
    const std::size_t expected = 2u * kProducers * kEach;
    TesselTest::PollUntil([&] { return total() >= expected; }, [&worker] { worker.Update(); },
                          "every producer's actions");
    // The wait ends at 2000 or more, so the exact comparison catches an action that ran twice.
    ASSERT_EQ(total(), expected);
    EXPECT_TRUE(ranOffMain.load());
    EXPECT_EQ(workerThreadRuns.load(), kProducers * kEach);
    for (int p = 0; p < kProducers; ++p) {
        for (int i = 0; i < kEach; ++i) {
            // Order is promised only within one producer and one route; how the producers
            // interleave is left open. The position in the vector must therefore equal the number
            // itself.
            EXPECT_EQ(viaWorker[p][i], i);
            EXPECT_EQ(direct[p][i], i);
        }
    }
    EXPECT_EQ(worker.TaskCount(), 0);
}

}  // namespace
}  // namespace TesselFrameWork
