/*
 * Stands in for drawn views: error reports go to the log at a level chosen by their kind, while
 * tips and busy-indicator calls are recorded in public fields that ClearShown empties.
 */
#include "core/script/ViewManager.h"

#include "platform/log/Logger.h"

namespace TesselFrameWork {

ViewManager& ViewManager::Shared() {
    static ViewManager instance;
    return instance;
}

// Only the kind and the content are used, so neither button callback runs.
void ViewManager::PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type, CrashType,
                                              bool, const std::string&, const std::function<void()>&,
                                              const std::string&, const std::function<void()>&) {
    switch (type) {
        case ClientExceptionType::CODE_EXCEPTION:
            Engine::Logger::Instance().Error("CODE_EXCEPTION:" + content);
            break;
        case ClientExceptionType::NETWORK_ERROR:
            Engine::Logger::Instance().Warning("NETWORK_ERROR:" + content);
            break;
        case ClientExceptionType::NETWORK_TIMEOUT:
            Engine::Logger::Instance().Warning("NETWORK_TIMEOUT:" + content);
            break;
        // NONE lands here too and is logged as an error without a prefix.
        default:
            Engine::Logger::Instance().Error(content);
            break;
    }
}

void ViewManager::PopTipView(const std::string& content, float) {
    // An empty tip leaves neither a record nor a log line.
    if (content.empty())
        return;
    shownTips.push_back(content);
    Engine::Logger::Instance().Info("TipView: " + content);
}

void ViewManager::PopCircleView(const std::function<void()>& callback, float, const std::function<void()>&) {
    // The record and the flag are set before the callback runs, so a callback that calls
    // CloseCircleView leaves the indicator closed and the calls in order.
    circleCalls.push_back("PopCircleView");
    circleOpen = true;
    if (callback)
        callback();
}

void ViewManager::CloseCircleView(const std::function<void()>& callback) {
    circleCalls.push_back("CloseCircleView");
    circleOpen = false;
    if (callback)
        callback();
}

void ViewManager::ClearShown() {
    shownTips.clear();
    circleOpen = false;
    circleCalls.clear();
}

}  // namespace TesselFrameWork
