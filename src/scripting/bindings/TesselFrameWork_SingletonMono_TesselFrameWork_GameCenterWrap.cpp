// TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter: the root's singleton base.
#include "core/root/GameCenter.h"
#include "scripting/bindings/SingletonMonoWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers GameCenter's instance of the SingletonMonoWrap template, which holds the binding code;
// just the type and its two names are supplied here.
void TesselFrameWork_SingletonMono_TesselFrameWork_GameCenterWrap::Register(lua_State* L) {
    // The first name is an identifier; the second spells out the generic type.
    SingletonMonoWrap<GameCenter>::Register(L, "SingletonMono_TesselFrameWork_GameCenter",
                                            "TesselFrameWork.SingletonMono<TesselFrameWork.GameCenter>");
}

}  // namespace TesselFrameWork
