// TesselFrameWork.Singleton_TesselFrameWork_DeceviceInfoManager: the device facts' singleton base.
#include "core/device/DeceviceInfoManager.h"
#include "scripting/bindings/SingletonWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers DeceviceInfoManager through the SingletonWrap template, which takes the C++ type, an
// identifier-style name and the full generic name.
void TesselFrameWork_Singleton_TesselFrameWork_DeceviceInfoManagerWrap::Register(lua_State* L) {
    // The spelling "Decevice" is part of both names.
    SingletonWrap<DeceviceInfoManager>::Register(
        L, "Singleton_TesselFrameWork_DeceviceInfoManager",
        "TesselFrameWork.Singleton<TesselFrameWork.DeceviceInfoManager>");
}

}  // namespace TesselFrameWork
