/*
 * Runs two start screens on top of the bar in LoadingView, both built around an instance of the
 * start effect. Outside a story load, a full bar in LoadingControl does not finish directly:
 * Setting puts the caller's action aside, and the start, loop and end animations hand over to each
 * other through clip events until CompeletEvent runs it. SteadyLoadingView has no such chain; it
 * steps its own `sliderVal` and completes the run when that reaches 1. Both clean up by destroying
 * the effect instance and then releasing its archive.
 */
#include "views/StartLoadingViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/root/GameCenter.h"
#include "core/settings/TesselTool.h"
#include "core/util/UtilTool.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/math/Random.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "views/AnimatorController.h"
#include "views/tween/MavrelTool.h"

namespace TesselFrameWork {

namespace {

Engine::Animator* AnimatorAt(Engine::Transform* root, const char* path) {
    Engine::Transform* found = root ? root->Find(path) : nullptr;
    return found ? found->gameObject()->GetComponent<Engine::Animator>() : nullptr;
}

void ShowPart(Engine::Animator* part, bool shown) {
    if (part && part->IsAlive())
        part->gameObject()->SetActive(shown);
}

std::string NoDecimals(float number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(number));
    return text;
}

// A first target of 25 to 35 % of the total and a speed of 5 to 9 per second.
void RandomStart(float all, float& target, float& speed) {
    target = all * Engine::Random::Range(0.25f, 0.35f);
    speed = static_cast<float>(Engine::Random::Range(5, 10));
}

}  // namespace

// Arranges for `action` to run when a current clip of layer 0 reaches `fraction` of its length.
// Each clip gets an event carrying the clip's name, and the receiver on the animator's own object
// keeps the action under that name. Returns the full length of the last clip, not the time of the
// event. The result is 0 when there is no live animator or no clip; nothing is armed then.
float ArmClipEvents(Engine::Animator* animator, float fraction, const std::function<void()>& action) {
    if (!animator || !animator->IsAlive())
        return 0;
    AnimatorEvent* receiver = animator->gameObject()->GetComponent<AnimatorEvent>();
    if (!receiver)
        receiver = animator->gameObject()->AddComponent<AnimatorEvent>();
    float last = 0;
    for (const Engine::AnimatorClipInfo& info : animator->GetCurrentAnimatorClipInfo(0)) {
        if (!info.clip)
            continue;
        const std::string& name = info.clip->Name();
        const float at = info.clip->length() * fraction;
        const auto& events = info.clip->events();
        // The event stays on the clip, so arming again would add a second one. The exact
        // comparison of times works because the same length and fraction give the same product.
        const bool armed = std::any_of(events.begin(), events.end(), [&](const Engine::AnimationEvent& e) {
            return e.functionName == "AniEvent" && e.stringParameter == name && e.time == at;
        });
        if (!armed)
            info.clip->AddEvent({at, "AniEvent", name});
        receiver->SetAniEvent(name, action);
        last = info.clip->length();
    }
    return last;
}

// ---- LoadingControl ----

void LoadingControl::Init() {
    // When this is null the lookups below give null parts, and the animation steps go on without
    // them.
    startEffectObj = InstantiateStartEffect();
    Engine::Transform* effect = startEffectObj ? startEffectObj->transform() : nullptr;
    endAnimator = AnimatorAt(effect, "UI_SP_QDY_3/UI_SP_QDY_3_dh");
    startAnimator = AnimatorAt(effect, "UI_SP_QDY_1/UI_SP_QDY_1_dh");
    loadingAnimator = AnimatorAt(effect, "UI_SP_QDY_2/UI_SP_QDY_2_dh");
    if (Engine::Transform* bar = effect ? effect->Find("Slider-Progress") : nullptr) {
        start_Slider = bar->gameObject()->GetComponent<Engine::UI::Slider>();
        bar->SetLocalScale(Engine::Vector3::Zero());
    }
    if (Engine::Transform* label = transform()->Find("Loading/progressText"))
        start_SliderText = label->gameObject()->GetComponent<Engine::UI::CanvasText>();
    feedbackBtnAni = AnimatorAt(effect, "feedBackAni");
    BindFeedbackButton(effect, 120, [] { OpenFeedbackView(); });
}

