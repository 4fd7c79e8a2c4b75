/*
 * Drives the tween objects handed out by MavrelTool through simulated frames and checks where the
 * animated values end and when, and how often, the callbacks arrive. A callback can come from two
 * sources, the completion of the tween or a timer set by the same call, and much of the timing
 * here tells the two apart: the expected frames fit a step of 0.1 seconds, so a 1 second tween
 * completes at frame 10 or 11 and its timer follows at 12 or 13. Further tests cover the reuse of
 * tweens by id, the registry behind it, sequences tied to their component, and typewriter texts
 * with and without a mask. The usual order in a test is to mark the start frame, start the
 * operation, step the frames and then compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/threads/LoomSingleton.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WorldText.h"
#include "support/PlayerFixture.h"
#include "views/root/ViewsRoot.h"
#include "views/tween/MavrelTool.h"
#include "views/tween/SequenceAnim.h"
#include "widgets/effects/TextMask.h"

namespace {

using namespace TesselFrameWork;
using Engine::GameObject;
using Engine::Transform;
using Engine::Vector3;
using Engine::Tweening::Tweens;

// Gives the tests a scene with one target and clears the state that outlives a single test: the
// worker queue of LoomSingleton and the static data of MavrelTool. Without both resets a tween or
// timer left by one test could call back into the next.
class TweenAnimTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The worker and the tool are reset before the scene objects exist, so nothing pending
        // from an earlier test can run once this test begins to step.
        LoomSingleton::Worker().Reset();
        MavrelTool::Reset();
        root = GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        target = GameObject::Create("target")->transform();
    }
    void TearDown() override {
        // The tool is reset while the scene still stands, before the base fixture takes it down;
        // the worker goes last, so that work queued during the teardown is dropped as well.
        MavrelTool::Reset();
        // The start-up test installs the views into the root. Taking the step out by name keeps it
        // from running for a GameCenter created in a later test.
        RootSteps::Remove("Views.TweenSettings");
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }

    // A callback that records the frame of each call.
    TweenAction Recorder(std::vector<int>& frames) {
        // Only the vector is captured, by reference, so it must outlive both the tween and its
        // timer. The tests therefore step well past the timer before their local vectors go out of
        // scope. The start frame is read when the callback runs, not when the recorder is made.
        return [&frames] { frames.push_back(Engine::Time::FrameCount() - startFrame); };
    }
    // Marks frame zero for the recorded numbers. It belongs directly before the operation under
    // test, because frames stepped between the two would be added to each recorded value.
    void Start() { startFrame = Engine::Time::FrameCount(); }

    // Static, so the recorder's lambda can read it without capturing the fixture.
    static inline int startFrame = 0;
    GameCenter* root = nullptr;
    Transform* target = nullptr;
};

TEST_F(TweenAnimTest, AMoveEndsAtItsEndAndCallsBackOnce) {
    auto anim = MavrelTool::GetTweenAnim();
    std::vector<int> calls;
    Start();
    anim->DOMove(target, {0, 0, 0}, {10, 20, 30}, 1, false, Recorder(calls));
    // The tool's current tweener is the one started by the latest operation; ChangeSpeed in a
    // later test acts on that tween alone.
    EXPECT_EQ(MavrelTool::currentTweener, anim->tweener);
    Step(30);
    EXPECT_EQ(target->Position(), (Vector3{10, 20, 30}));
    ASSERT_EQ(calls.size(), 1u);
    // A bound of 11 separates the two sources: the completion of a 1 second tween falls at frame
    // 10 or 11, whereas its timer would deliver at 12 or 13.
    EXPECT_LE(calls[0], 11) << "from the completion, not the timer";
}

TEST_F(TweenAnimTest, EachCallDeliversOnceWhicheverComesFirst) {
    // One change made to a running tween, with the range of frames in which its single callback
    // has to fall.
    struct Case {
        const char* name;
        void (*after)(TweenAnim&);
        int earliest, latest;
    };
    // Two loops and half speed both stretch the 1 second tween to about 20 frames, but the timer
    // keeps the duration given to the call and delivers at 12 or 13. The plain tween completes
    // first, at 10 or 11.
    const Case cases[] = {
        {"two loops", [](TweenAnim& a) { a.SetLoops(2); }, 12, 13},
        {"half speed", [](TweenAnim& a) { a.SetSpeed(0.5f); }, 12, 13},
        {"plain", [](TweenAnim&) {}, 10, 11},
    };
    for (const Case& c : cases) {
        auto anim = MavrelTool::GetTweenAnim();
        std::vector<int> calls;
        Start();
        anim->DOMoveX(target, 0, 1, 1, false, Recorder(calls));
        c.after(*anim);
        // 40 frames cover the timer and the stretched tween, which ends near frame 20, so a second
        // delivery by the later of the two would show up in the count.
        Step(40);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_GE(calls[0], c.earliest) << c.name;
        EXPECT_LE(calls[0], c.latest) << c.name;
    }
}

TEST_F(TweenAnimTest, APausedTweenPlayedLaterCallsBackOnceFromTheTimer) {
    // The third argument false creates the tween without playing it. The second argument is
    // autoKill, as the reuse test shows.
    auto anim = MavrelTool::GetTweenAnim("", true, false);
    std::vector<int> calls;
    Start();
    anim->DOMoveY(target, 0, 1, 1, false, Recorder(calls));
    // Here isKill() reports true for a tween that merely is not playing; the Play() call below
    // still brings it to its end value.
    EXPECT_TRUE(anim->isKill());
    Step(5);
    EXPECT_EQ(target->Position().y, 0.0f);
    // Played from frame 5, the tween cannot complete before about frame 15. The callback at 12 or
    // 13 shows that the timer counts from the DOMoveY call and not from Play().
    anim->Play();
    Step(30);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_GE(calls[0], 12);
    EXPECT_LE(calls[0], 13);
    EXPECT_EQ(target->Position().y, 1.0f);
}

TEST_F(TweenAnimTest, KillAndCompleteDeliverAsAsked) {
    // One way of ending a tween early, with the number of callbacks expected in total and whether
    // the object still holds its tweener directly afterwards.
    struct Case {
        const char* name;
        void (*act)(TweenAnim&);
        size_t calls;
        bool keepsTween;
    };
    // The flag of Kill and Complete decides whether the callback is delivered, and in both forms
    // the object lets go of the tween. Complete() without an argument delivers too but keeps the
    // tweener.
    const Case cases[] = {
        {"Kill()", [](TweenAnim& a) { a.Kill(); }, 0, false},
        {"Kill(true)", [](TweenAnim& a) { a.Kill(true); }, 1, false},
        {"Complete(false)", [](TweenAnim& a) { a.Complete(false); }, 0, false},
        {"Complete(true)", [](TweenAnim& a) { a.Complete(true); }, 1, false},
        {"Complete()", [](TweenAnim& a) { a.Complete(); }, 1, true},
        {"OnDestroy", [](TweenAnim& a) { a.OnDestroy(); }, 0, false},
    };
    for (const Case& c : cases) {
        auto anim = MavrelTool::GetTweenAnim();
        std::vector<int> calls;
        Start();
        anim->DOScale(target, {1, 1, 1}, {2, 2, 2}, 1, Recorder(calls));
        // Three of about ten frames, so the action meets a tween that is still running and whose
        // timer is still pending.
        Step(3);
        c.act(*anim);
        EXPECT_EQ(anim->tweener != nullptr, c.keepsTween) << c.name;
        // Runs past frame 13, where the timer would have fired. The zero counts thus show that the
        // timer was cancelled along with the tween, and the counts of one that it does not deliver
        // again after the action did.
        Step(30);
        EXPECT_EQ(calls.size(), c.calls) << c.name;
    }
}

TEST_F(TweenAnimTest, ReuseByTargetAndById) {
    // An empty id never reuses: two tweens side by side.
    auto plain = MavrelTool::GetTweenAnim();
    plain->DOScale(target, {1, 1, 1}, {2, 2, 2}, 1);
    plain->DOScale(target, {1, 1, 1}, {3, 3, 3}, 1);
    // Both tweens are listed under the same target, so the second call neither replaced nor
    // restarted the first.
    EXPECT_EQ(Tweens::TweensByTarget(target).size(), 2u);
    Step(15);

    // autoKill false: a second move after the first completed replays the same tween.
    for (bool autoKill : {false, true}) {
        auto anim = MavrelTool::GetTweenAnim("move", autoKill);
        std::vector<int> first, second;
        anim->DOMove(target, {0, 0, 0}, {1, 0, 0}, 0.5f, false, Recorder(first));
        const auto tween = anim->tweener;
        // 0.5 seconds take about 5 frames, so the first move is complete here. With autoKill its
        // tween is gone by now; without it the tween stays idle and can be found again by id.
        Step(10);
        anim->DOMove(target, {5, 0, 0}, {6, 0, 0}, 0.5f, false, Recorder(second));
        EXPECT_EQ(anim->tweener == tween, !autoKill);
        Step(10);
        // The end is 6 in both rounds: a replayed tween takes the start and end values of the new
        // call instead of repeating 0 to 1.
        EXPECT_EQ(target->Position().x, 6.0f);
        EXPECT_EQ(first.size(), 1u);
        EXPECT_EQ(second.size(), 1u);
        // Ends the idle tween of the first round, so the autoKill round starts without one under
        // the id "move".
        anim->Kill();
    }

    // By id while running: the second call restarts the tween; each call still
    // gets its callback once (the first one from its own timer).
    auto byId = MavrelTool::GetTweenAnim("count");
    std::vector<int> a, b;
    std::vector<float> seen;
    Start();
    byId->DoTo([&](float v) { seen.push_back(v); }, 0, 1, 1, Recorder(a));
    Step(3);
    const auto tween = byId->tweener;
    byId->DoTo([&](float v) { seen.push_back(v); }, 10, 20, 1, Recorder(b));
    EXPECT_EQ(byId->tweener, tween);
    // Neither a setter nor a callback is passed. The tween restarts from 10 once more, yet the
    // final 20 still arrives in the vector, so it comes through a setter kept from an earlier
    // call.
    byId->DoTo(nullptr, 10, 20, 1);
    EXPECT_EQ(MavrelTool::allActiveTweens.size(), 1u) << "an object stands in the registry once";
    Step(30);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(seen.back(), 20.0f);
}

TEST_F(TweenAnimTest, AfterAGlobalKillTheTimersStillDeliver) {
    auto first = MavrelTool::GetTweenAnim();
    auto second = MavrelTool::GetTweenAnim();
    GameObject* doomed = GameObject::Create("doomed");
    std::vector<int> a, b;
    Start();
    first->DOMove(target, {0, 0, 0}, {1, 1, 1}, 1, false, Recorder(a));
    second->DOLocalMove(doomed->transform(), {0, 0, 0}, {1, 1, 1}, 1, false, Recorder(b));
    Step(2);
    // Kills the tweens without completing them but leaves their timers running. Both callbacks
    // therefore arrive at frame 12 or later, even for the second object, whose target is destroyed
    // on the next line.
    MavrelTool::DisposAllTween(false);
    Engine::Object::Destroy(doomed);
    Step(30);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_GE(a[0], 12);
    EXPECT_GE(b[0], 12);

    // Completing at once delivers at once and once.
    std::vector<int> c;
    first->DOMove(target, {0, 0, 0}, {2, 2, 2}, 1, false, Recorder(c));
    MavrelTool::DisposAllTween(true);
    EXPECT_EQ(c.size(), 1u);
    // Steps past the point where the timer of the completed move would fire, to show that the
    // immediate delivery used up the callback.
    Step(30);
    EXPECT_EQ(c.size(), 1u);
}

TEST_F(TweenAnimTest, SpeedsAndSingleAxisMoves) {
    auto older = MavrelTool::GetTweenAnim();
    older->DOMoveX(target, 0, 1, 1);
    auto newer = MavrelTool::GetTweenAnim();
    newer->DOLocalMove(GameObject::Create("b")->transform(), {}, {1, 1, 1}, 1);
    // Acts on the tween started last and leaves older ones at their speed. The value also stays as
    // the global speed that later operations begin with.
    MavrelTool::ChangeSpeed(0.5f);
    EXPECT_EQ(older->tweener->timeScale, 1.0f);
    EXPECT_EQ(newer->tweener->timeScale, 0.5f);
    newer->SetSpeed(2);
    newer->DOLocalMove(GameObject::Create("c")->transform(), {}, {1, 1, 1}, 1);
    EXPECT_EQ(newer->tweener->timeScale, 0.5f) << "each operation gives the global speed";
    // Lets the first X move on the target finish before the position is set by hand. Otherwise it
    // would overwrite the x of 3 that has to survive the Y move.
    Step(20);

    target->SetPosition({3, 100, 7});
    auto y = MavrelTool::GetTweenAnim();
    y->DOMoveY(target, 5, 10, 1);
    Step(1);
    // One frame after the start, y lies between 5 and 10 although it was set to 100: the tween
    // begins at its from value and not at the current position.
    EXPECT_GT(target->Position().y, 5.0f);
    EXPECT_LT(target->Position().y, 10.0f);
    // The global speed of 0.5 still applies, so the 1 second move needs about 20 frames; together
    // with the frame above there are 21.
    Step(20);
    EXPECT_EQ(target->Position(), (Vector3{3, 10, 7}));
}

TEST_F(TweenAnimTest, PunchesShakesAndPathsThroughTheObject) {
    target->SetLocalPosition({1, 2, 3});
    auto anim = MavrelTool::GetTweenAnim();
    std::vector<int> calls;
    anim->DOPunchScale(target, {}, {0.5f, 0.5f, 0.5f}, 0.5f);
    // The object has no id, so the shake does not replace the punch; both run side by side on
    // different properties of the same target.
    anim->DOShakePosition(target, 0.5f, 100, 10, 90, false, true, Recorder(calls));
    Step(3);
    EXPECT_NE(target->LocalPosition(), (Vector3{1, 2, 3}));
    Step(10);
    // Punch and shake are swings around the starting value, so exact equality with the original
    // position and scale is expected once they end.
    EXPECT_EQ(target->LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(target->LocalScale(), Vector3::One());
    EXPECT_EQ(calls.size(), 1u);

    anim->DoPath2D(target, {{5, 0, 0}, {5, 5, 0}}, 1);
    Step(15);
    // The path ends at the last of its waypoints, having passed through (5, 0) on the way.
    EXPECT_EQ(target->Position(), (Vector3{5, 5, 0}));
}

TEST_F(TweenAnimTest, SequencesLiveWithTheirComponent) {
    GameObject* holder = GameObject::Create("holder");
    SequenceAnim* one = MavrelTool::CreateSequence(holder, false);
    // With false, a sequence component already on the object is returned again; with true, a
    // further one is added. A null object gives null.
    EXPECT_EQ(MavrelTool::CreateSequence(holder, false), one);
    EXPECT_NE(MavrelTool::CreateSequence(holder, true), one);
    EXPECT_EQ(MavrelTool::CreateSequence(nullptr), nullptr);

    // Init can be repeated: the second call keeps the sequence made by the first, so animations
    // already appended would not be lost.
    one->Init();
    const auto sequence = one->mySequece;
    one->Init();
    EXPECT_EQ(one->mySequece, sequence);
    // Both objects are created paused so that the sequence decides when they run. The second tween
    // is half as long as the first, so a timer counting from its own call would deliver it first;
    // the asserted order holds only if delivery follows the place in the sequence.
    auto first = MavrelTool::GetTweenAnim("", true, false);
    auto second = MavrelTool::GetTweenAnim("", true, false);
    std::vector<std::string> order;
    first->DOMoveX(target, 0, 1, 1, false, [&] { order.push_back("first"); });
    second->DOMoveY(target, 0, 1, 0.5f, false, [&] { order.push_back("second"); });
    one->AppendAnimation(first);
    one->AppendInterval(0.5f);
    one->AppendAnimation(second);
    one->AppendAnimation(MavrelTool::GetTweenAnim());  // no tween: skipped
    one->SetCallback([&] { order.push_back("sequence"); });
    // The parts add up to 1 + 0.5 + 0.5 = 2 seconds, or about 20 frames, which leaves some to
    // spare for the completion callback.
    Step(30);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "sequence"}));

    // Destroying the object stops the sequence without its completion.
    SequenceAnim* other = MavrelTool::CreateSequence(GameObject::Create("other"), true);
    other->Init();
    auto third = MavrelTool::GetTweenAnim();
    third->DOMoveX(target, 0, 1, 1);
    other->AppendAnimation(third);
    bool completed = false;
    other->SetCallback([&] { completed = true; });
    // Holds the sequence itself, since the component is gone after DestroySequence and could no
    // longer be asked whether it is active.
    const auto running = other->mySequece;
    Step(2);
    MavrelTool::DestroySequence(other);
    Step(20);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(running->IsActive());

    // So does destroying the scene object it sits on.
    GameObject* doomed = GameObject::Create("doomed");
    SequenceAnim* last = MavrelTool::CreateSequence(doomed);
    last->Init();
    auto fourth = MavrelTool::GetTweenAnim();
    fourth->DOMoveX(target, 0, 1, 1);
    last->AppendAnimation(fourth);
    last->SetCallback([&] { completed = true; });
    const auto stopped = last->mySequece;
    Step(2);
    Engine::Object::Destroy(doomed);
    Step(20);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(stopped->IsActive());
}

TEST_F(TweenAnimTest, InASequenceThePlayingObjectsTimerDeliversFirstAndOnlyOnce) {
    SequenceAnim* sequence = MavrelTool::CreateSequence(GameObject::Create("holder"));
    sequence->Init();
    auto anim = MavrelTool::GetTweenAnim();
    std::vector<int> calls;
    Start();
    anim->DOMoveX(target, 0, 1, 1, false, Recorder(calls));
    // The interval delays the tween to about frame 20, long after its own timer at 12 or 13. The
    // object was created playing, so that timer delivers; the tween then runs to x = 1 in the
    // sequence without calling back again.
    sequence->AppendInterval(2);
    sequence->AppendAnimation(anim);
    Step(40);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_LE(calls[0], 13) << "from the timer, before the tween ran in the sequence";
    EXPECT_EQ(target->Position().x, 1.0f);
}

TEST_F(TweenAnimTest, TheRegistryDropsOnlyEntriesNothingElseNeeds) {
    auto kept = MavrelTool::GetTweenAnim("r", false);
    // The first call creates the tween. The second finds it by id, and that is the point at which
    // the object enters the registry.
    kept->DoTo(nullptr, 0, 1, 0.2f);
    kept->DoTo(nullptr, 0, 1, 0.2f);  // registers itself
    {
        // The inner block gives up its own handle to this object, so afterwards the registry is
        // what still refers to it.
        auto dropped = MavrelTool::GetTweenAnim("q");
        dropped->DoTo(nullptr, 0, 1, 0.2f);
        dropped->DoTo(nullptr, 0, 1, 0.2f);
    }
    ASSERT_EQ(MavrelTool::allActiveTweens.size(), 2u);
    Step(5);  // both complete; "q" is auto-killed, "r" stays idle and alive
    auto other = MavrelTool::GetTweenAnim("r");
    // After the lookup the registry holds one entry: "q" had a dead tween and no other holder,
    // while "r" still has its idle tween. The object that asks is not added by looking.
    const auto found = other->GetTweenById();
    EXPECT_EQ(found, kept->tweener) << "an idle tween of another object is taken over";
    ASSERT_EQ(MavrelTool::allActiveTweens.size(), 1u);
    EXPECT_EQ(MavrelTool::allActiveTweens[0], kept);
}

TEST_F(TweenAnimTest, CamerasAndMaterialsAnimate) {
    Engine::Camera* camera = GameObject::Create("eye")->AddComponent<Engine::Camera>();
    auto anim = MavrelTool::GetTweenAnim();
    anim->DOOrthoSize(camera, 1, 3, 0.5f);
    auto colour = MavrelTool::GetTweenAnim();
    colour->DoClorCamera(camera, Engine::Color::Black(), Engine::Color::White(), 0.5f);
    auto rect = MavrelTool::GetTweenAnim();
    rect->DORect(camera, Engine::Rect(0, 0, 1, 1), Engine::Rect(0.5f, 0, 0.5f, 1), 0.5f);
    auto material = Engine::Material::Create(nullptr);
    material->SetColor({0.1f, 0.2f, 0.3f, 1});
    auto fade = MavrelTool::GetTweenAnim();
    fade->DOFadeMaterial(material.get(), 1, 0, 0.5f);
    // Twice the 0.5 seconds of the four tweens, so the end values can be compared exactly.
    Step(10);
    EXPECT_EQ(camera->orthographicSize(), 3.0f);
    EXPECT_EQ(camera->backgroundColor(), Engine::Color::White());
    EXPECT_EQ(camera->rect(), Engine::Rect(0.5f, 0, 0.5f, 1));
    // The material fade changes alpha alone; the red, green and blue set above must come through
    // untouched.
    EXPECT_EQ(material->color(), (Engine::Color{0.1f, 0.2f, 0.3f, 0}));
}

TEST_F(TweenAnimTest, UiGraphicsFadeRecolourAndFill) {
    using Engine::Color;
    auto* image =
        Engine::RectTransform::CreateObject("image")->gameObject()->AddComponent<Engine::UI::Image>();
    image->SetColor({0.2f, 0.4f, 0.6f, 1});
    auto fade = MavrelTool::GetTweenAnim();
    std::vector<int> calls;
    Start();
    fade->DOFadeGraphic(image, 0, 1, 0.3f, Recorder(calls));
    Step(1);
    EXPECT_GT(image->color().a, 0.0f);
    EXPECT_LT(image->color().a, 1.0f) << "an opaque graphic starts from the from value";
    EXPECT_EQ(image->color().r, 0.2f);
    EXPECT_EQ(image->color().b, 0.6f);

    auto* raw =
        Engine::RectTransform::CreateObject("raw")->gameObject()->AddComponent<Engine::UI::RawImage>();
    auto* tinted =
        Engine::RectTransform::CreateObject("tinted")->gameObject()->AddComponent<Engine::UI::RawImage>();
    auto* picture =
        Engine::RectTransform::CreateObject("picture")->gameObject()->AddComponent<Engine::UI::Image>();
    // The canvas group sits on the same object as the faded image but has its own alpha, so the
    // two fades do not disturb each other.
    auto* group = image->gameObject()->AddComponent<Engine::CanvasGroup>();
    MavrelTool::GetTweenAnim()->DOFadeRawImage(raw, 1, 0.25f, 0.5f);
    MavrelTool::GetTweenAnim()->DoClorRawImage(tinted, Color::Black(), {0, 1, 0, 1}, 0.5f);
    MavrelTool::GetTweenAnim()->DoClorImage(picture, Color::White(), {1, 0, 0, 0.5f}, 0.5f);
    MavrelTool::GetTweenAnim()->DOFadeCanvasGroup(group, 1, 0, 0.5f);
    // The duration comes first: swapped, this would end at 0.
    auto fill = MavrelTool::GetTweenAnim();
    // Runs alongside the colour tween on the same image, from another object, so neither takes the
    // place of the other.
    fill->DOFillAmount(picture, 0.5f, 0, 0.75f);
    Step(2);
    EXPECT_GT(picture->fillAmount(), 0.0f);
    EXPECT_LT(picture->fillAmount(), 0.75f);
    Step(6);
    EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 1}));
    // 0.3 seconds make exactly 3 frames, and the timer, due later, adds no second entry within the
    // frames stepped here.
    EXPECT_EQ(calls, (std::vector<int>{3}));
    EXPECT_EQ(raw->color(), (Color{1, 1, 1, 0.25f}));
    EXPECT_EQ(tinted->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(picture->color(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_EQ(picture->fillAmount(), 0.75f);
}

TEST_F(TweenAnimTest, AnchoredMovesPunchesAndShakes) {
    using Engine::Vector2;
    Engine::RectTransform* rect = Engine::RectTransform::CreateObject("rect");
    rect->SetAnchoredPosition3D({10, 20, 5});
    auto anim = MavrelTool::GetTweenAnim();
    anim->DOAnchorPos(rect, {0, 0}, {100, 50}, 0.5f);
    // A single frame is enough to see the move start from its from value: x is already between 0
    // and 100.
    Step(1);
    EXPECT_GT(rect->anchoredPosition().x, 0.0f);
    EXPECT_LT(rect->anchoredPosition().x, 100.0f);
    Step(5);
    EXPECT_EQ(rect->anchoredPosition3D(), (Vector3{100, 50, 5})) << "z stays";
    anim->DOAnchorPos3D(rect, {0, 0, 0}, {1, 2, 3}, 0.5f);
    Step(6);
    EXPECT_EQ(rect->anchoredPosition3D(), (Vector3{1, 2, 3}));

    // A punch swings x and y only and comes back; z of the punch is ignored.
    auto punch = MavrelTool::GetTweenAnim();
    punch->DOPunchAnchorPos(rect, {}, {30, 30, 99}, 0.5f);
    Step(2);
    EXPECT_NE(rect->anchoredPosition(), (Vector2{1, 2}));
    EXPECT_EQ(rect->anchoredPosition3D().z, 3.0f);
    Step(5);
    EXPECT_EQ(rect->anchoredPosition3D(), (Vector3{1, 2, 3}));

    // A seeded shake stays within its strength and ends where it began.
    Tweens::SetRandomSeed(7);
    auto shake = MavrelTool::GetTweenAnim();
    std::vector<int> calls;
    shake->DOShakeAnchorPos(rect, 0.5f, 40, 10, 90, false, true, Recorder(calls));
    bool moved = false;
    for (int i = 0; i < 7; ++i) {
        Step();
        const Vector2 p = rect->anchoredPosition();
        // Collected over the frames, because the shake takes about 5 of the 7 and the rect is back
        // at (1, 2) by the last ones.
        moved = moved || p != Vector2{1, 2};
        EXPECT_LE(std::abs(p.x - 1), 40.0f);
        EXPECT_LE(std::abs(p.y - 2), 40.0f);
        EXPECT_EQ(rect->anchoredPosition3D().z, 3.0f);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(rect->anchoredPosition3D(), (Vector3{1, 2, 3}));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TweenAnimTest, AGlobalObjectMovesOneTweenFromTargetToTarget) {
    Transform* first = GameObject::Create("first")->transform();
    Transform* second = GameObject::Create("second")->transform();
    auto press = MavrelTool::GetGlobalTweenAnim(MavrelTool::BUTTON_ID);
    // Keeps the finished tween idle instead of killing it, which is what lets the next press find
    // and restart it.
    press->autoKill = false;
    press->DOScale(first, {1, 1, 1}, {0.9f, 0.9f, 0.9f}, 0.1f);
    Step(3);
    press->DOScale(first, {0.9f, 0.9f, 0.9f}, {1, 1, 1}, 0.1f);  // registers the object
    const auto tween = press->tweener;
    Step(3);
    press->DOScale(second, {1, 1, 1}, {0.8f, 0.8f, 0.8f}, 0.1f);
    EXPECT_EQ(press->tweener, tween) << "one tween serves every press";
    // For DOScale the global object relinks: the tween stays the same and the transform it writes
    // to is exchanged.
    EXPECT_EQ(MavrelExtension::LinkedTransform(), second);
    Step(3);
    EXPECT_EQ(second->LocalScale(), (Vector3{0.8f, 0.8f, 0.8f}));
    EXPECT_EQ(first->LocalScale(), Vector3::One()) << "the first keeps the scale it reached";

    // Other operations of a global object reuse by id without relinking.
    auto global = MavrelTool::GetGlobalTweenAnim("g");
    global->DOMoveX(first, 0, 1, 0.1f);
    Step(3);
    global->DOMoveX(first, 0, 2, 0.1f);
    Step(3);
    global->DOMoveX(second, 5, 6, 0.1f);
    Step(3);
    EXPECT_EQ(first->Position().x, 6.0f) << "the found tween keeps animating its own target";
    EXPECT_EQ(second->Position().x, 0.0f);
}

TEST_F(TweenAnimTest, TheStartUpSetsTheLibraryUp) {
    // Shuts the library down first, so the settings read below come from the start-up steps and
    // not from earlier use.
    Tweens::Clear(true);
    InstallViewsIntoRoot();
    // The root from SetUp was created before the views were installed, so another one is created
    // to run the installed steps.
    GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    Step(3);
    EXPECT_TRUE(Tweens::IsInitialized());
    EXPECT_FALSE(Tweens::RecycleByDefault());
    EXPECT_TRUE(Tweens::SafeMode());
    EXPECT_EQ(Tweens::TweensCapacity(), 100);
    EXPECT_EQ(Tweens::SequencesCapacity(), 100);
}

// ---- Texts ---------------------------------------------------------------------

Engine::UI::CanvasText* MakeCanvasText(const char* name, const char* text,
                                       Engine::RectTransform* parent = nullptr) {
    // Without a parent the text stands alone and the typewriter counts visible characters. The
    // mask scene passes its holder here to get the masked variant.
    Engine::RectTransform* rt = Engine::RectTransform::CreateObject(name, parent);
    rt->SetSizeDelta({400, 100});
    auto* t = rt->gameObject()->AddComponent<Engine::UI::CanvasText>();
    t->SetText(text);
    return t;
}

TEST_F(TweenAnimTest, TheTypewriterOverTenCharactersShowsZeroToTen) {
    auto* text = MakeCanvasText("text", "abcdefghij");
    ASSERT_EQ(text->textInfo().characterCount, 10);
    auto anim = MavrelTool::GetTweenAnim();
    std::vector<int> shown, calls;
    std::vector<float> updates;
    Start();
    anim->DOTypewriteText(text, 0, 1, 2, Recorder(calls), [&](float v) {
        updates.push_back(v);
        shown.push_back(text->maxVisibleCharacters());
    });
    // A linear pace over 20 frames advances by 0.05 each, half a character of ten, so the count
    // can grow by at most one per frame. An eased tween could skip counts in its fast part.
    anim->SetTweenerEase(Engine::Tweening::Ease::Linear);
    Step(25);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 10);
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i], shown[i - 1]) << "at step " << i;
        EXPECT_LE(shown[i], shown[i - 1] + 1) << "at step " << i << ": every count is shown";
    }
    EXPECT_EQ(updates.back(), 1.0f) << "the update hears the tweened value";
    EXPECT_EQ(calls, (std::vector<int>{20}));
    EXPECT_EQ(text->textInfo().meshInfo[0].quadCount, 10);

    // Values outside 0..1 show none or all.
    struct Case {
        float value;
        int visible;
    };
    for (const Case c :
         {Case{-0.5f, 0}, Case{0, 0}, Case{0.35f, 3}, Case{0.99f, 9}, Case{1, 10}, Case{7, 10}}) {
        // The count is the value times the character count, rounded down: 0.35 of 10 gives 3 and
        // 0.99 gives 9. Values below 0 show none, and 7 is limited to all 10.
        MavrelExtension::OnTypewriteUpdate(text, c.value, nullptr);
        EXPECT_EQ(text->maxVisibleCharacters(), c.visible) << c.value;
    }
    anim->DOTypewriteText(text, -1, 2, 0.5f);
    Step(1);
    EXPECT_EQ(text->maxVisibleCharacters(), 0);
    Step(5);
    EXPECT_EQ(text->maxVisibleCharacters(), 10);
}

// A text under a holder that carries an image, a stencil mask and the TextMask effect aimed at
// that text. For this arrangement DOTypewriteText animates the rate of the effect instead of the
// number of visible characters. The pointers refer to scene objects and own nothing.
class TextMaskScene {
  public:
    TextMaskScene() {
        holder = Engine::RectTransform::CreateObject("holder");
        holder->SetSizeDelta({400, 100});
        image = holder->gameObject()->AddComponent<Engine::UI::Image>();
        mask = holder->gameObject()->AddComponent<Engine::UI::Mask>();
        reveal = holder->gameObject()->AddComponent<TextMask>();
        text = MakeCanvasText("text", "abcdefghij", holder);
        reveal->m_Target.Reset(text);
        // Starts with the three components off, so a test can see that the typewriter itself
        // switches them on.
        reveal->SetMaskEnable(false);
    }
    bool AllEnabled(bool e) const {
        return image->Enabled() == e && mask->Enabled() == e && reveal->Enabled() == e;
    }

    Engine::RectTransform* holder;
    Engine::UI::Image* image;
    Engine::UI::Mask* mask;
    TextMask* reveal;
    Engine::UI::CanvasText* text;
};

TEST_F(TweenAnimTest, TheMaskedTypewriterRunsTheMaskRateAndFinishesUnmasked) {
    TextMaskScene scene;
    auto anim = MavrelTool::GetTweenAnim();
    std::vector<int> calls;
    std::vector<float> rates;
    Start();
    anim->DOTypewriteText(scene.text, 0.2f, 0.8f, 0.5f, Recorder(calls),
                          [&](float) { rates.push_back(scene.reveal->m_Rate); });
    EXPECT_TRUE(scene.AllEnabled(true)) << "the image, the stencil mask and the effect";
    // The rate stands at 0 directly after the call, although the tween begins at 0.2; the from
    // value arrives with the first update.
    EXPECT_EQ(scene.reveal->m_Rate, 0.0f);
    EXPECT_EQ(scene.text->maxVisibleCharacters(), 10) << "every character shows at once";
    EXPECT_EQ(anim->tweener->HasTarget(), false) << "the masked typewriter has no target";
    Step(2);
    ASSERT_FALSE(rates.empty());
    EXPECT_GT(rates.back(), 0.2f);
    EXPECT_LT(rates.back(), 0.8f);
    Step(6);
    // The last update still sees the end value 0.8. Only afterwards does the completion set the
    // rate to 1 and switch the mask off.
    EXPECT_EQ(rates.back(), 0.8f);
    EXPECT_EQ(scene.reveal->m_Rate, 1.0f) << "the completion leaves the rate at 1";
    EXPECT_TRUE(scene.AllEnabled(false)) << "and the mask disabled";
    EXPECT_EQ(calls, (std::vector<int>{5}));
    // Carries the test past the timer of the 0.5 second tween, which must not deliver a second
    // time.
    Step(5);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TweenAnimTest, ATypewriterGuaranteeTimerThatFiresLeavesTheMaskAsItIs) {
    TextMaskScene scene;
    auto anim = MavrelTool::GetTweenAnim();
    std::vector<int> calls;
    Start();
    anim->DOTypewriteText(scene.text, 0, 1, 1, Recorder(calls));
    Step(3);
    // Remembered before the kill, since the timer only calls back and neither finishes the rate
    // nor unmasks the text.
    const float reached = scene.reveal->m_Rate;
    EXPECT_GT(reached, 0.0f);
    MavrelTool::DisposAllTween(false);  // the tween never completes
    Step(20);
    EXPECT_EQ(calls.size(), 1u) << "the timer calls back";
    EXPECT_GE(calls[0], 12);
    EXPECT_TRUE(scene.AllEnabled(true)) << "the mask stays enabled";
    EXPECT_EQ(scene.reveal->m_Rate, reached) << "at its last rate";
}

TEST_F(TweenAnimTest, AGlobalTypewriterMovesFromTextToText) {
    auto* first = MakeCanvasText("first", "abcdefghij");
    auto* second = MakeCanvasText("second", "0123456789");
    auto typist = MavrelTool::GetGlobalTweenAnim("typist");
    typist->DOTypewriteText(first, 0, 1, 0.3f);
    EXPECT_EQ(MavrelExtension::LinkedText(), first);
    EXPECT_EQ(typist->tweener->HasTarget(), false);
    Step(4);
    typist->DOTypewriteText(first, 0, 1, 0.3f);  // registers the object
    const auto tween = typist->tweener;
    Step(4);
    EXPECT_EQ(first->maxVisibleCharacters(), 10);
    typist->DOTypewriteText(second, 0, 1, 1);
    EXPECT_EQ(typist->tweener, tween);
    EXPECT_EQ(MavrelExtension::LinkedText(), second);
    // About half of the 1 second typing, so some but not all characters of the second text are
    // visible while the first keeps its 10.
    Step(5);
    EXPECT_GT(second->maxVisibleCharacters(), 0);
    EXPECT_LT(second->maxVisibleCharacters(), 10);
    EXPECT_EQ(first->maxVisibleCharacters(), 10) << "the first keeps what it showed";
}

TEST_F(TweenAnimTest, TextsRecolourFadeAndReveal) {
    using Engine::Color;
    auto* plain =
        Engine::RectTransform::CreateObject("plain")->gameObject()->AddComponent<Engine::UI::Text>();
    auto* rich = MakeCanvasText("rich", "rich");
    auto* world = GameObject::Create("world")->AddComponent<Engine::WorldText>();
    const Color tint{0.2f, 0.4f, 0.6f, 1};
    std::vector<int> calls;
    Start();
    // The three text types share one recorder, so a count of 3 stands for one delivery from each
    // tween.
    MavrelTool::GetTweenAnim()->DoClorText(plain, Color::White(), tint, 0.5f, Recorder(calls));
    MavrelTool::GetTweenAnim()->DoClorLettrane(rich, Color::Black(), tint, 0.5f, Recorder(calls));
    MavrelTool::GetTweenAnim()->DoClorLettrix(world, Color::Black(), tint, 0.5f, Recorder(calls));
    Step(6);
    EXPECT_EQ(plain->color(), tint);
    EXPECT_EQ(rich->color(), tint);
    EXPECT_EQ(world->color(), tint);
    EXPECT_EQ(calls.size(), 3u);

    MavrelTool::GetTweenAnim()->DOFadeText(plain, 1, 0.25f, 0.5f);
    MavrelTool::GetTweenAnim()->DOFadeLettrane(rich, 0, 0.5f, 0.5f);
    MavrelTool::GetTweenAnim()->DOFadeLettrix(world, 1, 0, 0.5f);
    Step(2);
    EXPECT_GT(rich->color().a, 0.0f);
    EXPECT_LT(rich->color().a, 0.5f) << "the fade starts from its from value";
    Step(4);
    EXPECT_EQ(plain->color(), (Color{0.2f, 0.4f, 0.6f, 0.25f})) << "the colour channels stay";
    EXPECT_EQ(rich->color(), (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_EQ(world->color(), (Color{0.2f, 0.4f, 0.6f, 0}));

    // The reveal types the end text over the duration, tags kept whole.
    plain->SetText("old");
    auto typing = MavrelTool::GetTweenAnim();
    typing->DOText(plain, "", "<b>Hello</b>", 1, true);
    typing->SetTweenerEase(Engine::Tweening::Ease::Linear);
    Step(5);
    // About halfway through, the opening tag is already there in full while the whole string is
    // still shorter than the end text.
    EXPECT_EQ(plain->text().rfind("<b>", 0), 0u) << plain->text();
    EXPECT_LT(plain->text().size(), std::string("<b>Hello</b>").size());
    Step(6);
    EXPECT_EQ(plain->text(), "<b>Hello</b>");
}

}  // namespace
