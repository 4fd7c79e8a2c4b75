// The view manager: the one manager of screens, a component beside the root
// object in the start scene. Every full-screen view is a state of the
// start-up machine "Game_FSM"; the manager registers view states and their
// transitions and moves between views by binding the machine value "viewTag"
// to the wanted view's name. It keeps loaded views by key, plays the armed
// open animation on fades, locks input on its canvases (their graphic
// raycasters) and dispatches the global UI event.
//
// A request is refused while busy (isTransView or the machine's lock); the
// forced forms wait in `task` (one slot, cleared before it runs, so a forced
// request made while it runs is kept). A request's callback goes with the
// change it starts, also through a node's entry chain. Every step of a
// change that raises (a hook's script error included) ends in the recovery,
// whether the request, a load's arrival, the end of a fade (an open
// animation's completion) or the 0.2 s finishing step runs it: isTransView
// and the machine's lock cleared, the current view state marked finished and
// its view refreshed, so navigation stays possible; the change's later steps
// then do nothing (Continue). A view that cannot be made logs "加载异常" and
// ends its transition the same way, without the refresh. Back navigation
// closes the tip first.
//
// Windows (views by resource key on the Upper layer, kept after closing for
// reuse) have one record each (allWindows) and, while open, a place in the
// window stack (windowStacks, in opening order) that decides what the back
// key may close; popViewName names the window on top. A window's error (a
// raising hook of its arrival or fade-in) ends its opening like a failed load
// and never touches the view states; a window whose view dies leaves the
// stack. The back key, examined
// every frame, goes to the script module of the window on top, else to
// "ViewTool.OnKeyBack"; what it raises goes to the native crash report.
// The opening form is in views/ViewWindows.h.
//
// The standard pop-ups (busy circle, prompt boxes, tip, the network prompt
// and the error router) are windows of their own (views/ViewPopups.cpp); the
// loading screens are in views/ViewManagerLoading.cpp. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/fsm/FSMTypes.h"
#include "core/script/ViewManagerFace.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "views/ViewTypes.h"
#include "views/triggers/EventTriggers.h"

namespace Engine::UI {
class Image;
}

namespace TesselFrameWork {

class FSM;
class LoadingView;
class StoryLoading;
class ViewMono;
class ViewState;
class WindowView;

// One record per window ever requested.
struct ViewData {
    Engine::Ref<ViewMono> mono;  // none while loading
    bool isLoading = true;
};

// One open window.
struct WindowStackData {
    std::string _viewName;
    std::string _resKey;
    bool _isAndroidBack = false;  // the back key may close it
    bool _cannotback = false;     // while it is open, no window may be closed by back
    int32_t _index = 0;           // open windows before it, plus one, when it opened
};

class ViewManager : public Engine::Component, public ViewManagerFace {
  public:
    using LayerType = TesselFrameWork::LayerType;
    using ChangeType = TesselFrameWork::ChangeType;
    using ViewCallback = std::function<void(ViewMono*)>;
    using EventAction = std::function<void(Engine::EventSystems::BaseEventData*)>;

    static constexpr const char* GLOBAL_EVENT_NAME = "GlobalUIEvent";
    static constexpr const char* VIEW_TAG = "viewTag";
    static constexpr const char* MAIN_VIEW = "MainViewControl";
    static constexpr float kFinishDelay = 0.2f;
    static constexpr const char* CIRCLE_VIEW = "Art.WindowView.UI_CirclesLoading";
    static constexpr const char* TIP_VIEW = "Art.WindowView.UI_TipView";

    // The root's view manager when it is this kind, else null.
    static ViewManager* Current();

    // Scene references (set by the start scene).
    Engine::Ref<Engine::Canvas> viewCanvas;
    Engine::Ref<Engine::Canvas> viewCanvasHighest;
    Engine::Ref<Engine::Canvas> scenceCanvas;
    Engine::Ref<Engine::Transform> upperRoot;
    Engine::Ref<Engine::Transform> highestRoot;
    Engine::Ref<Engine::Transform> viewHideRoot;
    Engine::Ref<Engine::UI::Image> blackImg;
    Engine::Ref<Engine::Transform> blackImgTrans;
    Engine::Ref<Engine::Transform> viewRoot;

