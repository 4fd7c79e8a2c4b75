// Mirrors: a second, live copy of a character without a second skeleton. The
// mirror's own skeleton component draws the very skeleton of a source
// character (the world mirror also its animation state), so the copy moves
// exactly with the source; the mirror object's own scale flips the copy.
//
// While mirroring, the source is updated in full even off screen, and the
// mirror's own component does not advance the shared skeleton (the source
// does, once a frame). Restoring gives the mirror back its own skeleton and
// state. A source destroyed while mirrored is never read again. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Material;
}

namespace Spine {
class AnimationState;
class Skeleton;
namespace Scene {
class SkeletonGraphic;
}
}  // namespace Spine

namespace TesselFrameWork {

// A world character mirrored into another world skeleton component.
class SkeletonAnimationMirror : public Engine::Component {
  public:
    SkeletonAnimationMirror() = default;
    SkeletonAnimationMirror(const SkeletonAnimationMirror& other);

    Engine::Ref<Spine::Scene::SkeletonAnimation> source;
    bool mirrorOnStart = false;
    bool restoreOnDisable = true;

    int32_t FlipX() const { return flipX; }
    void SetFlipX(int32_t value) { flipX = value; }
    int32_t FlipY() const { return flipY; }
    void SetFlipY(int32_t value) { flipY = value; }
    bool Mirroring() const { return startMirror; }
    Spine::Scene::SkeletonAnimation* Own() const { return skeletonAnimation.Get(); }

    void StartMirroring();
    void RestoreIndependentSkeleton();
    void ForceUpdate();
    void RefreshColor();

  protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    void UpdateFlip();

    Engine::Ref<Spine::Scene::SkeletonAnimation> skeletonAnimation;
    Spine::Scene::UpdateMode sourceUpdateMode = Spine::Scene::UpdateMode::FullUpdate;
    std::shared_ptr<Spine::Skeleton> originalSkeleton;
    std::shared_ptr<Spine::AnimationState> originalState;
    bool originalSaved = false;  // a skeleton (or none) was saved by the last start
    bool startMirror = false;
    int32_t flipX = 1;
    int32_t flipY = 1;
};

// A world character mirrored into a UI skeleton component, frozen so that it
// only draws the source's skeleton.
class SkeletonGraphicMirror : public Engine::Component {
  public:
    SkeletonGraphicMirror() = default;
    SkeletonGraphicMirror(const SkeletonGraphicMirror& other);

    Engine::Ref<Spine::Scene::SkeletonRenderer> source;
    bool mirrorOnStart = false;

    int32_t FlipX() const { return flipX; }
    void SetFlipX(int32_t value) { flipX = value; }
    int32_t FlipY() const { return flipY; }
    void SetFlipY(int32_t value) { flipY = value; }
    bool Mirroring() const { return startMirror; }
    Spine::Scene::SkeletonGraphic* Own();

    void StartMirroring();
    void RestoreIndependentSkeleton();
    void ForceUpdate();
    void RefreshColor();
    void SetMaterial(std::shared_ptr<Engine::Material> material);

  protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

  private:
    void UpdateFlip();

    Engine::Ref<Spine::Scene::SkeletonGraphic> skeletonGraphic;
    Spine::Scene::UpdateMode sourceUpdateMode = Spine::Scene::UpdateMode::FullUpdate;
    std::shared_ptr<Spine::Skeleton> originalSkeleton;
    bool originalSaved = false;
    bool originalFreeze = false;
    bool originalAllowMultipleCanvasRenderers = false;
    bool startMirror = false;
    int32_t flipX = 1;
    int32_t flipY = 1;
};

}  // namespace TesselFrameWork
