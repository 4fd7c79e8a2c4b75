/*
 * Reports bad array positions for the header's templates through the engine logger.
 */
#include "core/containers/TesselArray.h"

#include "platform/log/Logger.h"

namespace TesselFrameWork::TesselArrayDetail {

void LogOutOfRange() {
    Engine::Logger::Instance().Error("数组越界");
}

}  // namespace TesselFrameWork::TesselArrayDetail
