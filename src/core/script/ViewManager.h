// The view manager in the least form the framework needs before the view
// framework exists. Error routing: a code exception is logged as
// "CODE_EXCEPTION:" + content at error level; the other kinds are logged too.
// The busy indicator, tips and prompts are not drawn: each request is logged
// and kept in order (ShownViews), with its buttons, so that tests and the
// developer console can see what was asked and press the buttons; the tips'
// texts and the indicator's calls are also kept apart (shownTips,
// circleCalls). The current view state is only its name. The view framework
// takes this class over. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Canvas.h"

namespace TesselFrameWork {

// The start loading view in its least form: a slider target between 0 and
// the total that completes (calling the finish action once) when it reaches
// the end. Not drawn.
class LoadingView {
  public:
    // Remembers `finish` and the total; when not running, starts the slider at 0 targeting 0.04.
    void Setting(std::function<void()> finish, float total);
    // Ignored for values <= 0 or when it would reach the total.
    void AddSlider(float value);
    // Ignored below the current target; completes at the end.
    void UpdateSlider(float value);
    void Show() { shown = true; }

    float target = 0;
    float total = 1;
    bool running = false;
    bool shown = false;

  private:
    std::function<void()> finish_;
};

// The story loading view in its least form: progress up to 1, then the
// finished callback runs once.
class StoryLoading {
  public:
    void AddProgress(float progress, float addValue);
    void SetFinishedCallback(std::function<void()> callback) { finished_ = std::move(callback); }
    float progress = 0;

  private:
    std::function<void()> finished_;
};

enum class ClientExceptionType : int { NONE = 0, NETWORK_TIMEOUT = 1, NETWORK_ERROR = 2, CODE_EXCEPTION = 3 };
enum class CrashType : int { NONE = 0, CRASH = 1, ANR = 2, EXCEPTION = 3, DOWNLOAD_ERROR = 5 };

struct PromptButton {
    std::string text;
    std::function<void()> callback;

    void Press() const {
        if (callback)
            callback();
    }
};

// One tip, prompt or busy-indicator request as the view manager received it.
struct ShownView {
    enum class Kind {
        Tip,
        PromptBox,
        PromptBoxOneButton,
        NetworkError,
        CircleOpen,
        CircleClose,
        SmallPrompt,
        Window  // PopWindow: title is the view name, content the resource key
    };
    Kind kind = Kind::Tip;
    std::string title;
    std::string content;
    std::vector<PromptButton> buttons;
    float duration = 0;  // busy indicator: seconds (0 took the default, < 0 no limit)
};

class ViewManager {
  public:
    static constexpr const char* CIRCLE_TIMEOUT_EVENT = "PopCircleViewTimeout";
    static constexpr const char* GENERAL_VIEW = "GeneralView";

    virtual ~ViewManager() = default;

    // The process-wide instance the framework routes errors to until the root
    // object owns a view manager.
    static ViewManager& Shared();

    virtual void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type,
                                             CrashType crash, bool report, const std::string& firstButton,
                                             const std::function<void()>& firstCallback,
                                             const std::string& secondButton,
                                             const std::function<void()>& secondCallback);

    // The name of the current view state; none before the first state.
    std::optional<std::string> viewStateName;

    // Pointer input of the view canvases.
    void OffViewEvent() { viewEventOn = false; }
    void OnViewEvent() { viewEventOn = true; }
    bool viewEventOn = true;
    // Written by the scene switcher.
    Engine::Ref<Engine::GameObject> hallCanvas;
    Engine::Ref<Engine::Camera> viewCamera;
    // The upper view canvas: its world camera and rectangle give the canvas
    // space that screen positions are converted into (UtilTool::GetCanvasPos).
    Engine::Ref<Engine::Canvas> viewCanvasUpper;
    bool isTransView = false;
    // Adopts the start scene's panel as the loading view on first use (unless
    // `loadingPanelMissing`), then calls `callback`.
    void LoadLoadingView(const std::function<void()>& callback);
    // The start loading view; null before it is adopted or when the panel is missing.
    LoadingView* mLoadingView() { return loadingView; }
    // The story loading view, made on first use.
    StoryLoading* mStoryLoading();
    bool loadingPanelMissing = false;

    // Busy indicator: opens it and calls `callback`. A duration of 0 takes the
    // default (the HTTP time-out); a positive one schedules
    // CIRCLE_TIMEOUT_EVENT, which closes it and calls `delayCallback`; a
    // negative one sets no limit.
    virtual void PopCircleView(const std::function<void()>& callback, float duration,
                               const std::function<void()>& delayCallback = {});
    // Closes the busy indicator and calls `callback`.
    virtual void CloseCircleView(const std::function<void()>& callback = {});
    bool CircleShowing() const { return circleOpen; }
    // The default duration of the busy indicator (the HTTP time-out), installed by the HTTP stack.
    void SetDefaultCircleDuration(std::function<float()> source) { defaultCircle_ = std::move(source); }

    // A tip; an empty text shows nothing.
    virtual void PopTipView(const std::string& content, float height_diff = 0);
    void PopPromptBoxView(const std::string& title, const std::string& content, const std::string& firstLabel,
                          const std::function<void()>& first, const std::string& secondLabel,
                          const std::function<void()>& second, bool textKind = false);
    // One button; the close action is neither kept nor called.
    void PopPromptBoxViewAndCloseAction(const std::string& title, const std::string& content,
                                        const std::string& label, const std::function<void()>& handler,
                                        const std::function<void()>& close = {}, bool textKind = false);
    // The standard network error prompt: its own title and text; the first
    // button (label or "OK"), and a second (label or "Cancel") only when a
    // second handler is given.
    void PopGeneralNetWorkErrorView(const std::string& content, const std::string& firstLabel,
                                    const std::function<void()>& first, const std::string& secondLabel = "",
                                    const std::function<void()>& second = {});

    // The small prompt: one button, no close action.
    void PopSmallPromptBoxView(const std::string& title, const std::string& content, const std::string& label,
                               const std::function<void()>& handler, bool textKind = false);
    // Opens the window of the resource key as the named view (recorded; the
    // view becomes viewStateName); the callback runs once it is open.
    void PopWindow(const std::string& key, const std::string& viewName, const std::function<void()>& callback,
                   bool once = false, bool asyn = true, bool isAndBack = false);

    // The start loading screen while it is up (ExchangeLoading sets it), and
    // the one panel the start scene carries.
    LoadingView* loadingView = nullptr;
    LoadingView startLoadingPanel;
    void InitLoadingView(LoadingView* view) { loadingView = view; }
    // Set by the store prompt.
    bool popHotPackage = false;
    bool windowFlag = false;

    // What was asked, oldest first.
    const std::vector<ShownView>& ShownViews() const { return shown_; }
    // The newest request of that kind, or null.
    const ShownView* Last(ShownView::Kind kind) const;
    std::size_t Count(ShownView::Kind kind) const;
    // The tips' texts, whether the indicator is up, and every indicator call
    // in order ("PopCircleView", "CloseCircleView").
    std::vector<std::string> shownTips;
    bool circleOpen = false;
    std::vector<std::string> circleCalls;
    // Forgets what was shown.
    void ClearShown();
    // Forgets what was shown and the current view state (tests).
    void Reset();

  private:
    void Keep(ShownView view);

    std::vector<ShownView> shown_;
    std::function<float()> defaultCircle_;
    std::unique_ptr<StoryLoading> storyLoading_;
};

}  // namespace TesselFrameWork
