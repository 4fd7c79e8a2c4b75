// Views on the screen: after a Trans the new view is drawn and the parked one
// is not; injected clicks reach the shown view's button, none while the view
// canvases' input is off, and again once it is back on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ViewsFixture.h"
#include "platform/ui/Selectable.h"
#include "support/ScreenCapture.h"

namespace {

using namespace TesselFrameWork;

// These tests check navigation from the outside, by the pixels of a captured frame and by counted
// button clicks. Both use a view Left and a view Right that cover opposite halves of the screen,
// so one sample point in each half tells which view is shown. SetUp fixes the resolution because
// every coordinate is written for 1080 by 1920. A capture or a click has to follow Settle, when
// the change is over and the old view parked.
class ViewPixelsTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        ViewsFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
    }

    std::vector<Engine::Color32> CaptureNextFrame() {
        return TesselTest::CaptureNextFrame([this] { Step(); });
    }
    static Engine::Color32 At(const std::vector<Engine::Color32>& pixels, int x, int y) {
        return TesselTest::ScreenPixel(pixels, x, y);
    }
    static bool Near(Engine::Color32 got, int r, int g, int b) {
        // Allows for rounding in the drawing: an expected 26 accepts 23 to 29. The differences are
        // computed as int, so a darker pixel gives a negative number and does not wrap.
        return std::abs(got.r - r) <= 3 && std::abs(got.g - g) <= 3 && std::abs(got.b - b) <= 3;
    }
    // Counts the clicks of the button of `state`'s view.
    void CountClicks(const char* state, int& count) {
        auto viewState =
            std::dynamic_pointer_cast<ViewState>(FSM::Application()->GetNodeState("Entry")->GetState(state));
        ASSERT_TRUE(viewState && viewState->View());
        Engine::Transform* button = viewState->View()->transform()->Find("Panel/Button");
        ASSERT_NE(button, nullptr);
        // The listener keeps a reference to the caller's counter, which must outlive every later
        // click on this button.
        button->gameObject()->GetComponent<Engine::UI::Button>()->onClick.AddListener([&count] { ++count; });
    }
    void ClickAt(float x, float y) {
        auto* events = Engine::EventSystems::EventSystem::current();
        ASSERT_NE(events, nullptr);
        // Press and release at the same point make one click; the Step after them lets a frame
        // pass before the counter is read.
        events->PointerDown(0, {x, y});
        events->PointerUp(0, {x, y});
        Step();
    }
};

TEST_F(ViewPixelsTest, TheNewViewIsDrawnAndTheParkedOneIsNot) {
    ASSERT_NE(views->AddViewTransition("Left", Key("Left"), "", "Entry", false), nullptr);
    ASSERT_NE(views->AddViewTransition("Right", Key("Right"), "Left", "Entry", true), nullptr);
    views->TransView("Left");
    Settle();
    auto shown = CaptureNextFrame();
    // Stops here on a wrong size, since the samples below index into this array.
    ASSERT_EQ(shown.size(), 1080u * 1920u);
    EXPECT_TRUE(Near(At(shown, 100, 300), 230, 26, 26)) << "the left panel";
    EXPECT_TRUE(Near(At(shown, 270, 960), 255, 255, 255)) << "its button";
    EXPECT_TRUE(Near(At(shown, 980, 300), 0, 0, 0)) << "the camera's clear colour";

    views->TransView("Right");
    Settle();
    shown = CaptureNextFrame();
    EXPECT_TRUE(Near(At(shown, 980, 300), 26, 51, 230)) << "the right panel";
    EXPECT_TRUE(Near(At(shown, 810, 960), 255, 255, 255));
    int leftInk = 0;
    // Samples every 16th pixel of the left half, 120 rows of 34 points, and counts those that are
    // not the black clear colour.
    for (int y = 0; y < 1920; y += 16)
        for (int x = 0; x < 540; x += 16)
            leftInk += Near(At(shown, x, y), 0, 0, 0) ? 0 : 1;
    EXPECT_EQ(leftInk, 0) << "the parked left view draws nothing";

    views->BackView();
    Settle();
    shown = CaptureNextFrame();
    EXPECT_TRUE(Near(At(shown, 100, 300), 230, 26, 26)) << "back: the left view again";
    EXPECT_TRUE(Near(At(shown, 980, 300), 0, 0, 0));
}

TEST_F(ViewPixelsTest, InjectedClicksFollowTheViewInputLock) {
    ASSERT_NE(views->AddViewTransition("Left", Key("Left"), "", "Entry", false), nullptr);
    ASSERT_NE(views->AddViewTransition("Right", Key("Right"), "Left", "Entry", true), nullptr);
    views->TransView("Left");
    Settle();
    int left = 0;
    CountClicks("Left", left);
    ClickAt(270, 960);
    EXPECT_EQ(left, 1);

    views->TransView("Right");
    Settle();
    int right = 0;
    CountClicks("Right", right);
    // The same point that hit Left's button before, so an unchanged count shows that parking took
    // the button out of reach.
    ClickAt(270, 960);
    EXPECT_EQ(left, 1) << "the parked view's button is out of reach";
    ClickAt(810, 960);
    EXPECT_EQ(right, 1);

    views->OffViewEvent();
    ClickAt(810, 960);
    EXPECT_EQ(right, 1) << "input off: the click reaches no button";
    views->OnViewEvent();
    ClickAt(810, 960);
    EXPECT_EQ(right, 2) << "input back on";
}

}  // namespace
