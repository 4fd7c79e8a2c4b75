// Fitting the UI to the screen: the aspect scaler, the notch adaptations and
// the Android system bars.
#include <gtest/gtest.h>

#include "core/device/DeviceBridge.h"
#include "core/screen/NotchGrid.h"
#include "core/screen/ScreenAdaptation.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/native/AndroidWindow.h"
#include "platform/ui/RectTransform.h"
#include "support/PlayerFixture.h"

using namespace TesselFrameWork;
using Engine::AndroidWindow;
using Engine::RectTransform;
using Engine::Screen;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// A grid list as the VexaGrid rule sees it: its orientation and content padding.
enum class GridOrientation { VERTICAL = 0, HORIZONTAL = 1 };
// Both sides start at 0, so after a test the fields hold exactly what the adaptation added.
struct GridPadding {
    int left = 0;
    int top = 0;
};
// Stands in for the grid that the VexaGrid type looks up on its own object. It derives from
// Component so that Element can attach it, and from INotchGrid so that the adaptation can ask its
// direction and pad it.
class GridStub : public Engine::Component, public INotchGrid {
  public:
    struct {
        GridOrientation orientation = GridOrientation::VERTICAL;
        GridPadding contentPadding;
    } Parameters;
    bool NotchGridIsVertical() const override { return Parameters.orientation == GridOrientation::VERTICAL; }
    // Adds to the padding instead of setting it, so an adaptation applied twice would show as 160
    // for a notch of 80.
    void AddNotchPadding(int left, int top) override {
        Parameters.contentPadding.left += left;
        Parameters.contentPadding.top += top;
    }
};

// Reports whatever height the test last stored. Element writes it before the component wakes,
// because the adaptation is applied at that moment.
struct NotchBridge : DeviceBridge {
    int notch = 0;
    int GetNotchHeight() override { return notch; }
};

class ScreenAdaptationTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The bridge is a fixture member, so TearDown has to install nullptr again before the
        // fixture is destroyed; otherwise the installed pointer would dangle.
        DeviceBridge::Install(&bridge);
        // The bar state is static and outlives a test. Without this reset, flags left by an
        // earlier test would upset the exact values compared below.
        AndroidStatusBar::ResetForTests();
        Screen::SetFullScreen(true);
    }
    void TearDown() override {
        DeviceBridge::Install(nullptr);
        AndroidStatusBar::ResetForTests();
        Screen::SetResolution(1080, 1920);
        Screen::SetFullScreen(true);
        PlayerFixture::TearDown();
    }
    // An element of a 1080×1920 root, stretched across the top, made inactive
    // so its fields are set before it wakes.
    NotchScreenAdaptive* Element(NotchScreenAdaptive::AdaptiveType type, int notch, bool grid = false,
                                 GridOrientation orientation = GridOrientation::VERTICAL) {
        bridge.notch = notch;
        RectTransform* root = RectTransform::CreateObject("Root");
        root->SetSizeDelta({1080, 1920});
        RectTransform* rt = RectTransform::CreateObject("Element", root);
        rt->SetAnchorMin({0, 1});
        rt->SetAnchorMax({1, 1});
        rt->SetPivot({0.5f, 1});
        // With the pivot on the top edge, offsetMax().y equals the anchored y. The element starts
        // at -300, and the tests can read the moved top edge straight from offsetMax.
        rt->SetSizeDelta({0, 200});
        rt->SetAnchoredPosition({0, 0});
        rt->SetAnchoredPosition({0, -300});
        rt->gameObject()->SetActive(false);
        // The grid has to be on the object before activation, since the adaptive component looks
        // for it when it wakes.
        if (grid)
            rt->gameObject()->AddComponent<GridStub>()->Parameters.orientation = orientation;
        auto* adaptive = rt->gameObject()->AddComponent<NotchScreenAdaptive>();
        adaptive->type = type;
        // Activation wakes the component and applies the adaptation, so the element returned has
        // already been moved, grown or padded once.
        rt->gameObject()->SetActive(true);
        return adaptive;
    }
    // The cast holds because Element builds its objects with RectTransform::CreateObject.
    static RectTransform* Rect(NotchScreenAdaptive* a) { return static_cast<RectTransform*>(a->transform()); }
    NotchBridge bridge;
};

