// TesselFrameWork.SpineInterface.AnimationParams: one extra animation of a character.
#include "characters/components/SpineParams.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Makes AnimationParams a plain record for scripts: they construct it without arguments and then
// fill in the bound fields.
void TesselFrameWork_SpineInterface_AnimationParamsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = SpineInterface::AnimationParams;
    // No base class is named, and the field names are the ones scripts read and write.
    ClassBinder<C>(L, "AnimationParams")
        .Constructor<>()
        .Var<&C::id>("id")
        .Var<&C::turn>("turn")
        .Var<&C::version>("version")
        .Var<&C::resource_list>("resource_list")
        .Var<&C::resource_zip>("resource_zip");
}

}  // namespace TesselFrameWork
