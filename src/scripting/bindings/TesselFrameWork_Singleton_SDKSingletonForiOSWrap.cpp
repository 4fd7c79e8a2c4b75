// TesselFrameWork.Singleton_SDKSingletonForiOS: the iOS shell's singleton base.
#include "native/SdkSingleton.h"
#include "scripting/bindings/SingletonWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers SDKSingletonForiOS through SingletonWrap, the template for singletons bound without
// the Mono variant; type and names are the whole input.
void TesselFrameWork_Singleton_SDKSingletonForiOSWrap::Register(lua_State* L) {
    // The inner type has no namespace prefix in either name.
    SingletonWrap<SDKSingletonForiOS>::Register(L, "Singleton_SDKSingletonForiOS",
                                                "TesselFrameWork.Singleton<SDKSingletonForiOS>");
}

}  // namespace TesselFrameWork
