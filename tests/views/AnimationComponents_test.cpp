// The animation components and the animation helper on the stepped clock
// (0.1 s a frame): TransitionCurve, CurveAnim, AnimComponent,
// AnimatorController, AnimatorEvent and AnimTool's timers.
#include <gtest/gtest.h>

#include "ViewsFixture.h"
#include "core/script/AnimTool.h"
#include "core/script/TransitionCurve.h"
#include "platform/animation/Animator.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/device/DeviceFacts.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "views/AnimComponent.h"
#include "views/AnimatorController.h"
#include "views/CurveAnim.h"

namespace {

using namespace TesselFrameWork;

// Loop type 0 holds the ends, 1 starts over and 2 runs back and forth. For type 2 over 1 s, time
// 1.25 is a quarter of the way back, hence 0.75. For type 1 from 2 to 4, the same time is a
// quarter into the second pass, hence 2.5. A duration of 0 and the unknown type 7 both give
// `from`.
TEST(TransitionCurveTest, ValuesByLoopType) {
    const struct {
        float from, to, duration;
        int loop;
        float time, value;
    } cases[] = {
        {0, 1, 1, 2, 0.25f, 0.25f}, {0, 1, 1, 2, 1.25f, 0.75f}, {0, 1, 1, 2, 2.5f, 0.5f},
        {0, 1, 2, 0, -1, 0},        {0, 1, 2, 0, 1, 0.5f},      {0, 1, 2, 0, 3, 1},
        {2, 4, 1, 1, 1.25f, 2.5f},  {3, 3, 1, 2, 0.4f, 3},      {5, 9, 0, 0, 7, 5},
        {1, 2, 1, 7, 0.5f, 1},
    };
    for (const auto& c : cases) {
        TransitionCurve curve;
        // Has to come before the fields are set: a full Reset clears them too, as the last check
        // of this test shows for `to`.
        curve.Reset();
        curve.from = c.from;
        curve.to = c.to;
        curve.duration = c.duration;
        curve.loop_type = c.loop;
        curve.Update(c.time);
        EXPECT_NEAR(curve.Value(), c.value, 1e-5)
            << c.from << "->" << c.to << " loop " << c.loop << " at " << c.time;
    }
    TransitionCurve flat;
    flat.duration = 1;
    flat.from = flat.to = 3;
    // A curve is static when its ends are equal or its duration is 0, even if the ends differ.
    EXPECT_TRUE(flat.IsStatic());
    flat.to = 4;
    EXPECT_FALSE(flat.IsStatic());
    flat.duration = 0;
    EXPECT_TRUE(flat.IsStatic()) << "duration 0 is static";
    flat.Update(2);
    // With true, only the time goes back to 0 and the curve can run again with the same ends;
    // without it the ends are lost as well.
    flat.Reset(true);
    EXPECT_EQ(flat.time, 0);
    EXPECT_EQ(flat.to, 4) << "only the time";
    flat.Reset();
    EXPECT_EQ(flat.to, 0);
}

// Builds the animated objects for these tests with lengths that are easy to follow at 0.1 s a
// frame: a clip of 0.5 s takes five steps, a curve of 2 s takes twenty.
class AnimationTest : public TesselTest::ViewsFixture {
  public:
    // The four numbers are two keys of time and value. Between them the curve is straight, so half
    // the time gives half the value.
    static Engine::AnimationCurve Line(float endTime, float endValue) {
        return *Engine::AnimationCurve::FromPairs({0, 0, endTime, endValue});
    }
    // Gives an object at (10, 20, 30) whose curves all last 2 s. They add up to 100 to x and 50 to
    // z, scale x from 1 to 3 and turn z by half a turn. ResetAnim comes last, once the curves and
    // the start position are in place.
    CurveAnim* MakeCurve(bool ui) {
        auto* object = Engine::GameObject::Create("Curved");
        // Done before the position is set and the component added, so that both already work with
        // the RectTransform.
        if (ui)
            Engine::RectTransform::Ensure(*object);
        object->transform()->SetLocalPosition({10, 20, 30});
        auto* curve = object->AddComponent<CurveAnim>();
        curve->PositionAni = true;
        curve->PositionScale = 1;
        curve->PositionX = Line(2, 100);
        curve->PositionZ = Line(2, 50);
        curve->ScaleAni = true;
        curve->ScaleX = *Engine::AnimationCurve::FromPairs({0, 1, 2, 3});
        curve->RotateCurve = true;
        curve->RotateZ = Line(2, 0.5f);
        curve->ResetAnim();
        return curve;
    }
    // A state "Run" (length `length`, looping) on a fresh animator.
    Engine::Animator* MakeAnimator(Engine::GameObject* object, float length, const char* name = "Run") {
        auto controller = Engine::RuntimeAnimatorController::Create("Controller");
        // State and clip share one name, so lookups by state name and by clip name both find it.
        controller->AddState(0, {name, Engine::AnimationClip::Create(name, length), true, 1});
        auto* animator = object->AddComponent<Engine::Animator>();
        animator->SetRuntimeAnimatorController(controller);
        return animator;
    }
};

TEST_F(AnimationTest, CurveAnimLoopsEndsAndStops) {
    CurveAnim* looping = MakeCurve(false);
    EXPECT_FLOAT_EQ(looping->Duration(), 2);
    EXPECT_FALSE(looping->IsPlaying()) << "no AutoPlay: disabled after its start";
    looping->IsLoop = true;
    looping->Play(false);
    // 5.5 s is two passes of 2 s and 1.5 s of the third, or three quarters of the curve: 75 of 100
    // in x, 37.5 of 50 in z and a scale of 1 + 0.75 * 2 = 2.5. The rotation curve counts in full
    // turns: 0.375 * 360 is 135 degrees.
    Step(55);  // 5.5 s
    Engine::Transform* moved = looping->transform();
    EXPECT_NEAR(moved->LocalPosition().x, 10 + 75, 1e-2) << "the pose at 1.5 s";
    EXPECT_NEAR(moved->LocalPosition().z, 30 + 37.5f, 1e-2);
    EXPECT_NEAR(moved->LocalScale().x, 2.5f, 1e-3);
    EXPECT_NEAR(moved->LocalEulerAngles().z, 135, 1e-2);
    EXPECT_TRUE(looping->IsPlaying());
    looping->Stop(true);
    EXPECT_NEAR(moved->LocalPosition().x, 85, 1e-2) << "Stop(true) keeps the pose";
    // The component has already stopped at this point; Stop(false) still resets the pose.
    looping->Stop(false);
    EXPECT_FLOAT_EQ(moved->LocalPosition().x, 10) << "Stop(false) goes back to the pose at 0";

    CurveAnim* once = MakeCurve(false);
    once->Play(false);
    // 2.5 s is past the end, and no frame is needed at exactly 2 s: the pose is set to the last
    // key, 10 + 100, with no overshoot.
    Step(25);
    EXPECT_FLOAT_EQ(once->transform()->LocalPosition().x, 110) << "the exact pose at Duration";
    EXPECT_FLOAT_EQ(once->transform()->LocalScale().x, 3);
    EXPECT_FALSE(once->IsPlaying());

    CurveAnim* ui = MakeCurve(true);
    auto* rect = dynamic_cast<Engine::RectTransform*>(ui->transform());
    ASSERT_NE(rect, nullptr);
    // The expected values are relative to this position, read back from the rect and not assumed
    // to be the 10 and 30 set before.
    const Engine::Vector3 start = rect->anchoredPosition3D();
    // OnTime applies the pose for a given time directly, without Play and without a frame.
    ui->OnTime(2);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, start.x + 100);
    EXPECT_FLOAT_EQ(rect->anchoredPosition3D().z, start.z) << "a UI target ignores PositionZ";
    // The time of a curve is that of its last key; a null curve counts as 0, so callers need not
    // check.
    EXPECT_EQ(CurveAnim::GetCurveTime(nullptr), 0);
    EXPECT_EQ(CurveAnim::GetCurveTime(&ui->PositionX), 2);
}

