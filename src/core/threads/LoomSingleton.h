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

#include "core/scheduler/IMessage.h"
#include "core/singleton/SingletonMono.h"
#include "core/threads/LoomWorker.h"

namespace TesselFrameWork {

class LoomSingleton : public SingletonMono<LoomSingleton> {
  public:
    LoomSingleton() = default;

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

    // Main thread only: a one-shot delayed main event ("QueueOnMainThread"
    // unless named) of `time` seconds, through the root object; the action
    // runs at the scheduler's next pass for a time of 0. Null without a root.
    static MessagePtr QueueOnMainThread(LoomAction action);
    static MessagePtr QueueOnMainThread(float time, LoomAction action);
    static MessagePtr QueueOnMainThread(float time, const std::string& name, LoomAction action);

    // Main thread: the per-frame drain (at most 5 actions), called by the
    // root object's frame pump.
    void update();
    // The base operation, then registers this component as the instance when
    // none is registered (a component placed in a scene becomes the instance).
    void CreateSingleton() override;
    // Stops the worker and drops both queues for the rest of the process,
    // then the base disposal. Also runs when the app quits.
    void Dispos() override;

    // Milliseconds of pause after a worker cycle; scripts may write it, and
    // the end of every cycle sets it back to 10.
    static int mThreadInterval();
    static void set_mThreadInterval(int milliseconds);

    // The process's worker and queues.
    static LoomWorker& Worker();

  protected:
    void OnDestroy() override;

  private:
    // Replaces the base quit handler: the component disposes itself.
    void OnApplicationQuit() override;
};

// A registered component whose scene object is gone (destroyed by anything
// but Dispos) counts as never made: the next request makes a new component
// over the same queues, so the frame pump never loses the queue.
template <>
LoomSingleton* SingletonMono<LoomSingleton>::Initialize();

}  // namespace TesselFrameWork
