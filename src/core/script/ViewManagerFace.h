// What the framework below the view layer asks of the view manager: error
// routing, the busy indicator, tips and prompts, windows, the loading
// screens, the input lock of the view canvases and the hidden root, with the
// navigation fields other subsystems read. The view framework's ViewManager
// component is the one body: the start scene places it on the root, and it
// draws every pop-up, window and loading screen. Without it nothing is shown:
// Current() answers with a body that only logs what was asked (the error
// route logs by kind). The loading screens' faces are in
// core/script/LoadingScreens.h. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/script/LoadingScreens.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Canvas.h"

namespace Engine {
class Transform;
}

namespace TesselFrameWork {

enum class ClientExceptionType : int { NONE = 0, NETWORK_TIMEOUT = 1, NETWORK_ERROR = 2, CODE_EXCEPTION = 3 };
enum class CrashType : int { NONE = 0, CRASH = 1, UNSMOOTH = 2, EXCEPTION = 3, ANR = 4, DOWNLOAD_ERROR = 5 };

struct PromptButton {
    std::string text;
    std::function<void()> callback;

    void Press() const {
        if (callback)
            callback();
    }
};

// The download message window (views/WindowView) as the layers below the
// views use it: whether it shows, a showing in one of its modes (0 network
// time-out, 1 no network, 2 mobile data, 3 version, 4 update size, 121 a
// custom text with one or two buttons; any other mode continues at once) and
// hiding it. The continuation runs on the window's continue button.
class IWindowView {
  public:
    virtual ~IWindowView() = default;
    virtual bool IsRender() const = 0;
    virtual void ShowBoxMessage(const std::string& version, std::function<void()> downLoadFunc,
                                uint8_t showNotNet, const std::string& size, const std::string& contentTxt,
                                const std::vector<std::string>& buttonNames, const std::string& diskSize) = 0;
    virtual void Hide() = 0;
};

class ViewManagerFace {
  public:
    static constexpr const char* CIRCLE_TIMEOUT_EVENT = "PopCircleViewTimeout";
    static constexpr const char* GENERAL_VIEW = "GeneralView";

    virtual ~ViewManagerFace() = default;

    // The root's view manager while the root holds one. Else the absent
    // views: every request is logged and dropped (no view, no callback but
    // LoadLoadingView's continuation); the error route logs "CODE_EXCEPTION:"
    // + content as an error and the other kinds as warnings; the fields read
    // as at start, whatever was written to them before.
    static ViewManagerFace& Current();

    // Prepares the manager; the root calls it once before the resource start.
    virtual void Init() {}
    // The zero-scale root every view and returned instance is parked under;
    // null without a real view manager.
    virtual Engine::Transform* ViewHideRoot() { return nullptr; }

    virtual void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type,
                                             CrashType crash, bool report, const std::string& firstButton,
                                             const std::function<void()>& firstCallback,
                                             const std::string& secondButton,
                                             const std::function<void()>& secondCallback) = 0;

    // Pointer input of the view canvases.
    virtual void OffViewEvent() = 0;
    virtual void OnViewEvent() = 0;

    // Busy indicator: opens it and calls `callback`. A duration of 0 takes the
    // default (the HTTP time-out); a positive one schedules
    // CIRCLE_TIMEOUT_EVENT, which closes it and calls `delayCallback`; a
    // negative one sets no limit.
    virtual void PopCircleView(const std::function<void()>& callback, float duration,
                               const std::function<void()>& delayCallback = {}) = 0;
    // Closes the busy indicator and calls `callback`.
    virtual void CloseCircleView(const std::function<void()>& callback = {}) = 0;
    // A tip; an empty text shows nothing.
    virtual void PopTipView(const std::string& content, float height_diff = 0) = 0;
    virtual void PopPromptBoxView(const std::string& title, const std::string& content,
                                  const std::string& firstLabel, const std::function<void()>& first,
                                  const std::string& secondLabel, const std::function<void()>& second,
                                  bool textKind = false) = 0;
    // One button; the close action is neither kept nor called.
    virtual void PopPromptBoxViewAndCloseAction(const std::string& title, const std::string& content,
                                                const std::string& label,
                                                const std::function<void()>& handler,
                                                const std::function<void()>& close = {},
                                                bool textKind = false) = 0;
    // The standard network error prompt: its own title and text; the first
    // button (label or "OK"), and a second (label or "Cancel") only when a
    // second handler is given.
    virtual void PopGeneralNetWorkErrorView(const std::string& content, const std::string& firstLabel,
                                            const std::function<void()>& first,
                                            const std::string& secondLabel = "",
                                            const std::function<void()>& second = {}) = 0;
    // The small prompt: one button, no close action.
    virtual void PopSmallPromptBoxView(const std::string& title, const std::string& content,
                                       const std::string& label, const std::function<void()>& handler,
                                       bool textKind = false) = 0;
    // Opens the window of the resource key as the named view (it becomes
    // viewStateName); the callback runs once it is open.
    virtual void PopWindow(const std::string& key, const std::string& viewName,
                           const std::function<void()>& callback, bool once = false, bool asyn = true,
                           bool isAndBack = false) = 0;

    // The download message window, loaded on first use; null without a view
    // manager or when its template cannot be made (the caller then logs).
    virtual IWindowView* MessageWindow() { return nullptr; }

    // Finds the start scene's panel as the loading view when none is set,
    // then calls `callback`.
    virtual void LoadLoadingView(const std::function<void()>& callback) = 0;
    // The start loading view; null before it is adopted or when the panel is missing.
    LoadingViewFace* mLoadingView() { return loadingView; }
    // The story loading view, made on first use; null when it cannot be made.
    virtual StoryLoadingFace* mStoryLoading() = 0;
    // Adopts `view` as the start loading view (the real manager also starts
    // and initialises it); null changes nothing.
    virtual void InitLoadingView(LoadingViewFace* view) {
        if (view)
            loadingView = view;
    }
    // The loading view a body without a start scene stands in with; null for
    // the real manager, which finds the panel's component.
    virtual LoadingViewFace* StandInLoadingPanel() { return nullptr; }

    // The name of the current view state; none before the first state.
    std::optional<std::string> viewStateName;
    // A view transition is running.
    bool isTransView = false;
    // Whether the view canvases take pointer input (the last lock's state).
    bool viewEventOn = true;
    Engine::Ref<Engine::GameObject> hallCanvas;
    Engine::Ref<Engine::Camera> viewCamera;
    // The upper view canvas: its world camera and rectangle give the canvas
    // space that screen positions are converted into (UtilTool::GetCanvasPos).
    Engine::Ref<Engine::Canvas> viewCanvasUpper;
    // The start loading screen once adopted (ExchangeLoading, LoadLoadingView).
    LoadingViewFace* loadingView = nullptr;
    // Set by the store prompt.
    bool popHotPackage = false;
    bool windowFlag = false;

  protected:
    // The busy indicator's default duration: the HTTP stack's time-out
    // (NetServices), else 15 s.
    static float DefaultCircleDuration();
};

}  // namespace TesselFrameWork