void LoadingControl::Setting(std::function<void()> finish, float all_) {
    if (!BeginRun(std::move(finish), all_))
        return;
    if (!IsStoryLoad()) {
        SetLabel("0%");
        // The caller's action waits in `completeEvent`, and a full bar starts the closing
        // animation instead. In a story load this swap is skipped, and the end of the bar calls
        // the action itself.
        completeEvent = std::move(finishCallback);
        Engine::Ref<LoadingControl> self(this);
        finishCallback = [self] {
            if (self)
                self->OverLoadingAni();
        };
        AwakeLoadingAni();
    }
    SetBar(0);
    RandomStart(all, targetVal, speed);
    RunSliderTween();
    ScheduleSteps();
}

std::string LoadingControl::LabelText(float position) const {
    return NoDecimals(position * 100);
}

void LoadingControl::AwakeLoadingAni() {
    if (!gameObject()->ActiveSelf())
        gameObject()->SetActive(true);
    if (!startAnimator) {
        // No start part (the effect did not load): the loop comes at once.
        StartLoadingAni();
        return;
    }
    ShowPart(startAnimator.Get(), true);
    Engine::Ref<LoadingControl> self(this);
    ArmClipEvents(startAnimator.Get(), 1, [self] {
        if (self)
            self->StartLoadingAni();
    });
}

void LoadingControl::StartLoadingAni() {
    ShowPart(startAnimator.Get(), false);
    ShowPart(loadingAnimator.Get(), true);
    if (isAddOverLoadEvent) {
        // Cleared before the call, because OverLoadingAni sets it again if the loop is still not
        // playing; clearing it afterwards would lose the finish.
        isAddOverLoadEvent = false;
        OverLoadingAni();
    }
}

void LoadingControl::OverLoadingAni() {
    Engine::Animator* loop = loadingAnimator.Get();
    if (!loop) {
        // No loop part to wait for: the end (or, without one, the finish) follows.
        EndLoadingAni();
        return;
    }
    // Hurries the loop to its end: at five times normal speed, a clip with 1 s left ends in 0.2 s.
    loop->speed = 5;
    Engine::Ref<LoadingControl> self(this);
    ArmClipEvents(loop, 1, [self] {
        if (self)
            self->EndLoadingAni();
    });
    // A loop that is not yet playing may have had no clip to arm above. The flag then makes
    // StartLoadingAni call this method again once the loop is shown.
    const bool running =
        loop && loop->gameObject()->ActiveInHierarchy() && !loop->GetCurrentAnimatorClipInfo(0).empty();
    if (running) {
        if (loadDotAni)
            loadDotAni->Play("Dot_Hide");
    } else {
        isAddOverLoadEvent = true;
    }
}

void LoadingControl::EndLoadingAni() {
    try {
        ShowPart(loadingAnimator.Get(), false);
        ShowPart(endAnimator.Get(), true);
        Engine::Ref<LoadingControl> self(this);
        // The finish comes halfway through the end clip. For a clip of 2 s that is at 1 s; the
        // background waits 0.2 * 2 = 0.4 s and fades for 0.3 * 0.4 = 0.12 s, so it is gone at 0.52
        // s, before the finish.
        const float length = ArmClipEvents(endAnimator.Get(), 0.5f, [self] {
            if (self)
                self->CompeletEvent();
        });
        // Leads to the handler below, which completes at once; without an end part there is no
        // clip event to do it.
        if (!endAnimator)
            throw std::runtime_error("the end part is missing");
        const float bgTime = 0.2f * length;
        if (GameCenter* root = GameCenter::Existing())
            root->AddDelayMainEvent(kBackgroundEvent, bgTime, false, [self, bgTime] {
                LoadingControl* live = self.Get();
                if (!live)
                    return;
                if (live->feedbackBtnAni)
                    live->feedbackBtnAni->gameObject()->SetActive(false);
                if (live->bgImage)
                    MavrelTool::GetTweenAnim()->DOFadeGraphic(live->bgImage.Get(), live->bgImage->color().a,
                                                              0, 0.3f * bgTime);
            });
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Warning(std::string("LoadingControl.EndLoadingAni: ") + e.what());
        CompeletEvent();
    }
}

void LoadingControl::CompeletEvent() {
    // Taken out and cleared before the call, so a second arrival here does not run the action
    // again, and an action stored during the call is kept. The explicit clear is needed because a
    // moved-from std::function has unspecified content.
    auto complete = std::move(completeEvent);
    completeEvent = {};
    if (complete)
        complete();
    ShowPart(endAnimator.Get(), false);
    if (startEffectObj)
        Engine::Object::Destroy(startEffectObj.Get());
    startEffectObj = nullptr;
    gameObject()->SetActive(false);
    UnloadStartEffect();
}

// ---- SteadyLoadingView ----