TEST_F(ScreenAdaptationTest, WidthScaleShrinksOnlyWiderScreens) {
    struct Case {
        int w, h;
        float scale;
    };
    // The reference ratio is 1080 / 1920 = 0.5625. 1440×2560 has the same ratio and 1080×2340 is
    // narrower (about 0.46), so both stay at 1. 1536×2048 has 0.75, and 0.5625 / 0.75 gives the
    // scale 0.75.
    for (const Case& c :
         {Case{1080, 1920, 1}, Case{1440, 2560, 1}, Case{1080, 2340, 1}, Case{1536, 2048, 0.75f}}) {
        Screen::SetResolution(c.w, c.h);
        RectTransform* root = RectTransform::CreateObject("UIRoot");
        root->gameObject()->AddComponent<ScreenAdapter>();  // 1080×1920, WidthScale
        Step();
        EXPECT_FLOAT_EQ(root->LocalScale().x, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(root->LocalScale().z, c.scale);
    }
}

TEST_F(ScreenAdaptationTest, NotchZeroChangesNothing) {
    for (int t = 0; t <= 4; ++t) {
        // The grid is attached for each type value, because the VexaGrid type raises an error
        // without one even though the other types ignore it.
        auto* a = Element(static_cast<NotchScreenAdaptive::AdaptiveType>(t), 0, true);
        a->ResetScreenAdaptive();
        EXPECT_EQ(Rect(a)->sizeDelta(), (Vector2{0, 200}));
        EXPECT_EQ(Rect(a)->anchoredPosition(), (Vector2{0, -300}));
        EXPECT_EQ(a->GetComponent<GridStub>()->Parameters.contentPadding.top, 0);
        // (-1, -1) marks a position that was not saved. With no notch even AddBottom leaves it
        // untouched.
        EXPECT_EQ(a->defaultAnchoredPosition, (Vector2{-1, -1}));
    }
}

TEST_F(ScreenAdaptationTest, NotchEightyMovesGrowsAndPads) {
    using T = NotchScreenAdaptive::AdaptiveType;
    // The full notch height comes off the top edge: -300 - 80 = -380.
    auto* top = Element(T::AddTop, 80);
    EXPECT_EQ(top->notchHeight, 80);
    EXPECT_EQ(Rect(top)->offsetMax().y, -300 - 80);
    auto* button = Element(T::StoryTopBtn, 80);
    EXPECT_EQ(Rect(button)->offsetMax().y, -300 - 53);  // 80 × 0.666 = 53.28, truncated

    auto* height = Element(T::AddHeight, 80);
    EXPECT_EQ(Rect(height)->sizeDelta().y, 280);
    height->ResetScreenAdaptive();
    EXPECT_EQ(Rect(height)->sizeDelta().y, 360);  // a refresh adds again

    // AddBottom saves the original position and works from that, so repeated refreshes stay at
    // -300 + 34 = -266. This is unlike AddHeight, which builds on the current size.
    auto* bottom = Element(T::AddBottom, 80);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Rect(bottom)->anchoredPosition(), (Vector2{0, -300 + 34}));
        bottom->ResetScreenAdaptive();
    }
    EXPECT_EQ(bottom->defaultAnchoredPosition, (Vector2{0, -300}));

    // The grid's orientation picks the padded side: top for a vertical list, left for a horizontal
    // one.
    auto* vertical = Element(T::VexaGrid, 80, true, GridOrientation::VERTICAL);
    auto* horizontal = Element(T::VexaGrid, 80, true, GridOrientation::HORIZONTAL);
    EXPECT_EQ(vertical->GetComponent<GridStub>()->Parameters.contentPadding.top, 80);
    EXPECT_EQ(vertical->GetComponent<GridStub>()->Parameters.contentPadding.left, 0);
    EXPECT_EQ(horizontal->GetComponent<GridStub>()->Parameters.contentPadding.left, 80);
}

TEST_F(ScreenAdaptationTest, MissingGridIsALoggedNullErrorAtWakeUp) {
    int exceptions = 0;
    // Subscribed before Element is called, because the error is raised while the object wakes
    // inside it.
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& m, const std::string&, Engine::LogType t) {
            if (t == Engine::LogType::Exception && m.find("grid list") != std::string::npos)
                ++exceptions;
        });
    auto* a = Element(NotchScreenAdaptive::AdaptiveType::VexaGrid, 80, false);
    Engine::Logger::Instance().Unsubscribe(id);
    EXPECT_EQ(exceptions, 1);
    // The same error reaches the caller when the method is called directly; only the wake-up turns
    // it into a log entry.
    EXPECT_THROW(a->ResetScreenAdaptive(), NullReferenceException);
}

