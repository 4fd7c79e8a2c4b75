// The two start loading screens over the start effect
// ("Art.StartEffect_Prefab.UI_StartEffect", instantiated under the view):
// LoadingControl plays the effect's three parts (start, loop, end), each
// arming the next through "AniEvent" clip events read by the part's
// AnimatorEvent, with the bar's finish starting the end and the caller's
// finish called when the end part is half through; SteadyLoadingView keeps its
// bar hidden and shows a percentage that stays at 99 until the end. Both start
// at a random 25-35 % and run once per process: their Hide only clears isShow,
// and the end destroys the effect and deactivates the view. Main thread.
#pragma once

#include <functional>
#include <string>

#include "platform/animation/Animator.h"
#include "views/LoadingView.h"

namespace Engine::UI {
class Image;
class RawImage;
}  // namespace Engine::UI

namespace TesselFrameWork {

class LoadingControl : public LoadingView {
  public:
    static constexpr const char* kBackgroundEvent = "loadBGHide";

    Engine::Ref<Engine::Animator> startAnimator;
    Engine::Ref<Engine::Animator> loadingAnimator;
    Engine::Ref<Engine::Animator> endAnimator;
    std::function<void()> completeEvent;
    // The end starts when the start part ends (the bar finished first).
    bool isAddOverLoadEvent = false;
    Engine::Ref<Engine::Animation> loadDotAni;
    Engine::Ref<Engine::UI::Image> bgImage;
    Engine::Ref<Engine::GameObject> startEffectObj;

    using LoadingView::OnStart;
    void OnRefresh(const std::string& luaScriptName) override { ViewMono::OnRefresh(luaScriptName); }
    void Hide() override { isShow = false; }
    void Init() override;
    void Setting(std::function<void()> finish, float all) override;
    void SetCompleteEvent(std::function<void()> action) { completeEvent = std::move(action); }

    // The start animation's steps.
    void AwakeLoadingAni();
    void StartLoadingAni();
    void OverLoadingAni();
    void EndLoadingAni();
    void CompeletEvent();

  protected:
    std::string LabelText(float position) const override;
    Engine::GameObject* StartEffectUser() override { return startEffectObj.Get(); }
};

class SteadyLoadingView : public LoadingView {
  public:
    // The shown progress, 0 to 1 and above.
    float sliderVal = 0;
    Engine::Ref<Engine::UI::RawImage> bgImage;
    Engine::Ref<Engine::UI::RawImage> content;
    Engine::Ref<Engine::GameObject> startEffectObj;

    void Hide() override { isShow = false; }
    void Init() override;
    void Setting(std::function<void()> finish, float all) override;
    void UpdateSlider(float value) override;
    void AddSlider(float value) override;
    void RunSliderTween() override;
    void OnSliderTweenUpdate() override { SetLabel(LabelText(sliderVal)); }
    Engine::Transform* GetProgressTrans() override { return transform()->Find("Loading"); }
    void CompeletEvent();

  protected:
    std::string LabelText(float position) const override;
    Engine::GameObject* StartEffectUser() override { return startEffectObj.Get(); }
};

// Adds an "AniEvent" event naming each clip playing on layer 0 of `animator`
// at `fraction` of its length (once: an equal event is not added again) and
// maps the clip to `action` on the animator object's AnimatorEvent. Returns
// the last clip's length (0 without clips).
float ArmClipEvents(Engine::Animator* animator, float fraction, const std::function<void()>& action);

}  // namespace TesselFrameWork