    // Navigation state.
    ChangeType changeType = ChangeType::Trans;
    std::shared_ptr<ViewState> viewState;
    std::shared_ptr<ViewState> lastViewState;
    std::optional<std::string> lastViewStateName;
    bool isRefresh = true;
    ViewCallback finishCallback;
    ViewCallback leaveCallback;
    std::function<void()> task;
    std::shared_ptr<View::IAnim> anim;
    // Every view loaded by key; the first one of a key stays.
    std::map<std::string, Engine::Ref<ViewMono>> allViews;

    // Windows.
    std::string popViewName;
    bool isBeingWindow = false;
    bool isPoping = false;
    std::map<std::string, ViewData> allWindows;
    std::vector<WindowStackData> windowStacks;

    void Init() override;
    Engine::Transform* ViewHideRoot() override { return viewHideRoot.Get(); }

    std::shared_ptr<ViewState> AddViewTransition(const std::string& viewName, const std::string& viewResKey,
                                                 std::string lastViewName, const std::string& nodeName,
                                                 bool two_way);
    void PreLoadView(const std::string& viewName, const std::string& nodeName,
                     const std::function<void()>& callback);
    void TransView(const std::string& viewName, const ViewCallback& callback = {});
    void ForceTransView(const std::string& viewName, const ViewCallback& callback = {});
    void PopView(const std::string& viewName);
    void PopView(const std::string& viewName, const ViewCallback& callback, bool hideback = false);
    void ForcePopView(const std::string& viewName, const ViewCallback& callback = {}, bool hideback = false);
    void BackView(const ViewCallback& callback = {});
    bool CanBackView() const;
    bool IsTransing() const;
    bool IsNeedHideBack(const std::string& name) const;
    void SetViewNameHideBack(const std::string& viewName, bool hideback) {
        needHideBack_[viewName] = hideback;
    }
    void PrepareBackView();
    void ChangeBackViewStack(const std::string& viewName);
    // The first view of allViews, in key order, that is a T.
    template <typename T>
    T* GetView() const;

    // Input locks (the canvases' graphic raycasters).
    void OffCanvasEvent(Engine::Canvas* canvas) { SwitchCanvas(canvas, false); }
    void OnCanvasEvent(Engine::Canvas* canvas) { SwitchCanvas(canvas, true); }
    void OffViewEvent() override;
    void OnViewEvent() override;
    void OffAllEvent();
    void OnAllEvent();

    // The global UI event.
    void OnUI(Engine::EventSystems::EventTriggerType eventType, Engine::GameObject* caller,
              const EventAction& action);
    void OffUI(Engine::EventSystems::EventTriggerType eventType, Engine::GameObject* caller);
    void OnEvent(Engine::EventSystems::EventTriggerType eventType);

    // Windows. The face's form: the callback runs once the window is open.
    void PopWindow(const std::string& key, const std::string& viewName, const std::function<void()>& callback,
                   bool once = false, bool asyn = true, bool isAndBack = false) override;
    // The script form: the action takes the view.
    void PopWindow(const std::string& resKey, const std::string& viewName, const ViewCallback& action,
                   bool once = false, bool asyn = true, bool isAndBack = false);
    // The generic form over the view type (views/ViewWindows.h): a record
    // that is loading drops the request, as do windowFlag while a window shows
    // and a second "once" request before the first has faded in.
    template <typename T>
    void PopWindowOf(const std::string& resKey, const std::string& viewName, bool once, bool asyn,
                     std::function<void(T*)> action, bool isAndBack = false, bool cannotback = false);
    void CloseWindow(const std::string& resKey, const std::string& viewName,
                     const std::function<void()>& action = {});
    bool CanCloseWindow(const std::string& resKey = "") const;
    // Whether the window has a loaded view; clears isBeingWindow.
    bool IsWindowShow(const std::string& resKey);
    std::string GetCurrentWindownName() const;
    // The top window's key while its view lives and is active, else "".
    std::string GetCurrentShowWindowResKey() const;
    // The name of highestRoot's last child, "" without one.
    std::string CurrentPopWindow() const;

