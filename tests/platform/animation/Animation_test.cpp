/*
 * Checks curve evaluation, then plays clips through both the state-machine Animator and the older
 * Animation component. Each playback test sets the clock to 0.25 s per step, so a number of steps
 * stands for an exact time, and a recorder on the same object notes the events that fire. Exact
 * times matter because several checks fall right on the end of a clip.
 */
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"

namespace {

using Engine::AnimationClip;
using Engine::AnimationEvent;

// Keeps events in the order they arrive, as name and parameter joined by a colon.
struct Recorder final : Engine::Component, Engine::IAnimationEventReceiver {
    std::vector<std::string> calls;
    void OnAnimationEvent(const AnimationEvent& e) override {
        calls.push_back(e.functionName + ":" + e.stringParameter);
    }
};

class AnimationTest : public TesselTest::PlayerFixture {};

TEST(AnimationCurve, HermiteBetweenKeysHeldOutside) {
    Engine::AnimationCurve curve({{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}});
    EXPECT_FLOAT_EQ(curve.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);  // smooth step at the middle
    // With flat tangents the value is 3t² - 2t³, so t = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(9), 1);
    EXPECT_FLOAT_EQ(curve.LastKeyTime(), 2);
    // Tangents equal to the slope between the keys turn the curve into a straight line.
    Engine::AnimationCurve linear({{0, 0, 1, 1}, {2, 2, 1, 1}});
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Engine::AnimationCurve().Evaluate(1), 0);
}

TEST_F(AnimationTest, ClipEventsFireOncePerPassOnTheObjectsReceivers) {
    clock().SetStep(0.25);
    auto* go = Engine::GameObject::Create("ani");
    auto* recorder = go->AddComponent<Recorder>();
    auto clip = AnimationClip::Create("walk", 3);
    // Added end first, yet the calls below come in time order.
    clip->AddEvent({3, "EndCallback", "end"});
    clip->AddEvent({0, "StartCallback", "start"});
    auto controller = Engine::RuntimeAnimatorController::Create("ctl");
    // The state added first is the one that plays at the start and again after Rebind.
    controller->AddState(0, {"Walk", clip, true, 1});
    controller->AddState(0, {"Idle", AnimationClip::Create("idle", 1), false, 1});
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetRuntimeAnimatorController(controller);

    Step(12);  // 3 s: one pass
    // At exactly 3 s the end event has fired, but the start event of the next pass has not.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"StartCallback:start", "EndCallback:end"}));
    Step(12);
    EXPECT_EQ(recorder->calls.size(), 4u);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    ASSERT_EQ(animator->GetCurrentAnimatorClipInfo(0).size(), 1u);
    EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(0)[0].clip->Name(), "walk");
    EXPECT_EQ(controller->animationClips().front(), clip);

    ASSERT_TRUE(animator->Play("Idle"));
    animator->speed = 2;
    Step(3);  // 1.5 s of a 1 s clip
    auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    // Three steps at double speed make 1.5 s. The value isn't capped at 1, even though the clip
    // has ended.
    EXPECT_FLOAT_EQ(info.normalizedTime, 1.5f);
    // A zero update must not move the time.
    animator->Update(0);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f);
    animator->Rebind();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_FALSE(animator->Play("Missing"));
    animator->SetBool("open", true);
    EXPECT_TRUE(animator->GetBool("open"));
    EXPECT_FALSE(animator->GetBool("shut"));
}

TEST_F(AnimationTest, LegacyAnimationStatesPlayAndEnd) {
    clock().SetStep(0.25);
    auto* go = Engine::GameObject::Create("legacy");
    auto* recorder = go->AddComponent<Recorder>();
    auto* animation = go->AddComponent<Engine::Animation>();
    auto hide = AnimationClip::Create("Dot_Hide", 1);
    hide->AddEvent({0.5f, "AniEvent", "half"});
    animation->AddClip(hide, "Dot_Hide");
    ASSERT_NE((*animation)["Dot_Hide"], nullptr);
    (*animation)["Dot_Hide"]->speed = 0.5f;
    // Speed belongs to the state and leaves the clip's length alone.
    EXPECT_FLOAT_EQ((*animation)["Dot_Hide"]->length(), 1);
    EXPECT_FALSE(animation->Play("none"));
    ASSERT_TRUE(animation->Play("Dot_Hide"));
    EXPECT_TRUE(animation->isPlaying());
    // Four steps at half speed reach 0.5 s, exactly where the event sits, so it has fired.
    Step(4);  // 1 s at half speed: half way
    EXPECT_TRUE(animation->IsPlaying("Dot_Hide"));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"AniEvent:half"});
    // Four more steps reach the clip's end at 1 s, and playback stops by itself.
    Step(4);
    EXPECT_FALSE(animation->isPlaying());
    // CrossFade starts the clip again after it has ended.
    animation->CrossFade("Dot_Hide");
    EXPECT_TRUE(animation->isPlaying());
}

}  // namespace