void SteadyLoadingView::Init() {
    // A failure is logged and goes no further; the screen is then left without the parts that had
    // not been found yet.
    try {
        startEffectObj = InstantiateStartEffect();
        if (!startEffectObj)
            throw std::runtime_error("the start effect cannot be loaded");
        Engine::Transform* effect = startEffectObj->transform();
        if (Engine::Transform* bar = effect->Find("Slider-Progress")) {
            start_Slider = bar->gameObject()->GetComponent<Engine::UI::Slider>();
            bar->SetLocalScale(Engine::Vector3::Zero());
        }
        if (Engine::Transform* label = transform()->Find("Loading/progressText"))
            start_SliderText = label->gameObject()->GetComponent<Engine::UI::CanvasText>();
        const float aspect = static_cast<float>(Engine::Screen::Width()) /
                             static_cast<float>(std::max(1, Engine::Screen::Height()));
        // The limit is 9 / 16. A 1080 x 1920 screen gives exactly that and keeps the icon in
        // place; 1536 x 2048 gives 0.75, and an icon at y = 200 moves to 140.
        if (aspect > 0.5625f)
            if (auto* icon = dynamic_cast<Engine::RectTransform*>(effect->Find("icon"))) {
                Engine::Vector2 at = icon->anchoredPosition();
                icon->SetAnchoredPosition(Engine::Vector2(at.x, at.y * 0.7f));
            }
        feedbackBtnAni = AnimatorAt(effect, "feedBackAni");
        BindFeedbackButton(effect, 0, [] {
            UtilTool::OpenFeedbackURL("feedback/allfb/#/", TesselTool::ReadStr("uuid", ""), "100",
                                      "CannotEnterTheGame", "");
        });
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error(std::string("SteadyLoadingView.Init: ") + e.what());
    }
}

void SteadyLoadingView::Setting(std::function<void()> finish, float all_) {
    // Each call's finish joins the earlier ones; the effect goes after all of them.
    auto earlier = std::move(finishCallback);
    Engine::Ref<SteadyLoadingView> self(this);
    if (!BeginRun(
            [earlier, finish, self] {
                if (earlier)
                    earlier();
                if (finish)
                    finish();
                if (self)
                    self->CompeletEvent();
            },
            all_))
        return;
    if (!IsStoryLoad()) {
        SetLabel("0%");
        gameObject()->SetActive(true);
    }
    value = 0;
    sliderVal = 0;
    RandomStart(all, targetVal, speed);
    RunSliderTween();
    ScheduleSteps();
}

void SteadyLoadingView::RunSliderTween() {
    if (speed <= 0)
        return;
    const float next = sliderVal + speed * Engine::Time::DeltaTime();
    value = next;
    // A step that would reach a target below the total is not taken; the speed drops to 0.2
    // instead. With a total of 1, a target of 0.3 and the bar at 0.29, a step of 0.1 is refused.
    // At 60 frames a second the next step is about 0.003, so the bar creeps on and waits just
    // below 0.3.
    if (next >= targetVal && targetVal < all) {
        speed = 0.2f;
        return;
    }
    if (next < sliderVal)
        return;
    sliderVal = next;
    OnSliderTweenUpdate();
    if (sliderVal >= 1)
        CompleteRun();
}

void SteadyLoadingView::UpdateSlider(float v) {
    if (v < targetVal)
        return;
    RaiseTarget(std::min(1.0f, v / all), sliderVal, 0.2f);
}

void SteadyLoadingView::AddSlider(float d) {
    if (d <= 0)
        return;
    const float s = targetVal + d;
    if (s >= all)
        return;
    RaiseTarget(s / all, sliderVal, 0.2f);
}

// Shows 100 only for a full bar. Without the cap at 99, a position of 0.996 would be rounded from
// 99.6 to "100" before the run is complete.
std::string SteadyLoadingView::LabelText(float position) const {
    if (position >= 1)
        return "100";
    return NoDecimals(std::min(99.0f, position * 100));
}

void SteadyLoadingView::CompeletEvent() {
    if (startEffectObj)
        Engine::Object::Destroy(startEffectObj.Get());
    startEffectObj = nullptr;
    gameObject()->SetActive(false);
    UnloadStartEffect();
    for (Engine::UI::RawImage* image : {bgImage.Get(), content.Get()})
        if (image) {
            // The local reference keeps the texture alive until the image has let go of it; the
            // reset then drops this last hold of the view.
            std::shared_ptr<Engine::Texture> texture = image->texture();
            image->SetTexture(nullptr);
            texture.reset();
        }
}

}  // namespace TesselFrameWork
