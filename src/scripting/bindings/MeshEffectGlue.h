// The two forms of a mesh effect's ModifyMesh, chosen by the type of the
// script's argument in this order: a vertex helper (the effect's own form)
// and a mesh (the engine base's form).
#pragma once

#include "platform/binding/ClassBinder.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/VertexHelper.h"

namespace TesselFrameWork::MeshEffectGlue {

template <class E>
void ModifyVertices(E& effect, Engine::VertexHelper* vertices) {
    if (vertices)
        effect.ModifyMesh(*vertices);
}

template <class E>
void ModifyWholeMesh(E& effect, Engine::Mesh* mesh) {
    if (mesh)
        static_cast<Engine::UI::IMeshModifier&>(effect).ModifyMesh(*mesh);
}

template <class E>
auto ModifyMeshForms() {
    using namespace Engine::Binding;
    return std::make_pair(Form<&ModifyVertices<E>>(), Form<&ModifyWholeMesh<E>>());
}

}  // namespace TesselFrameWork::MeshEffectGlue
