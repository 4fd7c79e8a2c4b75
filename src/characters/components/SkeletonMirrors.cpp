/*
 * Lets one skeleton component draw another character's skeleton, in the world or in the UI. In
 * both classes StartMirroring first undoes a running mirror, saves what the component owned and
 * the source's off-screen mode, then swaps in the shared skeleton; RestoreIndependentSkeleton
 * swaps back, and startMirror tells whether there is anything to undo. Each LateUpdate sets the
 * object's scale from the flip settings, whether or not a mirror is running. Colours come from the
 * SpineMono on the source's object: the world mirror has it write to its mesh renderer, the UI
 * mirror installs callbacks that ask it for materials and part colours.
 */
#include "characters/components/SkeletonMirrors.h"

#include <cmath>

#include "characters/components/SpineMono.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/SkeletonGraphic.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"

namespace TesselFrameWork {

namespace {

using Spine::Scene::UpdateMode;

// The mirror object's scale: positive on an axis where the drawn skeleton's
// scale equals the flip setting, negative otherwise.
void ApplyFlip(Engine::Transform* transform, const Spine::Skeleton& skeleton, int32_t flipX, int32_t flipY) {
    // The size is kept and just the sign is chosen, so repeated calls give the same result. With
    // flipX 1 and an object scale of 2, a ScaleX of 1 gives 2 and a ScaleX of -1 gives -2; the two
    // signs multiply to a positive one either way, so the copy faces as flipX says whichever way
    // the source turns.
    Engine::Vector3 scale = transform->LocalScale();
    scale.x = skeleton.ScaleX == static_cast<float>(flipX) ? std::fabs(scale.x) : -std::fabs(scale.x);
    scale.y = skeleton.ScaleY == static_cast<float>(flipY) ? std::fabs(scale.y) : -std::fabs(scale.y);
    transform->SetLocalScale(scale);
}

SpineMono* CharacterOf(Engine::Component* source) {
    Engine::GameObject* object = source ? source->gameObject() : nullptr;
    return object ? object->GetComponent<SpineMono>() : nullptr;
}

}  // namespace

// ---- World mirror.

SkeletonAnimationMirror::SkeletonAnimationMirror(const SkeletonAnimationMirror& other)
    : Engine::Component(other),
      source(other.source),
      mirrorOnStart(other.mirrorOnStart),
      restoreOnDisable(other.restoreOnDisable),
      flipX(other.flipX),
      flipY(other.flipY) {}

void SkeletonAnimationMirror::Awake() {
    skeletonAnimation = GetComponent<Spine::Scene::SkeletonAnimation>();
}

void SkeletonAnimationMirror::Start() {
    // A source that is not valid yet makes this a no-op and nothing here tries again;
    // StartMirroring must then be called once the source is ready.
    if (mirrorOnStart)
        StartMirroring();
}

void SkeletonAnimationMirror::LateUpdate() {
    UpdateFlip();
}

void SkeletonAnimationMirror::OnDisable() {
    if (restoreOnDisable)
        RestoreIndependentSkeleton();
}

void SkeletonAnimationMirror::StartMirroring() {
    Spine::Scene::SkeletonAnimation* from = source.Get();
    Spine::Scene::SkeletonAnimation* own = skeletonAnimation.Get();
    if (!from || !from->valid() || !from->skeleton() || !own || from == own)
        return;
    // Ends a running mirror before anything is saved, or the shared skeleton would be kept as this
    // component's own.
    RestoreIndependentSkeleton();
    own->AnimationName("");
    if (!originalSkeleton) {
        originalSkeleton = own->SharedSkeleton();
        originalState = own->SharedState();
    }
    // Read before it is overwritten below; the source gets it back when mirroring ends.
    sourceUpdateMode = from->updateWhenInvisible;
    from->updateMode = UpdateMode::FullUpdate;
    from->updateWhenInvisible = UpdateMode::FullUpdate;
    own->InitializeMesh();
    own->UseSkeletonAndState(from->SharedSkeleton(), from->SharedState(), true);
    // Zero time lets the mesh be built for the new skeleton at once without advancing the state
    // shared with the source.
    own->Update(0);
    own->LateUpdate();
    RefreshColor();
    UpdateFlip();
    startMirror = true;
}

void SkeletonAnimationMirror::RestoreIndependentSkeleton() {
    Spine::Scene::SkeletonAnimation* own = skeletonAnimation.Get();
    if (!own || !startMirror)
        return;
    if (!originalSkeleton)
        own->Clear();
    // The ref is empty once the source is destroyed, and then there is no mode to put back.
    if (Spine::Scene::SkeletonAnimation* from = source.Get())
        from->updateWhenInvisible = sourceUpdateMode;
    own->UseSkeletonAndState(originalSkeleton, originalState, false);
    originalSkeleton = nullptr;
    originalState = nullptr;
    startMirror = false;
}

void SkeletonAnimationMirror::ForceUpdate() {
    if (Spine::Scene::SkeletonAnimation* own = skeletonAnimation.Get()) {
        own->Update(0);
        own->LateUpdate();
    }
}

void SkeletonAnimationMirror::RefreshColor() {
    SpineMono* character = CharacterOf(source.Get());
    Engine::GameObject* object = gameObject();
    if (!character || !object)
        return;
    if (auto* renderer = object->GetComponent<Engine::MeshRenderer>())
        character->RefreshRendererColor(renderer);
}

void SkeletonAnimationMirror::UpdateFlip() {
    Spine::Scene::SkeletonAnimation* own = skeletonAnimation.Get();
    if (!own || !own->skeleton())
        return;
    ApplyFlip(transform(), *own->skeleton(), flipX, flipY);
}

// ---- UI mirror.

SkeletonGraphicMirror::SkeletonGraphicMirror(const SkeletonGraphicMirror& other)
    : Engine::Component(other),
      source(other.source),
      mirrorOnStart(other.mirrorOnStart),
      flipX(other.flipX),
      flipY(other.flipY) {}

Spine::Scene::SkeletonGraphic* SkeletonGraphicMirror::Own() {
    // Looked up on first need, so RefreshColor and SetMaterial can work before Awake has run;
    // StartMirroring and UpdateFlip read the field directly and do nothing until it is filled.
    if (!skeletonGraphic)
        skeletonGraphic = GetComponent<Spine::Scene::SkeletonGraphic>();
    return skeletonGraphic.Get();
}

void SkeletonGraphicMirror::Awake() {
    skeletonGraphic = GetComponent<Spine::Scene::SkeletonGraphic>();
    if (Spine::Scene::SkeletonGraphic* own = skeletonGraphic.Get()) {
        own->OverrideTexture = nullptr;
        own->InitializeMesh();
    }
}

void SkeletonGraphicMirror::Start() {
    if (mirrorOnStart)
        StartMirroring();
}

void SkeletonGraphicMirror::LateUpdate() {
    UpdateFlip();
}

void SkeletonGraphicMirror::StartMirroring() {
    Spine::Scene::SkeletonRenderer* from = source.Get();
    Spine::Scene::SkeletonGraphic* own = skeletonGraphic.Get();
    if (!from || !from->valid() || !from->skeleton() || !own)
        return;
    if (SpineMono* character = CharacterOf(from)) {
        // The callbacks outlive this call, so they hold a ref and not the raw pointer: once the
        // character is destroyed, one returns no material and the other does nothing.
        Engine::Ref<SpineMono> mono(character);
        own->onCreateMaterial = [mono](const std::shared_ptr<Engine::Texture>& texture) {
            return mono ? mono->CreateUIMaterial(texture) : nullptr;
        };
        own->OnRefreshPartColor = [mono](Engine::Material* material, Engine::Texture* texture) {
            if (mono)
                mono->RefreshUIPartColor(material, texture);
        };
    }
    RestoreIndependentSkeleton();
    if (!originalSkeleton) {
        originalSkeleton = own->SharedSkeleton();
        // Both settings are saved before they are overwritten below, so that restoring returns the
        // graphic to its own behaviour.
        originalFreeze = own->freeze;
        originalAllowMultipleCanvasRenderers = own->allowMultipleCanvasRenderers;
    }
    sourceUpdateMode = from->updateWhenInvisible;
    from->updateMode = UpdateMode::FullUpdate;
    from->updateWhenInvisible = UpdateMode::FullUpdate;
    if (Engine::CanvasRenderer* canvasRenderer = own->canvasRenderer())
        canvasRenderer->Clear();
    own->startingAnimation.clear();
    own->allowMultipleCanvasRenderers = !from->singleSubmesh;
    own->UseSkeleton(from->SharedSkeleton());
    own->freeze = true;
    own->UpdateMesh(false);
    RefreshColor();
    UpdateFlip();
    Engine::Canvas::ForceUpdateCanvases();
    startMirror = true;
}

void SkeletonGraphicMirror::RestoreIndependentSkeleton() {
    Spine::Scene::SkeletonGraphic* own = skeletonGraphic.Get();
    if (!own || !startMirror)
        return;
    if (Spine::Scene::SkeletonRenderer* from = source.Get())
        from->updateWhenInvisible = sourceUpdateMode;
    own->UseSkeleton(originalSkeleton);
    own->freeze = originalFreeze;
    own->allowMultipleCanvasRenderers = originalAllowMultipleCanvasRenderers;
    // A graphic that had no skeleton of its own is emptied, so that it does not go on showing the
    // source's last pose.
    if (!originalSkeleton) {
        own->Clear();
        own->TrimRenderers();
    }
    originalSkeleton = nullptr;
    startMirror = false;
}

void SkeletonGraphicMirror::ForceUpdate() {
    UpdateFlip();
}

void SkeletonGraphicMirror::RefreshColor() {
    // Raises a request on the graphic; no colour is written by this call itself.
    if (Spine::Scene::SkeletonGraphic* own = Own())
        own->NeedRefreshPartColor = true;
}

void SkeletonGraphicMirror::SetMaterial(std::shared_ptr<Engine::Material> material) {
    if (Spine::Scene::SkeletonGraphic* own = Own())
        own->SetMaterial(std::move(material));
}

void SkeletonGraphicMirror::UpdateFlip() {
    Spine::Scene::SkeletonGraphic* own = skeletonGraphic.Get();
    if (!own || !own->Skeleton())
        return;
    ApplyFlip(transform(), *own->Skeleton(), flipX, flipY);
    // The mesh is rebuilt along with the scale, so each LateUpdate or ForceUpdate also picks up
    // the source's current pose.
    own->UpdateMesh(false);
}

}  // namespace TesselFrameWork
