// TesselFrameWork.EffectTool (a plain object, "New" without arguments): the
// static functions that fit particle effects into the sorting of the UI
// canvas that holds them.
#include "platform/binding/ClassBinder.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/effects/EffectTool.h"

namespace TesselFrameWork {

void TesselFrameWork_EffectToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = EffectTool;
    ClassBinder<C>(L, "EffectTool")
        .Constructor<>()
        .Function<&C::AdaptiveEffect>("AdaptiveEffect")
        .Function<&C::SetGameObjectAllLayer>("SetGameObjectAllLayer")
        .Function<&C::SetOneTransfromLayer>("SetOneTransfromLayer")
        .Function<&C::SetBgCanvas>("SetBgCanvas")
        .Function<&C::ResetBgCanvas>("ResetBgCanvas")
        .Function<&C::RefreshBgCanvas>("RefreshBgCanvas")
        .Function<&C::AutoChangeEffectLayer>("AutoChangeEffectLayer")
        .Function<&C::GetGetTransBelongCanvas>("GetGetTransBelongCanvas")
        .Function<&C::GetTransBelongCanvas>("GetTransBelongCanvas");
}

}  // namespace TesselFrameWork
