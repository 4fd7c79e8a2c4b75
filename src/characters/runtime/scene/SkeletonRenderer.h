// The world character's renderer: a skeleton made from a skeleton data asset,
// drawn as one mesh on the object's MeshFilter / MeshRenderer, its submeshes
// cut by material, by separator slots or by bone groups. The mesh is built in
// the late update (update mode FullUpdate only); triangles are kept while the
// geometry stays the same. A hook (onMaterialsChanged) tells the character
// when the renderer's materials changed, so that it can re-apply part colours.
// Main thread only.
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
#include "platform/render/Renderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace Engine

namespace Spine {
namespace Scene {

enum class UpdateMode {
    Nothing = 0,
    OnlyAnimationStatus = 1,
    EverythingExceptMesh = 2,
    FullUpdate = 3,
    OnlyEventTimelines = 4
};

class SkeletonRenderer;
class SkeletonUtility;

enum class SpriteMaskInteraction { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

// Copies of the renderer's materials carrying the stencil comparison of a
// sprite mask, one list per interaction, made on first use; they are renewed
// (dropped, to be made again) whenever the renderer's materials change.
struct SpriteMaskInteractionMaterials {
    std::vector<std::shared_ptr<Engine::Material>> materialsMaskDisabled;
    std::vector<std::shared_ptr<Engine::Material>> materialsInsideMask;
    std::vector<std::shared_ptr<Engine::Material>> materialsOutsideMask;
    bool AnyMaterialCreated() const {
        return !materialsMaskDisabled.empty() || !materialsInsideMask.empty() ||
               !materialsOutsideMask.empty();
    }
};

// What the bone-update hooks are handed: an animated character (world or UI).
class ISkeletonAnimation {
  public:
    virtual ~ISkeletonAnimation() = default;
    virtual Spine::Skeleton* GetSkeleton() const = 0;
};
using MeshGeneratorDelegate = Delegate<MeshGeneratorBuffers*>;

// One frame of an animated skeleton, shared by the world and UI characters:
// the state advances by `delta` (in every mode but Nothing), then, unless the
// mode only tracks the animation status or only fires events, the pose is
// applied and the world transform computed between the local and world
// callbacks.
template <typename Self>
void AdvancePose(Skeleton& skeleton, AnimationState& state, UpdateMode mode, float delta, Self* self,
                 Delegate<Self*>& local, Delegate<Self*>& world, Delegate<Self*>& complete) {
    if (mode == UpdateMode::Nothing)
        return;
    skeleton.Update(delta);
    state.Update(delta);
    if (mode == UpdateMode::OnlyAnimationStatus)
        return;
    if (mode == UpdateMode::OnlyEventTimelines) {
        state.ApplyEventTimelinesOnly(skeleton);
        return;
    }
    state.Apply(skeleton);
    local(self);
    skeleton.UpdateWorldTransform();
    world(self);
    complete(self);
}

// A skeleton for a component: flipped as asked, with the initial skin (an
// unknown one is logged and left out) and the setup slots.
std::unique_ptr<Skeleton> NewComponentSkeleton(std::shared_ptr<SkeletonData> data,
                                               const std::string& initialSkinName, bool flipX, bool flipY);
// The skeleton's slots of those names, in order (unknown names left out).
std::vector<Slot*> FindSlots(const Skeleton& skeleton, const std::vector<std::string>& names);
using SkeletonRendererDelegate = Delegate<SkeletonRenderer*>;
using InstructionDelegate = Delegate<const SkeletonRendererInstruction&>;

class SkeletonRenderer : public Engine::Component, public Engine::IVisibilityListener {
  public:
    SkeletonRenderer() = default;
    SkeletonRenderer(const SkeletonRenderer&) = delete;

    std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
    std::string initialSkinName;
    bool initialFlipX = false, initialFlipY = false;
    std::vector<std::string> separatorSlotNames;
    std::vector<Slot*> separatorSlots;
    float zSpacing = 0;
    bool useClipping = true;
    bool immutableTriangles = false;
    bool pmaVertexColors = true;
    bool singleSubmesh = false;
    bool disableRenderingOnOverride = true;
    UpdateMode updateMode = UpdateMode::FullUpdate;
    // The update mode while no camera sees the renderer (OnBecameInvisible).
    UpdateMode updateWhenInvisible = UpdateMode::FullUpdate;
    // Disabling the component clears its state (setup pose, no tracks).
    bool clearStateOnDisable = false;
    // Mesh settings besides the generator's own: see MeshGeneratorSettings.
    bool tintBlack = false;
    bool addNormals = false;
    bool calculateTangents = false;
    // Material replacements (original → replacement) and per-slot materials.
    MaterialOverrides customMaterialOverride;
    std::map<const Slot*, std::shared_ptr<Engine::Material>> customSlotMaterials;

