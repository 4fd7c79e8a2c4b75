// TesselFrameWork.SingletonMono_TesselFrameWork_LoomSingleton: the background-task component's singleton
// base.
#include "core/threads/LoomSingleton.h"
#include "scripting/bindings/SingletonMonoWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers LoomSingleton's instance of the SingletonMonoWrap template, so a change to that
// template reaches this class along with its other users.
void TesselFrameWork_SingletonMono_TesselFrameWork_LoomSingletonWrap::Register(lua_State* L) {
    // The type argument and both strings must name the same class.
    SingletonMonoWrap<LoomSingleton>::Register(
        L, "SingletonMono_TesselFrameWork_LoomSingleton",
        "TesselFrameWork.SingletonMono<TesselFrameWork.LoomSingleton>");
}

}  // namespace TesselFrameWork
