// TesselFrameWork.MaskProgress (base Engine.BaseMeshEffect): the progress
// crop of a bar's mesh.
#include "scripting/bindings/MeshEffectGlue.h"
#include "scripting/bindings/UIVertexValues.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/effects/MaskProgress.h"

namespace TesselFrameWork {

namespace {

// The list is a non-const reference and nothing is returned, so the vertices are adjusted in
// place. Both functions are static in MaskProgress and take the progress as an argument, not from
// a component.
void AdjustForNormal(UIVertexList& list, float p) {
    MaskProgress::AdjustForNormal(list, p);
}
void AdjustForNinePetch(UIVertexList& list, float p) {
    MaskProgress::AdjustForNinePetch(list, p);
}

}  // namespace

void TesselFrameWork_MaskProgressWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = MaskProgress;
    // Both ModifyMesh forms come from the helper that the gradient binding uses too.
    auto [vertices, mesh] = MeshEffectGlue::ModifyMeshForms<C>();
    // Reading Progress takes the field, while assigning it runs SetProgress, so a script's write
    // does not bypass the setter.
    ClassBinder<C, Engine::UI::BaseMeshEffect>(L, "MaskProgress")
        .Overloads("ModifyMesh", vertices, mesh)
        .Function<&AdjustForNormal>("AdjustForNormal")
        .Function<&AdjustForNinePetch>("AdjustForNinePetch")
        .Var<&C::Progress, &C::SetProgress>("Progress");
}

}  // namespace TesselFrameWork
