// TesselFrameWork.Gradient (base Engine.BaseMeshEffect): the two-colour
// gradient over a UI graphic's mesh.
#include "scripting/bindings/MeshEffectGlue.h"
#include "scripting/bindings/UIVertexValues.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/effects/Gradient.h"

namespace TesselFrameWork {

void TesselFrameWork_GradientWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = Gradient;
    // The shared helper supplies both forms of ModifyMesh, which are registered below under one
    // name, so the arguments of a call choose between them.
    auto [vertices, mesh] = MeshEffectGlue::ModifyMeshForms<C>();
    // SetTopColor and SetBottomColor are overloaded, so each static_cast names the form that is
    // meant: four floats for the script functions, one Color32 for the properties. Assigning
    // TopColor or BottomColor thus runs the setter and does not merely store the field.
    ClassBinder<C, Engine::UI::BaseMeshEffect>(L, "Gradient")
        .Overloads("ModifyMesh", vertices, mesh)
        .Function<static_cast<void (C::*)(float, float, float, float)>(&C::SetTopColor)>("SetTopColor")
        .Function<static_cast<void (C::*)(float, float, float, float)>(&C::SetBottomColor)>("SetBottomColor")
        .Var<&C::TopColor, static_cast<void (C::*)(Engine::Color32)>(&C::SetTopColor)>("TopColor")
        .Var<&C::BottomColor, static_cast<void (C::*)(Engine::Color32)>(&C::SetBottomColor)>("BottomColor");
}

}  // namespace TesselFrameWork
