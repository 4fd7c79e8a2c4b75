// SdkCommon: the receiver of the bridge's own native results; scripts may
// call its functions to play a native result.
#include <string>

#include "native/NativeAndroidCallback.h"
#include "platform/binding/AnyValue.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// Any value: only a text can hold a JSON object; every other value fails as
// a text that is not one would.
void LoginInfo(SdkCommon* self, const Engine::Binding::AnyValue& json) {
    self->LoginInfo(json.GetKind() == Engine::Binding::AnyValue::Kind::String ? json.AsString()
                                                                              : std::string());
}

}  // namespace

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
        .Function<&LoginInfo>("LoginInfo");
}

}  // namespace TesselFrameWork
