/*
 * Connects one process-wide background worker with the main thread. The underscore calls and
 * RunAsync go to the worker, while QueueOnMainThread goes straight to the root object's delayed
 * events. Two hooks given to the worker lead back here: one shows its errors as a prompt, the
 * other schedules its delayed actions. The component itself holds no queue, so replacing it leaves
 * waiting work in place.
 */
#include "core/threads/LoomSingleton.h"

#include <utility>

#include "core/root/GameCenter.h"
#include "core/threads/LoomPrompts.h"

namespace TesselFrameWork {

namespace {

// On the main thread: the worker's error prompt. "Retry" queues the action
// again (not counted), "Cancel" restarts the app from the start scene.
void ShowWorkerError(const std::string& message, LoomAction retry) {
    ErrorViewPrompt prompt;
    prompt.message = std::string(LoomSingleton::ERROR_PREFIX) + message;
    prompt.kind = ClientExceptionType::NETWORK_TIMEOUT;
    prompt.crashType = CrashType::EXCEPTION;
    prompt.reportServer = true;
    // The worker's action is moved into the button, so pressing it is what runs `retry`.
    prompt.first = {LoomSingleton::RETRY_TEXT, std::move(retry)};
    prompt.second = {LoomSingleton::CANCEL_TEXT, [] { LoomPrompts::LoadMap(LoomPrompts::START_SCENE); }};
    LoomPrompts::PopErrorViewAndReportServer(prompt);
}

// Main thread only: the root object's delayed call.
MessagePtr DelayMainEvent(float time, const std::string& name, LoomAction action) {
    GameCenter* root = GameCenter::Existing();
    // Without a root object the action is dropped; QueueOnMainThread callers learn this from the
    // null result.
    if (!root)
        return nullptr;
    return root->AddDelayMainEvent(name, time, false, std::move(action));
}

}  // namespace

LoomWorker& LoomSingleton::Worker() {
    // Made at the first call, from whichever thread comes first. The hooks capture nothing, so
    // they stay valid when the component is destroyed or replaced.
    static LoomWorker worker(
        LoomHooks{ShowWorkerError, [](float time, const std::string& name, LoomAction action) {
                      DelayMainEvent(time, name, std::move(action));
                  }});
    return worker;
}

void LoomSingleton::RunAsync(LoomAction a) {
    Worker().RunAsync(std::move(a));
}
void LoomSingleton::RunAsync(float, LoomAction a) {
    Worker().RunAsync(std::move(a));
}
void LoomSingleton::_QueueOnMainThread(LoomAction action) {
    Worker().QueueOnMainThread(std::move(action));
}
void LoomSingleton::_QueueOnMainThread(float time, LoomAction action) {
    Worker().QueueOnMainThread(time, LoomWorker::DELAY_EVENT_NAME, std::move(action));
}
void LoomSingleton::_QueueOnMainThread(float time, const std::string& name, LoomAction action) {
    Worker().QueueOnMainThread(time, name, std::move(action));
}

MessagePtr LoomSingleton::QueueOnMainThread(LoomAction action) {
    // Runs on the caller's thread without passing through the worker's queue, which is why this
    // family is for the main thread, unlike the underscore calls.
    return DelayMainEvent(0, LoomWorker::DELAY_EVENT_NAME, std::move(action));
}
MessagePtr LoomSingleton::QueueOnMainThread(float time, LoomAction action) {
    return DelayMainEvent(time, LoomWorker::DELAY_EVENT_NAME, std::move(action));
}
MessagePtr LoomSingleton::QueueOnMainThread(float time, const std::string& name, LoomAction action) {
    return DelayMainEvent(time, name, std::move(action));
}

void LoomSingleton::update() {
    Worker().Update();
}

void LoomSingleton::CreateSingleton() {
    SingletonMono<LoomSingleton>::CreateSingleton();
    // Tested after the base call, so an instance registered by then keeps its place and this
    // component steps in only when there is none.
    if (!instance.Get()) {
        instance = this;
        initialized = true;
    }
}

void LoomSingleton::Dispos() {
    Worker().Dispos();
    SingletonMono<LoomSingleton>::Dispos();
}

void LoomSingleton::OnDestroy() {
    // A spare component being destroyed must not unregister the live one. When the instance
    // already reads as null, clearing it also brings the flag back in step.
    if (!instance.Get() || instance.Get() == this) {
        instance = nullptr;
        initialized = false;
    }
}

template <>
LoomSingleton* SingletonMono<LoomSingleton>::Initialize() {
    // No new object is made while the app quits, so callers must be ready for null.
    if (_applicationIsQuitting)
        return nullptr;
    // The flag can outlast the scene object. With the flag true and Get() null, it is lowered here
    // so that the block below builds a replacement.
    if (initialized && !instance.Get())
        initialized = false;
    if (!initialized) {
        initialized = true;
        Engine::GameObject* object = Engine::GameObject::Create(FullName());
        instance = object->AddComponent<LoomSingleton>();
    }
    return instance.Get();
}

void LoomSingleton::OnApplicationQuit() {
    Dispos();
}

int LoomSingleton::mThreadInterval() {
    return Worker().ThreadInterval();
}
void LoomSingleton::set_mThreadInterval(int milliseconds) {
    // Needs no component: the value goes to the worker, which is made here if nothing has used it
    // yet.
    Worker().SetThreadInterval(milliseconds);
}

}  // namespace TesselFrameWork
