/*
 * Drives a scroll view through direct handler calls, queued pointer events, set velocities and
 * scrollbars, and checks where its content ends up. The fixture builds a 500 × 500 view and fixes
 * the frame length, and Y() reads the result: 0 has the tops aligned, larger values lift the
 * content, and content height minus 500 aligns the bottoms. Handlers and scrollbar values move the
 * content at once, while springs, flings and change events need a Step. Tests must call Build
 * before they use the fixture's pointers. The last test checks the damping function alone, with no
 * view.
 */
#include <cmath>
#include <limits>

#include "UiFixture.h"
#include "platform/math/Mathf.h"
#include "platform/time/ClockState.h"
#include "platform/ui/ScrollRect.h"

namespace TesselTest {
namespace {

using Engine::Vector2;
using Engine::UI::ScrollRect;
using Pointer = Engine::EventSystems::PointerEventData;

class ScrollRectTest : public UiFixture {
  protected:
    // A 500 × 500 view in the middle of the canvas with a content `height`
    // high, its top on the view's top.
    void Build(float height, float width = 500) {
        Engine::Canvas* canvas = MakeCanvas();
        Engine::RectTransform* view = Engine::RectTransform::CreateObject("Scroll", canvas->transform());
        view->SetSizeDelta({500, 500});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        content = Engine::RectTransform::CreateObject("Content", view);
        // Anchors and pivot all sit at the top centre, so an anchored y of 0 puts the tops
        // together and positive values move the content up. With a height of 1000 the scroll range
        // is therefore 0 to 500, and the numbers in the tests rely on that.
        content->SetAnchorMin({0.5f, 1});
        content->SetAnchorMax({0.5f, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({width, height});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(content);
        // A fixed frame length makes decay and spring distances repeatable; the fling test below
        // counts exact frames and would fail with a varying step.
        clock().SetStep(1.0 / 60);
        // One frame passes before the test begins, so what it measures starts from a view that has
        // already run its first update.
        Step();
    }
    // Only fills in the event data. Nothing happens until a test hands it to one of the scroll's
    // handlers, and the same object can be moved on and passed again.
    Pointer Press(float x, float y, Pointer::InputButton button = Pointer::InputButton::Left) {
        Pointer data;
        data.position = {x, y};
        data.button = button;
        return data;
    }
    float Y() const { return content->anchoredPosition().y; }

    // Both are null until Build runs, and they follow the newest view when a test builds more than
    // once.
    ScrollRect* scroll = nullptr;
    Engine::RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, ANewScrollRectHasTheStandardDefaults) {
    Build(1000);
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Elastic);
    EXPECT_FLOAT_EQ(scroll->elasticity, 0.1f);
    EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.135f);
    EXPECT_FLOAT_EQ(scroll->scrollSensitivity, 1.0f);
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_TRUE(scroll->vertical);
    EXPECT_TRUE(scroll->inertia);
    EXPECT_EQ(scroll->velocity(), (Vector2{0, 0}));
    EXPECT_EQ(scroll->verticalScrollbarVisibility, ScrollRect::ScrollbarVisibility::Permanent);
    // A layout element without an opinion.
    EXPECT_EQ(scroll->minWidth(), -1);
    EXPECT_EQ(scroll->flexibleHeight(), -1);
    EXPECT_EQ(scroll->layoutPriority(), -1);
}

TEST_F(ScrollRectTest, NormalizedPositionReadsTheEdgesAndShortContentOnlyZeroOrOne) {
    Build(1000);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    // The value counts from the bottom, 1 at the top of the range and 0 at its end: with 500 to
    // scroll, y = 250 reads 1 - 250 / 500 = 0.5.
    content->SetAnchoredPosition({0, 500});  // bottoms aligned
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-5);
    content->SetAnchoredPosition({0, 250});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-5);
    // Assigning moves the content so that the value reads back.
    scroll->SetVerticalNormalizedPosition(0.25f);
    // The inverse of the reading above: 500 × (1 - 0.25) = 375.
    EXPECT_NEAR(Y(), 375, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-5);

    // At 400 the content is shorter than the view and has no range to divide by, so the value can
    // only say on which side it lies.
    content->SetSizeDelta({500, 400});
    for (float y : {-300.f, -100.f, -0.5f, 0.f, 37.f, 100.f, 300.f}) {
        content->SetAnchoredPosition({0, y});
        const float v = scroll->verticalNormalizedPosition();
        EXPECT_TRUE(v == 0.0f || v == 1.0f) << "at " << y << " reads " << v;
    }
    // There is no position that reads back as 0.5 here; the rule is only that the assignment
    // leaves a real number behind.
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FALSE(std::isnan(Y()));
}

