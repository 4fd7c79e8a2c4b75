#include <cmath>

#include "ListFixture.h"
#include "widgets/lists/loop/QuillmereRect.h"

namespace TesselTest {
namespace {

using Engine::Vector2;
using Quillmere::NestedQuillmereRect;
using Quillmere::QuillmereRect;

class QuillmereRectTest : public ListFixture {
  protected:
    // A view `w` × `h` in the screen's middle holding a content `cw` × `ch`
    // whose top (left) lies on the view's top (left).
    template <typename R = QuillmereRect>
    R* MakeRect(Engine::Transform* parent, float w, float h, float cw, float ch,
                Engine::RectTransform** contentOut = nullptr) {
        Engine::RectTransform* v = Engine::RectTransform::CreateObject("View", parent);
        v->SetSizeDelta({w, h});
        auto* rect = v->gameObject()->AddComponent<R>();
        Engine::RectTransform* c = Engine::RectTransform::CreateObject("Content", v);
        c->SetAnchorMin({0, 1});
        c->SetAnchorMax({0, 1});
        c->SetPivot({0, 1});
        c->SetSizeDelta({cw, ch});
        rect->SetContent(c);
        if (contentOut)
            *contentOut = c;
        return rect;
    }
    QuillmereRect* Build(float viewHeight, float contentHeight) {
        scroll = MakeRect(canvas->transform(), 500, viewHeight, 500, contentHeight, &content);
        scroll->horizontal = false;
        Step();
        return scroll;
    }
    float Y() const { return content->anchoredPosition().y; }

    QuillmereRect* scroll = nullptr;
};

TEST_F(QuillmereRectTest, DefaultsDifferFromTheEngineViewWhereThePackageSaysSo) {
    Build(500, 1000);
    EXPECT_TRUE(scroll->enableDrag);
    EXPECT_FLOAT_EQ(scroll->elasticRange, 100);
    EXPECT_FLOAT_EQ(scroll->accelerationSensitivity, 30);
    EXPECT_FLOAT_EQ(scroll->decelerationSensitivity, 30);
    EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.1f);
    EXPECT_FLOAT_EQ(scroll->velocityThreshold, 30);
    EXPECT_EQ(scroll->movementType, Engine::UI::ScrollRect::MovementType::Elastic);
    EXPECT_EQ(scroll->prevVelocity(), (Vector2{0, 0}));
}

TEST_F(QuillmereRectTest, AnElasticDragHoldsOnceTheContentLiesElasticRangeBeyondTheEdge) {
    Build(500, 1000);
    Pointer e = Press();
    scroll->OnInitializePotentialDrag(e);
    scroll->OnBeginDrag(e);
    float deepest = 0;
    float at200 = 0;
    for (int pulled = 5; pulled <= 300; pulled += 5) {
        Move(e, 0, -5);  // the finger moves down: the content is pulled past its top
        scroll->OnDrag(e);
        deepest = std::max(deepest, -Y());
        if (pulled == 200)
            at200 = -Y();
    }
    // Still on the rubber band at 200 (its length for 200 in a 500 view)...
    EXPECT_NEAR(at200, Engine::UI::ScrollRect::RubberDelta(200, 500), 0.01f);
    // ...held from about 227 on: never more than 100 beyond, stopped just under it.
    EXPECT_LE(deepest, 100.0f);
    EXPECT_GT(-Y(), 96.0f);
    const float held = Y();
    Move(e, 0, -50);
    scroll->OnDrag(e);
    EXPECT_FLOAT_EQ(Y(), held);
    // Back towards the edge the content follows again.
    Move(e, 0, 150);
    scroll->OnDrag(e);
    EXPECT_GT(Y(), held + 1);
}

TEST_F(QuillmereRectTest, AFlickDecaysByTheRatePerSecondAndStopsUnderTheThreshold) {
    Build(500, 20000);
    const float start = Y();
    scroll->SetVelocity({0, 1000});
    int zeroFrom = 0;
    float afterOneSecond = 0;
    float lastSpeed = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        Step();
        const float v = scroll->velocity().y;
        if (frame == 60)
            afterOneSecond = v;
        if (v == 0 && zeroFrom == 0)
            zeroFrom = frame;
        if (v != 0)
            lastSpeed = v;
    }
    EXPECT_NEAR(afterOneSecond, 100.0f, 0.5f);
    // 1000 · 0.1^t falls under 30 at t = 1.52 s, frame 92.
    EXPECT_EQ(zeroFrom, 92);
    EXPECT_GE(lastSpeed, 30.0f);
    // Travel by the mean of each frame's speeds: ∫ 1000 · 0.1^t dt up to the stop.
    EXPECT_NEAR(Y() - start, 1000 / std::log(10.0f) * (1 - std::pow(0.1f, 92 / 60.0f)), 0.5f);
}

