/*
 * Drives the loading screen: a progress bar that chases a target and, once full, runs a finish
 * action and hides the view. Init finds the widgets, Show picks the story or start pair by the
 * flag kept on MapManager, and Setting starts a run, so Show has to come before Setting. A
 * repeating main event then calls RunSliderTween, while UpdateSlider and AddSlider raise the
 * target and set the speed. CompleteRun ends the run through Hide, which resets both bars and the
 * story flag.
 */
#include "views/LoadingView.h"

#include <algorithm>
#include <cmath>

#include "core/root/GameCenter.h"
#include "native/SdkSingleton.h"
#include "platform/log/Logger.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/loading/MapManager.h"
#include "views/AnimComponent.h"
#include "views/FeedbackView.h"
#include "views/ViewManager.h"

namespace TesselFrameWork {

namespace {

// Null when there is no GameCenter; IsStoryLoad then reports the start screen and SetStoryLoad
// does nothing.
MapManager* Maps() {
    GameCenter* root = GameCenter::Existing();
    return root ? root->gameObject()->GetComponent<MapManager>() : nullptr;
}

AssetBundleMgr* Bundles() {
    GameCenter* root = GameCenter::Existing();
    return root && root->mResManager ? root->mResManager->bundleMgr.Get() : nullptr;
}

// A hidden bar for a screen whose template has none, so that its run still
// moves and ends.
Engine::UI::Slider* StandInBar(Engine::Transform* parent) {
    Engine::RectTransform* rect = Engine::RectTransform::CreateObject("StandInBar");
    rect->SetParent(parent, false);
    rect->SetLocalScale(Engine::Vector3::Zero());
    return rect->gameObject()->AddComponent<Engine::UI::Slider>();
}

void Activate(Engine::Component* component, bool active) {
    if (component && component->IsAlive())
        component->gameObject()->SetActive(active);
}

}  // namespace

bool LoadingView::IsStoryLoad() {
    MapManager* maps = Maps();
    return maps && maps->isStory;
}

void LoadingView::SetStoryLoad(bool story) {
    if (MapManager* maps = Maps())
        maps->isStory = story;
}

void LoadingView::OnStart(const std::string& luaScriptName) {
    ViewMono::OnStart(luaScriptName);
}

void LoadingView::OnReset(const std::string& luaScriptName) {
    ViewMono::OnReset(luaScriptName);
}

void LoadingView::Init() {
    OnStart(scriptName);
    Engine::Transform* own = transform();
    // This local hides the member of the same name, which stays unset until Show picks a bar. A
    // child that is not found leaves its field null, and later uses test for that.
    auto slider = [own](const char* name) -> Engine::UI::Slider* {
        Engine::Transform* found = own->Find(name);
        return found ? found->gameObject()->GetComponent<Engine::UI::Slider>() : nullptr;
    };
    auto text = [own](const char* name) -> Engine::UI::CanvasText* {
        Engine::Transform* found = own->Find(name);
        return found ? found->gameObject()->GetComponent<Engine::UI::CanvasText>() : nullptr;
    };
    start_Slider = slider("Slider-Progress");
    start_SliderText = text("pro Text-Loading");
    if (Engine::Transform* cat = own->Find("cat"))
        load_Anim = cat->gameObject();
    story_Slider = slider("StroySliderProgress");
    story_SliderText = text("StoryTextLoading");
    own->SetLocalPosition(Engine::Vector3::Zero());
    own->SetLocalScale(Engine::Vector3::One());
}

void LoadingView::Show() {
    // Set before the try block, so the view counts as shown even when a later step throws and is
    // only logged.
    isShow = true;
    try {
        if (IsStoryLoad()) {
            slider = story_Slider;
            sliderText = story_SliderText;
            Activate(story_Slider.Get(), true);
            Activate(story_SliderText.Get(), true);
            if (load_Anim)
                load_Anim->SetActive(true);
        } else {
            slider = start_Slider;
            sliderText = start_SliderText;
            Activate(start_Slider.Get(), true);
            Activate(start_SliderText.Get(), true);
        }
        if (!slider) {
            slider = StandInBar(transform());
            (IsStoryLoad() ? story_Slider : start_Slider) = slider;
        }
        // Pairs with the MarkStartEffect(false) in Hide.
        MarkStartEffect(true);
        Engine::Transform* own = transform();
        own->SetLocalScale(Engine::Vector3::One());
        ViewManager* views = ViewManager::Current();
        if (views && views->highestRoot && own->Parent() != views->highestRoot.Get())
            own->SetParent(views->highestRoot.Get(), false);
        if (auto* rect = dynamic_cast<Engine::RectTransform*>(own))
            rect->SetSizeDelta(Engine::Vector2(0, 0));
        if (animComponent)
            animComponent->PlayAnimation();
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Warning(std::string("LoadingView.Show: ") + e.what());
    }
}

void LoadingView::Hide() {
    isRuning = false;
    isShow = false;
    OnReset(scriptName);
    ViewMono::Hide();
    MarkStartEffect(false);
    if (animComponent)
        animComponent->StopAnimation();
    // Both pairs are reset whatever the mode, so the result does not depend on the story flag,
    // which is cleared further down.
    for (Engine::UI::Slider* bar : {story_Slider.Get(), start_Slider.Get()})
        if (bar) {
            bar->SetValue(0);
            Activate(bar, false);
        }
    for (Engine::UI::CanvasText* label : {story_SliderText.Get(), start_SliderText.Get()})
        if (label) {
            label->SetText("0%");
            Activate(label, false);
        }
    if (load_Anim)
        load_Anim->SetActive(false);
    SetStoryLoad(false);
    waitTime = 0;
}

float LoadingView::BarValue() const {
    return slider ? slider->value() : 0.0f;
}

void LoadingView::SetBar(float position) {
    if (slider)
        slider->SetValue(position);
}

void LoadingView::SetLabel(const std::string& text) {
    if (sliderText)
        sliderText->SetText(text);
}

// Returns true only when a new run starts. During a run the new limit and finish action still
// replace the old ones, and the replaced action never runs, but the bar keeps its position and
// target.
bool LoadingView::BeginRun(std::function<void()> finish, float all_) {
    all = all_;
    finishCallback = std::move(finish);
    if (isRuning)
        return false;
    isRuning = true;
    ViewManager* views = ViewManager::Current();
    if (!views || transform()->Parent() != views->highestRoot.Get())
        SetHighestDepth(LayerType::Highest);
    return true;
}

void LoadingView::Setting(std::function<void()> finish, float all_) {
    if (!BeginRun(std::move(finish), all_))
        return;
    value = 0;
    SetLabel(IsStoryLoad() ? "0%" : "Starting...0%");
    // The bar must be at zero before the speed is worked out from it: (0.04 - 0) * 2 gives 0.08
    // per second.
    SetBar(0);
    targetVal = 0.04f;
    speed = (0.04f - BarValue()) * 2;
    RunSliderTween();
    ScheduleSteps();
}

void LoadingView::ScheduleSteps() {
    GameCenter* root = GameCenter::Existing();
    if (!root)
        return;
    // Removing the event first keeps a repeated call from leaving two step events, which would
    // move the bar twice as fast.
    root->RemoveMainEvent(kSliderEvent);
    // The event may outlive the view, so it keeps a Ref and tests it on each call instead of using
    // a raw pointer.
    Engine::Ref<LoadingView> self(this);
    root->AddDelayMainEvent(kSliderEvent, 0, true, [self] {
        if (LoadingView* live = self.Get())
            live->RunSliderTween();
    });
}

// Takes one step of speed times frame time. With a target of 0.04, a bar at 0.038 and a speed of
// 0.08, a 0.1 s frame would reach 0.046, so the bar stays put and the speed becomes 0.1. Shorter
// frames then creep closer, but the bar never reaches a target below the limit. Once the target is
// at the limit this brake is off and the bar can run to 1.
void LoadingView::RunSliderTween() {
    if (speed <= 0)
        return;
    const float bar = BarValue();
    float next = bar + speed * Engine::Time::DeltaTime();
    value = next;
    if (next >= targetVal && targetVal < all) {
        speed = 0.1f;
        return;
    }
    next = std::min(next, 1.0f);
    // Also stops a frame time of zero, a NaN, and a bar that is already full, so CompleteRun is
    // not called again from a full bar.
    if (!(next > bar))
        return;
    SetBar(next);
    OnSliderTweenUpdate();
    if (next >= 1.0f)
        CompleteRun();
}

void LoadingView::CompleteRun() {
    if (GameCenter* root = GameCenter::Existing())
        root->RemoveMainEvent(kSliderEvent);
    // The action is moved out and the field reset before the call, since a moved-from
    // std::function has an unspecified state. It runs before Hide, so it still sees the story flag
    // of this run, and isRuning is still true.
    auto finish = std::move(finishCallback);
    finishCallback = {};
    if (finish)
        finish();
    Hide();
}

// Twice the distance per second covers the gap in about half a second: from 0.1 to 0.5 the speed
// is 0.8. Callers passing -INFINITY set no floor, so a target at or below the bar gives a speed of
// zero or less and RunSliderTween stands still until the next raise.
void LoadingView::RaiseTarget(float target, float current, float floorSpeed) {
    targetVal = target;
    speed = std::max(floorSpeed, (targetVal - current) * 2);
}

// Sets an absolute progress; values below the current target are dropped, so late or out-of-order
// reports cannot pull it back. With a limit of 1, v = 1 puts the target at the limit, which lets
// the run finish.
void LoadingView::UpdateSlider(float v) {
    if (v < targetVal)
        return;
    RaiseTarget(std::min(1.0f, v / all), BarValue(), -INFINITY);
}

void LoadingView::AddSlider(float d) {
    if (d <= 0)
        return;
    const float s = targetVal + d;
    // An advance that would reach the limit is dropped, not clamped: with a limit of 1, a target
    // of 0.9 plus 0.2 stays at 0.9. Steps added here therefore cannot finish such a run;
    // UpdateSlider has to.
    if (s >= all)
        return;
    RaiseTarget(s / all, BarValue(), -INFINITY);
}

std::string LoadingView::LabelText(float position) const {
    // The cast cuts the fraction off, so 0.999 shows 99% and 100% appears only on a full bar.
    const std::string percent = std::to_string(static_cast<int>(position * 100)) + "%";
    return IsStoryLoad() ? percent : "Starting..." + percent;
}

void LoadingView::OnSliderTweenUpdate() {
    SetLabel(LabelText(BarValue()));
}

void LoadingView::MarkStartEffect(bool used) {
    Engine::GameObject* user = StartEffectUser();
    if (AssetBundleMgr* bundles = Bundles(); bundles && user) {
        if (used)
            bundles->SetInUse(kStartEffect, user);
        else
            bundles->SetNoUse(kStartEffect, user);
    }
}

// Creates the effect as a child of this view; null without a GameCenter or its resource manager,
// so callers must test the result.
Engine::GameObject* LoadingView::InstantiateStartEffect() {
    GameCenter* root = GameCenter::Existing();
    if (!root || !root->mResManager)
        return nullptr;
    return root->mResManager->LoadGameObject(kStartEffect, transform());
}

void LoadingView::UnloadStartEffect() {
    if (AssetBundleMgr* bundles = Bundles())
        bundles->DisposAsset(kStartEffect, true);
}

void LoadingView::OnDestroy() {
    ViewManagerFace& views = ViewManagerFace::Current();
    // Clears the shared pointer only while it still names this view, so a loading view registered
    // later is left in place. The cast makes both sides the same base type for the comparison.
    if (views.loadingView == static_cast<LoadingViewFace*>(this))
        views.loadingView = nullptr;
    ViewMono::OnDestroy();
}

void LoadingView::BindFeedbackButton(Engine::Transform* effect, int32_t intervalFrame,
                                     std::function<void()> onClick) {
    // A null effect or one without the button is accepted and simply binds nothing.
    Engine::Transform* button = effect ? effect->Find("feedBackAni/feedBackBtn") : nullptr;
    if (!button)
        return;
    OnScaleUI_Click(
        button->gameObject(), "showFeedbackView",
        [onClick](ViewInput::EventData*) {
            // The Lua side is told first, and also when no click action was given.
            SdkSingleton::invokeLuaCallback("onLoadingFeedback", "");
            if (onClick)
                onClick();
        },
        ViewInput::kClickSound, intervalFrame, 0.9f);
}

void LoadingView::OpenFeedbackView() {
    FeedbackView::Open();
}

}  // namespace TesselFrameWork
