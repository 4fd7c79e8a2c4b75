// The story loading screen, shown while a chapter is prepared: the bar
// "loading...{0}%" advances by a per-frame step that shrinks as it grows, may
// lead the reported progress by 0.05 below 0.95, creeps by 0.0001 while
// downloads run below 100 KB/s, and shows 100% only after the loader reported
// 1; tips rotate every 3 s. Closing runs the bar back to 0 before the screen
// hides itself. One event drives the bar ("StoryLoading.UpdateSliderValue")
// and one the tips ("loadingTipsLoop"); a new run removes both before it
// schedules them. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/script/LoadingScreens.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Ref.h"
#include "views/ViewMono.h"

namespace Engine::UI {
class CanvasText;
class Image;
class Slider;
}  // namespace Engine::UI

namespace TesselFrameWork {

class StoryLoading : public ViewMono, public StoryLoadingFace {
  public:
    static constexpr const char* kSliderEvent = "StoryLoading.UpdateSliderValue";
    static constexpr const char* kTipsEvent = "loadingTipsLoop";
    static constexpr const char* kResKey = "Art.InsideGameWindowView.UI_StoryLoading";

    bool isShow = false;
    // The close button was pressed: the bar runs back to 0.
    bool loadingback = false;
    float curProgress = 0;
    float displayProgress = 0;
    float addValue = 0;
    Engine::Ref<Engine::UI::Slider> targetSlider;
    std::function<void()> finishedCallback;
    std::function<void()> finishedCallback2;
    std::function<void()> feedbackCallback;
    std::function<void()> closeCallback;
    Engine::Ref<Engine::UI::CanvasText> loadingText;
    Engine::Ref<Engine::UI::CanvasText> loadingTips;
    Engine::Ref<Engine::UI::CanvasText> newLoadingTips;
    Engine::Ref<Engine::UI::Image> closeBtn;
    Engine::Ref<Engine::GameObject> feedBackBtn;
    Engine::Ref<Engine::Animator> feedbackAni;
    std::function<void()> clickCloseAction;
    std::vector<std::string> m_tips;

    using ViewMono::OnReset;
    using ViewMono::OnStart;
    using ViewMono::Show;
    void OnStart(const std::string& luaScriptName) override { ViewMono::OnStart(luaScriptName); }
    void OnReset(const std::string& luaScriptName) override { ViewMono::OnReset(luaScriptName); }
    void Show() override;
    void Hide() override;

    void Init();
    void StartLoading(std::function<void()> finish);
    void AddProgress(float progress, float addValue) override;
    void SetProgress(float progress);
    void SetFinishedCallback(std::function<void()> callback) override {
        finishedCallback2 = std::move(callback);
    }
    void ShowFeedbackBtn(bool show, std::function<void()> action);
    void ShowCloseBtn(bool show, std::function<void()> closeAction, std::function<void()> clickAction);
    void ShowLoadTips(bool) {}
    void AddLoopTips(const std::string& content) { m_tips.push_back(content); }
    // The same step rule as AddProgress over the stored progress.
    void UpdateSpeed() { addValue = StepFor(curProgress); }
    // One frame of the bar.
    void UpdateSliderValue();
    void RemoveLoopTipEvent();

  private:
    float StepFor(float progress) const;
    void ShowProgress(float progress);
    void PlayLoopTips();
    // The end of a run: buttons back to their rest state.
    void ResetButtons();

    std::size_t tipIndex_ = 0;
};

}  // namespace TesselFrameWork