TEST_F(ScrollRectTest, AnElasticDragBeyondTheTopStretchesByTheRubberBandThenSpringsBack) {
    Build(1000);
    // The further the pull, the less of it shows: 100 units beyond the edge of a 500 view appear
    // as about 49.55. The drag below must give the same figure with a minus sign.
    EXPECT_NEAR(ScrollRect::RubberDelta(100, 500), 49.55f, 0.005f);
    // What counts for the drag is the distance from this first position, because the handlers
    // remember where the press began.
    Pointer data = Press(540, 960);
    scroll->OnInitializePotentialDrag(data);
    scroll->OnBeginDrag(data);
    EXPECT_TRUE(scroll->dragging());
    data.position = {540, 860};  // pulls the content 100 down, beyond its top
    scroll->OnDrag(data);
    EXPECT_NEAR(Y(), -49.55f, 0.01f);

    // The secondary button's end leaves the drag going.
    Pointer other = Press(540, 860, Pointer::InputButton::Right);
    scroll->OnEndDrag(other);
    EXPECT_TRUE(scroll->dragging());
    scroll->OnEndDrag(data);
    EXPECT_FALSE(scroll->dragging());

    int frames = 0;
    // The cap of 120 frames, two seconds, keeps a spring that never arrives from hanging the test.
    while (std::fabs(Y()) > 0.01f && frames < 120) {
        Step();
        ++frames;
    }
    EXPECT_LT(frames, 120) << "still " << Y() << " beyond the top";
    // Once the content has arrived, the spring's remaining speed must be exactly zero, or inertia
    // would carry it on.
    EXPECT_EQ(scroll->velocity(), (Vector2{0, 0}));
}

TEST_F(ScrollRectTest, AFlingDeceleratesByTheRateAndStopsBelowOneUnitPerSecond) {
    Build(2000);
    const float start = Y();
    // Speed falls to 0.135 of itself per second, that is 1000 × 0.135^(n/60) after n frames. This
    // drops below 1 at n = 207, so 206 frames move the content. The speed is lowered before each
    // move, which makes the total about 490.59. The range of 1500 is long enough that no edge
    // interferes.
    scroll->SetVelocity({0, 1000});
    int lastMoving = 0;
    int moves = 0;
    int zeroFrom = 0;
    for (int frame = 1; frame <= 260; ++frame) {
        const float before = Y();
        Step();
        if (Y() != before) {
            lastMoving = frame;
            ++moves;
        }
        // Keeps the first frame with zero speed; 0 stands for not seen yet, which works because
        // frames count from 1.
        if (zeroFrom == 0 && scroll->velocity().y == 0)
            zeroFrom = frame;
    }
    EXPECT_EQ(lastMoving, 206);
    EXPECT_EQ(moves, 206);  // every frame from the first
    EXPECT_EQ(zeroFrom, 207);
    EXPECT_NEAR(Y() - start, 490.59f, 0.01f);

    // StopMovement during a fling stops it at once.
    scroll->SetVelocity({0, 1000});
    Step(3);
    scroll->StopMovement();
    EXPECT_EQ(scroll->velocity(), (Vector2{0, 0}));
    const float stopped = Y();
    Step();
    // Compared exactly, since a stopped view must not write even a slightly different position.
    EXPECT_EQ(Y(), stopped);
}

TEST_F(ScrollRectTest, ScriptSetElasticityAndRatesKeepPositionAndVelocityFinite) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values a script might assign: a smoothing time of zero or less, or one that isn't a number,
    // and rates that make a fractional power undefined (-1) or let speed grow (50 gives about 1.07
    // times per frame).
    struct Case {
        float elasticity, rate;
    } cases[] = {{0, -1}, {-5, 0.135f}, {nan, nan}, {inf, inf}, {0.1f, 50}, {0, 0}};
    for (const Case& c : cases) {
        Build(1000);
        scroll->elasticity = c.elasticity;
        scroll->decelerationRate = c.rate;
        content->SetAnchoredPosition({30, -80});  // beyond the top and the side
        // The speed points further out on both axes, so spring and inertia formulas both get to
        // work on the odd values.
        scroll->SetVelocity({700, -900});
        // Ninety frames give a growing error time to show; the first bad one ends the test and
        // names its case.
        for (int i = 0; i < 90; ++i) {
            Step();
            ASSERT_TRUE(std::isfinite(Y()) && std::isfinite(content->anchoredPosition().x))
                << "elasticity " << c.elasticity << " rate " << c.rate;
            ASSERT_TRUE(std::isfinite(scroll->velocity().x) && std::isfinite(scroll->velocity().y));
        }
    }
}