TEST_F(QuillmereRectTest, DragSpeedAcceleratesTowardsVPlusWAndSettlesTowardsW) {
    Build(500, 1000);
    Pointer e = Press();
    scroll->OnBeginDrag(e);
    const float expected[] = {300, 450, 525};  // w = 600: v + w·0.5, then towards w by 0.5
    for (float v : expected) {
        Move(e, 0, 10);
        scroll->OnDrag(e);
        Step();
        EXPECT_NEAR(scroll->velocity().y, v, 0.01f);
    }
    EXPECT_NEAR(scroll->prevVelocity().y, 600, 0.01f);
    scroll->OnEndDrag(e);
    scroll->OnBeginDrag(e);  // a new drag forgets the last drag speed
    EXPECT_EQ(scroll->prevVelocity(), (Vector2{0, 0}));
}

TEST_F(QuillmereRectTest, RelativePositionGrowsPastTheEdgesAlsoForContentThatFits) {
    Build(600, 400);
    EXPECT_FLOAT_EQ(scroll->verticalRelativeNormalizedPosition(), 0);
    content->SetAnchoredPosition({0, -60});  // pulled down past the top
    EXPECT_NEAR(scroll->verticalRelativeNormalizedPosition(), 1.1f, 1e-5);
    content->SetAnchoredPosition({0, 60});  // pulled up past the bottom
    EXPECT_NEAR(scroll->verticalRelativeNormalizedPosition(), -0.1f, 1e-5);

    // Longer content: the engine's position, which also leaves 0..1 past an edge.
    content->SetSizeDelta({500, 1200});
    content->SetAnchoredPosition({0, 300});
    EXPECT_NEAR(scroll->verticalRelativeNormalizedPosition(), 0.5f, 1e-5);
    EXPECT_NEAR(scroll->verticalRelativeNormalizedPosition(), scroll->verticalNormalizedPosition(), 1e-6);
    content->SetAnchoredPosition({0, -60});
    EXPECT_NEAR(scroll->verticalRelativeNormalizedPosition(), 1.1f, 1e-5);
}

TEST_F(QuillmereRectTest, WithoutEnableDragNeitherDragsNorWheelsMoveAndNothingOverflows) {
    Build(500, 1000);
    scroll->enableDrag = false;
    Pointer e = Press();
    scroll->OnBeginDrag(e);
    EXPECT_FALSE(scroll->dragging());
    Move(e, 0, 80);
    scroll->OnDrag(e);
    e.scrollDelta = {0, -40};
    scroll->OnScroll(e);
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_EQ(scroll->CalculateOverflow(e), (Vector2{0, 0}));

    scroll->enableDrag = true;
    EXPECT_EQ(scroll->CalculateOverflow(e), (Vector2{0, 0}));  // it can move up by 80
    // A drag of less than a unit, or of another button, overflows by the delta / not at all.
    Pointer tiny = Press();
    Move(tiny, 0, 0.5f);
    EXPECT_EQ(scroll->CalculateOverflow(tiny), (Vector2{0, 0.5f}));
    tiny.button = Pointer::InputButton::Right;
    EXPECT_EQ(scroll->CalculateOverflow(tiny), (Vector2{0, 0}));
}

TEST_F(QuillmereRectTest, ANestedListHandsMostlyVerticalDragsToTheOuterRect) {
    Engine::RectTransform* outerContent = nullptr;
    QuillmereRect* outer = MakeRect(canvas->transform(), 500, 500, 500, 1500, &outerContent);
    outer->horizontal = false;
    Engine::RectTransform* innerContent = nullptr;
    auto* inner = MakeRect<NestedQuillmereRect>(outerContent, 500, 200, 1500, 200, &innerContent);
    auto* innerView = dynamic_cast<Engine::RectTransform*>(inner->transform());
    innerView->SetAnchorMin({0.5f, 1});
    innerView->SetAnchorMax({0.5f, 1});
    innerView->SetPivot({0.5f, 1});
    innerView->SetAnchoredPosition({0, -150});
    inner->vertical = false;
    Step();

    struct Case {
        float dx, dy;
        bool toOuter;
    };
    for (const Case& c : {Case{2, 10, true}, Case{10, 2, false}, Case{5, 5, false}}) {
        Pointer e = Press(540, 960);
        Move(e, c.dx, c.dy);
        inner->OnInitializePotentialDrag(e);
        inner->OnBeginDrag(e);
        EXPECT_EQ(inner->capturing(), c.toOuter ? outer : nullptr) << c.dx << ", " << c.dy;
        EXPECT_EQ(outer->dragging(), c.toOuter);
        EXPECT_EQ(inner->dragging(), !c.toOuter);
        const Vector2 outerBefore = outerContent->anchoredPosition();
        const Vector2 innerBefore = innerContent->anchoredPosition();
        Move(e, -c.dx * 4, c.dy * 4);
        inner->OnDrag(e);
        EXPECT_EQ(outerContent->anchoredPosition() != outerBefore, c.toOuter);
        EXPECT_EQ(innerContent->anchoredPosition() != innerBefore, !c.toOuter);
        inner->OnEndDrag(e);
        EXPECT_FALSE(outer->dragging());
        EXPECT_FALSE(inner->dragging());
        outerContent->SetAnchoredPosition({0, 0});
        innerContent->SetAnchoredPosition({0, 0});
        Step();
    }
}

}  // namespace
}  // namespace TesselTest
