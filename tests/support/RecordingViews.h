// A view manager double for the unit tests of the layers below the views: the
// busy indicator, tips, prompts and windows are not drawn; each request is
// logged and kept in order (ShownViews), with its buttons, so that a test can
// see what was asked and press them; the tips' texts and the indicator's
// calls are also kept apart (shownTips, circleCalls). Its loading screens are
// plain targets (RecordingLoadingView, RecordingStoryLoading). Error routing
// logs as the absent views do: a code exception as "CODE_EXCEPTION:" +
// content at error level, the other kinds as warnings. A test installs it
// explicitly as the root's view manager (root->mViewManager = &views);
// nothing falls back to it. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/root/GameCenter.h"
#include "core/script/ViewManagerFace.h"

namespace TesselTest {

using TesselFrameWork::ClientExceptionType;
using TesselFrameWork::CrashType;
using TesselFrameWork::LoadingViewFace;
using TesselFrameWork::PromptButton;
using TesselFrameWork::StoryLoadingFace;

// The recording body's loading screens: the start bar's target between 0
// and the total, complete (its finish action called once) as soon as a raise
// reaches the end, and the story bar's progress with its finish at 1. Not
// drawn, no frames: the view framework's screens move over frames.
class RecordingLoadingView : public LoadingViewFace {
  public:
    void Setting(std::function<void()> finish, float total) override;
    void AddSlider(float value) override;
    void UpdateSlider(float value) override;
    void Show() override { shown = true; }
    void Hide() override { shown = false; }

    float target = 0;
    float total = 1;
    bool running = false;
    bool shown = false;

  private:
    std::function<void()> finish_;
};

class RecordingStoryLoading : public StoryLoadingFace {
  public:
    void AddProgress(float progress, float addValue) override;
    void SetFinishedCallback(std::function<void()> callback) override { finished_ = std::move(callback); }
    float progress = 0;

  private:
    std::function<void()> finished_;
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

class RecordingViews : public TesselFrameWork::ViewManagerFace {
  public:
    // The test program's one double, for roots that a test installs it on
    // (also those a scene load makes).
    static RecordingViews& Shared();
    // Makes the shared double the view manager of `root` and returns it. With
    // `startupRoad` false the root's initialisation, which starts the road
    // whenever a view manager is there, leaves it alone.
    static RecordingViews& InstallOn(TesselFrameWork::GameCenter* root, bool startupRoad = false);

    void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type, CrashType crash,
                                     bool report, const std::string& firstButton,
                                     const std::function<void()>& firstCallback,
                                     const std::string& secondButton,
                                     const std::function<void()>& secondCallback) override;
    void OffViewEvent() override { viewEventOn = false; }
    void OnViewEvent() override { viewEventOn = true; }
    void PopCircleView(const std::function<void()>& callback, float duration,
                       const std::function<void()>& delayCallback = {}) override;
    void CloseCircleView(const std::function<void()>& callback = {}) override;
    bool CircleShowing() const { return circleOpen; }
    void PopTipView(const std::string& content, float height_diff = 0) override;
    void PopPromptBoxView(const std::string& title, const std::string& content, const std::string& firstLabel,
                          const std::function<void()>& first, const std::string& secondLabel,
                          const std::function<void()>& second, bool textKind = false) override;
    void PopPromptBoxViewAndCloseAction(const std::string& title, const std::string& content,
                                        const std::string& label, const std::function<void()>& handler,
                                        const std::function<void()>& close = {},
                                        bool textKind = false) override;
    void PopGeneralNetWorkErrorView(const std::string& content, const std::string& firstLabel,
                                    const std::function<void()>& first, const std::string& secondLabel = "",
                                    const std::function<void()>& second = {}) override;
    void PopSmallPromptBoxView(const std::string& title, const std::string& content, const std::string& label,
                               const std::function<void()>& handler, bool textKind = false) override;
    void PopWindow(const std::string& key, const std::string& viewName, const std::function<void()>& callback,
                   bool once = false, bool asyn = true, bool isAndBack = false) override;
    void LoadLoadingView(const std::function<void()>& callback) override;
    StoryLoadingFace* mStoryLoading() override;
    LoadingViewFace* StandInLoadingPanel() override {
        return loadingPanelMissing ? nullptr : &startLoadingPanel;
    }
    // The stand-in panel, and whether the start scene lacks one (tests).
    RecordingLoadingView startLoadingPanel;
    bool loadingPanelMissing = false;
    RecordingStoryLoading* RecordedStoryLoading() { return storyLoading_.get(); }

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
    std::unique_ptr<RecordingStoryLoading> storyLoading_;
};

}  // namespace TesselTest