TEST_F(ScreenAdaptationTest, StatusBarStatesSendOnlyChanges) {
    using S = AndroidStatusBar::States;
    AndroidStatusBar::SetStatusBarState(S::Visible);
    AndroidWindow::RunUiThread();
    // The count is taken after the queue has drained, so a later difference could come only from
    // the repeated request.
    const auto sent = AndroidWindow::Calls().size();
    AndroidStatusBar::SetStatusBarState(S::Visible);
    EXPECT_EQ(AndroidWindow::PendingActions(), 0);
    AndroidWindow::RunUiThread();
    EXPECT_EQ(AndroidWindow::Calls().size(), sent);
    EXPECT_EQ(AndroidStatusBar::flagsValue(), 0x800);

    const int before = AndroidStatusBar::systemUiVisibilityValue();
    AndroidStatusBar::SetDimmed(true);
    // Dimming sets the lowest bit, which was clear before, hence exactly one more. The stored
    // value changes at once, without waiting for the UI thread.
    EXPECT_EQ(AndroidStatusBar::systemUiVisibilityValue(), before + 1);
    AndroidStatusBar::SetStatusBarColor(0xFF202020u);
    // The colour adds the top bit to the 0x800 already stored. The cast is needed because
    // 0x80000800 does not fit a positive int32_t.
    EXPECT_EQ(AndroidStatusBar::flagsValue(), static_cast<int32_t>(0x80000800u));
    AndroidWindow::RunUiThread();
    EXPECT_EQ(AndroidWindow::StatusBarColor(), static_cast<int32_t>(0xFF202020u));
    AndroidStatusBar::SetStatusBarColor(AndroidStatusBar::DEFAULT_BACKGROUND_COLOR);

    // Hidden keeps the translucent mark of TranslucentOverContent, not of Visible.
    AndroidStatusBar::SetStatusBarState(S::Hidden);
    EXPECT_EQ(AndroidStatusBar::flagsValue() & AndroidStatusBar::WINDOW_FLAG_TRANSLUCENT_STATUS, 0);
    AndroidStatusBar::SetStatusBarState(S::TranslucentOverContent);
    AndroidStatusBar::SetStatusBarState(S::Hidden);
    EXPECT_NE(AndroidStatusBar::flagsValue() & AndroidStatusBar::WINDOW_FLAG_TRANSLUCENT_STATUS, 0);
}

TEST_F(ScreenAdaptationTest, QuickWritesSendTheLatestValue) {
    using S = AndroidStatusBar::States;
    AndroidStatusBar::SetStatusBarState(S::Visible);
    // The second state is set before the UI thread runs, so two actions are queued while only the
    // latest flags are stored. The 0x800 of Visible is therefore not sent.
    AndroidStatusBar::SetStatusBarState(S::VisibleOverContent);
    AndroidWindow::RunUiThread();
    for (const auto& call : AndroidWindow::Calls()) {
        if (call.method == "setFlags") {
            EXPECT_EQ(call.value, 0x900);  // both actions read the stored value when they run
            EXPECT_EQ(call.mask, -1);
        }
    }
}

TEST_F(ScreenAdaptationTest, StatusBarOnANotchedScreen) {
    Screen::SetResolution(1080, 2340);
    // The safe area ends 88 rows short of the 2340-row screen, which is what makes this screen
    // count as notched.
    Screen::SetSafeArea({0, 0, 1080, 2252});
    Engine::GameObject* object = Engine::GameObject::Create("Bars");
    object->SetActive(false);
    auto* bar = object->AddComponent<StatusBar>();
    object->SetActive(true);
    EXPECT_TRUE(bar->isNotchScreen);
    // Full screen is left immediately, whereas the window calls wait for RunUiThread.
    EXPECT_FALSE(Screen::FullScreen());
    AndroidWindow::RunUiThread();
    EXPECT_EQ(AndroidWindow::Calls().front().method, "setStatusBarColor");
    EXPECT_EQ(AndroidWindow::Calls().front().value, static_cast<int32_t>(0xFF000000u));
    EXPECT_EQ(AndroidWindow::Flags(), 0x4000900);
    EXPECT_EQ(AndroidWindow::SystemUiVisibility(), 0x3406);
    // Disabling the component sends another set of flags: 0x800 is replaced by 0x400, and full
    // screen comes back.
    object->SetActive(false);
    AndroidWindow::RunUiThread();
    EXPECT_EQ(AndroidWindow::Flags(), 0x4000500);
    EXPECT_EQ(AndroidWindow::SystemUiVisibility(), 0x1006);
    EXPECT_TRUE(Screen::FullScreen());

    // A screen without a notch leaves the bars alone.
    AndroidStatusBar::ResetForTests();
    // The recorded window is cleared along with the bar state, so that pending actions are counted
    // from zero.
    AndroidWindow::Reset();
    Screen::SetResolution(1080, 1920);
    Engine::GameObject* plain = Engine::GameObject::Create("Plain");
    EXPECT_FALSE(plain->AddComponent<StatusBar>()->isNotchScreen);
    EXPECT_EQ(AndroidWindow::PendingActions(), 0);
}

}  // namespace
