// The UI character: a skeleton drawn inside a UI canvas as a maskable graphic,
// on its own canvas renderer or, with allowMultipleCanvasRenderers, on one
// part renderer per submesh (children named "Renderer{i}") with one material
// per part made by onCreateMaterial (or copied from the rendering material).
// The mesh is rebuilt only when something changed (skin, track entry, scale,
// a colour request, or an animation still playing). Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/MeshGenerator.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/ui/Graphic.h"

namespace Engine {
class CanvasRenderer;
class GameObject;
class Material;
class Mesh;
class Texture;
class Transform;
}  // namespace Engine

namespace Spine {
namespace Scene {

// A graphic that draws nothing of its own (a part's placeholder).
class NonDrawingGraphic : public Engine::UI::Graphic {
  public:
    NonDrawingGraphic() = default;
    NonDrawingGraphic(const NonDrawingGraphic&) = default;

  protected:
    void UpdateGeometry() override {}
    void UpdateMaterial() override {}
};

class SkeletonGraphic : public Engine::UI::MaskableGraphic, public ISkeletonAnimation {
  public:
    SkeletonGraphic() = default;
    Spine::Skeleton* GetSkeleton() const override { return skeleton_.get(); }
    SkeletonGraphic(const SkeletonGraphic&) = delete;

    struct PartRecord {
        Engine::CanvasRenderer* renderer = nullptr;
        std::shared_ptr<Engine::Material> mat;
        std::shared_ptr<Engine::Texture> tex;
        // The part's geometry (copied into its canvas renderer).
        std::shared_ptr<Engine::Mesh> mesh;
    };

    std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
    std::string initialSkinName;
    bool initialFlipX = false, initialFlipY = false;
    std::string startingAnimation;
    bool startingLoop = false;
    float timeScale = 1;
    bool freeze = false;
    bool unscaledTime = false;
    UpdateMode updateMode = UpdateMode::FullUpdate;
    UpdateMode updateWhenInvisible = UpdateMode::FullUpdate;
    bool allowMultipleCanvasRenderers = false;
    // With several canvas renderers: the part renderers between separator
    // slots go under one part object each ("Part[i]", children of this
    // graphic, made as needed: one more than the separator slots), which
    // scripts may move elsewhere in the canvas; with updateSeparatorPartLocation
    // they are put back at this graphic's position and rotation at every build.
    bool enableSeparatorSlots = false;
    bool updateSeparatorPartLocation = true;
    std::vector<Engine::Transform*> separatorParts;
    static constexpr const char* SeparatorPartGameObjectName = "Part";
    std::vector<std::string> separatorSlotNames;
    std::vector<Slot*> separatorSlots;
    MeshGeneratorSettings meshSettings;

    std::vector<PartRecord> partRenderers;
    std::function<std::shared_ptr<Engine::Material>(const std::shared_ptr<Engine::Texture>&)>
        onCreateMaterial;
    std::function<void(Engine::Material*, Engine::Texture*)> OnRefreshPartColor;
    bool NeedRefreshPartColor = false;
    std::shared_ptr<void> lastSkinFlags;
    bool skinFlagsSeen = false;
    TrackEntry* lastAnimation = nullptr;
    float lastScaleX = 1, lastScaleY = 1;
    bool requiresNewMesh = true;
    bool forceLateUpdate = false;

    // Custom overrides: a material (or texture) replaces every part's.
    std::shared_ptr<Engine::Material> OverrideMaterial;
    std::shared_ptr<Engine::Texture> OverrideTexture;
    // Per texture of the atlas pages: the material (or texture) to draw with
    // instead.
    std::map<const Engine::Texture*, std::shared_ptr<Engine::Texture>> customTextureOverride;
    std::map<const Engine::Texture*, std::shared_ptr<Engine::Material>> customMaterialOverride;

    Delegate<SkeletonGraphic*> OnRebuild, OnMeshAndMaterialsUpdated, UpdateLocal, UpdateWorld, UpdateComplete;
    MeshGeneratorDelegate OnPostProcessVertices;

    Spine::Skeleton* Skeleton() const { return skeleton_.get(); }
    // Skeleton sharing (the UI mirror): draws a skeleton another component
    // owns; freeze it so that it does not advance the skeleton on its own.
    std::shared_ptr<Spine::Skeleton> SharedSkeleton() const { return skeleton_; }
    void UseSkeleton(std::shared_ptr<Spine::Skeleton> skeleton);
    Spine::AnimationState* AnimationState() const { return state_.get(); }
    bool IsValid() const { return skeleton_ != nullptr; }
    const MeshGenerator& meshGenerator() const { return generator_; }
    MeshGenerator& meshGenerator() { return generator_; }
    int meshBuilds() const { return meshBuilds_; }

    void Initialize(bool overwrite);
    // Prepares the mesh buffers only (reads no skeleton data).
    void InitializeMesh();
    void Clear();
    // The canvas's rebuild: the mesh is made again before rendering (not
    // while the canvas renderer culls).
    void Rebuild(Engine::CanvasUpdate executing) override;
    // The mesh of the last build: the whole skeleton, or with several canvas
    // renderers the last part's.
    std::shared_ptr<Engine::Mesh> GetLastMesh() const { return lastMesh_; }
    // Builds the mesh, then fits the rectangle's size and pivot to its bounds
    // (all parts' with several canvas renderers). An empty mesh gives a 50 ×
    // 50 rectangle pivoted at its centre and false.
    bool MatchRectTransformWithBounds();
    // More than one material in the draw order.
    bool HasMultipleSubmeshInstructions() const;
    // The separator slots again from separatorSlotNames.
    void ReapplySeparatorSlotNames();
    // Advances the state and poses the skeleton by `deltaTime` seconds.
    void Update(float deltaTime);
    // true: only marks a rebuild for the next late update; false: builds now.
    void UpdateMesh(bool rebuild = false);
    void ForceLateUpdate(bool refresh);
    // Keeps the parts whose objects are active; destroys the others with
    // their materials.
    void TrimRenderers();

    std::shared_ptr<Engine::Texture> mainTexture() const override;
    void LateUpdate() override;

    // A new object with a rectangle transform under `parent`, carrying a
    // graphic for the asset with `material`, initialised.
    static SkeletonGraphic* NewSkeletonGraphicGameObject(std::shared_ptr<SkeletonDataAsset> asset,
                                                         Engine::Transform* parent,
                                                         std::shared_ptr<Engine::Material> material);

  protected:
    void Update() override;
    void OnDestroy() override;
    void UpdateGeometry() override {}
    void UpdateMaterial() override {}

  private:
    void PostProcess();
    Engine::Mesh& OwnMesh();
    // The material and texture a part of `texture` draws with.
    std::shared_ptr<Engine::Material> CustomMaterial(const Engine::Texture* texture) const;
    std::shared_ptr<Engine::Texture> CustomTexture(const std::shared_ptr<Engine::Texture>& texture) const;
    void BuildSingle();
    void BuildMultiple();
    PartRecord& PartAt(size_t index);
    // The part objects for `count` parts (dead ones made again).
    void EnsureSeparatorParts(size_t count);
    float PixelsPerUnit() const;

    std::shared_ptr<Spine::Skeleton> skeleton_;
    std::unique_ptr<Spine::AnimationState> state_;
    SkeletonRendererInstruction instruction_;
    MeshGenerator generator_;
    std::shared_ptr<Engine::Mesh> mesh_;
    std::shared_ptr<Engine::Mesh> lastMesh_;
    bool updatedSinceInit_ = false;
    int meshBuilds_ = 0;
};

}  // namespace Scene
}  // namespace Spine
