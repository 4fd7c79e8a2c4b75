/*
 * Poses a skeleton from an animation state and turns it into canvas geometry. Initialize makes the
 * skeleton and state from the asset. Each frame Update(float) notes in requiresNewMesh whether the
 * picture may change and then advances the pose, and LateUpdate builds the mesh if that flag is
 * set. Rebuild and MatchRectTransformWithBounds build at once, whatever the flag says. Every build
 * goes through UpdateMesh to BuildSingle or BuildMultiple, which fill instruction_ first, since
 * the geometry, texture and material choices are read from it.
 */
#include "characters/runtime/scene/SkeletonGraphic.h"

#include <algorithm>
#include <string>

#include "platform/log/Logger.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Spine {
namespace Scene {

namespace {

// The shared handle of a material, when something shares it.
std::shared_ptr<Engine::Material> Shared(Engine::Material* material) {
    if (!material)
        return nullptr;
    // The lock comes back empty for a material that no shared_ptr owns. Wrapping the raw pointer
    // in a new owner instead would delete the material a second time.
    auto owner = material->weak_from_this().lock();
    // The result shares the existing owner's count but points at the material itself, which gives
    // it the right type.
    return owner ? std::shared_ptr<Engine::Material>(owner, material) : nullptr;
}

}  // namespace

Engine::Mesh& SkeletonGraphic::OwnMesh() {
    if (!mesh_) {
        mesh_ = Engine::Mesh::Create();
        mesh_->SetName("Skeleton Mesh");
        mesh_->MarkDynamic();
    }
    return *mesh_;
}

// Creates the mesh ahead of the first build and empties the generator, so no geometry from an
// earlier skeleton stays in it.
void SkeletonGraphic::InitializeMesh() {
    OwnMesh();
    generator_.Begin();
}

void SkeletonGraphic::Rebuild(Engine::CanvasUpdate executing) {
    MaskableGraphic::Rebuild(executing);
    Engine::CanvasRenderer* renderer = canvasRenderer();
    // A culled graphic is not drawn, so it skips the cost of a build at this stage.
    if (!renderer || renderer->cull())
        return;
    // The canvas calls this for several stages, and the mesh is built at just one of them.
    if (executing == Engine::CanvasUpdate::PreRender)
        UpdateMesh(false);
    if (allowMultipleCanvasRenderers)
        renderer->Clear();
}

// Checks the skeleton's draw order directly, so the answer follows the current skeleton and not
// the last build.
bool SkeletonGraphic::HasMultipleSubmeshInstructions() const {
    return skeleton_ && MeshGenerator::RequiresMultipleSubmeshesByDrawOrder(*skeleton_);
}

void SkeletonGraphic::ReapplySeparatorSlotNames() {
    if (skeleton_)
        separatorSlots = FindSlots(*skeleton_, separatorSlotNames);
}

bool SkeletonGraphic::MatchRectTransformWithBounds() {
    // The build comes first so that the vertices measured below belong to the current pose.
    UpdateMesh(false);
    Engine::RectTransform* rect = rectTransform();
    if (!rect || !lastMesh_)
        return false;
    bool any = false;
    Engine::Bounds bounds;
    auto add = [&](const Engine::Mesh& mesh) {
        for (const Engine::Vector3& v : mesh.vertices()) {
            // The first vertex starts a zero-size box, so that whatever a default box covers
            // cannot widen the result.
            if (!any)
                bounds = Engine::Bounds(v, Engine::Vector3());
            else
                bounds.Encapsulate(v);
            any = true;
        }
    };
    if (allowMultipleCanvasRenderers) {
        for (const PartRecord& part : partRenderers) {
            // A part without a texture is switched off by BuildMultiple and keeps its older
            // geometry, which must not count here.
            if (part.mesh && part.renderer && part.renderer->IsAlive() &&
                part.renderer->gameObject()->ActiveSelf())
                add(*part.mesh);
        }
    } else {
        add(*lastMesh_);
    }
    if (!any) {
        rect->SetSizeDelta({50, 50});
        rect->SetPivot({0.5f, 0.5f});
        return false;
    }
    const Engine::Vector3 size = bounds.size(), center = bounds.center;
    // A flat box keeps the pivot centred on that axis (no division by zero).
    rect->SetSizeDelta({size.x, size.y});
    // The pivot is the place inside the box where the skeleton's origin lies, as a fraction of the
    // size. A box 200 wide and 400 high with its centre at (0, 200) gives 0.5 - 0 = 0.5 and 0.5 -
    // 200 / 400 = 0, the middle of the bottom edge.
    rect->SetPivot(
        {size.x != 0 ? 0.5f - center.x / size.x : 0.5f, size.y != 0 ? 0.5f - center.y / size.y : 0.5f});
    return true;
}

// Looks the texture up by address. A null texture, a null entry and a destroyed material all count
// as no override, and the caller then takes its next choice.
std::shared_ptr<Engine::Material> SkeletonGraphic::CustomMaterial(const Engine::Texture* texture) const {
    auto found = texture ? customMaterialOverride.find(texture) : customMaterialOverride.end();
    return found != customMaterialOverride.end() && found->second && found->second->IsAlive() ? found->second
                                                                                              : nullptr;
}

// Follows the same lookup as CustomMaterial, but falls back to the texture passed in, so the
// caller can use the result directly.
std::shared_ptr<Engine::Texture> SkeletonGraphic::CustomTexture(
    const std::shared_ptr<Engine::Texture>& texture) const {
    auto found = texture ? customTextureOverride.find(texture.get()) : customTextureOverride.end();
    return found != customTextureOverride.end() && found->second && found->second->IsAlive() ? found->second
                                                                                             : texture;
}

// Without a skeleton and state, Update(float), LateUpdate and UpdateMesh do nothing until a
// skeleton is set again. The meshes and part renderers stay for reuse. separatorSlots holds raw
// slot pointers found in the skeleton, so it has to be emptied along with it.
void SkeletonGraphic::Clear() {
    skeleton_.reset();
    state_.reset();
    instruction_.Clear();
    generator_.Begin();
    separatorSlots.clear();
    updatedSinceInit_ = false;
    requiresNewMesh = true;
    skinFlagsSeen = false;
    lastAnimation = nullptr;
}

// Leaves state_ as it is. While freeze is set, LateUpdate returns before building, so the
// skeleton's owner has to call UpdateMesh(false) to show a new pose outside canvas rebuilds.
void SkeletonGraphic::UseSkeleton(std::shared_ptr<Spine::Skeleton> skeleton) {
    skeleton_ = std::move(skeleton);
    instruction_.Clear();
    separatorSlots = skeleton_ ? FindSlots(*skeleton_, separatorSlotNames) : std::vector<Slot*>();
    requiresNewMesh = true;
    skinFlagsSeen = false;
    lastAnimation = nullptr;
}

void SkeletonGraphic::Initialize(bool overwrite) {
    if (IsValid() && !overwrite)
        return;
    // Clearing comes before the asset checks, so overwriting with a missing or unloadable asset
    // leaves the graphic empty and not on its old skeleton.
    Clear();
    if (!skeletonDataAsset)
        return;
    auto data = skeletonDataAsset->GetSkeletonData(false);
    if (!data)
        return;
    InitializeMesh();
    skeleton_ = NewComponentSkeleton(data, initialSkinName, initialFlipX, initialFlipY);
    state_ = std::make_unique<Spine::AnimationState>(skeletonDataAsset->GetAnimationStateData());
    separatorSlots = FindSlots(*skeleton_, separatorSlotNames);
    if (!startingAnimation.empty()) {
        // An unknown animation name is passed over, and track 0 stays empty.
        if (auto animation = data->FindAnimation(startingAnimation))
            state_->SetAnimation(0, animation, startingLoop);
    }
    // A step of zero time runs before OnRebuild, so its listeners find a skeleton that has already
    // been through one update.
    Update(0);
    OnRebuild(this);
}

// The frame's own update. freeze stops this one, while a direct call of Update(float) still
// advances the state.
void SkeletonGraphic::Update() {
    if (freeze)
        return;
    Update(unscaledTime ? Engine::Time::UnscaledDeltaTime() : Engine::Time::DeltaTime());
}

// The comparison is made before the state advances. An entry that ends during this step still
// counts as playing, so its last pose gets built. From the next update on, a finished entry that
// does not loop asks for no more meshes.
void SkeletonGraphic::Update(float deltaTime) {
    if (!skeleton_ || !state_)
        return;
    updatedSinceInit_ = true;
    const auto& skin = skeleton_->GetSkin();
    const std::shared_ptr<void> flags = skin ? skin->UpdateFlags : nullptr;
    auto current = state_->GetCurrent(0);
    TrackEntry* entry = current.get();
    // The flag is just raised here and not lowered, so a request from UpdateMesh(true) lasts until
    // LateUpdate has handled it.
    if (!skinFlagsSeen || (skin && flags != lastSkinFlags) || (lastAnimation && entry != lastAnimation) ||
        skeleton_->ScaleX != lastScaleX || skeleton_->ScaleY != lastScaleY || NeedRefreshPartColor ||
        (entry && (entry->loop || !entry->IsComplete())))
        requiresNewMesh = true;
    skinFlagsSeen = true;
    lastSkinFlags = flags;
    // Kept as a bare address for the next comparison. The entry may be gone by then, so it must
    // not be dereferenced.
    lastAnimation = entry;
    lastScaleX = skeleton_->ScaleX;
    lastScaleY = skeleton_->ScaleY;
    AdvancePose<SkeletonGraphic>(*skeleton_, *state_, updateMode, deltaTime * timeScale, this, UpdateLocal,
                                 UpdateWorld, UpdateComplete);
}

void SkeletonGraphic::LateUpdate() {
    if (!skeleton_)
        return;
    // Covers a graphic whose first late update comes before any update, which would otherwise show
    // an unposed skeleton.
    if (!updatedSinceInit_)
        Update(0);
    // Returning here leaves requiresNewMesh set, so a change made while frozen is built at the
    // first late update afterwards.
    if (freeze || updateMode != UpdateMode::FullUpdate)
        return;
    forceLateUpdate = false;
    if (requiresNewMesh)
        UpdateMesh(false);
    requiresNewMesh = false;
}

// Works in two steps: false arms the request, and true runs the late update if it is still armed.
// A LateUpdate that gets past its early returns disarms it, so the same request does not run
// twice.
void SkeletonGraphic::ForceLateUpdate(bool refresh) {
    if (!refresh) {
        forceLateUpdate = true;
        return;
    }
    if (forceLateUpdate)
        LateUpdate();
}

// Used as the generator's scale in both builds, with 100 standing in when the graphic is on no
// canvas.
float SkeletonGraphic::PixelsPerUnit() const {
    const Engine::Canvas* c = canvas();
    return c ? c->referencePixelsPerUnit() : 100.0f;
}

std::shared_ptr<Engine::Texture> SkeletonGraphic::mainTexture() const {
    if (OverrideTexture)
        return OverrideTexture;
    // The first submesh with a material decides, even when that material has no texture.
    for (const auto& submesh : instruction_.submeshInstructions) {
        if (submesh.material)
            return CustomTexture(submesh.material->mainTexture());
    }
    return nullptr;
}

void SkeletonGraphic::UpdateMesh(bool rebuild) {
    // Marking does not touch the mesh, so several requests within a frame cost one build.
    if (rebuild) {
        requiresNewMesh = true;
        return;
    }
    if (!skeleton_)
        return;
    const Engine::Color c = color();
    // The graphic's colour is written into the skeleton before the geometry is generated. It
    // replaces any colour set on the skeleton itself, including one shared through UseSkeleton.
    skeleton_->r = c.r, skeleton_->g = c.g, skeleton_->b = c.b, skeleton_->a = c.a;
    ++meshBuilds_;
    if (allowMultipleCanvasRenderers)
        BuildMultiple();
    else
        BuildSingle();
    OnMeshAndMaterialsUpdated(this);
}

// Has to run after the geometry is generated and before it is copied into the mesh, so that
// listeners' edits to the buffers are kept. With several canvas renderers it runs once per drawn
// part.
void SkeletonGraphic::PostProcess() {
    if (OnPostProcessVertices.Empty())
        return;
    MeshGeneratorBuffers buffers = generator_.Buffers();
    OnPostProcessVertices(&buffers);
}

// Puts the whole skeleton into one submesh with one material and one texture. Attachments from
// other atlas pages need allowMultipleCanvasRenderers.
void SkeletonGraphic::BuildSingle() {
    Engine::CanvasRenderer* renderer = canvasRenderer();
    if (!renderer)
        return;
    MeshGenerator::GenerateSingleSubmeshInstruction(instruction_, *skeleton_, nullptr);
    // Settings are copied at each build so that edits to meshSettings take effect. The scale among
    // them is then replaced by the canvas's value.
    generator_.settings = meshSettings;
    generator_.settings.scale = PixelsPerUnit();
    generator_.BuildMesh(instruction_, true);
    PostProcess();
    generator_.FillVertexData(OwnMesh());
    generator_.FillTriangles(OwnMesh());
    renderer->SetMesh(mesh_.get());
    lastMesh_ = mesh_;
    Engine::Material* rendering = materialForRendering();
    // The material is chosen in order: OverrideMaterial, then the custom one for the first
    // submesh's texture, then the graphic's rendering material.
    std::shared_ptr<Engine::Material> material = OverrideMaterial;
    if (!material && !instruction_.submeshInstructions.empty() &&
        instruction_.submeshInstructions[0].material)
        material = CustomMaterial(instruction_.submeshInstructions[0].material->mainTexture().get());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material ? material : Shared(rendering), 0);
    renderer->SetTexture(mainTexture());
}

