// TesselFrameWork.SpineInterface.ColorParams: one part colour of a character.
#include "characters/components/SpineParams.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Makes ColorParams a plain record for scripts, built without arguments and filled in field by
// field.
void TesselFrameWork_SpineInterface_ColorParamsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = SpineInterface::ColorParams;
    // Binding member pointers means a renamed C++ field stops the build here.
    ClassBinder<C>(L, "ColorParams")
        .Constructor<>()
        .Var<&C::resource_color_id>("resource_color_id")
        .Var<&C::color>("color")
        .Var<&C::part_type>("part_type");
}

}  // namespace TesselFrameWork
