// Splitting a world character into part renderers: the separator registers
// itself as the skeleton renderer's mesh override and gives every part (a run
// of submeshes ending at a force-separate one) a renderer of its own on a
// child object, sorted around baseSortingOrder so that parts of one bone
// group stay together, groups keep their order and no two parts share a
// sorting order. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "characters/runtime/scene/MeshGenerator.h"
#include "platform/scene/Component.h"

namespace Engine {
class Mesh;
class MeshRenderer;
}  // namespace Engine

namespace Spine {
namespace Scene {

class SkeletonRenderer;

class SkeletonPartsRenderer : public Engine::Component {
  public:
    SkeletonPartsRenderer() = default;
    SkeletonPartsRenderer(const SkeletonPartsRenderer&) = delete;

    MeshGenerator meshGenerator;
    // The bone-group order of the part it drew last.
    int SortingOrder = 0;

    // Draws submeshes [start, end); returns whether its materials changed.
    bool RenderParts(const std::vector<SubmeshInstruction>& instructions, int start, int end);
    void ClearMesh();
    Engine::MeshRenderer* meshRenderer() const;

    static SkeletonPartsRenderer* NewPartsRendererGameObject(Engine::Transform* parent,
                                                             const std::string& name);

  private:
    std::shared_ptr<Engine::Mesh> mesh_;
};

class SkeletonRenderSeparator : public Engine::Component {
  public:
    static constexpr int DefaultSortingOrderIncrement = 5;

    SkeletonRenderSeparator() = default;
    SkeletonRenderSeparator(const SkeletonRenderSeparator&) = delete;

    SkeletonRenderer* skeletonRenderer() const { return renderer_; }
    void SetSkeletonRenderer(SkeletonRenderer* renderer);
    bool copyPropertyBlock = true;
    bool copyMeshRendererFlags = true;
    int baseSortingOrder = 0;
    std::vector<SkeletonPartsRenderer*> partsRenderers;
    std::vector<SkeletonPartsRenderer*> sortBackList;
    std::vector<SkeletonPartsRenderer*> sortFrontList;

    // A separator on the renderer's object with `extraPartsRenderers` parts
    // (plus one per separator slot when addMinimumPartsRenderers).
    static SkeletonRenderSeparator* AddToSkeletonRenderer(
        SkeletonRenderer& renderer, int sortingLayerID = 0, int extraPartsRenderers = 0,
        int sortingOrderIncrement = DefaultSortingOrderIncrement, int baseSortingOrder = 0,
        bool addMinimumPartsRenderers = true);
    SkeletonPartsRenderer* AddPartsRenderer(int sortingOrderIncrement = DefaultSortingOrderIncrement);

    // The mesh override: renders the instruction's parts.
    void HandleRender(const SkeletonRendererInstruction& instruction);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    SkeletonRenderer* renderer_ = nullptr;
    int overrideId_ = 0;
};

}  // namespace Scene
}  // namespace Spine