    // Loading screens (views/ViewManagerLoading.cpp). LoadLoadingView finds
    // the component of GameCenter::kStartLoadingPanel (a plain LoadingView is
    // added when the panel has none), starts and initialises it once;
    // InitLoadingView adopts another; the story screen is made from its
    // template under viewHideRoot on first use (null when it cannot be).
    void LoadLoadingView(const std::function<void()>& callback) override;
    void InitLoadingView(LoadingViewFace* view) override;
    LoadingViewFace* StandInLoadingPanel() override { return nullptr; }
    StoryLoadingFace* mStoryLoading() override;
    // The start loading screen as the view it is (null before it is adopted).
    LoadingView* LoadingScreen() const;
    void DestroyLoadingView();
    void LoadStoryLoadingView(const std::function<void()>& callback = {});
    // Loads the story screen; when there is one, calls `callback`, starts its
    // bar (the end clears the scene switcher's loading flag) and shows it.
    void StartStoryLoading(const std::function<void()>& callback);
    Engine::Ref<StoryLoading> storyLoading;
    // ---- The standard pop-ups (views/ViewPopups.cpp) ----
    // Windows of their own on the Highest layer, opened synchronously with
    // _cannotback set: the busy circle ("once", no stack record), the big and
    // the small prompt box, the tip. The face's forms take handlers without
    // the event data.
    static constexpr const char* PROMPT_BOX_VIEW = "Art.WindowView.UI_PromptBoxView";
    static constexpr const char* PROMPT_SMALL_BOX_VIEW = "Art.WindowView.UI_PromptSmallBoxView";

