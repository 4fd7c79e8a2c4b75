/*
 * Hands the late update on to the host while one is set.
 */
#include "core/script/LuaLooper.h"

#include "core/script/LuaManager.h"

namespace TesselFrameWork {

void LuaLooper::LateUpdate() {
    if (host)
        host->LooperUpdate();
}

}  // namespace TesselFrameWork
