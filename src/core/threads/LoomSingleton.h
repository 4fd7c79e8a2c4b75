// The background-task component: one background worker and the main-thread
// queue, shared by the whole process (all state is static, see LoomWorker).
//
// From any thread: RunAsync hands work to the worker, _QueueOnMainThread
// brings results back. On the main thread only: QueueOnMainThread schedules a
// delayed call on the main message scheduler. The root object's frame pump
// calls update() once per frame, after the scheduler pass and the resource
// manager's update. The worker and its queues survive a restart; Dispos ends
// them for the rest of the process.
#pragma once

#include <string>

#include "core/threads/LoomWorker.h"

namespace TesselFrameWork {

class LoomSingleton {
  public:
    static constexpr int MAX_COUNT = LoomWorker::MAX_COUNT;
    static constexpr const char* RETRY_TEXT = "Retry";
    static constexpr const char* CANCEL_TEXT = "Cancel";
    static constexpr const char* ERROR_PREFIX = "多线程抓取异常:";

    // Any thread.
    static void RunAsync(LoomAction a);
    // The delay is not applied: the action is queued at once.
    static void RunAsync(float delay, LoomAction a);
    static void _QueueOnMainThread(LoomAction action);
    static void _QueueOnMainThread(float time, LoomAction action);
    static void _QueueOnMainThread(float time, const std::string& name, LoomAction action);

    // Main thread: the per-frame drain (at most 5 actions).
    void update();
    void Dispos();

    // Milliseconds of pause after a worker cycle; scripts may write it, and
    // the end of every cycle sets it back to 10.
    static int mThreadInterval();
    static void set_mThreadInterval(int milliseconds);

    // The process's worker and queues.
    static LoomWorker& Worker();
};

}  // namespace TesselFrameWork
