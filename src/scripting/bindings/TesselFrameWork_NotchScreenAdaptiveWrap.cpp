// NotchScreenAdaptive: the component that moves or resizes a UI element by
// the screen's notch; scripts apply it again and read or write its fields.
#include "core/screen/ScreenAdaptation.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

void TesselFrameWork_NotchScreenAdaptiveWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = NotchScreenAdaptive;
    ClassBinder<C, Engine::Component>(L, "NotchScreenAdaptive")
        .Function<&C::ResetScreenAdaptive>("ResetScreenAdaptive")
        .Var<&C::type>("type")
        .Var<&C::notchHeight>("notchHeight")
        .Var<&C::bottomHeight>("bottomHeight")
        .Var<&C::defaultAnchoredPosition>("defaultAnchoredPosition");
}

}  // namespace TesselFrameWork
