// The frame limiter of world characters: it takes over the SkeletonAnimation's
// per-frame work (disabling the renderer's own), advances the skeleton by
// whole steps of frameDeltaTime (at most maxFrameSkip taken off the
// accumulated time per frame), skips the update while no step is due and
// nothing changed (skin token, track 0 entry, scale), and, with
// onlyAnimationUpdate, while a completed one-shot is showing. The mesh is
// built in the late stage: every frame, or with frameskipMeshUpdate only
// after an update. It starts as it is added (Awake): the accumulated time
// begins at the time offset it holds then. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Spine {
class TrackEntry;
namespace Scene {
class SkeletonAnimation;
}
}  // namespace Spine

namespace TesselFrameWork {

class SkeletonAnimationFixedTimestep : public Engine::Component {
  public:
    SkeletonAnimationFixedTimestep() = default;
    SkeletonAnimationFixedTimestep(const SkeletonAnimationFixedTimestep&) = delete;

    Engine::Ref<Spine::Scene::SkeletonAnimation> skeletonAnimation;
    float frameDeltaTime = 1.0f / 30.0f;
    int32_t maxFrameSkip = 4;
    bool frameskipMeshUpdate = true;
    float timeOffset = 0;
    bool onlyAnimationUpdate = true;
    float accumulatedTime = 0;
    bool requiresNewMesh = false;
    std::shared_ptr<void> lastSkinFlags;
    const Spine::TrackEntry* lastAnimation = nullptr;
    float lastScaleX = 1, lastScaleY = 1;

    // One frame of `deltaTime` seconds (Update calls it with the frame's time).
    void Step(float deltaTime);
    // The late stage: the mesh when due.
    void BuildMeshIfDue();

  protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
};

}  // namespace TesselFrameWork
