// The background worker and the main-thread queue behind LoomSingleton.
//
// One worker thread drains `tasks` in cycles of at most MAX_COUNT actions with
// a pause of mThreadInterval milliseconds after each cycle; the main thread
// drains `mainTasks` at most MAIN_BATCH per frame in Update(). Both queues
// take producers on any thread; only the worker takes from `tasks`, only the
// main thread from `mainTasks`. After Dispos() both queues are gone for good.
//
// LoomSingleton holds the process's one instance; tests make their own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/threads/ConcurrentQueue.h"

namespace TesselFrameWork {

using LoomAction = std::function<void()>;

// What the worker needs of the rest of the app. Both run on the main thread.
struct LoomHooks {
    // A worker action threw `message`; `retry` puts the action back on the
    // worker queue. Without a hook the message is logged.
    std::function<void(const std::string& message, LoomAction retry)> onWorkerException;
    // Schedules `action` as a one-shot delayed main event of `seconds`, named
    // `name`. Without a hook the action runs at once.
    std::function<void(float seconds, const std::string& name, LoomAction action)> scheduleDelayed;
};

class LoomWorker {
  public:
    static constexpr int MAX_COUNT = 12;
    static constexpr int DEFAULT_INTERVAL = 10;
    static constexpr int MAIN_BATCH = 5;
    static constexpr const char* DELAY_EVENT_NAME = "QueueOnMainThread";

    explicit LoomWorker(LoomHooks hooks = {});
    // Stops the worker thread and waits for it.
    ~LoomWorker();
    LoomWorker(const LoomWorker&) = delete;
    LoomWorker& operator=(const LoomWorker&) = delete;

    void SetHooks(LoomHooks hooks);

    // Any thread. Queues `a` for the worker; ignored when `a` is empty or the
    // queues are gone.
    void RunAsync(LoomAction a);
    // Any thread. Queues `action` for the main thread.
    void QueueOnMainThread(LoomAction action);
    // Any thread. On the main thread, `time` > 0 turns the action into a
    // delayed main event named `name`; otherwise it runs when taken.
    void QueueOnMainThread(float time, const std::string& name, LoomAction action);

    // Main thread, once per frame: starts the worker when work is waiting
    // (and runs nothing else on that frame), else runs at most MAIN_BATCH
    // queued actions. The first exception ends the batch and is logged.
    void Update();

    // Stops the worker loop and drops both queues with what they hold.
    void Dispos();

    // Back to the state of a fresh process (tests): stops and waits for the
    // worker thread, then opens new, empty queues. No other thread may use
    // the worker meanwhile.
    void Reset();

    // One worker cycle: at most MAX_COUNT actions; the first exception ends
    // it and is reported on the main thread. Returns the actions taken.
    // Called by the worker loop; tests call it on a worker not started.
    int RunCycle();

    // Any thread but the worker's: blocks until no action is queued for the
    // worker or running there, woken as each one ends (never by a clock).
    // Returns at once while the worker thread waits for Update to start it,
    // and once the queues are gone. What the actions queue for the main
    // thread is queued by then. A worker action never waits for the main
    // thread, so this cannot wait for the thread that waits here.
    void WaitIdle();
    // Actions queued for the worker or running there (a failed one counts
    // until it has ended; its retry counts again).
    int Outstanding() const { return state_->outstanding.load(); }

    bool IsSetupCalled() const { return isSetupCalled_.load(); }
    bool IsRunning() const { return isRunning_.load(); }
    bool QueuesGone() const { return state_->tasks.IsClosed(); }
    int TaskCount() const { return taskCount_.load(); }
    int ThreadInterval() const { return threadInterval_.load(); }
    void SetThreadInterval(int milliseconds) { threadInterval_.store(milliseconds); }
    std::size_t WorkerQueueCount() const { return state_->tasks.Count(); }
    std::size_t MainQueueCount() const { return state_->mainTasks.Count(); }

  private:
    // Shared with callbacks that may outlive a pass (the Retry button).
    struct State {
        ConcurrentQueue<LoomAction> tasks;
        ConcurrentQueue<LoomAction> mainTasks;
        std::atomic<int> outstanding{0};
    };

    void Loop();
    void StopThread();
    // An action taken from `state`'s queue has ended: wakes WaitIdle at the last one.
    void Ended(State& state);
    void WakeIdleWaiters();

    std::shared_ptr<State> state_;
    LoomHooks hooks_;
    std::atomic<bool> isSetupCalled_{false};
    std::atomic<bool> isRunning_{false};
    std::atomic<int> taskCount_{0};
    std::atomic<int> threadInterval_{DEFAULT_INTERVAL};

    std::mutex sleepMutex_;
    std::condition_variable wake_;
    bool stopThread_ = false;  // guarded by sleepMutex_
    std::thread thread_;

    std::mutex idleMutex_;
    std::condition_variable idle_;
};

}  // namespace TesselFrameWork