TEST_F(AnimationTest, TemplatesCarryCurvesAsTimeValuePairs) {
    const Engine::ComponentRegistry::Type* type = Engine::ComponentRegistry::Find("CurveAnim");
    ASSERT_NE(type, nullptr);
    auto* curve = Engine::GameObject::Create("Curved")->AddComponent<CurveAnim>();
    const auto& set = type->fields.at("PositionX");
    // Read in pairs, this is 0 at time 0, 10 at time 1 and 0 at time 3. Time 0.5 is halfway up and
    // time 2 halfway down, so both give 5.
    EXPECT_TRUE(set(*curve, Engine::FieldValue(std::vector<double>{0, 0, 1, 10, 3, 0})));
    EXPECT_FLOAT_EQ(curve->PositionX.Evaluate(0.5f), 5) << "straight between keys";
    EXPECT_FLOAT_EQ(curve->PositionX.Evaluate(2), 5);
    EXPECT_FLOAT_EQ(CurveAnim::GetCurveTime(&curve->PositionX), 3);
    // The setter answers with a bool and leaves the old curve in place when it refuses, so a bad
    // template value cannot leave half a curve.
    EXPECT_FALSE(set(*curve, Engine::FieldValue(std::vector<double>{0, 1, 2}))) << "an odd count is refused";
    EXPECT_FLOAT_EQ(CurveAnim::GetCurveTime(&curve->PositionX), 3) << "and changes nothing";
}

