// TesselFrameWork.MaskProgress (base Engine.BaseMeshEffect): the progress
// crop of a bar's mesh.
#include "scripting/bindings/MeshEffectGlue.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/effects/MaskProgress.h"

namespace TesselFrameWork {

void TesselFrameWork_MaskProgressWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = MaskProgress;
    auto [vertices, mesh] = MeshEffectGlue::ModifyMeshForms<C>();
    ClassBinder<C, Engine::UI::BaseMeshEffect>(L, "MaskProgress")
        .Overloads("ModifyMesh", vertices, mesh)
        .Var<&C::Progress, &C::SetProgress>("Progress");
}

}  // namespace TesselFrameWork