// Creates parts until the index exists. The returned reference is valid until a later call makes
// the vector grow.
SkeletonGraphic::PartRecord& SkeletonGraphic::PartAt(size_t index) {
    while (partRenderers.size() <= index) {
        const std::string name = "Renderer" + std::to_string(partRenderers.size());
        Engine::RectTransform* rect = Engine::RectTransform::CreateObject(name, transform());
        if (const Engine::RectTransform* own = rectTransform()) {
            rect->SetAnchorMin(own->anchorMin());
            rect->SetAnchorMax(own->anchorMax());
            rect->SetPivot(own->pivot());
            rect->SetSizeDelta(own->sizeDelta());
        }
        rect->SetLocalPosition({0, 0, 0});
        // The part must not catch pointer input meant for the graphic, so its raycast target is
        // turned off.
        rect->gameObject()->AddComponent<NonDrawingGraphic>()->SetRaycastTarget(false);
        PartRecord record;
        record.renderer = rect->gameObject()->GetComponent<Engine::CanvasRenderer>();
        partRenderers.push_back(record);
    }
    return partRenderers[index];
}

void SkeletonGraphic::EnsureSeparatorParts(size_t count) {
    const Engine::RectTransform* own = rectTransform();
    for (size_t i = 0; i < count; ++i) {
        // A living part keeps its object and the place scripts gave it. A dead one is replaced at
        // the same index, so the link between separators and parts does not shift.
        if (i < separatorParts.size() && separatorParts[i] && separatorParts[i]->IsAlive())
            continue;
        Engine::RectTransform* rect = Engine::RectTransform::CreateObject(
            std::string(SeparatorPartGameObjectName) + "[" + std::to_string(i) + "]", transform());
        if (own) {
            rect->SetAnchorMin(own->anchorMin());
            rect->SetAnchorMax(own->anchorMax());
            rect->SetPivot(own->pivot());
            rect->SetSizeDelta(own->sizeDelta());
        }
        rect->SetLocalPosition({0, 0, 0});
        if (i < separatorParts.size())
            separatorParts[i] = rect;
        else
            separatorParts.push_back(rect);
    }
}

