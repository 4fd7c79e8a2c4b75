// TesselFrameWork.SpineInterface.SkinParams: one skin of a character; its
// skeleton field holds a script table (a table or nil).
#include "characters/components/SpineParams.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

void TesselFrameWork_SpineInterface_SkinParamsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = SpineInterface::SkinParams;
    ClassBinder<C>(L, "SkinParams")
        .Constructor<>()
        .Var<&C::id>("id")
        .Var<&C::turn>("turn")
        .Var<&C::type>("type")
        .Var<&C::resource_list>("resource_list")
        .Var<&C::resource_zip>("resource_zip")
        .Var<&C::skeleton>("skeleton")
        .Var<&C::load_atlas>("load_atlas");
}

}  // namespace TesselFrameWork
