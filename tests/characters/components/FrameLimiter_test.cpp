// The frame limiter of world characters: whole steps, the per-frame cap,
// still frames skipped, and the mesh built every frame or only after updates.
#include <gmock/gmock.h>

#include <cmath>

#include "CharacterFixture.h"
#include "characters/components/SkeletonAnimationFixedTimestep.h"
#include "characters/runtime/AnimationState.h"
#include "characters/runtime/scene/SkeletonRenderer.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

class FrameLimiterTest : public CharacterFixture {
  protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        manager->LimitEnable = true;
        mono = Pop();
        ASSERT_NE(mono, nullptr);
        limiter = mono->gameObject()->GetComponent<SkeletonAnimationFixedTimestep>();
        ASSERT_NE(limiter, nullptr);
        animation = mono->WorldRenderer();
        animation->UpdateComplete.Add([this](Spine::Scene::SkeletonRenderer*) { ++updates; });
        animation->OnMeshAndMaterialsUpdated.Add([this](Spine::Scene::SkeletonRenderer*) { ++meshes; });
        // Driven by hand: the frames of the player do not reach it.
        limiter->skeletonAnimation = animation;
        limiter->SetEnabled(false);
    }
    float TrackTime() { return mono->AnimationState()->GetCurrent(0)->trackTime; }

    SpineMono* mono = nullptr;
    SkeletonAnimationFixedTimestep* limiter = nullptr;
    Spine::Scene::SkeletonAnimation* animation = nullptr;
    int updates = 0;
    int meshes = 0;
};

TEST_F(FrameLimiterTest, TheManagerCopiesItsSettings) {
    EXPECT_FLOAT_EQ(limiter->frameDeltaTime, 1.0f / 30);
    EXPECT_EQ(limiter->maxFrameSkip, 4);
    EXPECT_FALSE(limiter->frameskipMeshUpdate);
    EXPECT_FALSE(limiter->onlyAnimationUpdate);
    manager->LimitEnable = false;
    EXPECT_EQ(Pop()->gameObject()->GetComponent<SkeletonAnimationFixedTimestep>(), nullptr);
}

TEST_F(FrameLimiterTest, ALongFrameTakesAtMostTheCapAndKeepsTheRest) {
    mono->AnimationState()->SetAnimation(0, "walk", true);
    limiter->Step(0.5f);
    EXPECT_EQ(updates, 1);
    EXPECT_NEAR(TrackTime(), 5.0f / 30, 1e-5) << "5 steps: the count passes the cap by one";
    EXPECT_NEAR(limiter->accumulatedTime, 0.5f - 4.0f / 30, 1e-5) << "only 4 taken off";
    EXPECT_TRUE(animation->Enabled() == false) << "the renderer's own update is off";
}

TEST_F(FrameLimiterTest, AShortFrameUpdatesOnlyWhenSomethingChanged) {
    mono->AnimationState()->SetAnimation(0, "walk", true);
    limiter->Step(0.02f);
    EXPECT_EQ(updates, 1) << "the first frame always updates";
    EXPECT_EQ(TrackTime(), 0);
    limiter->accumulatedTime = 0;
    limiter->requiresNewMesh = false;
    limiter->Step(0.02f);
    EXPECT_EQ(updates, 1) << "no step, nothing changed";
    EXPECT_FALSE(limiter->requiresNewMesh);

    limiter->accumulatedTime = 0;
    mono->UpdateSkin();  // a costume change gives the skin a new token
    limiter->Step(0.02f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(TrackTime(), 0) << "updated by 0 s";
    EXPECT_TRUE(limiter->requiresNewMesh);
    limiter->frameskipMeshUpdate = true;
    limiter->BuildMeshIfDue();
    EXPECT_EQ(meshes, 1);
    limiter->BuildMeshIfDue();
    EXPECT_EQ(meshes, 1) << "frame-skipped meshes wait for the next update";

    // Another animation changes the entry.
    limiter->accumulatedTime = 0;
    mono->AnimationState()->SetAnimation(0, "once", false);
    limiter->Step(0.02f);
    EXPECT_EQ(updates, 3);
}

TEST_F(FrameLimiterTest, ACompletedOneShotIsNeverUpdatedWithOnlyAnimationUpdate) {
    limiter->onlyAnimationUpdate = true;
    mono->AnimationState()->SetAnimation(0, "once", false);
    for (int i = 0; i < 12; ++i)
        limiter->Step(1.0f / 30);
    ASSERT_TRUE(mono->AnimationState()->GetCurrent(0)->IsComplete());
    const int before = updates;
    for (int i = 0; i < 20; ++i)
        limiter->Step(0.5f);
    EXPECT_EQ(updates, before) << "whatever the steps";

    limiter->onlyAnimationUpdate = false;
    limiter->Step(0.5f);
    EXPECT_EQ(updates, before + 1);
}

// Under the player: 60 frames of 1/60 s advance the skeleton 30 times after
// the first frame's 0 s update, and the manager's default builds a mesh every frame.
TEST_F(FrameLimiterTest, SixtyFramesAtSixtyPerSecond) {
    limiter->SetEnabled(true);
    mono->AnimationState()->SetAnimation(0, "walk", true);
    clock().SetStep(1.0 / 60);
    Step(60);
    EXPECT_EQ(updates, 31);
    EXPECT_EQ(meshes, 60);
    EXPECT_NEAR(TrackTime(), 1.0f, 1.0f / 30 + 1e-4);
}

// A character the manager makes starts counting at 0: the limiter starts as
// it is added, before the manager copies its time offset in.
TEST_F(FrameLimiterTest, AManagerMadeCharacterStartsCountingAtZero) {
    manager->FrameDeltaTime = 0.25f;
    manager->TimeOffset = 0.5f;
    SpineMono* other = Pop();
    auto* fresh = other->gameObject()->GetComponent<SkeletonAnimationFixedTimestep>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->timeOffset, 0.5f) << "copied all the same";
    other->AnimationState()->SetAnimation(0, "walk", true);
    clock().SetStep(0.25);
    Step(1);
    EXPECT_EQ(other->AnimationState()->GetCurrent(0)->trackTime, 0.25f) << "one step, not three";
    EXPECT_EQ(fresh->accumulatedTime, 0);
}

}  // namespace
}  // namespace TesselTest
