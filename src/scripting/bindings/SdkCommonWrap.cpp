// SdkCommon: the receiver of the bridge's own native results; scripts may
// call its functions to play a native result.
#include "native/NativeAndroidCallback.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

void SdkCommonWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = SdkCommon;
    ClassBinder<C, Engine::Component>(L, "SdkCommon")
        .Function<&C::OnImageBack>("OnImageBack")
        .Function<&C::OnPermissionRequestSuccess>("OnPermissionRequestSuccess")
        .Function<&C::OnPermissionRequestFailed>("OnPermissionRequestFailed")
        .Function<&C::OnEditInfoBack>("OnEditInfoBack")
        .Function<&C::GetChangeContent>("GetChangeContent")
        .Function<&C::OnKeyBoardShow>("OnKeyBoardShow")
        .Function<&C::OnKeyBoardHide>("OnKeyBoardHide")
        .Function<&C::ThirdLoginFinish>("ThirdLoginFinish")
        .Function<&C::ThirdLoginFailed>("ThirdLoginFailed")
        .Function<&C::LoginInfo>("LoginInfo");
}

}  // namespace TesselFrameWork