    // Sprite masks: with an interaction, the renderer draws with copies of its
    // materials whose stencil comparison (STENCIL_COMP_PARAM) is the
    // interaction's compare function (the engine's numbering).
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
    SpriteMaskInteractionMaterials maskMaterials;
    static constexpr const char* STENCIL_COMP_PARAM = "_StencilComp";
    static constexpr int STENCIL_COMP_MASKINTERACTION_NONE = 8;             // Always
    static constexpr int STENCIL_COMP_MASKINTERACTION_VISIBLE_INSIDE = 4;   // LessEqual
    static constexpr int STENCIL_COMP_MASKINTERACTION_VISIBLE_OUTSIDE = 5;  // Greater
    // The shader property id of STENCIL_COMP_PARAM.
    static int STENCIL_COMP_PARAM_ID();

    // Bone groups and their sorting orders ("root": slots outside any group).
    SeparatorBones separatorBones;
    std::map<std::string, int> separatorBoneOrders;
    // True: submeshes are cut by bone groups, not by separator slots.
    bool boneSubmesh = true;
    // One-shot: rebuild the triangles at the next mesh build.
    bool needUpdateTriangles = true;
    std::function<void()> onMaterialsChanged;
    bool NeedRefreshColor() const { return needRefreshColor_; }
    void NeedRefreshColor(bool value) { needRefreshColor_ = value; }
    bool forceLateUpdate = false;

    SkeletonRendererDelegate OnRebuild;
    SkeletonRendererDelegate OnMeshAndMaterialsUpdated;
    // After the vertices are made, before they go into the mesh.
    MeshGeneratorDelegate OnPostProcessVertices;

    bool valid() const { return valid_; }
    Skeleton* skeleton() const { return skeleton_.get(); }
    // Skeleton sharing (the mirrors): this component draws a skeleton another
    // component owns and advances. While borrowed, the per-frame update leaves
    // the skeleton alone, so a shared skeleton moves once per frame; explicit
    // Update calls and the mesh build still use it.
    std::shared_ptr<Skeleton> SharedSkeleton() const { return skeleton_; }
    void UseSkeleton(std::shared_ptr<Skeleton> skeleton, bool borrowed);
    bool BorrowsSkeleton() const { return borrowed_; }
    const SkeletonRendererInstruction& CurrentInstructions() const { return instruction_; }
    const MeshGenerator& meshGenerator() const { return generator_; }

    // Builds the skeleton from the data asset (overwrite: from scratch).
    virtual void Initialize(bool overwrite);
    // Takes the mesh off the mesh filter, forgets the instructions and puts
    // the skeleton in its setup pose (the animated form also clears its
    // tracks). The skeleton stays.
    virtual void ClearState();
    // Marks the component valid, finds its mesh filter and renderer and
    // prepares the mesh buffers; reads no skeleton data.
    void InitializeMesh();
    // Copies the settings into the component's own fields and the generator.
    void SetMeshSettings(const MeshGeneratorSettings& settings);
    // Takes the mesh off the mesh filter, gives an enabled mesh renderer no
    // materials, forgets the instructions and empties the mesh buffers.
    void Clear();
    // A camera sees the renderer again: full updates, and a late update at
    // once when the mode was another.
    void OnBecameVisible() override;
    // No camera sees it: the mode becomes updateWhenInvisible.
    void OnBecameInvisible() override;
    // Separator slots: the skeleton's slots whose names start with the text
    // (or that the predicate accepts), added to the list or replacing it;
    // updateStringArray also rewrites separatorSlotNames from the list.
    void FindAndApplySeparatorSlots(const std::string& startsWith, bool clearExistingSeparators = true,
                                    bool updateStringArray = false);
    void FindAndApplySeparatorSlots(const std::function<bool(const std::string&)>& slotNamePredicate,
                                    bool clearExistingSeparators = true, bool updateStringArray = false);
    // The separator slots again from separatorSlotNames.
    void ReapplySeparatorSlotNames();
    // false: a late update is pending; true: runs the pending one now.
    void ForceLateUpdate(bool refresh);
    // The mesh override (the render separator registers one).
    int AddGenerateMeshOverride(std::function<void(const SkeletonRendererInstruction&)> handler);
    void RemoveGenerateMeshOverride(int id);
    bool HasGenerateMeshOverride() const { return !generateMeshOverride_.Empty(); }
    InstructionDelegate& GenerateMeshOverride() { return generateMeshOverride_; }