void SkeletonGraphic::BuildMultiple() {
    MeshGenerator::GenerateSkeletonRendererInstruction(instruction_, *skeleton_, nullptr, separatorSlots,
                                                       nullptr, meshSettings.immutableTriangles);
    const bool separate = enableSeparatorSlots && !separatorSlots.empty();
    if (separate) {
        // Two separator slots cut the draw order into three stretches, hence one part more than
        // slots.
        EnsureSeparatorParts(separatorSlots.size() + 1);
        if (updateSeparatorPartLocation) {
            for (Engine::Transform* part : separatorParts) {
                // Parts still under this graphic move with it, so just those moved to another
                // parent need placing.
                if (part && part->IsAlive() && part->Parent() != transform()) {
                    part->SetPosition(transform()->Position());
                    part->SetRotation(transform()->Rotation());
                }
            }
        }
    }
    size_t separatorPart = 0;
    if (Engine::CanvasRenderer* own = canvasRenderer())
        own->Clear();
    generator_.settings = meshSettings;
    generator_.settings.scale = PixelsPerUnit();
    Engine::Material* rendering = materialForRendering();
    const size_t count = instruction_.submeshInstructions.size();
    for (size_t i = 0; i < count; ++i) {
        const SubmeshInstruction& submesh = instruction_.submeshInstructions[i];
        PartRecord& part = PartAt(i);
        Engine::CanvasRenderer* renderer = part.renderer;
        // A submesh that ends before a separator slot closes its part.
        const size_t partIndex =
            std::min(separatorPart, separatorParts.empty() ? 0 : separatorParts.size() - 1);
        // Raised after partIndex is taken, so the closing submesh stays in its own part. With the
        // flags no, yes, no the submeshes go to parts 0, 0 and 1. Any surplus is held at the last
        // part by the clamp above.
        if (submesh.forceSeparate)
            ++separatorPart;
        if (!renderer || !renderer->IsAlive())
            continue;
        // When separation is off or the part object is dead, the renderer returns under this
        // graphic.
        Engine::Transform* parent =
            separate && separatorParts[partIndex]->IsAlive() ? separatorParts[partIndex] : transform();
        if (renderer->transform()->Parent() != parent)
            renderer->transform()->SetParent(parent, false);
        Engine::GameObject* object = renderer->gameObject();
        auto texture = submesh.material ? submesh.material->mainTexture() : nullptr;
        if (texture && !texture->IsAlive())
            texture = nullptr;
        // Read before the switch below, since a part that comes back on needs its colour
        // refreshed.
        const bool wasActive = object->ActiveSelf();
        object->SetActive(texture != nullptr);
        if (!texture) {
            renderer->Clear();
            continue;
        }
        // Each part starts from empty buffers, as its mesh may hold its own submesh and nothing of
        // the previous one.
        generator_.Begin();
        generator_.AddSubmesh(submesh, true);
        PostProcess();
        if (!part.mesh)
            part.mesh = Engine::Mesh::Create();
        generator_.FillVertexData(*part.mesh);
        generator_.FillTriangles(*part.mesh);
        renderer->SetMesh(part.mesh.get());
        lastMesh_ = part.mesh;
        std::shared_ptr<Engine::Material> material;
        std::shared_ptr<Engine::Texture> partTexture = CustomTexture(texture);
        // OverrideMaterial outranks the per-texture materials. OverrideTexture replaces the
        // texture in every case, even beside a custom material.
        if (auto custom = OverrideMaterial ? nullptr : CustomMaterial(texture.get())) {
            material = std::move(custom);
            if (OverrideTexture)
                partTexture = OverrideTexture;
        } else if (OverrideMaterial || OverrideTexture) {
            material = OverrideMaterial ? OverrideMaterial : Shared(rendering);
            if (OverrideTexture)
                partTexture = OverrideTexture;
        } else {
            // The part's own material is kept between builds and remade when it has died or the
            // part now shows another texture.
            if (!part.mat || !part.mat->IsAlive() || part.tex != texture) {
                // The graphic owns these materials and destroys them, so onCreateMaterial has to
                // return a new one at each call and not one used elsewhere.
                if (part.mat)
                    Engine::Object::Destroy(part.mat.get());
                part.mat = onCreateMaterial ? onCreateMaterial(texture) : nullptr;
                if (!part.mat && rendering)
                    part.mat = Engine::Material::Copy(*rendering);
                if (part.mat)
                    part.mat->SetMainTexture(texture);
                part.tex = texture;
                if (OnRefreshPartColor && part.mat)
                    OnRefreshPartColor(part.mat.get(), texture.get());
            }
            if ((NeedRefreshPartColor || !wasActive) && OnRefreshPartColor && part.mat)
                OnRefreshPartColor(part.mat.get(), texture.get());
            material = part.mat;
        }
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        renderer->SetTexture(partTexture);
        renderer->SetCull(false);
    }
    NeedRefreshPartColor = false;
    // Parts beyond the current count are kept for later builds. They are emptied and culled, and
    // the SetCull(false) above brings them back.
    for (size_t i = count; i < partRenderers.size(); ++i) {
        if (partRenderers[i].renderer && partRenderers[i].renderer->IsAlive()) {
            partRenderers[i].renderer->Clear();
            partRenderers[i].renderer->SetCull(true);
        }
    }
}

