// The start loading screen: a bar that never goes backwards and moves every
// frame towards a target that the loaders raise in steps (Setting, AddSlider,
// UpdateSlider), calling its finish action once when it is full. One
// repeating scheduler event ("LoadingView.UpdateSliderEve") drives it; no
// tween is made per frame. `LoadingView` is the plain screen (the start bar
// "Starting...{0}%" and the story bar "{0}%" with the cat); LoadingControl and
// SteadyLoadingView are the start screens with the start effect. The view
// manager adopts the component of "ViewCanvasHighest/View/UI_StartLoadingPanel"
// (views/ViewManager.h). A hidden bar still completes and runs its finish.
// Main thread.
#pragma once

#include <functional>
#include <string>

#include "core/script/LoadingScreens.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Ref.h"
#include "views/ViewMono.h"

namespace Engine {
namespace UI {
class CanvasText;
class Slider;
}  // namespace UI
}  // namespace Engine

namespace TesselFrameWork {

class AnimComponent;

class LoadingView : public ViewMono, public LoadingViewFace {
  public:
    static constexpr const char* kSliderEvent = "LoadingView.UpdateSliderEve";
    static constexpr const char* kStartEffect = "Art.StartEffect_Prefab.UI_StartEffect";
    // The feedback form's template (the window "FeedbackView").
    static constexpr const char* kFeedbackView = "Art.WindowView.UI_FeedbackViewCSharp";

    Engine::Ref<AnimComponent> animComponent;
    std::function<void()> finishCallback;
    // The last computed bar position before clamping.
    float value = 0;
    // The total the targets are divided by.
    float all = 100;
    Engine::Ref<Engine::UI::Slider> slider;
    Engine::Ref<Engine::UI::CanvasText> sliderText;
    Engine::Ref<Engine::GameObject> load_Anim;
    Engine::Ref<Engine::UI::Slider> story_Slider;
    Engine::Ref<Engine::UI::Slider> start_Slider;
    Engine::Ref<Engine::UI::CanvasText> story_SliderText;
    Engine::Ref<Engine::UI::CanvasText> start_SliderText;
    float waitTime = 0;
    // Bar speed in units per second.
    float speed = 0;
    // The position the bar moves towards, 0 to 1.
    float targetVal = 0;
    bool isRuning = false;
    bool isShow = false;
    Engine::Ref<Engine::Animator> feedbackBtnAni;

    using ViewMono::OnReset;
    using ViewMono::OnStart;
    using ViewMono::Show;
    void OnStart(const std::string& luaScriptName) override;
    void OnReset(const std::string& luaScriptName) override;
    void Hide() override;
    void Show() override;

    virtual void Init();
    void Setting(std::function<void()> finish, float all) override;
    void UpdateSlider(float value) override;
    void AddSlider(float value) override;
    // One frame's step of the bar.
    virtual void RunSliderTween();
    // Refreshes the label from the bar.
    virtual void OnSliderTweenUpdate();
    // Where progress decorations go; none for the plain screen.
    virtual Engine::Transform* GetProgressTrans() { return nullptr; }

    Engine::Animator* FeedbackButtonAnimator() override { return feedbackBtnAni.Get(); }
    // The bar's shown position (0 without a bar).
    float BarValue() const;

  protected:
    // A destroyed screen is no longer the view manager's loading view.
    void OnDestroy() override;
    // Whether the scene switcher is loading a story scene.
    static bool IsStoryLoad();
    static void SetStoryLoad(bool story);
    // The start every kind's Setting shares: takes the total and the finish
    // action; when no run is going, starts one (raised to the highest layer
    // unless already under the highest root) and returns true.
    bool BeginRun(std::function<void()> finish, float all);
    void SetBar(float position);
    void SetLabel(const std::string& text);
    // The label's text for the bar (the plain screen's "Starting...{0}%" or "{0}%").
    virtual std::string LabelText(float position) const;
    // Schedules the per-frame step (one event: an older one is removed first).
    void ScheduleSteps();
    // Removes the per-frame event, calls the finish action once and hides.
    void CompleteRun();
    // The press-scale "showFeedbackView" on "feedBackAni/feedBackBtn" of `effect`.
    void BindFeedbackButton(Engine::Transform* effect, int32_t intervalFrame, std::function<void()> onClick);
    // Opens the feedback form as the window "FeedbackView" and moves it under the highest root.
    static void OpenFeedbackView();
    // Marks the start effect archive as used (or no longer used) by this object.
    void MarkStartEffect(bool used);
    // The object recorded as the start effect's user: the view's own, or in
    // the start kinds the effect instance, so that unloading the effect's
    // archive (which destroys the instances it records) never takes the view.
    virtual Engine::GameObject* StartEffectUser() { return gameObject(); }
    // Instantiates the start effect under the view; null when it cannot be loaded.
    Engine::GameObject* InstantiateStartEffect();
    // Releases the start effect archive with its dependants.
    static void UnloadStartEffect();
    // Raises the bar's target: the rules shared by every kind, with the speed floor.
    void RaiseTarget(float target, float current, float floorSpeed);
};

// "LoadingView", "LoadingControl", "SteadyLoadingView" and "StoryLoading" in
// the component registry.
void RegisterLoadingComponents();

}  // namespace TesselFrameWork