TEST_F(ScrollRectTest, ValueChangedFiresOnlyWhenTheContentOrTheBoundsMove) {
    Build(1000);
    int calls = 0;
    Vector2 last;
    // The listener is added after Build has run a frame, so the initial set-up can't count as a
    // call.
    scroll->onValueChanged().AddListener([&](Vector2 v) {
        ++calls;
        last = v;
    });
    Step(3);
    EXPECT_EQ(calls, 0);
    content->SetAnchoredPosition({0, 250});
    // The new position is noticed in the frame step and reported once, with the normalized value 1
    // - 250 / 500. The two frames after it must stay silent.
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(last.y, 0.5f, 1e-5);
    Step(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(ScrollRectTest, ClampedContentStaysInsideAndWheelScrollsMoveIt) {
    Build(1000);
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Pointer data = Press(540, 960);
    scroll->OnBeginDrag(data);
    data.position = {540, 700};  // 260 down: beyond the top
    scroll->OnDrag(data);
    // Unlike the elastic mode, clamping shows none of the 260 pulled beyond the top.
    EXPECT_NEAR(Y(), 0, 1e-3);
    scroll->OnEndDrag(data);

    Pointer wheel;
    // A negative wheel delta moves the content up, one unit per unit at the default sensitivity of
    // 1. The second turn would reach 4040 and is held at 500.
    wheel.scrollDelta = {0, -40};
    scroll->OnScroll(wheel);
    EXPECT_NEAR(Y(), 40, 1e-3);
    wheel.scrollDelta = {0, -4000};
    scroll->OnScroll(wheel);
    EXPECT_NEAR(Y(), 500, 1e-3);  // bottoms aligned
}

TEST_F(ScrollRectTest, InjectedDragsMoveTheContentAndAReleaseFlingsIt) {
    Build(2000);
    scroll->gameObject()->AddComponent<Engine::UI::Image>();  // what the pointer hits
    auto* events = MakeEventSystem();
    // The secondary button drags nothing.
    events->PointerDown(1, {540, 900}, Pointer::InputButton::Right);
    Step();
    for (float y : {940.f, 980.f, 1020.f}) {
        events->PointerMove(1, {540, y});
        Step();
    }
    events->PointerUp(1, {540, 1020});
    Step();
    EXPECT_EQ(Y(), 0);
    // Moves and the release queued in one frame keep the pressing button too.
    events->PointerDown(1, {540, 900}, Pointer::InputButton::Right);
    events->PointerMove(1, {540, 940});
    events->PointerMove(1, {540, 1040});
    Step();
    EXPECT_FALSE(scroll->dragging());
    EXPECT_EQ(events->GetPointerData(1)->button, Pointer::InputButton::Right);
    events->PointerUp(1, {540, 1040});
    Step();
    EXPECT_EQ(Y(), 0);
    EXPECT_EQ(events->GetPointerData(1)->button, Pointer::InputButton::Right);

    // No button is named, which means the primary one. The same movement that did nothing above
    // must now drag.
    events->PointerDown(0, {540, 900});
    Step();
    // The pointer rises 160 in all, and the first 40 must already be enough to start the drag.
    for (float y : {940.f, 980.f, 1020.f, 1060.f}) {
        events->PointerMove(0, {540, y});
        Step();
        EXPECT_TRUE(scroll->dragging());
    }
    const float dragged = Y();
    EXPECT_GT(dragged, 100);
    // Inertia after the release lives on the speed measured while dragging, so it has to be there
    // before the pointer goes up.
    EXPECT_GT(scroll->velocity().y, 0);
    events->PointerUp(0, {540, 1060});
    Step();
    EXPECT_FALSE(scroll->dragging());
    EXPECT_GT(Y(), dragged);  // still going
    const float after = Y();
    Step();
    EXPECT_GT(Y(), after);
}

TEST_F(ScrollRectTest, AWheelThatIsNotANumberMovesNothing) {
    Build(1000);
    // At 100 the content is well inside its range of 0 to 500, so neither a spring nor clamping
    // can hide or cause a movement.
    content->SetAnchoredPosition({0, 100});
    const float inf = std::numeric_limits<float>::infinity();
    for (Vector2 delta :
         {Vector2{0, std::nanf("")}, Vector2{std::nanf(""), 0}, Vector2{0, inf}, Vector2{-inf, 0}}) {
        Pointer wheel;
        wheel.scrollDelta = delta;
        scroll->OnScroll(wheel);
        EXPECT_EQ(Y(), 100) << delta.x << ", " << delta.y;
        EXPECT_EQ(scroll->velocity(), (Vector2{0, 0}));
    }
    // A bad value stored somewhere without moving the content would come out in later frames. The
    // ordinary wheel turn after them shows the view still works: 100 + 40 = 140.
    Step(60);
    EXPECT_TRUE(std::isfinite(Y()));
    Pointer wheel;
    wheel.scrollDelta = {0, -40};
    scroll->OnScroll(wheel);
    EXPECT_NEAR(Y(), 140, 1e-3);
}

TEST_F(ScrollRectTest, AWheelScrollSlowsTheSpringBackForItsFrame) {
    Build(1000);
    content->SetAnchoredPosition({0, -50});  // 50 beyond the top
    Step();
    const float plain = Y() + 50;  // moved back in one frame
    content->SetAnchoredPosition({0, -50});
    // The first measurement leaves spring speed behind. Without clearing it, the second would
    // start faster and the two distances could not be compared.
    scroll->StopMovement();
    Pointer wheel;  // a wheel event that moves nothing still marks the scroll
    scroll->OnScroll(wheel);
    Step();
    const float wheeled = Y() + 50;
    EXPECT_GT(plain, 0);
    EXPECT_GT(wheeled, 0);
    EXPECT_LT(wheeled, plain);
}

TEST_F(ScrollRectTest, ScrollbarsFollowTheContentAndMoveIt) {
    Build(1000);
    // Makes a bar whose value 1 is at the top, which matches the direction of the view's
    // normalized position.
    auto makeBar = [&](const char* name) {
        Engine::RectTransform* rt = Engine::RectTransform::CreateObject(name, scroll->transform());
        rt->SetSizeDelta({20, 500});
        auto* bar = rt->gameObject()->AddComponent<Engine::UI::Scrollbar>();
        bar->SetDirection(Engine::UI::Scrollbar::Direction::BottomToTop);
        return bar;
    };
    Engine::UI::Scrollbar* bar = makeBar("Bar");
    scroll->SetVerticalScrollbar(bar);
    Step();
    // The handle's share is the visible part of the content, 500 of 1000.
    EXPECT_FLOAT_EQ(bar->size(), 0.5f);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    content->SetAnchoredPosition({0, 500});
    Step();
    EXPECT_NEAR(bar->value(), 0.0f, 1e-5);
    // Moving the bar moves the content within the call, with no frame in between: half of the
    // range of 500 is 250.
    bar->SetValue(0.5f);
    EXPECT_NEAR(Y(), 250, 1e-3);

    // A new bar takes over; the old one no longer moves the content.
    Engine::UI::Scrollbar* other = makeBar("Other");
    scroll->SetVerticalScrollbar(other);
    // The replaced bar must have lost its hold on the view; otherwise this would send the content
    // back to the top.
    bar->SetValue(1.0f);
    EXPECT_NEAR(Y(), 250, 1e-3);
    other->SetValue(1.0f);
    EXPECT_NEAR(Y(), 0, 1e-3);

    // A copy of the view (which has no bars) going does not unhook the original.
    Engine::GameObject* copy = Engine::Object::Instantiate(scroll->gameObject());
    EXPECT_EQ(copy->GetComponent<ScrollRect>()->verticalScrollbar(), nullptr);
    Engine::Object::DestroyImmediate(copy);
    // The original's link to its bar has to survive the destruction of the copy, so 0.5 must again
    // give 250.
    other->SetValue(0.5f);
    EXPECT_NEAR(Y(), 250, 1e-3);
    other->SetValue(1.0f);

    // Visibility: Permanent shows it always, AutoHide only while the content is longer.
    content->SetSizeDelta({500, 400});
    Step();
    EXPECT_TRUE(other->gameObject()->ActiveSelf());
    scroll->verticalScrollbarVisibility = ScrollRect::ScrollbarVisibility::AutoHide;
    Step();
    EXPECT_FALSE(other->gameObject()->ActiveSelf());
    content->SetSizeDelta({500, 1000});
    Step();
    EXPECT_TRUE(other->gameObject()->ActiveSelf());
}

TEST_F(ScrollRectTest, AnExpandingBarShrinksTheViewportOnlyWhileNeeded) {
    Build(1000);
    Engine::RectTransform* viewport = Engine::RectTransform::CreateObject("Viewport", scroll->transform());
    // Once stretched, the viewport's size delta is its difference from the parent's size. The
    // check for -25 below therefore means 20 for the bar plus 5 spacing, a viewport 475 wide.
    viewport->Stretch();
    // The content keeps its local values under the new parent, and its position is set again so
    // that it starts at the top of the viewport.
    content->SetParent(viewport, false);
    content->SetAnchoredPosition({0, 0});
    scroll->SetViewport(viewport);
    Engine::RectTransform* barRect = Engine::RectTransform::CreateObject("Bar", scroll->transform());
    barRect->SetSizeDelta({20, 500});
    auto* bar = barRect->gameObject()->AddComponent<Engine::UI::Scrollbar>();
    scroll->verticalScrollbarVisibility = ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport;
    scroll->verticalScrollbarSpacing = 5;
    scroll->SetVerticalScrollbar(bar);
    Step();
    EXPECT_FLOAT_EQ(viewport->sizeDelta().x, -25);
    EXPECT_TRUE(bar->gameObject()->ActiveSelf());

    content->SetSizeDelta({500, 400});
    // The viewport's width is worked out as part of a layout, so the view is marked and the
    // following frames do the rebuild with the shorter content.
    Engine::UI::LayoutRebuilder::MarkLayoutForRebuild(
        dynamic_cast<Engine::RectTransform*>(scroll->transform()));
    Step(2);
    EXPECT_FLOAT_EQ(viewport->sizeDelta().x, 0);
    EXPECT_FALSE(bar->gameObject()->ActiveSelf());
}

// Runs its frame step on demand, with whatever step the clock facts hold.
class SteppedScrollRect : public ScrollRect {
  public:
    void Frame() { LateUpdate(); }
};

TEST_F(ScrollRectTest, AFrameOfZeroLengthKeepsEverythingFinite) {
    Build(1000);
    // The content's grandparent is the canvas, so the second view becomes a sibling of the first.
    auto* view = Engine::RectTransform::CreateObject("Zero", content->Parent()->Parent());
    view->SetSizeDelta({500, 500});
    auto* zero = view->gameObject()->AddComponent<SteppedScrollRect>();
    Engine::RectTransform* inner = Engine::RectTransform::CreateObject("Inner", view);
    inner->SetSizeDelta({500, 1000});
    zero->SetContent(inner);
    Step();
    // Set after the last Step; from here on the test calls Frame directly so that the zero is what
    // the scroll reads.
    Engine::ClockState::Get().unscaledDeltaTime = 0;
    Pointer data = Press(540, 960);
    zero->OnBeginDrag(data);
    data.position = {540, 900};
    zero->OnDrag(data);
    zero->Frame();  // dragging: no drag speed from a zero step
    EXPECT_TRUE(std::isfinite(zero->velocity().y));
    zero->OnEndDrag(data);
    // After the drag has ended, this sends the next frame down the spring branch instead of the
    // dragging one.
    inner->SetAnchoredPosition({0, -400});  // beyond the top: the spring-back divides by nothing either
    zero->Frame();
    EXPECT_TRUE(std::isfinite(zero->velocity().y));
    EXPECT_TRUE(std::isfinite(inner->anchoredPosition().y));
}

TEST(SmoothDampTest, ArrivesWithoutOvershootAndStaysFiniteForAnyTimeOrStep) {
    float v = 0;
    float x = 0;
    // The speed is passed by reference and carries over between calls. 120 steps make two seconds,
    // twenty times the smoothing time of 0.1, which leaves ample time to arrive.
    for (int i = 0; i < 120; ++i)
        x = Engine::Mathf::SmoothDamp(x, 100, v, 0.1f, Engine::Mathf::kInfinity, 1.0f / 60);
    EXPECT_NEAR(x, 100, 1e-3);
    EXPECT_LE(x, 100);

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float time : {0.f, -1.f, nan, 1e-9f, inf}) {
        for (float dt : {0.f, 1.0f / 60, 1.f, -1.f}) {
            float speed = 5;
            const float out = Engine::Mathf::SmoothDamp(10, 20, speed, time, inf, dt);
            EXPECT_TRUE(std::isfinite(out) && std::isfinite(speed)) << "time " << time << " dt " << dt;
            // A step of zero or less means no time has passed, so value and speed must come back
            // exactly as they went in.
            if (dt <= 0) {
                EXPECT_EQ(out, 10);
                EXPECT_EQ(speed, 5);
            }
        }
    }
}

}  // namespace
}  // namespace TesselTest
