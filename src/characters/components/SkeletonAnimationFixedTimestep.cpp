/*
 * Drives a SkeletonAnimation at a fixed step in place of its own frame updates. Update turns frame
 * time into steps and moves the animation on, raising requiresNewMesh; LateUpdate spends that flag
 * on a mesh build. The skin token, entry and scale of the previous frame are kept so that a change
 * in them can be applied even between steps.
 */
#include "characters/components/SkeletonAnimationFixedTimestep.h"

#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace TesselFrameWork {

// The start, at once when the component is added to an active object: a
// time offset set afterwards (as the character manager sets its settings)
// is not counted.
void SkeletonAnimationFixedTimestep::Awake() {
    skeletonAnimation = GetComponent<Spine::Scene::SkeletonAnimation>();
    if (Spine::Scene::SkeletonAnimation* animation = skeletonAnimation.Get())
        animation->SetEnabled(false);
    requiresNewMesh = true;
    accumulatedTime = timeOffset;
}

void SkeletonAnimationFixedTimestep::Update() {
    Step(Engine::Time::DeltaTime());
}

void SkeletonAnimationFixedTimestep::Step(float deltaTime) {
    Spine::Scene::SkeletonAnimation* animation = skeletonAnimation.Get();
    if (!animation)
        return;
    // Something may have enabled the renderer since Awake; left on, it would advance the same
    // animation a second time in the frame.
    if (animation->Enabled())
        animation->SetEnabled(false);
    // The rest below one step is carried over: with a step of 0.04, an accumulated 0.1 gives 2
    // steps and leaves 0.02.
    accumulatedTime += deltaTime;
    int count = 0;
    while (accumulatedTime >= frameDeltaTime) {
        ++count;
        if (count > maxFrameSkip)
            break;
        accumulatedTime -= frameDeltaTime;
    }
    Spine::Skeleton* skeleton = animation->skeleton();
    Spine::AnimationState* state = animation->state();
    if (!skeleton || !state)
        return;
    const float scaleX = skeleton->ScaleX;
    const float scaleY = skeleton->ScaleY;
    std::shared_ptr<Spine::TrackEntry> entry = state->GetCurrent(0);
    const std::shared_ptr<Spine::Skin>& skin = skeleton->GetSkin();
    std::shared_ptr<void> flags = skin ? skin->UpdateFlags : nullptr;

    // Without a skin there is no token, so this is false and the animation is updated on each
    // frame, due or not.
    const bool unchanged = lastSkinFlags && lastSkinFlags == flags &&
                           (!lastAnimation || lastAnimation == entry.get()) && scaleX == lastScaleX &&
                           scaleY == lastScaleY;
    const bool finishedOneShot = !entry || (!entry->loop && entry->IsComplete());
    const bool still = count == 0 || (onlyAnimationUpdate && finishedOneShot);
    if (!(unchanged && still)) {
        // With a count of 0 this passes zero time: the change is posed without moving the
        // animation on.
        animation->Update(static_cast<float>(count) * frameDeltaTime);
        requiresNewMesh = true;
    }
    // Holding the token keeps it alive, so a new one cannot reuse its address and compare equal.
    lastSkinFlags = flags;
    lastAnimation = entry.get();
    lastScaleX = scaleX;
    lastScaleY = scaleY;
}

void SkeletonAnimationFixedTimestep::LateUpdate() {
    BuildMeshIfDue();
}

void SkeletonAnimationFixedTimestep::BuildMeshIfDue() {
    Spine::Scene::SkeletonAnimation* animation = skeletonAnimation.Get();
    if (!animation)
        return;
    if (!frameskipMeshUpdate || requiresNewMesh) {
        animation->LateUpdate();
        requiresNewMesh = false;
    }
}

}  // namespace TesselFrameWork
