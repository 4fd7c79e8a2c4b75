// MultipleImage (global, base Engine.BaseMeshEffect): one image drawn once per
// entry of its copy list.
#include "scripting/bindings/MeshEffectGlue.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/effects/MultipleImage.h"

namespace TesselFrameWork {

void MultipleImageWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = MultipleImage;
    auto [vertices, mesh] = MeshEffectGlue::ModifyMeshForms<C>();
    ClassBinder<C, Engine::UI::BaseMeshEffect>(L, "MultipleImage")
        .Overloads("ModifyMesh", vertices, mesh)
        .Function<&C::SetImageCount>("SetImageCount")
        .Function<&C::UpdateImage>("UpdateImage");
}

}  // namespace TesselFrameWork
