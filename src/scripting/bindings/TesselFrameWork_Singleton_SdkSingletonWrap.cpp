// TesselFrameWork.Singleton_SdkSingleton: the native bridge's singleton base.
#include "native/SdkSingleton.h"
#include "scripting/bindings/SingletonWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers SdkSingleton through the SingletonWrap template, which supplies the binding code for
// the type it is given.
void TesselFrameWork_Singleton_SdkSingletonWrap::Register(lua_State* L) {
    // Here too the inner type stands without a prefix.
    SingletonWrap<SdkSingleton>::Register(L, "Singleton_SdkSingleton",
                                          "TesselFrameWork.Singleton<SdkSingleton>");
}

}  // namespace TesselFrameWork