// The kept parts close up, so a part's index may then differ from the number in its object's name.
void SkeletonGraphic::TrimRenderers() {
    std::vector<PartRecord> kept;
    for (PartRecord& part : partRenderers) {
        Engine::GameObject* object =
            part.renderer && part.renderer->IsAlive() ? part.renderer->gameObject() : nullptr;
        if (object && object->ActiveSelf()) {
            kept.push_back(part);
            continue;
        }
        if (object)
            Engine::Object::Destroy(object);
        // Materials are objects of their own and do not go with the part's game object. This also
        // covers a part whose renderer has already died.
        if (part.mat)
            Engine::Object::Destroy(part.mat.get());
        part.mat = nullptr;
    }
    partRenderers = std::move(kept);
}

// Destroys just the materials made for parts. Override and custom materials belong to whoever set
// them.
void SkeletonGraphic::OnDestroy() {
    for (PartRecord& part : partRenderers) {
        if (part.mat)
            Engine::Object::Destroy(part.mat.get());
        part.mat = nullptr;
    }
    MaskableGraphic::OnDestroy();
}

SkeletonGraphic* SkeletonGraphic::NewSkeletonGraphicGameObject(std::shared_ptr<SkeletonDataAsset> asset,
                                                               Engine::Transform* parent,
                                                               std::shared_ptr<Engine::Material> material) {
    Engine::RectTransform* rect = Engine::RectTransform::CreateObject(
        asset ? "SkeletonGraphic (" + asset->Name() + ")" : std::string("SkeletonGraphic"), parent);
    auto* graphic = rect->gameObject()->AddComponent<SkeletonGraphic>();
    graphic->SetMaterial(std::move(material));
    graphic->skeletonDataAsset = std::move(asset);
    // Comes last because it reads the asset set above. With a null asset the object is still
    // returned, without a skeleton.
    graphic->Initialize(false);
    return graphic;
}

}  // namespace Scene
}  // namespace Spine
