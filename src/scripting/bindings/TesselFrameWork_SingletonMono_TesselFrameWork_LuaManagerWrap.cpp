// TesselFrameWork.SingletonMono_TesselFrameWork_LuaManager: the script host's singleton base.
#include "core/script/LuaManager.h"
#include "scripting/bindings/SingletonMonoWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers LuaManager's instance of the SingletonMonoWrap template, which does the binding work
// from the type and the two names passed in.
void TesselFrameWork_SingletonMono_TesselFrameWork_LuaManagerWrap::Register(lua_State* L) {
    // Underscores replace the dot and angle brackets of the full name.
    SingletonMonoWrap<LuaManager>::Register(L, "SingletonMono_TesselFrameWork_LuaManager",
                                            "TesselFrameWork.SingletonMono<TesselFrameWork.LuaManager>");
}

}  // namespace TesselFrameWork
