#include "core/script/ViewManager.h"

#include "platform/log/Logger.h"

namespace TesselFrameWork {

ViewManager& ViewManager::Shared() {
    static ViewManager instance;
    return instance;
}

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
        default:
            Engine::Logger::Instance().Error(content);
            break;
    }
}

}  // namespace TesselFrameWork