TEST_F(AnimationTest, AnimComponentFlipsSpritesUntilStoppedOrItsImageDies) {
    auto* object = Engine::GameObject::Create("Flip");
    Engine::RectTransform::Ensure(*object);
    auto* image = object->AddComponent<Engine::UI::Image>();
    auto* anim = object->AddComponent<AnimComponent>();
    // The default of 0.03 s is shorter than the 0.1 s frame, yet the image moves on by one sprite
    // a frame and does not skip ahead to catch up.
    EXPECT_FLOAT_EQ(anim->speed, 0.03f);
    std::vector<std::shared_ptr<Engine::Sprite>> sprites;
    for (int i = 0; i < 3; ++i)
        sprites.push_back(
            Engine::Sprite::Create(Engine::Texture2D::Create(4, 4), {0, 0, 4, 4}, {0.5f, 0.5f}));
    anim->animationSprites = sprites;
    anim->PlayAnimation();
    // Taken before the first frame: PlayAnimation shows the first sprite at once. Four frames
    // later the list has wrapped around to the second sprite.
    std::vector<std::shared_ptr<Engine::Sprite>> shown{image->sprite()};
    for (int i = 0; i < 4; ++i) {
        Step();
        shown.push_back(image->sprite());
    }
    EXPECT_EQ(shown, (std::vector{sprites[0], sprites[1], sprites[2], sprites[0], sprites[1]}));
    anim->StopAnimation();
    Step(2);
    EXPECT_EQ(image->sprite(), sprites[1]) << "stopped";

    anim->PlayAnimation();
    // The image dies while its sequence is running, so the next frames must notice that and must
    // not touch it.
    Engine::Object::DestroyImmediate(image);
    Step(3);  // the sequence ends at the dead image
    anim->animationSprites.clear();
    anim->PlayAnimation();  // an empty list ends at once
    Step();
}

TEST_F(AnimationTest, AnimatorControllerEventsByClipName) {
    auto* object = Engine::GameObject::Create("Animated");
    // The animator is added before the controller, whose anim and firstClip are read straight
    // after it is created.
    MakeAnimator(object, 0.5f);
    auto* controller = object->AddComponent<AnimatorController>();
    ASSERT_TRUE(controller->anim);
    ASSERT_EQ(controller->firstClip->Name(), "Run");
    int first = 0;
    int second = 0;
    int starts = 0;
    // The last argument is the progress at which the action is due: 0 is the start of the clip and
    // 1 its end.
    controller->AddEvent([&] { ++first; }, "Run", 1);
    controller->AddEvent([&] { ++second; }, "Run", 1);
    controller->AddEvent([&] { ++starts; }, "Run", 2);
    EXPECT_TRUE(controller->startActions.empty()) << "progress 2 does nothing";
    controller->AddEvent([&] { ++starts; }, "Run", 0);
    controller->Show();
    // Seven frames pass the end at 0.5 s once. Both additions put an event on the clip, but the
    // action is looked up by clip name and the first one stays, so it runs twice and the second
    // never.
    Step(7);  // one pass of 0.5 s
    EXPECT_EQ(first, 2) << "the first action stays and runs once per added event";
    EXPECT_EQ(second, 0);
    EXPECT_GE(starts, 1);

    controller->SetBool("open", true);
    EXPECT_TRUE(controller->anim->GetBool("open"));
    // Clears the clip's own events as well as the stored actions, so the event added next is the
    // only one the clip fires.
    controller->CleanAllEvent();
    EXPECT_TRUE(controller->endActions.empty());
    EXPECT_TRUE(controller->firstClip->events().empty());

    auto* events = object->AddComponent<AnimatorEvent>();
    int heard = 0;
    events->SetAniEvent("Run", [&] { ++heard; });
    // The clip calls "AniEvent" with the text "Run", and that text selects the action registered
    // above. Five frames are one full pass of 0.5 s, so it is heard once.
    controller->firstClip->AddEvent({0.25f, "AniEvent", "Run"});
    Step(5);
    EXPECT_EQ(heard, 1);
    events->RemoveEvent("Run");
    Step(5);
    EXPECT_EQ(heard, 1);
}

