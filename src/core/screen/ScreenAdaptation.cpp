/*
 * Fits interface objects to the device's screen and controls the Android system bars. One
 * component shrinks its object when the screen's proportions exceed the reference layout, and
 * another shifts or enlarges its object by the notch height. A third asks for a translucent status
 * bar while it is enabled on a screen with a reduced safe area. Bar requests change one shared
 * record, from which the window flags and the visibility bits are computed afresh and posted to
 * the Android UI thread if they differ from the last ones.
 */
#include "core/screen/ScreenAdaptation.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <string>

#include "core/device/DeviceBridge.h"
#include "core/screen/NotchGrid.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/native/AndroidWindow.h"
#include "platform/scene/GameObject.h"

namespace TesselFrameWork {

// --- ScreenAdapter

void ScreenAdapter::Awake() {
    // On an object with a plain transform the cast gives null, and Start then does nothing.
    rectRoot_ = Engine::Ref<Engine::RectTransform>(dynamic_cast<Engine::RectTransform*>(transform()));
}

void ScreenAdapter::Start() {
    if (!rectRoot_)
        return;
    if (type == AdaptiveType::HeightScale)
        OnHeightScale();
    else if (type == AdaptiveType::WidthScale)
        OnWidthScale();
}

// Shrinks the object evenly on all axes and never enlarges it. A factor of 1 or more is logged but
// not applied. Nothing happens when the proportions agree or the compared side has exactly its
// reference length.
void ScreenAdapter::Scale(float screenAspect, float referenceAspect, bool sameSide, const char* line) {
    if (screenAspect == referenceAspect || sameSide)
        return;
    const float factor = referenceAspect / screenAspect;
    char text[32];
    // to_chars writes no terminating zero, so the returned end marks where the text stops.
    const auto end = std::to_chars(text, text + sizeof text, factor).ptr;  // shortest form
    Engine::Logger::Instance().Info(std::string(line) + std::string(text, end));
    if (factor < 1)
        rectRoot_->SetLocalScale({factor, factor, factor});
}

void ScreenAdapter::OnWidthScale() {
    const float w = static_cast<float>(Engine::Screen::Width()),
                h = static_cast<float>(Engine::Screen::Height());
    // With a 1080 x 1920 reference on a 1200 x 1920 screen, the aspects are 0.5625 and 0.625, and
    // the object is scaled to 0.9. At 900 x 1920 the factor is 1.2, so the size stays.
    Scale(w / h, resolution.x / resolution.y, resolution.x == w, "<---------宽度缩放比：");
}

void ScreenAdapter::OnHeightScale() {
    const float w = static_cast<float>(Engine::Screen::Width()),
                h = static_cast<float>(Engine::Screen::Height());
    // The same with the sides swapped: a 1080 x 1920 reference on 1080 x 2400 gives 1.778 / 2.222,
    // a scale of 0.8.
    Scale(h / w, resolution.y / resolution.x, resolution.y == h, "<---------高度缩放比：");
}

// --- NotchScreenAdaptive

void NotchScreenAdaptive::Awake() {
    notchHeight = static_cast<float>(DeviceBridge::Current().GetNotchHeight());
    // An x of -1 marks that no position has been recorded yet; the AddBottom rule fills it in on
    // first use.
    defaultAnchoredPosition = {-1, -1};
    RefreshScreenAdaptive();
}

void NotchScreenAdaptive::ResetScreenAdaptive() {
    RefreshScreenAdaptive();
}

void NotchScreenAdaptive::RefreshScreenAdaptive() {
    // Without a notch the layout stays untouched, and a missing transform or grid is not reported
    // either.
    if (!(notchHeight > 0))
        return;
    auto* rect = dynamic_cast<Engine::RectTransform*>(transform());
    // The check is made inside the rules that use the rectangle, because the grid rule works
    // without one. Each of them calls this before using `rect` directly.
    auto needRect = [&] {
        if (!rect)
            throw NullReferenceException("NotchScreenAdaptive on \"" + Name() + "\" has no RectTransform");
        return rect;
    };
    switch (type) {
        case AdaptiveType::AddHeight: {
            const Engine::Vector2 size = needRect()->sizeDelta();
            rect->SetSizeDelta({size.x, size.y + notchHeight});
            break;
        }
        case AdaptiveType::AddTop: {
            // Lowers only the top edge: with a notch of 80, an upper offset of 0 becomes -80.
            const Engine::Vector2 max = needRect()->offsetMax();
            rect->SetOffsetMax({max.x, max.y - notchHeight});
            break;
        }
        case AdaptiveType::AddBottom: {
            needRect();
            // The position is recorded once and the offset is measured from it, so running the
            // rule again gives the same place instead of moving further. The offset is
            // bottomHeight; the notch height only decides whether the rule runs.
            if (defaultAnchoredPosition.x == -1)
                defaultAnchoredPosition = rect->anchoredPosition();
            rect->SetAnchoredPosition({defaultAnchoredPosition.x, defaultAnchoredPosition.y + bottomHeight});
            break;
        }
        case AdaptiveType::VexaGrid: {
            auto* grid = GetComponent<INotchGrid>();
            if (!grid)
                throw NullReferenceException("NotchScreenAdaptive on \"" + Name() + "\" has no grid list");
            // Padding is in whole units, so a fraction is cut off. A vertical grid gets it at the
            // top, a horizontal one at the left.
            const int add = static_cast<int>(notchHeight);
            if (grid->NotchGridIsVertical())
                grid->AddNotchPadding(0, add);
            else
                grid->AddNotchPadding(add, 0);
            break;
        }
        case AdaptiveType::StoryTopBtn: {
            const Engine::Vector2 max = needRect()->offsetMax();
            // 0.666, as the layouts were tuned with, not two thirds.
            const int lift = static_cast<int>(notchHeight * 0.666);
            // The product is cut to a whole number: a notch of 90 gives 59.94 and lowers the edge
            // by 59, where two thirds would give 60.
            rect->SetOffsetMax({max.x, max.y - static_cast<float>(lift)});
            break;
        }
        default:
            break;
    }
}

// --- StatusBar

void StatusBar::Awake() {
    // Any height missing from the safe area counts, whether at the top or the bottom: 2400 against
    // 2310 leaves 90, so the bars are managed.
    isNotchScreen = static_cast<float>(Engine::Screen::Height()) - Engine::Screen::SafeArea().height > 0;
}

void StatusBar::OnEnable() {
    if (!isNotchScreen)
        return;
    AndroidStatusBar::SetStatusBarState(AndroidStatusBar::States::TranslucentOverContent);
    AndroidStatusBar::SetNavigationBarState(AndroidStatusBar::States::Hidden);
}

void StatusBar::OnDisable() {
    if (!isNotchScreen)
        return;
    // After TranslucentOverContent the record still says translucent, so the hidden status bar
    // keeps its translucent flag.
    AndroidStatusBar::SetStatusBarState(AndroidStatusBar::States::Hidden);
    AndroidStatusBar::SetNavigationBarState(AndroidStatusBar::States::Hidden);
    // Has to come last: applying a bar state switches full screen off, so an earlier call would be
    // undone.
    Engine::Screen::SetFullScreen(true);
}

// --- AndroidStatusBar

const int32_t AndroidStatusBar::WINDOW_FLAG_FULLSCREEN = 0x400;
const int32_t AndroidStatusBar::WINDOW_FLAG_FORCE_NOT_FULLSCREEN = 0x800;
const int32_t AndroidStatusBar::WINDOW_FLAG_LAYOUT_IN_SCREEN = 0x100;
const int32_t AndroidStatusBar::WINDOW_FLAG_TRANSLUCENT_STATUS = 0x4000000;
const int32_t AndroidStatusBar::WINDOW_FLAG_TRANSLUCENT_NAVIGATION = 0x8000000;
// The value does not fit a positive int32_t. The cast keeps the bit pattern, which reads as a
// negative number.
const int32_t AndroidStatusBar::WINDOW_FLAG_DRAWS_SYSTEM_BAR_BACKGROUNDS = static_cast<int32_t>(0x80000000u);

namespace {

using States = AndroidStatusBar::States;

// The one record of what was asked of the system bars. Fields read by tasks on the UI thread are
// atomic; the rest belong to the main thread and need no lock.
struct BarState {
    bool initialised = false;
    // Read by the Android UI thread.
    std::atomic<int32_t> systemUiVisibilityValue{0};
    std::atomic<int32_t> flagsValue{0};
    std::atomic<uint32_t> statusBarColor{AndroidStatusBar::DEFAULT_BACKGROUND_COLOR};
    // Main thread only.
    States statusBarState = States::Unknown;
    States navigationBarState = States::Unknown;
    uint32_t navigationBarColor = AndroidStatusBar::DEFAULT_BACKGROUND_COLOR;
    // These two remember whether the bar was last shown translucent, so that hiding it can keep
    // the matching window flag.
    bool statusTranslucent = false;
    bool navigationTranslucent = false;
    bool dimmed = false;
};

// Created on first use and kept for the whole run, so a task posted to the UI thread can reach it
// without capturing anything.
BarState& Bars() {
    static BarState state;
    return state;
}

void SetFlags(int32_t value) {
    BarState& s = Bars();
    if (value == s.flagsValue.load())
        return;
    // Stored before posting, since the task reads the value when it runs. If two changes are made
    // before the UI thread gets to them, both tasks apply the second. The mask of -1 has all bits
    // set, so flags absent from the value are cleared.
    s.flagsValue.store(value);
    Engine::AndroidWindow::RunOnUiThread(
        [] { Engine::AndroidWindow::SetFlags(Bars().flagsValue.load(), -1); });
}

void SetSystemUiVisibility(int32_t value) {
    BarState& s = Bars();
    if (value == s.systemUiVisibilityValue.load())
        return;
    // Follows the same order as SetFlags: store first, then post a task that reads the latest
    // value.
    s.systemUiVisibilityValue.store(value);
    Engine::AndroidWindow::RunOnUiThread(
        [] { Engine::AndroidWindow::SetSystemUiVisibility(Bars().systemUiVisibilityValue.load()); });
}

// Builds both bit sets from nothing on each call, so a state that was left leaves no bits behind
// except the remembered translucency. With default colours, a translucent status bar and hidden
// navigation give the flags 0x800 | 0x100 | 0x4000000 = 0x4000900. Hiding the status bar next
// gives 0x400 | 0x100 | 0x4000000 = 0x4000500.
void ApplyUIStates() {
    using A = AndroidStatusBar;
    BarState& s = Bars();
    int32_t visibility = s.dimmed ? A::VIEW_SYSTEM_UI_FLAG_LOW_PROFILE : 0;
    // One bar with a colour of its own is enough, so the flag goes away only when both are back at
    // the default.
    int32_t flags = (s.statusBarColor.load() != A::DEFAULT_BACKGROUND_COLOR ||
                     s.navigationBarColor != A::DEFAULT_BACKGROUND_COLOR)
                        ? A::WINDOW_FLAG_DRAWS_SYSTEM_BAR_BACKGROUNDS
                        : 0;
    switch (s.statusBarState) {
        case States::Visible:
            s.statusTranslucent = false;
            flags |= A::WINDOW_FLAG_FORCE_NOT_FULLSCREEN;
            break;
        case States::VisibleOverContent:
            s.statusTranslucent = false;
            visibility |= A::VIEW_SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN;
            flags |= A::WINDOW_FLAG_FORCE_NOT_FULLSCREEN | A::WINDOW_FLAG_LAYOUT_IN_SCREEN;
            break;
        case States::TranslucentOverContent:
            s.statusTranslucent = true;
            visibility |= A::VIEW_SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN | A::VIEW_SYSTEM_UI_FLAG_LIGHT_STATUS_BAR;
            flags |= A::WINDOW_FLAG_FORCE_NOT_FULLSCREEN | A::WINDOW_FLAG_LAYOUT_IN_SCREEN |
                     A::WINDOW_FLAG_TRANSLUCENT_STATUS;
            break;
        case States::Hidden:
            flags |= A::WINDOW_FLAG_FULLSCREEN | A::WINDOW_FLAG_LAYOUT_IN_SCREEN;
            if (s.statusTranslucent)
                flags |= A::WINDOW_FLAG_TRANSLUCENT_STATUS;
            break;
        // A state not chosen yet adds no bits and leaves the remembered translucency alone.
        case States::Unknown:
        default:
            break;
    }
    switch (s.navigationBarState) {
        case States::Visible:
            s.navigationTranslucent = false;
            visibility |= A::VIEW_SYSTEM_UI_FLAG_LAYOUT_STABLE;
            break;
        case States::VisibleOverContent:
            s.navigationTranslucent = false;
            visibility |=
                A::VIEW_SYSTEM_UI_FLAG_LAYOUT_STABLE | A::VIEW_SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION;
            break;
        case States::TranslucentOverContent:
            s.navigationTranslucent = true;
            visibility |=
                A::VIEW_SYSTEM_UI_FLAG_LAYOUT_STABLE | A::VIEW_SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION;
            flags |= A::WINDOW_FLAG_TRANSLUCENT_NAVIGATION;
            break;
        case States::Hidden:
            visibility |= A::VIEW_SYSTEM_UI_FLAG_IMMERSIVE_STICKY | A::VIEW_SYSTEM_UI_FLAG_FULLSCREEN |
                          A::VIEW_SYSTEM_UI_FLAG_HIDE_NAVIGATION;
            if (s.navigationTranslucent)
                flags |= A::WINDOW_FLAG_TRANSLUCENT_NAVIGATION;
            break;
        case States::Unknown:
        default:
            break;
    }
    // The engine's own full screen mode is ended before the bar flags are sent, whichever states
    // were chosen.
    if (Engine::Screen::FullScreen())
        Engine::Screen::SetFullScreen(false);
    SetFlags(flags);
    SetSystemUiVisibility(visibility);
}

// Posts on every call; the colour setters have already returned early if nothing changed.
void ApplyUIColors() {
    Engine::AndroidWindow::RunOnUiThread(
        [] { Engine::AndroidWindow::SetStatusBarColor(static_cast<int32_t>(Bars().statusBarColor.load())); });
}

// Getters and setters enter through here, so even the first read ends full screen mode and posts
// the default colour. The flags and visibility are still 0 at that point, equal to the stored
// values, so those two are not posted.
BarState& Used() {
    BarState& s = Bars();
    if (!s.initialised) {
        s.initialised = true;
        s.statusBarColor.store(AndroidStatusBar::DEFAULT_BACKGROUND_COLOR);
        s.navigationBarColor = AndroidStatusBar::DEFAULT_BACKGROUND_COLOR;
        ApplyUIStates();
        ApplyUIColors();
    }
    return s;
}

}  // namespace

States AndroidStatusBar::statusBarState() {
    return Used().statusBarState;
}

void AndroidStatusBar::SetStatusBarState(States state) {
    BarState& s = Used();
    // Asking for the current state costs nothing and, in particular, does not end full screen mode
    // again.
    if (state == s.statusBarState)
        return;
    s.statusBarState = state;
    ApplyUIStates();
}

States AndroidStatusBar::navigationBarState() {
    return Used().navigationBarState;
}

void AndroidStatusBar::SetNavigationBarState(States state) {
    BarState& s = Used();
    if (state == s.navigationBarState)
        return;
    s.navigationBarState = state;
    ApplyUIStates();
}

bool AndroidStatusBar::dimmed() {
    return Used().dimmed;
}

void AndroidStatusBar::SetDimmed(bool dimmed) {
    BarState& s = Used();
    if (dimmed == s.dimmed)
        return;
    s.dimmed = dimmed;
    ApplyUIStates();
}

uint32_t AndroidStatusBar::statusBarColor() {
    return Used().statusBarColor.load();
}

void AndroidStatusBar::SetStatusBarColor(uint32_t color) {
    BarState& s = Used();
    if (color == s.statusBarColor.load())
        return;
    s.statusBarColor.store(color);
    ApplyUIColors();
    // The states follow the colour because the flag for drawn bar backgrounds depends on it.
    ApplyUIStates();
}

uint32_t AndroidStatusBar::navigationBarColor() {
    return Used().navigationBarColor;
}

void AndroidStatusBar::SetNavigationBarColor(uint32_t color) {
    BarState& s = Used();
    if (color == s.navigationBarColor)
        return;
    s.navigationBarColor = color;
    ApplyUIColors();
    ApplyUIStates();
}

// Reads the record without the first-use setup, so it changes nothing. It is the last value
// requested, which the UI thread may not have applied yet.
int32_t AndroidStatusBar::flagsValue() {
    return Bars().flagsValue.load();
}

int32_t AndroidStatusBar::systemUiVisibilityValue() {
    return Bars().systemUiVisibilityValue.load();
}

// Clears only the record and sends nothing to the window. The next use goes through the first-use
// setup again.
void AndroidStatusBar::ResetForTests() {
    BarState& s = Bars();
    s.initialised = false;
    s.systemUiVisibilityValue.store(0);
    s.flagsValue.store(0);
    s.statusBarColor.store(DEFAULT_BACKGROUND_COLOR);
    s.statusBarState = s.navigationBarState = States::Unknown;
    s.navigationBarColor = DEFAULT_BACKGROUND_COLOR;
    s.statusTranslucent = s.navigationTranslucent = s.dimmed = false;
}

// Binds the components and their stored fields by name. The notch height and the recorded position
// are left out because Awake sets them on the device.
void RegisterScreenComponents() {
    using Engine::ComponentType;
    ComponentType<ScreenAdapter>("ScreenAdapter")
        .Field("resolution", &ScreenAdapter::resolution)
        .Field("type", &ScreenAdapter::type);
    ComponentType<NotchScreenAdaptive>("NotchScreenAdaptive")
        .Field("type", &NotchScreenAdaptive::type)
        .Field("bottomHeight", &NotchScreenAdaptive::bottomHeight);
    ComponentType<StatusBar>("StatusBar");
}

}  // namespace TesselFrameWork
