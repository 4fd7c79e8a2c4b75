// SDKSingletonForiOS: the iOS side's singleton, empty in this build.
#include "native/SdkSingleton.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

void SDKSingletonForiOSWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<SDKSingletonForiOS, Singleton<SDKSingletonForiOS>>(L, "SDKSingletonForiOS")
        .Constructors(Form<kMakeShared<SDKSingletonForiOS>>())
        .Var<&SDKSingletonForiOS::loginSuccessCallback>("loginSuccessCallback");
}

}  // namespace TesselFrameWork
