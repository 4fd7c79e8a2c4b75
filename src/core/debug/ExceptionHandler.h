// The exception hook: every exception the engine logs, on any thread, becomes
// a client error routed through the root's view manager and a native crash
// report. The hook builds the report where the message was logged and hands
// it to the main thread; the root is only reached there. Subscribed while the
// component lives.
#pragma once

#include <mutex>
#include <string>

#include "platform/log/Logger.h"
#include "platform/scene/Component.h"

namespace TesselFrameWork {

class ExceptionHandler : public Engine::Component {
  public:
    // The report text of the last exception handled.
    std::string Log() const;

    void LoghandlerThreaded(const std::string& logString, const std::string& stackTrace,
                            Engine::LogType type);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    mutable std::mutex mutex_;
    std::string log_;
    int subscription_ = 0;
};

}  // namespace TesselFrameWork
