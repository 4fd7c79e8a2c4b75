/*
 * Runs queued actions on one background thread and passes failures back through a queue drained on
 * the main thread. RunAsync counts and queues the work, the first Update that finds work starts
 * the thread, and Loop then repeats RunCycle with a pause after each pass. The outstanding count
 * decides when WaitIdle returns. StopThread must join the thread before state_ is replaced, since
 * Loop reads that pointer without a lock.
 */
#include "core/threads/LoomWorker.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <utility>

#include "platform/log/Logger.h"
#include "platform/text/TypeName.h"

namespace TesselFrameWork {

namespace {

// The message of the exception being handled.
std::string CurrentMessage() {
    // A bare throw with no exception being handled calls std::terminate, so this helper and the
    // next may be called only from inside a catch block.
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Type and message of the exception being handled (no stack is kept by C++).
std::string CurrentFullText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return Engine::ReadableTypeName(typeid(e)) + ": " + e.what();
    } catch (...) {
        auto* type = abi::__cxa_current_exception_type();
        return (type ? Engine::ReadableTypeName(*type) : std::string("unknown")) + ": unknown exception";
    }
}

}  // namespace

LoomWorker::LoomWorker(LoomHooks hooks) : state_(std::make_shared<State>()), hooks_(std::move(hooks)) {}

LoomWorker::~LoomWorker() {
    isRunning_ = false;
    // Loop sets isRunning_ to true itself when it starts, so stopThread_ is what surely ends it.
    StopThread();
}

void LoomWorker::SetHooks(LoomHooks hooks) {
    hooks_ = std::move(hooks);
}

void LoomWorker::RunAsync(LoomAction a) {
    if (!a || state_->tasks.IsClosed())
        return;
    threadInterval_ = DEFAULT_INTERVAL;
    ++taskCount_;
    // Counted before the action is queued; otherwise the worker could take and end it first,
    // driving the count below zero and waking WaitIdle early.
    ++state_->outstanding;
    if (!state_->tasks.Enqueue(std::move(a))) {
        --taskCount_;  // closed meanwhile
        Ended(*state_);
    }
}

void LoomWorker::QueueOnMainThread(LoomAction action) {
    state_->mainTasks.Enqueue(std::move(action));
}

void LoomWorker::QueueOnMainThread(float time, const std::string& name, LoomAction action) {
    if (!action) {
        // Queued unwrapped so that Update can see it is empty and skip it, though it still uses a
        // place in the batch.
        state_->mainTasks.Enqueue(LoomAction());
        return;
    }
    state_->mainTasks.Enqueue([this, time, name, action = std::move(action)]() mutable {
        if (time > 0 && hooks_.scheduleDelayed) {
            hooks_.scheduleDelayed(time, name, std::move(action));
        } else {
            action();
        }
    });
}

void LoomWorker::Update() {
    if (state_->mainTasks.IsClosed())
        return;
    if (!isSetupCalled_ && taskCount_ > 0) {
        isSetupCalled_ = true;
        StopThread();  // a loop left over from before a disposal has ended or will
        {
            // StopThread leaves the flag set; uncleared, it would end the new loop after one
            // cycle.
            std::lock_guard<std::mutex> lock(sleepMutex_);
            stopThread_ = false;
        }
        thread_ = std::thread([this] { Loop(); });
        return;
    }
    // Fixed before the loop, so what these actions queue does not lengthen the batch: with 7
    // waiting, 5 are taken now and 2 stay for the next frame.
    std::size_t n = std::min<std::size_t>(state_->mainTasks.Count(), MAIN_BATCH);
    for (std::size_t i = 0; i < n; ++i) {
        LoomAction action;
        if (!state_->mainTasks.TryDequeue(action))
            break;
        if (!action)
            continue;
        try {
            action();
        } catch (...) {
            Engine::Logger::Instance().Error(isSetupCalled_ ? CurrentMessage() : CurrentFullText());
            break;
        }
    }
}

void LoomWorker::Dispos() {
    isRunning_ = false;
    // Both queues close before the waiters are woken, because WaitIdle tests for a closed task
    // queue. Nothing is joined here, so an action already running goes on to its end.
    state_->tasks.Close();
    state_->mainTasks.Close();
    isSetupCalled_ = false;
    wake_.notify_all();
    WakeIdleWaiters();
}

void LoomWorker::Reset() {
    Dispos();
    StopThread();
    state_ = std::make_shared<State>();
    taskCount_ = 0;
    threadInterval_ = DEFAULT_INTERVAL;
    isRunning_ = false;
    isSetupCalled_ = false;
    WakeIdleWaiters();
}

void LoomWorker::WaitIdle() {
    std::unique_lock<std::mutex> lock(idleMutex_);
    idle_.wait(lock, [this] {
        return !isSetupCalled_ || state_->tasks.IsClosed() || state_->outstanding.load() <= 0;
    });
}

void LoomWorker::Ended(State& state) {
    if (--state.outstanding <= 0)
        WakeIdleWaiters();
}

void LoomWorker::WakeIdleWaiters() {
    // Taking the lock orders this wake after a waiter's look at the count.
    { std::lock_guard<std::mutex> lock(idleMutex_); }
    idle_.notify_all();
}

int LoomWorker::RunCycle() {
    int taken = 0;
    std::shared_ptr<State> state = state_;
    while (!state->tasks.IsEmpty()) {
        LoomAction action;
        if (!state->tasks.TryDequeue(action))
            continue;  // taken by no one else, so look again
        ++taken;
        if (action) {
            try {
                action();
            } catch (...) {
                std::string message = CurrentMessage();
                // Held weakly, so a retry pressed after Reset has dropped this State does nothing.
                std::weak_ptr<State> weak = state;
                LoomAction retry = [weak, action]() {
                    if (auto alive = weak.lock()) {
                        ++alive->outstanding;
                        if (!alive->tasks.Enqueue(action))
                            --alive->outstanding;
                    }
                };
                // Queued before Ended, so whoever WaitIdle releases finds the report already in
                // the main queue.
                QueueOnMainThread([this, message, retry]() {
                    if (hooks_.onWorkerException) {
                        hooks_.onWorkerException(message, retry);
                    } else {
                        Engine::Logger::Instance().Error(message);
                    }
                });
                Ended(*state);
                break;
            }
        }
        --taskCount_;
        Ended(*state);
        if (taken >= MAX_COUNT)
            break;
    }
    threadInterval_ = DEFAULT_INTERVAL;
    return taken;
}

void LoomWorker::Loop() {
    isRunning_ = true;
    while (isRunning_ && !state_->tasks.IsClosed()) {
        RunCycle();
        std::unique_lock<std::mutex> lock(sleepMutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(threadInterval_.load()),
                       [this] { return stopThread_; });
        if (stopThread_)
            break;
    }
}

// The join waits out the current cycle, up to MAX_COUNT actions, because only Loop looks at the
// flag. Must not be called on the worker thread, which cannot join itself.
void LoomWorker::StopThread() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(sleepMutex_);
        stopThread_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

}  // namespace TesselFrameWork
