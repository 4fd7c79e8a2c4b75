/*
 * Splits one skeleton's submeshes over several mesh renderers, so that other objects can be sorted
 * between its pieces. While enabled, SkeletonRenderSeparator registers a callback with the
 * skeleton renderer and receives the instruction list at each mesh generation. HandleRender cuts
 * the list at the separators, lets one SkeletonPartsRenderer build each stretch, and then works
 * out the final sorting orders in a second pass. Parts are added as needed and reused, and those
 * left over are emptied.
 */
#include "characters/runtime/scene/SkeletonRenderSeparator.h"

#include <algorithm>
#include <string>

#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Spine {
namespace Scene {

Engine::MeshRenderer* SkeletonPartsRenderer::meshRenderer() const {
    return GetComponent<Engine::MeshRenderer>();
}

// Builds the submeshes from start up to but not including end, both clamped to the list. With five
// instructions, a range of 3 to 9 draws numbers 3 and 4, and an empty range gives an empty mesh.
// Returns whether the materials differ from those already set, which HandleRender gathers for its
// callback.
bool SkeletonPartsRenderer::RenderParts(const std::vector<SubmeshInstruction>& instructions, int start,
                                        int end) {
    auto* filter = GetComponent<Engine::MeshFilter>();
    auto* renderer = meshRenderer();
    if (!filter || !renderer)
        return false;
    if (!mesh_)
        mesh_ = Engine::Mesh::Create();
    meshGenerator.Begin();
    std::vector<std::shared_ptr<Engine::Material>> materials;
    end = std::min(end, static_cast<int>(instructions.size()));
    for (int i = std::max(start, 0); i < end; ++i) {
        meshGenerator.AddSubmesh(instructions[static_cast<size_t>(i)], true);
        // One material per submesh, in the same order, because a mesh renderer pairs them by
        // index.
        materials.push_back(instructions[static_cast<size_t>(i)].material);
    }
    meshGenerator.FillVertexData(*mesh_);
    meshGenerator.FillTriangles(*mesh_);
    filter->SetSharedMesh(mesh_);
    const bool changed = materials != renderer->sharedMaterials();
    if (changed)
        renderer->SetSharedMaterials(std::move(materials));
    return changed;
}

// Hides the part but keeps its object and mesh for the next use. Before the first RenderParts
// there is no mesh, and the filter is then given null.
void SkeletonPartsRenderer::ClearMesh() {
    meshGenerator.Begin();
    if (mesh_)
        mesh_->Clear();
    if (auto* filter = GetComponent<Engine::MeshFilter>())
        filter->SetSharedMesh(mesh_);
}

SkeletonPartsRenderer* SkeletonPartsRenderer::NewPartsRendererGameObject(Engine::Transform* parent,
                                                                         const std::string& name) {
    Engine::GameObject* object = Engine::GameObject::Create(name);
    object->transform()->SetParent(parent, false);
    // RenderParts does nothing unless the object has both a filter and a renderer.
    object->AddComponent<Engine::MeshFilter>();
    object->AddComponent<Engine::MeshRenderer>();
    return object->AddComponent<SkeletonPartsRenderer>();
}

void SkeletonRenderSeparator::SetSkeletonRenderer(SkeletonRenderer* renderer) {
    // The old callback is removed first, so that setting the same renderer again, as OnEnable
    // does, does not register it twice. An id of 0 means that nothing is registered.
    if (renderer_ && overrideId_)
        renderer_->RemoveGenerateMeshOverride(overrideId_);
    overrideId_ = 0;
    renderer_ = renderer;
    // The callback captures this component, so it must not stay registered once the component is
    // gone. While disabled, just the renderer is remembered, and OnEnable registers it.
    if (renderer_ && IsActiveAndEnabled())
        overrideId_ = renderer_->AddGenerateMeshOverride(
            [this](const SkeletonRendererInstruction& instruction) { HandleRender(instruction); });
}

void SkeletonRenderSeparator::OnEnable() {
    SetSkeletonRenderer(renderer_);
}

// Keeps renderer_ so that enabling can register again. The parts are emptied because nothing
// updates them from here on.
void SkeletonRenderSeparator::OnDisable() {
    if (renderer_ && overrideId_)
        renderer_->RemoveGenerateMeshOverride(overrideId_);
    overrideId_ = 0;
    for (auto* part : partsRenderers)
        part->ClearMesh();
}

SkeletonRenderSeparator* SkeletonRenderSeparator::AddToSkeletonRenderer(
    SkeletonRenderer& renderer, int sortingLayerID, int extraPartsRenderers, int sortingOrderIncrement,
    int baseSortingOrder, bool addMinimumPartsRenderers) {
    auto* separator = renderer.gameObject()->AddComponent<SkeletonRenderSeparator>();
    separator->baseSortingOrder = baseSortingOrder;
    separator->SetSkeletonRenderer(&renderer);
    // The layer is set on the main renderer alone, and HandleRender copies it to the parts at each
    // render.
    if (auto* main = renderer.GetComponent<Engine::MeshRenderer>())
        main->SetSortingLayerID(sortingLayerID);
    // With two separator slots and one extra part this gives 1 + 2 + 1 = 4. The count is just a
    // head start, since HandleRender adds parts when it runs short.
    const int count = extraPartsRenderers +
                      (addMinimumPartsRenderers ? static_cast<int>(renderer.separatorSlots.size()) + 1 : 0);
    for (int i = 0; i < count; ++i)
        separator->AddPartsRenderer(sortingOrderIncrement);
    return separator;
}

SkeletonPartsRenderer* SkeletonRenderSeparator::AddPartsRenderer(int sortingOrderIncrement) {
    // Continues from the last part, so an order of 5 with a step of 5 gives 10. HandleRender
    // replaces these values for the parts it draws.
    int order = 0;
    if (!partsRenderers.empty()) {
        if (auto* last = partsRenderers.back()->meshRenderer())
            order = last->sortingOrder() + sortingOrderIncrement;
    }
    auto* part =
        SkeletonPartsRenderer::NewPartsRendererGameObject(transform(), std::to_string(partsRenderers.size()));
    if (auto* r = part->meshRenderer())
        r->SetSortingOrder(order);
    partsRenderers.push_back(part);
    return part;
}

void SkeletonRenderSeparator::HandleRender(const SkeletonRendererInstruction& instruction) {
    if (!renderer_)
        return;
    const auto& submeshes = instruction.submeshInstructions;
    const int count = static_cast<int>(submeshes.size());
    // Each stretch holds at least one submesh, so one part per submesh is enough to keep the index
    // `used` in range below.
    while (static_cast<int>(partsRenderers.size()) < count)
        AddPartsRenderer(DefaultSortingOrderIncrement);
    auto* main = renderer_->GetComponent<Engine::MeshRenderer>();
    Engine::MaterialPropertyBlock block;
    if (main && copyPropertyBlock)
        main->GetPropertyBlock(block);
    const auto& orders = renderer_->separatorBoneOrders;
    const auto rootFound = orders.find("root");
    const int rootOrder = rootFound == orders.end() ? 0 : rootFound->second;

    bool changed = false;
    int used = 0;
    int start = 0;
    for (int si = 0; si < count; ++si) {
        const SubmeshInstruction& submesh = submeshes[static_cast<size_t>(si)];
        // A stretch ends at a separator or at the last submesh. With five submeshes and separators
        // after numbers 1 and 3, the parts get 0 to 1, 2 to 3, and 4.
        if (!submesh.forceSeparate && si != count - 1)
            continue;
        SkeletonPartsRenderer* part = partsRenderers[static_cast<size_t>(used)];
        // The settings have to be in place before RenderParts, which generates the geometry with
        // them.
        part->meshGenerator.settings.useClipping = renderer_->useClipping;
        part->meshGenerator.settings.zSpacing = renderer_->zSpacing;
        part->meshGenerator.settings.pmaVertexColors = renderer_->pmaVertexColors;
        part->meshGenerator.settings.immutableTriangles = renderer_->immutableTriangles;
        int groupOrder = rootOrder;
        // The submesh that closes the stretch decides its group order. A bone without an entry
        // falls back to the order of "root", or 0.
        if (submesh.forceSeparateBone) {
            auto found = orders.find(*submesh.forceSeparateBone);
            if (found != orders.end())
                groupOrder = found->second;
        }
        part->SortingOrder = groupOrder;
        if (auto* r = part->meshRenderer()) {
            if (copyPropertyBlock)
                r->SetPropertyBlock(&block);
            // A provisional value for sorting. As `used` stays below count, the group order
            // decides first and the draw order second. With count 5 and group orders 1, -1 and 0,
            // the three parts get 5, -4 and 2.
            r->SetSortingOrder(count * groupOrder + used);
            if (main) {
                r->SetSortingLayerID(main->sortingLayerID());
                r->SetRendererPriority(main->rendererPriority());
            }
            part->gameObject()->SetLayer(gameObject()->Layer());
        }
        // RenderParts stands on the left of || because it must run even when an earlier part has
        // already changed.
        changed = part->RenderParts(submeshes, start, si + 1) || changed;
        start = si + 1;
        ++used;
    }

    // Back parts in descending, front parts in ascending provisional order
    // (equal values keep their arrival order).
    auto provisional = [](SkeletonPartsRenderer* p) { return p->meshRenderer()->sortingOrder(); };
    for (int i = 0; i < used; ++i) {
        SkeletonPartsRenderer* part = partsRenderers[static_cast<size_t>(i)];
        // The sorting below reads the mesh renderer without a check, so a part that lacks one must
        // stay out of both lists.
        if (!part->meshRenderer())
            continue;
        const int order = provisional(part);
        if (order < 0) {
            auto at = std::find_if(sortBackList.begin(), sortBackList.end(),
                                   [&](SkeletonPartsRenderer* p) { return provisional(p) < order; });
            sortBackList.insert(at, part);
        } else {
            auto at = std::find_if(sortFrontList.begin(), sortFrontList.end(),
                                   [&](SkeletonPartsRenderer* p) { return provisional(p) > order; });
            sortFrontList.insert(at, part);
        }
    }
    // Turns provisional values into close-packed final orders. The running minimum falls with the
    // group orders, and subtracting k keeps parts of equal group order apart. The part at -4 above
    // has group order -1 and gets baseSortingOrder - 1.
    int m = 0;
    for (size_t k = 0; k < sortBackList.size(); ++k) {
        m = std::min(m, sortBackList[k]->SortingOrder);
        sortBackList[k]->meshRenderer()->SetSortingOrder(baseSortingOrder + m - static_cast<int>(k));
    }
    // Starts from the lowest back value and rises with the group orders. In the same example the
    // part at 2 gets baseSortingOrder + 0 + 0 and the part at 5 gets baseSortingOrder + 1 + 1, so
    // both lie in front of the back part.
    int M = m;
    for (size_t k = 0; k < sortFrontList.size(); ++k) {
        M = std::max(M, sortFrontList[k]->SortingOrder);
        sortFrontList[k]->meshRenderer()->SetSortingOrder(baseSortingOrder + M + static_cast<int>(k));
    }
    // The lists outlive this call, and parts left in them would be sorted again at the next
    // render.
    sortBackList.clear();
    sortFrontList.clear();

    for (size_t i = static_cast<size_t>(used); i < partsRenderers.size(); ++i) {
        SkeletonPartsRenderer* part = partsRenderers[i];
        part->SortingOrder = 0;
        if (auto* r = part->meshRenderer()) {
            r->SetSortingOrder(0);
            r->SetRendererPriority(0);
        }
        part->ClearMesh();
    }
    // Called once per render at most, after all parts are finished, so a listener sees the
    // complete set of materials.
    if (changed && renderer_->onMaterialsChanged)
        renderer_->onMaterialsChanged();
}

}  // namespace Scene
}  // namespace Spine
