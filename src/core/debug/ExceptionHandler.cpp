/*
 * Listens to the engine's log and forwards exceptions to the error view and the native crash
 * report. The listener may run on any thread, so it only builds the text and stores it under the
 * mutex; the rest is queued for the main thread.
 */
#include "core/debug/ExceptionHandler.h"

#include "core/device/DeviceBridge.h"
#include "core/root/GameCenter.h"
#include "core/script/ViewManagerFace.h"
#include "core/threads/LoomSingleton.h"
#include "platform/app/Application.h"

namespace TesselFrameWork {

std::string ExceptionHandler::Log() const {
    // The text is copied under the lock, since another thread may be replacing it.
    std::lock_guard lock(mutex_);
    return log_;
}

void ExceptionHandler::Awake() {
    subscription_ = Engine::Logger::Instance().Subscribe(
        [this](const std::string& message, const std::string& trace, Engine::LogType type) {
            // The callback holds a bare pointer to this component, which is why OnDestroy has to
            // unsubscribe.
            LoghandlerThreaded(message, trace, type);
        });
}

void ExceptionHandler::OnDestroy() {
    if (subscription_)
        Engine::Logger::Instance().Unsubscribe(subscription_);
    // Zero stands for no subscription, so a second call does not unsubscribe again.
    subscription_ = 0;
}

void ExceptionHandler::LoghandlerThreaded(const std::string& logString, const std::string& stackTrace,
                                          Engine::LogType type) {
    if (type != Engine::LogType::Exception)
        return;
    std::string text = "exception message: " + logString + ", \nstackTrace: " + stackTrace;
    {
        // The inner block releases the mutex before the work is queued, so the lock is not held
        // during that call.
        std::lock_guard lock(mutex_);
        log_ = text;
    }
    // The text is captured by value and the component is not captured, so the queued work can
    // still run after this component is gone.
    LoomSingleton::_QueueOnMainThread([text] {
        if (!Engine::Application::IsQuitting()) {
            GameCenter* root = GameCenter::Existing();
            if (root && root->mViewManager)
                root->mViewManager->PopErrorViewAndReportServer(text, ClientExceptionType::CODE_EXCEPTION,
                                                                CrashType::EXCEPTION, true, "", {}, "", {});
        }
        // Outside the quitting check, so the native report is sent even while the app closes and
        // no view can be shown.
        DeviceBridge::Current().ReportCrash(text);
    });
}

}  // namespace TesselFrameWork
