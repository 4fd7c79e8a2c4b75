/*
 * Turns a skeleton into a mesh and its material list once per late update. Initialisation makes
 * the skeleton from the data asset and marks the component valid, and until then updates and
 * builds return at once. The animated form advances its animation state and poses the bones first;
 * the late update then cuts the draw order into an instruction of submeshes, offers it to mesh
 * overrides, and fills the component's own mesh from it. The instruction, the triangles and the
 * material list are carried from build to build and renewed on a change, so code that swaps the
 * skeleton or empties the mesh must also reset them.
 */
#include "characters/runtime/scene/SkeletonRenderer.h"

#include <algorithm>

#include "characters/runtime/scene/SkeletonUtility.h"
#include "platform/log/Logger.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Spine {
namespace Scene {

std::unique_ptr<Skeleton> NewComponentSkeleton(std::shared_ptr<SkeletonData> data,
                                               const std::string& initialSkinName, bool flipX, bool flipY) {
    auto skeleton = std::make_unique<Skeleton>(std::move(data));
    skeleton->ScaleX = flipX ? -1.0f : 1.0f;
    skeleton->ScaleY = flipY ? -1.0f : 1.0f;
    // The name "default" needs no call, because attachment lookup falls back to the data's default
    // skin anyway.
    if (!initialSkinName.empty() && initialSkinName != "default") {
        try {
            skeleton->SetSkin(initialSkinName);
        } catch (const std::exception& e) {
            Engine::Logger::Instance().Warning(e.what());
        }
    }
    // Comes after the skin is set: the setup attachments are looked up through the current skin,
    // so the other order would leave the skin's own attachments out.
    skeleton->SetSlotsToSetupPose();
    return skeleton;
}

// The result can be shorter than the names, so indexes of the two lists need not match: with "b"
// unknown, {a, b, c} gives the slots of a and c. A repeated name gives its slot twice.
std::vector<Slot*> FindSlots(const Skeleton& skeleton, const std::vector<std::string>& names) {
    std::vector<Slot*> slots;
    for (const std::string& name : names) {
        if (Slot* slot = skeleton.FindSlot(name))
            slots.push_back(slot);
    }
    return slots;
}

void SkeletonRenderer::Awake() {
    Initialize(false);
}

int SkeletonRenderer::STENCIL_COMP_PARAM_ID() {
    static const int id = Engine::Shader::PropertyToID(STENCIL_COMP_PARAM);
    return id;
}

void SkeletonRenderer::OnDisable() {
    if (clearStateOnDisable && valid_)
        ClearState();
}

// The mesh and the remembered material list are kept. With the instructions gone and the flag
// raised, the next build makes a new instruction, refills the triangles and puts the mesh back on
// the filter.
void SkeletonRenderer::ClearState() {
    if (auto* filter = GetComponent<Engine::MeshFilter>())
        filter->SetSharedMesh(nullptr);
    instruction_.Clear();
    previous_.Clear();
    needUpdateTriangles = true;
    if (skeleton_)
        skeleton_->SetToSetupPose();
}

void SkeletonRenderer::Clear() {
    meshFilter_ = GetComponent<Engine::MeshFilter>();
    meshRenderer_ = GetComponent<Engine::MeshRenderer>();
    if (meshFilter_)
        meshFilter_->SetSharedMesh(nullptr);
    if (meshRenderer_ && meshRenderer_->Enabled()) {
        meshRenderer_->SetSharedMaterials({});
        // Emptied together with the renderer's materials, so that the next build with submeshes
        // sees a different count and assigns them again. A disabled renderer keeps both lists,
        // which still agree.
        lastMaterials_.clear();
    }
    instruction_.Clear();
    previous_.Clear();
    generator_.Begin();
    if (mesh_)
        mesh_->Clear();
    needUpdateTriangles = true;
}

// Both copies are written, but the component's fields are the lasting ones: BuildMesh copies them
// over the generator's settings before it generates.
void SkeletonRenderer::SetMeshSettings(const MeshGeneratorSettings& settings) {
    calculateTangents = settings.calculateTangents;
    addNormals = settings.addNormals;
    immutableTriangles = settings.immutableTriangles;
    pmaVertexColors = settings.pmaVertexColors;
    tintBlack = settings.tintBlack;
    useClipping = settings.useClipping;
    zSpacing = settings.zSpacing;
    generator_.settings = settings;
}

void SkeletonRenderer::OnBecameVisible() {
    const UpdateMode previous = updateMode;
    // Set before the call below, since LateUpdate builds nothing in another mode.
    updateMode = UpdateMode::FullUpdate;
    // The late update of this frame has run already.
    if (previous != UpdateMode::FullUpdate)
        LateUpdate();
}

void SkeletonRenderer::OnBecameInvisible() {
    updateMode = updateWhenInvisible;
}

// Slot pointers belong to one skeleton, so the separators are looked up again by name and the old
// instructions dropped. A null skeleton counts as not borrowed. The valid flag is left alone: a
// component that never initialised from an asset needs InitializeMesh as well before it draws.
void SkeletonRenderer::UseSkeleton(std::shared_ptr<Skeleton> skeleton, bool borrowed) {
    skeleton_ = std::move(skeleton);
    borrowed_ = borrowed && skeleton_;
    separatorSlots = skeleton_ ? FindSlots(*skeleton_, separatorSlotNames) : std::vector<Slot*>();
    instruction_.Clear();
    previous_.Clear();
    needUpdateTriangles = true;
}

void SkeletonRenderer::ResetState() {
    skeleton_.reset();
    borrowed_ = false;
    valid_ = false;
    instruction_.Clear();
    previous_.Clear();
    separatorSlots.clear();
    generator_.Begin();
    if (mesh_)
        mesh_->Clear();
}

// A missing asset or failed load leaves the component reset and invalid, so a later call with
// overwrite false tries again. ResetState is virtual, so the animated form drops its animation
// state here too.
void SkeletonRenderer::Initialize(bool overwrite) {
    if (valid_ && !overwrite)
        return;
    ResetState();
    if (!skeletonDataAsset)
        return;
    auto data = skeletonDataAsset->GetSkeletonData(false);
    if (!data)
        return;
    InitializeMesh();
    skeleton_ = NewComponentSkeleton(data, initialSkinName, initialFlipX, initialFlipY);
    skeleton_->UpdateWorldTransform();
    separatorSlots = FindSlots(*skeleton_, separatorSlotNames);
    // In the animated form this fires before the new animation state exists, so a listener finds
    // state() null.
    OnRebuild(this);
}

void SkeletonRenderer::FindAndApplySeparatorSlots(const std::string& startsWith, bool clearExistingSeparators,
                                                  bool updateStringArray) {
    // Any name starts with an empty text, so without this check an empty prefix would turn all
    // slots into separators.
    if (startsWith.empty())
        return;
    FindAndApplySeparatorSlots(
        [&startsWith](const std::string& name) { return name.starts_with(startsWith); },
        clearExistingSeparators, updateStringArray);
}

// New separators follow the kept ones in the skeleton's slot order, and a slot already listed is
// not added twice. Unless updateStringArray is set, the choice lasts only until the list is next
// rebuilt from separatorSlotNames, as Initialize, UseSkeleton and ReapplySeparatorSlotNames do.
void SkeletonRenderer::FindAndApplySeparatorSlots(const std::function<bool(const std::string&)>& predicate,
                                                  bool clearExistingSeparators, bool updateStringArray) {
    if (!predicate || !skeleton_)
        return;
    if (clearExistingSeparators)
        separatorSlots.clear();
    for (Slot* slot : skeleton_->Slots())
        if (predicate(slot->Data().name) &&
            std::find(separatorSlots.begin(), separatorSlots.end(), slot) == separatorSlots.end())
            separatorSlots.push_back(slot);
    if (updateStringArray) {
        separatorSlotNames.clear();
        for (const Slot* slot : separatorSlots)
            separatorSlotNames.push_back(slot->Data().name);
    }
}

void SkeletonRenderer::ReapplySeparatorSlotNames() {
    if (skeleton_)
        separatorSlots = FindSlots(*skeleton_, separatorSlotNames);
}

std::vector<std::shared_ptr<Engine::Material>> SkeletonRenderer::MaskedMaterials(
    const std::vector<std::shared_ptr<Engine::Material>>& materials) {
    if (maskInteraction == SpriteMaskInteraction::None)
        return materials;
    const bool inside = maskInteraction == SpriteMaskInteraction::VisibleInsideMask;
    auto& copies = inside ? maskMaterials.materialsInsideMask : maskMaterials.materialsOutsideMask;
    // Only the count is compared, which is enough because BuildMesh drops the copies whenever a
    // material changes. An empty list differs from two materials, so two copies are made; the next
    // call finds two and reuses them.
    if (copies.size() != materials.size()) {
        maskMaterials.materialsMaskDisabled = materials;
        copies.clear();
        for (const auto& material : materials) {
            if (!material) {
                // Keeps its place, so that copies and submeshes stay matched by index: {A, null,
                // B} becomes {copy of A, null, copy of B}.
                copies.push_back(nullptr);
                continue;
            }
            // The stencil value goes into a copy because other objects may draw with the original
            // material.
            auto copy = Engine::Material::Copy(*material);
            copy->SetFloat(STENCIL_COMP_PARAM,
                           static_cast<float>(inside ? STENCIL_COMP_MASKINTERACTION_VISIBLE_INSIDE
                                                     : STENCIL_COMP_MASKINTERACTION_VISIBLE_OUTSIDE));
            copies.push_back(std::move(copy));
        }
    }
    return copies;
}

void SkeletonRenderer::InitializeMesh() {
    valid_ = true;
    meshFilter_ = GetComponent<Engine::MeshFilter>();
    meshRenderer_ = GetComponent<Engine::MeshRenderer>();
    // The mesh outlives a fresh initialisation: ResetState only empties it, and it is reused here.
    if (!mesh_) {
        mesh_ = Engine::Mesh::Create();
        mesh_->SetName("Skeleton Mesh");
        mesh_->MarkDynamic();
    }
    generator_.Begin();
    needUpdateTriangles = true;
}

// Call with false to make the request and with true to run it. LateUpdate clears the request, so a
// second refresh, or one after the regular late update, does nothing.
void SkeletonRenderer::ForceLateUpdate(bool refresh) {
    if (!refresh) {
        forceLateUpdate = true;
        return;
    }
    if (forceLateUpdate)
        LateUpdate();
}

// Keep the returned id, as removal needs it. While a handler is registered, instructions are built
// even with the mesh renderer disabled or absent.
int SkeletonRenderer::AddGenerateMeshOverride(
    std::function<void(const SkeletonRendererInstruction&)> handler) {
    return generateMeshOverride_.Add(std::move(handler));
}

void SkeletonRenderer::RemoveGenerateMeshOverride(int id) {
    generateMeshOverride_.Remove(id);
}

void SkeletonRenderer::LateUpdate() {
    if (!valid_ || !skeleton_)
        return;
    // Cleared before the mode check, so a request made in a mode without mesh building is spent,
    // not kept for later.
    forceLateUpdate = false;
    if (updateMode != UpdateMode::FullUpdate)
        return;
    // The renderer may have been destroyed or replaced since initialisation:
    // the handles read gone then, and the object's components are looked up again.
    meshFilter_ = meshFilterRef_.Get();
    if (!meshFilter_)
        meshFilterRef_ = meshFilter_ = GetComponent<Engine::MeshFilter>();
    meshRenderer_ = meshRendererRef_.Get();
    if (!meshRenderer_)
        meshRendererRef_ = meshRenderer_ = GetComponent<Engine::MeshRenderer>();
    const bool rendererOn = meshRenderer_ && meshRenderer_->Enabled();
    if (!rendererOn && generateMeshOverride_.Empty())
        return;
    BuildMesh();
}

// Lets setting changes be noticed without raising a flag. Bone groups count only while they do the
// cutting. Spacing, clipping and vertex settings are left out because BuildMesh hands them to the
// generator at each build of the component's own mesh.
bool SkeletonRenderer::InstructionShape::Matches(const SkeletonRenderer& r) const {
    return single == r.singleSubmesh && byBones == r.boneSubmesh && immutable == r.immutableTriangles &&
           separators == r.separatorSlots && (!byBones || bones == r.separatorBones) &&
           overrides == r.customMaterialOverride && slotMaterials == r.customSlotMaterials;
}

// Copies by value, so that a later edit of the renderer's lists shows up as a difference in
// Matches.
void SkeletonRenderer::InstructionShape::Take(const SkeletonRenderer& r) {
    single = r.singleSubmesh;
    byBones = r.boneSubmesh;
    immutable = r.immutableTriangles;
    separators = r.separatorSlots;
    bones = r.boneSubmesh ? r.separatorBones : SeparatorBones();
    overrides = r.customMaterialOverride;
    slotMaterials = r.customSlotMaterials;
}

// Works in three stages: make or keep the instruction, offer it to the overrides, then fill the
// component's own mesh and materials. The skeleton must be present and its world transform
// current.
void SkeletonRenderer::BuildMesh() {
    Skeleton& skeleton = *skeleton_;
    // The instruction of the last build is kept while nothing that shapes it
    // changed: the renderer's settings, overrides and separators, and on the
    // skeleton the draw order, the slots' attachments and visibility and what
    // the attachments draw with (StillHolds).
    const bool kept = !needUpdateTriangles && !instruction_.submeshInstructions.empty() &&
                      shape_.Matches(*this) && instruction_.StillHolds(skeleton);
    if (!kept) {
        // The last instruction becomes the previous one; the new one is made in
        // the other's storage (making clears it first).
        std::swap(previous_, instruction_);
        // A single submesh ignores separators, bone groups and material overrides; a per-slot
        // material can still apply below if it covers just one slot.
        if (singleSubmesh) {
            MeshGenerator::GenerateSingleSubmeshInstruction(instruction_, skeleton, nullptr);
        } else {
            MeshGenerator::GenerateSkeletonRendererInstruction(
                instruction_, skeleton, customMaterialOverride.empty() ? nullptr : &customMaterialOverride,
                separatorSlots, boneSubmesh ? &separatorBones : nullptr, immutableTriangles);
        }
        for (auto& submesh : instruction_.submeshInstructions) {
            // A per-slot material applies to a submesh of that one slot.
            if (submesh.SlotCount() == 1) {
                auto found =
                    customSlotMaterials.find(skeleton.DrawOrder()[static_cast<size_t>(submesh.startSlot)]);
                if (found != customSlotMaterials.end() && found->second)
                    submesh.material = found->second;
            }
        }
        shape_.Take(*this);
    }

    if (!generateMeshOverride_.Empty()) {
        generateMeshOverride_(instruction_);
        // The request is used up here because the return below may skip the check at the end; if
        // drawing goes on, the hook is not called twice for one request.
        if (needRefreshColor_) {
            needRefreshColor_ = false;
            if (onMaterialsChanged)
                onMaterialsChanged();
        }
        // Returns with needUpdateTriangles untouched, so a raised flag still takes effect once the
        // component draws its own mesh again.
        if (disableRenderingOnOverride)
            return;
    }
    if (!meshRenderer_ || !meshFilter_)
        return;

    generator_.settings.useClipping = useClipping;
    generator_.settings.zSpacing = zSpacing;
    generator_.settings.pmaVertexColors = pmaVertexColors;
    generator_.settings.immutableTriangles = immutableTriangles;
    generator_.settings.tintBlack = tintBlack;
    generator_.settings.addNormals = addNormals;
    generator_.settings.calculateTangents = calculateTangents;
    // A kept instruction normally needs new vertices only. Active clipping is the exception, since
    // moving bones change which triangles survive the clip. A new instruction refills the
    // triangles only if its geometry differs from the previous one.
    const bool updateTriangles = needUpdateTriangles || (kept ? instruction_.hasActiveClipping
                                                              : SkeletonRendererInstruction::GeometryNotEqual(
                                                                    instruction_, previous_));
    needUpdateTriangles = false;
    generator_.BuildMesh(instruction_, updateTriangles);
    if (!OnPostProcessVertices.Empty()) {
        MeshGeneratorBuffers buffers = generator_.Buffers();
        // The buffers object lives only for this call, so listeners must not keep the pointer.
        OnPostProcessVertices(&buffers);
    }
    generator_.FillVertexData(*mesh_);
    if (updateTriangles)
        generator_.FillTriangles(*mesh_);
    meshFilter_->SetSharedMesh(mesh_);

    const auto& submeshes = instruction_.submeshInstructions;
    // A differing count settles it and skips the loop, which keeps the index inside
    // lastMaterials_. With {A, B} before and {A, C} now, the counts match and index 1 reports the
    // change.
    bool changed = !kept && submeshes.size() != lastMaterials_.size();
    for (size_t i = 0; i < submeshes.size() && !changed && !kept; ++i)
        changed = submeshes[i].material != lastMaterials_[i];
    if (changed) {
        lastMaterials_.clear();
        for (const auto& submesh : submeshes)
            lastMaterials_.push_back(submesh.material);
        // Must precede MaskedMaterials, which would otherwise reuse copies of the old materials
        // when the count is the same.
        if (maskMaterials.AnyMaterialCreated())
            maskMaterials = SpriteMaskInteractionMaterials();
    }
    // The last condition covers masking that was switched off: copies still exist, so the plain
    // materials are handed back to the renderer.
    if (changed || maskInteraction != SpriteMaskInteraction::None || maskMaterials.AnyMaterialCreated())
        meshRenderer_->SetSharedMaterials(MaskedMaterials(lastMaterials_));
    if (changed || needRefreshColor_) {
        // Lowered before the hook runs, so that a refresh requested inside it is kept for the next
        // build.
        needRefreshColor_ = false;
        if (onMaterialsChanged)
            onMaterialsChanged();
    }
    OnMeshAndMaterialsUpdated(this);
}

// --- SkeletonAnimation ---

std::string SkeletonAnimation::AnimationName() const {
    if (!state_)
        return pendingAnimation_;
    auto entry = state_->GetCurrent(0);
    return entry && entry->GetAnimation() ? entry->GetAnimation()->Name() : std::string();
}

// Before initialisation only the latest name is remembered, and Initialize plays it. Naming the
// animation already on track 0 neither restarts it nor applies a changed loop flag, so set loop
// first and use ReplayCurAnimation to restart. An unknown name leaves the current animation
// playing.
void SkeletonAnimation::AnimationName(const std::string& name) {
    if (!valid_ || !state_) {
        pendingAnimation_ = name;
        return;
    }
    if (AnimationName() == name)
        return;
    if (name.empty()) {
        state_->ClearTrack(0);
        return;
    }
    auto animation = skeleton_->Data().FindAnimation(name);
    if (animation)
        state_->SetAnimation(0, animation, loop);
    else
        Engine::Logger::Instance().Warning("Animation not found: " + name);
}

void SkeletonAnimation::ClearState() {
    SkeletonRenderer::ClearState();
    // Without this the tracks would pose the skeleton again at the next update and undo the setup
    // pose.
    if (state_)
        state_->ClearTracks();
}

void SkeletonAnimation::ResetState() {
    SkeletonRenderer::ResetState();
    state_.reset();
}

void SkeletonAnimation::Initialize(bool overwrite) {
    // Repeats the base's check because the base returns without telling: going on would replace a
    // running animation state and lose its tracks.
    if (valid_ && !overwrite)
        return;
    SkeletonRenderer::Initialize(overwrite);
    if (!valid_ || !skeleton_)
        return;
    state_ = std::make_unique<Spine::AnimationState>(skeletonDataAsset->GetAnimationStateData());
    if (!pendingAnimation_.empty()) {
        // Copied first because the setter takes a reference, which clearing the pending name would
        // empty.
        const std::string name = pendingAnimation_;
        pendingAnimation_.clear();
        AnimationName(name);
        // A step of zero seconds applies the first frame now, so the skeleton need not show its
        // setup pose until the next update.
        Update(0);
    }
}

void SkeletonAnimation::UseSkeletonAndState(std::shared_ptr<Skeleton> skeleton,
                                            std::shared_ptr<Spine::AnimationState> state, bool borrowed) {
    UseSkeleton(std::move(skeleton), borrowed);
    state_ = std::move(state);
}

void SkeletonAnimation::Update() {
    if (borrowed_)
        return;  // the owner advances the shared skeleton and state
    Update(unscaledTime ? Engine::Time::UnscaledDeltaTime() : Engine::Time::DeltaTime());
}

void SkeletonAnimation::Update(float deltaTime) {
    if (!valid_ || !state_ || !skeleton_)
        return;
    // With deltaTime 0.02 and timeScale 0.5, skeleton and state advance by 0.01. The template
    // argument is spelled out because the callbacks take the base type while this is the derived
    // one.
    AdvancePose<SkeletonRenderer>(*skeleton_, *state_, updateMode, deltaTime * timeScale, this, UpdateLocal,
                                  UpdateWorld, UpdateComplete);
}

void SkeletonAnimation::OnEnable() {
    if (ReplayOnEnable)
        ReplayCurAnimation();
}

void SkeletonAnimation::ReplayCurAnimation() {
    if (!valid_ || !state_ || !skeleton_)
        return;
    // Read before the track is cleared, since afterwards the name would be empty.
    const std::string name = AnimationName();
    if (name.empty())
        return;
    skeleton_->SetToSetupPose();
    // Clearing first makes the animation start without mixing from its old entry. Other tracks
    // keep playing.
    state_->ClearTrack(0);
    auto animation = skeleton_->Data().FindAnimation(name);
    if (!animation)
        return;
    auto entry = state_->SetAnimation(0, animation, loop);
    if (entry)
        entry->trackTime = 0;
    Update(0);
}

Engine::GameObject* SkeletonAnimation::SpawnBone(const std::string& boneName) {
    // One utility serves later requests too, and is made again only once it is no longer alive.
    if (!m_Utility || !m_Utility->IsAlive()) {
        m_Utility = gameObject()->AddComponent<SkeletonUtility>();
        m_Utility->skeletonRenderer = this;
        m_Utility->isUpdatePosition = m_Utility->isUpdateRotation = m_Utility->isUpdateScale = false;
    }
    Engine::GameObject* follower = m_Utility->SpawnPathWorld(boneName);
    if (!follower) {
        Engine::Logger::Instance().Warning("Can not find bone. name:" + boneName +
                                           " object:" + gameObject()->Name());
    }
    return follower;
}

SkeletonAnimation* SkeletonAnimation::NewSkeletonAnimationGameObject(std::shared_ptr<SkeletonDataAsset> asset,
                                                                     bool quiet) {
    Engine::GameObject* object = Engine::GameObject::Create(asset ? "Spine GameObject (" + asset->Name() + ")"
                                                                  : std::string("New Spine GameObject"));
    object->AddComponent<Engine::MeshFilter>();
    object->AddComponent<Engine::MeshRenderer>();
    auto* animation = object->AddComponent<SkeletonAnimation>();
    animation->skeletonDataAsset = std::move(asset);
    if (animation->skeletonDataAsset)
        animation->skeletonDataAsset->GetSkeletonData(quiet);
    // The asset is assigned after the component is added, so initialisation is asked for here.
    // With a null asset the component is returned uninitialised.
    animation->Initialize(false);
    return animation;
}

}  // namespace Scene
}  // namespace Spine
