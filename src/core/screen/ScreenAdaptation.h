// Fitting the UI to the phone's screen.
//
// - ScreenAdapter shrinks a UI root uniformly when the screen's aspect differs
//   from a reference resolution (once, before its first frame).
// - NotchScreenAdaptive moves, grows or pads one UI element by the notch
//   height the native layer reports (read at wake-up, in UI units as it comes).
// - StatusBar switches the Android system bars while its object is active, on
//   screens whose safe area is shorter than the screen.
// - AndroidStatusBar keeps the wanted bar states and colours and sends the
//   window flags, system-UI visibility and status-bar colour to the window on
//   the Android UI thread; only changes are sent. The values the UI thread
//   reads are atomics, and each posted action reads the value stored when it
//   runs (the latest is sent).
// Main thread, except the posted window actions.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "core/util/NullReferenceException.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

namespace TesselFrameWork {

class ScreenAdapter : public Engine::Component {
  public:
    enum class AdaptiveType { WidthScale = 0, HeightScale = 1 };

    Engine::Vector2 resolution{1080, 1920};
    AdaptiveType type = AdaptiveType::WidthScale;
    Engine::RectTransform* rectRoot() const { return rectRoot_.Get(); }

  protected:
    void Awake() override;
    void Start() override;

  private:
    void OnWidthScale();
    void OnHeightScale();
    void Scale(float screenAspect, float referenceAspect, bool sameSide, const char* line);
    Engine::Ref<Engine::RectTransform> rectRoot_;
};

class NotchScreenAdaptive : public Engine::Component {
  public:
    enum class AdaptiveType { AddHeight = 0, AddTop = 1, AddBottom = 2, VexaGrid = 3, StoryTopBtn = 4 };

    AdaptiveType type = AdaptiveType::AddHeight;
    float notchHeight = 0;
    float bottomHeight = 34;
    Engine::Vector2 defaultAnchoredPosition{-1, -1};

    // Applies the adaptation again (the adding kinds add again).
    void ResetScreenAdaptive();

  protected:
    void Awake() override;

  private:
    void RefreshScreenAdaptive();
};

class StatusBar : public Engine::Component {
  public:
    bool isNotchScreen = false;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

class AndroidStatusBar {
  public:
    enum class States {
        Unknown = 0,
        Visible = 1,
        VisibleOverContent = 2,
        TranslucentOverContent = 3,
        Hidden = 4
    };

    static constexpr uint32_t DEFAULT_BACKGROUND_COLOR = 0xFF000000u;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_VISIBLE = 0;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_LOW_PROFILE = 1;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_HIDE_NAVIGATION = 2;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_FULLSCREEN = 4;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_LAYOUT_STABLE = 256;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION = 512;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN = 1024;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_IMMERSIVE = 2048;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_IMMERSIVE_STICKY = 4096;
    static constexpr int32_t VIEW_SYSTEM_UI_FLAG_LIGHT_STATUS_BAR = 8192;
    static const int32_t WINDOW_FLAG_FULLSCREEN;
    static const int32_t WINDOW_FLAG_FORCE_NOT_FULLSCREEN;
    static const int32_t WINDOW_FLAG_LAYOUT_IN_SCREEN;
    static const int32_t WINDOW_FLAG_TRANSLUCENT_STATUS;
    static const int32_t WINDOW_FLAG_TRANSLUCENT_NAVIGATION;
    static const int32_t WINDOW_FLAG_DRAWS_SYSTEM_BAR_BACKGROUNDS;

    static States statusBarState();
    static void SetStatusBarState(States state);
    static States navigationBarState();
    static void SetNavigationBarState(States state);
    static bool dimmed();
    static void SetDimmed(bool dimmed);
    static uint32_t statusBarColor();
    static void SetStatusBarColor(uint32_t color);
    static uint32_t navigationBarColor();
    static void SetNavigationBarColor(uint32_t color);

    // The values last sent (what the UI thread reads).
    static int32_t flagsValue();
    static int32_t systemUiVisibilityValue();

    // Back to the state before first use (tests).
    static void ResetForTests();
};

// Registers ScreenAdapter, NotchScreenAdaptive and StatusBar with the archives'
// component registry (the grid list, "GridExample", is the lists').
void RegisterScreenComponents();

}  // namespace TesselFrameWork
