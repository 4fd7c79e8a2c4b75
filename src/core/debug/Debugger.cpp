/*
 * Passes the log switch straight to the engine's logger and keeps no state here.
 */
#include "core/debug/Debugger.h"

#include "platform/log/Logger.h"

namespace TesselFrameWork {

void Debugger::SetLogEnable(bool enable) {
    Engine::Logger::Instance().SetEnabled(enable);
}

bool Debugger::IsLogEnable() {
    return Engine::Logger::Instance().Enabled();
}

}  // namespace TesselFrameWork