TEST_F(AnimationTest, AnimToolTimersKeepTheirPromise) {
    auto* object = Engine::GameObject::Create("Legacy");
    auto* legacy = object->AddComponent<Engine::Animation>();
    legacy->AddClip(Engine::AnimationClip::Create("Pop", 0.5f), "Pop");
    int pops = 0;
    AnimTool::PlayAnimation(object, "Pop", [&] { ++pops; });
    Step(2);
    // Called 0.2 s into the first run, whose timer would end at 0.5 s. The new one ends at about
    // 0.7 s, and the eight frames that follow cover both times, so a timer left over would show as
    // a second pop.
    AnimTool::PlayAnimation(object, "Pop", [&] { ++pops; });
    Step(8);
    EXPECT_EQ(pops, 1) << "the second call replaced the first timer";
    int never = 0;
    // The object has no clip of this name, so the callback is dropped and not called early.
    AnimTool::PlayAnimation(object, "Missing", [&] { ++never; });
    Step(8);
    EXPECT_EQ(never, 0);

    auto* animated = Engine::GameObject::Create("Animated");
    Engine::Animator* animator = MakeAnimator(animated, 0.5f);
    int goCalls = 0;
    animated->SetActive(false);
    AnimTool::SetAnimatorGoCallback(animated, "Run", 0, [&] { ++goCalls; });
    EXPECT_EQ(goCalls, 1) << "an inactive object calls at once";
    animated->SetActive(true);
    // On an active object the callback waits for the length of the state, 0.5 s, so it is still
    // pending when the object is destroyed below.
    AnimTool::SetAnimatorGoCallback(animated, "Run", 0, [&] { ++goCalls; });
    EXPECT_FLOAT_EQ(AnimTool::GetAnimatorLength(animator, "Run", 0), 0.5f);
    int played = 0;
    // The fourth argument is a fraction of the state's length: 0.5 of 0.5 s gives the 0.25 s
    // returned.
    EXPECT_FLOAT_EQ(AnimTool::PlayAnimator(
                        animator, "Run", 0, 0.5f, [&] { ++played; }, "x"),
                    0.25f);
    EXPECT_EQ(AnimTool::PlayAnimator(nullptr, "Run", 0, 1, [&] { ++played; }), 0);
    Engine::Object::DestroyImmediate(animated);
    Step(8);
    EXPECT_EQ(goCalls, 2) << "due after its animator died, it still runs";
    EXPECT_EQ(played, 1);
    EXPECT_EQ(AnimTool::DelayText(0.25f), "0.25");
}

TEST_F(AnimationTest, OnAnimUIPlaysItsClipAfterTheAction) {
    ViewMono* shown = ShowLeftView();
    ASSERT_NE(shown, nullptr);
    Engine::GameObject* button = shown->transform()->Find("Panel/Button")->gameObject();
    auto* legacy = button->AddComponent<Engine::Animation>();
    legacy->AddClip(Engine::AnimationClip::Create("Press", 0.3f), "Press");
    // Starts as true so that the check below also fails if the action never ran.
    bool playingAtAction = true;
    shown->OnAnimUI(button, "Press", "a", [&](Engine::EventSystems::BaseEventData*) {
        playingAtAction = legacy->IsPlaying("Press");
    });
    // Set before the tap, because the point (270, 960) has to fall on the button at this
    // resolution.
    Engine::Screen::SetResolution(1080, 1920);
    auto* events = Engine::EventSystems::EventSystem::current();
    events->PointerDown(0, {270, 960});
    events->PointerUp(0, {270, 960});
    Step();
    EXPECT_FALSE(playingAtAction) << "the action runs first";
    EXPECT_TRUE(legacy->IsPlaying("Press"));
}

}  // namespace
