#include "core/threads/LoomSingleton.h"

#include <utility>

#include "core/threads/LoomPrompts.h"

namespace TesselFrameWork {

namespace {

// On the main thread: the worker's error prompt. "Retry" queues the action
// again (not counted), "Cancel" restarts the app from the start scene.
void ShowWorkerError(const std::string& message, LoomAction retry) {
    ErrorViewPrompt prompt;
    prompt.message = std::string(LoomSingleton::ERROR_PREFIX) + message;
    prompt.kind = ErrorViewKind::NETWORK_TIMEOUT;
    prompt.crashType = ErrorCrashType::EXCEPTION;
    prompt.reportServer = true;
    prompt.first = {LoomSingleton::RETRY_TEXT, std::move(retry)};
    prompt.second = {LoomSingleton::CANCEL_TEXT, [] { LoomPrompts::LoadMap(LoomPrompts::START_SCENE); }};
    LoomPrompts::PopErrorViewAndReportServer(prompt);
}

}  // namespace

LoomWorker& LoomSingleton::Worker() {
    static LoomWorker worker(LoomHooks{ShowWorkerError, {}});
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

void LoomSingleton::update() {
    Worker().Update();
}
void LoomSingleton::Dispos() {
    Worker().Dispos();
}

int LoomSingleton::mThreadInterval() {
    return Worker().ThreadInterval();
}
void LoomSingleton::set_mThreadInterval(int milliseconds) {
    Worker().SetThreadInterval(milliseconds);
}

}  // namespace TesselFrameWork
