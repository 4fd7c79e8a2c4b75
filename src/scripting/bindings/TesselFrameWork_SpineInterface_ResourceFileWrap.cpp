// TesselFrameWork.SpineInterface.ResourceFile: one downloadable file of a character.
#include "characters/components/SpineParams.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Makes ResourceFile a plain record for scripts, built without arguments and then filled in
// through its three fields.
void TesselFrameWork_SpineInterface_ResourceFileWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = SpineInterface::ResourceFile;
    // No methods are bound, so it carries data alone.
    ClassBinder<C>(L, "ResourceFile")
        .Constructor<>()
        .Var<&C::path>("path")
        .Var<&C::md5>("md5")
        .Var<&C::size>("size");
}

}  // namespace TesselFrameWork