    void PopCircleView(const std::function<void()>& callback, float duration,
                       const std::function<void()>& delayCallback = {}) override;
    void CloseCircleView(const std::function<void()>& callback = {}) override;
    // Loads the circle parked (nothing when it has a record already).
    void PreLoadCircleView(bool asyn = true, const std::function<void()>& callback = {});
    static std::string GetCirclesLoadingArtKey() { return CIRCLE_VIEW; }
    void PopPromptBoxView(const std::string& title, const std::string& content, const std::string& buttonName,
                          const EventAction& func, bool richText = false);
    void PopPromptBoxView(const std::string& title, const std::string& content,
                          const std::string& buttonName1, const EventAction& func1,
                          const std::string& buttonName2, const EventAction& func2, bool richText = false);
    void PopPromptBoxView(const std::string& title, const std::string& content, const std::string& firstLabel,
                          const std::function<void()>& first, const std::string& secondLabel,
                          const std::function<void()>& second, bool textKind = false) override;
    // The one-button big box; `closeEvent` is never called (its only way out is confirm).
    void PopPromptBoxViewAndCloseAction(const std::string& title, const std::string& content,
                                        const std::string& buttonName, const EventAction& func,
                                        const EventAction& closeEvent, bool richText = false);
    void PopPromptBoxViewAndCloseAction(const std::string& title, const std::string& content,
                                        const std::string& label, const std::function<void()>& handler,
                                        const std::function<void()>& close = {},
                                        bool textKind = false) override;
    void PopSmallPromptBoxView(const std::string& title, const std::string& content,
                               const std::string& buttonName, const EventAction& func, bool richText = false);
    void PopSmallPromptBoxView(const std::string& title, const std::string& content,
                               const std::string& buttonName1, const EventAction& func1,
                               const std::string& buttonName2, const EventAction& func2,
                               bool richText = false);
    void PopSmallPromptBoxView(const std::string& title, const std::string& content, const std::string& label,
                               const std::function<void()>& handler, bool textKind = false) override;
    // Closes the big box, then the small one, each with the callback.
    void ClosePromptBoxView(const std::function<void()>& callback = {});
    void PopTipView(const std::string& content, float height_diff = 0) override;
    void CloseTipView();
    void PopGeneralNetWorkErrorView(const std::string& content, const std::string& button1,
                                    const EventAction& func1, const std::string& button2,
                                    const EventAction& func2);
    void PopGeneralNetWorkErrorView(const std::string& content, const std::string& firstLabel,
                                    const std::function<void()>& first, const std::string& secondLabel = "",
                                    const std::function<void()>& second = {}) override;
    void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type,
                                     CrashType crashType, bool isReport, const std::string& button1,
                                     const EventAction& func1, const std::string& button2,
                                     const EventAction& func2);
    void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type, CrashType crash,
                                     bool report, const std::string& firstButton,
                                     const std::function<void()>& firstCallback,
                                     const std::string& secondButton,
                                     const std::function<void()>& secondCallback) override;
    // The scripts' form: the kinds as their numbers.
    void PopErrorViewAndReportServerFormLua(const std::string& content, int32_t type, int32_t crashType = 1,
                                            bool isReport = true, const std::string& button1 = "",
                                            const EventAction& func1 = {}, const std::string& button2 = "",
                                            const EventAction& func2 = {});
    // A tip of the content; the handler is not used.
    void PopErrorViewWithProtocol(const std::string& content, const EventAction& func);
    // Nothing.
    void PopErrorViewWithException(const std::string& content, const EventAction& func);

    // The armed open animation on `view`, or the callback at once.
    void PlayAnim(Engine::GameObject* view, const std::function<void()>& callback);
    // Arm a one-shot open animation (views/OpenAnims.h), replacing one armed
    // before; RemoveBookAni disarms (a running one still completes).
    void AddBookAnim(Engine::Transform* book, std::function<void(Engine::GameObject*)> onBeforePlay = {});
    void AddRankingAnim(Engine::Transform* ranking,
                        std::function<void(Engine::GameObject*)> onBeforePlay = {});
    void AddLoadingAnim(Engine::Vector3 startPos, std::function<void(Engine::GameObject*)> onBeforePlay = {});
    void RemoveBookAni();

    // The download message window (views/WindowView.h): loaded on first use
    // under the hidden root, then started and initialised; the callback runs
    // in every case. Without a loadable template the holder stays empty.
    Engine::Ref<WindowView> windowView;
    void LoadWindowView(const std::function<void()>& callback = {});
    void DestroyWindowView();
    WindowView* mWindowView();
    IWindowView* MessageWindow() override;

    // Ends a transition whose view could not be made: isTransView and the
    // machine's lock cleared, the entered state marked finished.
    void EndFailedLoad();
    // Runs a step of a transition; an error ends in the recovery.
    void Guarded(const char* what, const std::function<void()>& step);
    // Counts the changes ended by the recovery; the steps a change schedules
    // for later take it and do nothing once it has moved on.
    uint64_t CurrentChange() const { return change_; }
    // `step` as a later step of the change now under way: guarded, and doing
    // nothing once that change has ended in the recovery.
    std::function<void()> Continue(const char* what, std::function<void()> step);
    // Drops the window records of a view that is being destroyed.
    void ForgetWindowView(const ViewMono* view);

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Bind(const std::string& value, const ViewCallback& callback);
    void Recover(const std::string& what, const std::string& message);
    void SwitchCanvas(Engine::Canvas* canvas, bool on);
    void OnKeyBack();
    // The request's record, filled when the view is there.
    template <typename T>
    void WindowArrived(T* view, const std::string& resKey, const std::string& viewName, bool once,
                       const std::function<void(T*)>& action, bool isAndBack, bool cannotback);
    static std::shared_ptr<FSM> Machine();

    // Removes the stack record of `resKey` and names the window on top again.
    void DropStackRecord(const std::string& resKey);

    FSMCondition condition_;
    uint64_t change_ = 0;
    std::map<std::string, bool> needHideBack_;
    // The objects with global UI listeners, by instance id.
    std::map<int, Engine::Ref<TesselEvent::LuaUIButtonEventTrigger>> eventTriggers_;
};

template <typename T>
T* ViewManager::GetView() const {
    for (const auto& [key, view] : allViews)
        if (T* typed = dynamic_cast<T*>(view.Get()))
            return typed;
    return nullptr;
}

}  // namespace TesselFrameWork