    void LateUpdate() override;

  protected:
    void Awake() override;
    void OnDisable() override;
    // Drops the skeleton, instructions and mesh (before a fresh initialise).
    virtual void ResetState();
    std::shared_ptr<Skeleton> skeleton_;
    bool valid_ = false;
    bool borrowed_ = false;

  private:
    // The renderer's side of what shaped the last instruction.
    struct InstructionShape {
        bool single = false, byBones = false, immutable = false;
        std::vector<Slot*> separators;
        SeparatorBones bones;
        MaterialOverrides overrides;
        std::map<const Slot*, std::shared_ptr<Engine::Material>> slotMaterials;
        bool Matches(const SkeletonRenderer& renderer) const;
        void Take(const SkeletonRenderer& renderer);
    };
    void BuildMesh();
    // The materials to draw with under the mask interaction (copies made on first use).
    std::vector<std::shared_ptr<Engine::Material>> MaskedMaterials(
        const std::vector<std::shared_ptr<Engine::Material>>& materials);
    bool needRefreshColor_ = false;
    SkeletonRendererInstruction instruction_;
    SkeletonRendererInstruction previous_;
    InstructionShape shape_;
    MeshGenerator generator_;
    std::shared_ptr<Engine::Mesh> mesh_;
    InstructionDelegate generateMeshOverride_;
    // The materials of the last build before any mask copies.
    std::vector<std::shared_ptr<Engine::Material>> lastMaterials_;
    Engine::MeshFilter* meshFilter_ = nullptr;
    Engine::MeshRenderer* meshRenderer_ = nullptr;
    // The components the late update found, kept while they live.
    Engine::Ref<Engine::MeshFilter> meshFilterRef_;
    Engine::Ref<Engine::MeshRenderer> meshRendererRef_;
};

class SkeletonAnimation : public SkeletonRenderer, public ISkeletonAnimation {
  public:
    SkeletonAnimation() = default;
    Spine::Skeleton* GetSkeleton() const override { return skeleton(); }

    std::string AnimationName() const;
    // Sets track 0 to that animation (empty: clears track 0).
    void AnimationName(const std::string& name);
    bool loop = false;
    float timeScale = 1;
    bool unscaledTime = false;
    bool ReplayOnEnable = false;
    Spine::AnimationState* state() const { return state_.get(); }
    std::shared_ptr<Spine::AnimationState> SharedState() const { return state_; }
    // UseSkeleton with the animation state that goes with it.
    void UseSkeletonAndState(std::shared_ptr<Skeleton> skeleton, std::shared_ptr<Spine::AnimationState> state,
                             bool borrowed);

    SkeletonRendererDelegate UpdateLocal, UpdateWorld, UpdateComplete;

    void Initialize(bool overwrite) override;
    void ClearState() override;
    // Advances the state and poses the skeleton by `deltaTime` seconds.
    void Update(float deltaTime);
    void ReplayCurAnimation();
    // The follower object of a bone (skeleton space), made on first request;
    // none, with the warning "Can not find bone. name:{0} object:{1}", for a
    // bone the skeleton lacks.
    Engine::GameObject* SpawnBone(const std::string& boneName);
    void BuildBoneObject(SkeletonUtility*, const std::string&) {}
    SkeletonUtility* m_Utility = nullptr;

    // A scene object named after the asset, carrying the component, initialised.
    static SkeletonAnimation* NewSkeletonAnimationGameObject(std::shared_ptr<SkeletonDataAsset> asset,
                                                             bool quiet = false);

  protected:
    void Update() override;
    void OnEnable() override;
    void ResetState() override;

  private:
    std::shared_ptr<Spine::AnimationState> state_;
    std::string pendingAnimation_;
};

}  // namespace Scene
}  // namespace Spine
