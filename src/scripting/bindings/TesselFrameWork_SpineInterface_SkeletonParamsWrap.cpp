// TesselFrameWork.SpineInterface.SkeletonParams: one character to load. Its
// atlas record has no binding of its own: scripts keep and pass it on.
#include "characters/components/SpineParams.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

void TesselFrameWork_SpineInterface_SkeletonParamsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = SpineInterface::SkeletonParams;
    ClassBinder<C>(L, "SkeletonParams")
        .Constructor<>()
        .Var<&C::role_id>("role_id")
        .Var<&C::turn>("turn")
        .Var<&C::parent>("parent")
        .Var<&C::pos>("pos")
        .Var<&C::body_model>("body_model")
        .Var<&C::roleMap>("roleMap")
        .Var<&C::resource_list>("resource_list")
        .Var<&C::resource_zip>("resource_zip")
        .Var<&C::skins>("skins")
        .Var<&C::colors>("colors")
        .Var<&C::is_change>("is_change")
        .Var<&C::maxAtlasSize>("maxAtlasSize")
        .Var<&C::identity>("identity")
        .Var<&C::is_binding>("is_binding")
        .Var<&C::suit_id>("suit_id")
        .Var<&C::atlas>("atlas");
}

}  // namespace TesselFrameWork
