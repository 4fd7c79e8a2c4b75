/*
 * Runs the story loading screen from two repeating main-thread events, one for the bar and one for
 * the tips. Init looks the parts up by path and wires the buttons, and StartLoading then resets
 * the bar and schedules both events. AddProgress only stores a target and a step;
 * UpdateSliderValue moves displayProgress after it on its own clock. A run ends inside
 * UpdateSliderValue, either when target and display both reach 1 (finish callbacks) or when a
 * pressed close button has run the bar back to 0 (close callback, then Hide).
 */
#include "views/StoryLoading.h"

#include <algorithm>

#include "core/root/GameCenter.h"
#include "core/threads/LoomSingleton.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "views/ViewManager.h"
#include "views/tween/MavrelTool.h"

namespace TesselFrameWork {

namespace {

// Gives null when the path or the component is missing, which is why each use of a looked-up part
// tests it first.
template <typename T>
T* ComponentAt(Engine::Transform* root, const char* path) {
    Engine::Transform* found = root->Find(path);
    return found ? found->gameObject()->GetComponent<T>() : nullptr;
}

// The cast truncates, so 0.996 still reads 99% and 100% needs a progress of at least 1.
std::string Percent(float progress) {
    return "loading..." + std::to_string(static_cast<int>(progress * 100)) + "%";
}

}  // namespace

void StoryLoading::Init() {
    Engine::Transform* own = transform();
    loadingText = ComponentAt<Engine::UI::CanvasText>(own, "Slider/loadingText");
    loadingTips = ComponentAt<Engine::UI::CanvasText>(own, "Slider/loadingTips");
    newLoadingTips = ComponentAt<Engine::UI::CanvasText>(own, "Slider/loadingTips_New");
    closeBtn = ComponentAt<Engine::UI::Image>(own, "Slider/closeBtn");
    if (Engine::Transform* button = own->Find("Slider/feedBackAni/feedBackBtn"))
        feedBackBtn = button->gameObject();
    feedbackAni = ComponentAt<Engine::Animator>(own, "Slider/feedBackAni");
    // A slider assigned before Init is kept; the lookup only fills an empty reference.
    if (!targetSlider)
        targetSlider = ComponentAt<Engine::UI::Slider>(own, "Slider");
    Engine::Ref<StoryLoading> self(this);
    // The click only raises loadingback; the next UpdateSliderValue calls run the bar back and do
    // the real closing. The button is deactivated at once so that the same closing can't be
    // clicked twice.
    if (closeBtn)
        OnScaleUI_Click(closeBtn->gameObject(), "CloseStoryLoading", [self](ViewInput::EventData*) {
            StoryLoading* live = self.Get();
            if (!live)
                return;
            if (live->clickCloseAction)
                live->clickCloseAction();
            if (live->closeBtn)
                live->closeBtn->gameObject()->SetActive(false);
            live->loadingback = true;
        });
    if (feedBackBtn)
        OnScaleUI_Click(feedBackBtn.Get(), "StoryLoadingFeedback", [self](ViewInput::EventData*) {
            if (StoryLoading* live = self.Get(); live && live->feedbackCallback)
                live->feedbackCallback();
        });
}

void StoryLoading::Show() {
    isShow = true;
    gameObject()->SetActive(true);
    GameCenter* root = GameCenter::Existing();
    if (root && root->mResManager && root->mResManager->bundleMgr)
        root->mResManager->bundleMgr->SetInUse(kResKey, gameObject());
    Engine::Transform* own = transform();
    own->SetLocalScale(Engine::Vector3::One());
    ViewManager* views = ViewManager::Current();
    if (views && views->upperRoot && own->Parent() != views->upperRoot.Get())
        own->SetParent(views->upperRoot.Get(), false);
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(own))
        rect->SetSizeDelta(Engine::Vector2(0, 0));
}

void StoryLoading::Hide() {
    isShow = false;
    ViewMono::Hide();
}

// curProgress and addValue are not reset here: both ends of a run zero curProgress, and progress
// reported before this call stays as the target. Without a GameCenter neither the bar nor the tips
// are scheduled.
void StoryLoading::StartLoading(std::function<void()> finish) {
    finishedCallback = std::move(finish);
    displayProgress = 0;
    if (targetSlider)
        targetSlider->SetValue(0);
    loadingback = false;
    GameCenter* root = GameCenter::Existing();
    if (!root)
        return;
    root->RemoveMainEvent(kSliderEvent);
    Engine::Ref<StoryLoading> self(this);
    // Zero delay with repeat on makes this the per-frame tick; it goes on until UpdateSliderValue
    // removes the event by its name.
    root->AddDelayMainEvent(kSliderEvent, 0, true, [self] {
        if (StoryLoading* live = self.Get())
            live->UpdateSliderValue();
    });
    PlayLoopTips();
}

// The step depends on how far the bar is drawn, except that a report of 0.98 or more always gives
// 0.1 so the rest fills quickly. With the bar at 0.5, a report of 0.6 gives 0.01 and a report of
// 0.98 gives 0.1.
float StoryLoading::StepFor(float progress) const {
    if (progress >= 0.98f)
        return 0.1f;
    const float d = displayProgress;
    if (d <= 0.2f)
        return 0.05f;
    if (d <= 0.4f)
        return 0.03f;
    if (d < 0.8f)
        return 0.01f;
    return 0.001f;
}

// The second argument is ignored. The step is computed once per report and kept until the next
// report or UpdateSpeed, even if the bar meanwhile crosses into another band of StepFor.
void StoryLoading::AddProgress(float progress, float) {
    curProgress = progress;
    addValue = StepFor(progress);
}

void StoryLoading::ShowProgress(float progress) {
    if (loadingText)
        loadingText->SetText(Percent(progress));
    if (targetSlider)
        targetSlider->SetValue(progress);
}

// Moves target and bar together, without stepping. After SetProgress(1) the next UpdateSliderValue
// call finds both at 1 and finishes the run.
void StoryLoading::SetProgress(float progress) {
    curProgress = progress;
    displayProgress = progress;
    ShowProgress(progress);
}

void StoryLoading::ResetButtons() {
    // Alpha goes to 0 because ShowCloseBtn fades from the button's current colour; left opaque,
    // the next fade-in would not be visible.
    if (closeBtn)
        closeBtn->SetColor(Engine::Color(1, 1, 1, 0));
    if (feedBackBtn)
        feedBackBtn->transform()->SetLocalPosition(Engine::Vector3(0, -90, 0));
    if (feedbackAni)
        feedbackAni->gameObject()->SetActive(false);
    if (closeBtn)
        closeBtn->gameObject()->SetActive(false);
}

void StoryLoading::UpdateSliderValue() {
    GameCenter* root = GameCenter::Existing();
    float d = displayProgress;
    const float c = curProgress;
    // Closing wins over loading: while it runs, reported progress is ignored. From 0.12 the bar
    // goes to 0.07, 0.02 and 0, and the fourth call does the ending below.
    if (loadingback) {
        if (d > 0) {
            d = std::max(d - 0.05f, 0.0f);
            displayProgress = d;
            ShowProgress(d);
            return;
        }
        curProgress = 0;
        if (root)
            root->RemoveMainEvent(kSliderEvent);
        if (closeCallback)
            closeCallback();
        ResetButtons();
        RemoveLoopTipEvent();
        Engine::Ref<StoryLoading> self(this);
        // Hide is handed to the main-thread queue, and the reference is tested again in case the
        // view is gone when it runs.
        LoomSingleton::QueueOnMainThread([self] {
            if (StoryLoading* live = self.Get())
                live->Hide();
        });
        return;
    }
    if (d < c) {
        // The bar never passes the reported value here, nor 1. With a report of 1 and a step of
        // 0.1 it goes from 0.85 to 0.95 and then to exactly 1, which the finish test below relies
        // on.
        d = std::min({d + addValue, c, 1.0f});
        displayProgress = d;
        ShowProgress(d);
    } else {
        float added = 0;
        // The lead is tested before the step is added, so the last step may cross it: target 0.3,
        // bar 0.34 and step 0.03 give 0.37, and then the bar waits.
        if (d < 0.95f && d < c + 0.05f)
            added = addValue;
        else if (root && root->averageSpeed < 100 && d < 0.95f)
            added = 0.0001f;
        d += added;
        displayProgress = d;
        // Once the bar has caught up with the target at 0.99 or above, nothing is redrawn; the
        // last shown value stays.
        if (d < 0.99f)
            ShowProgress(d);
    }
    if (curProgress >= 1 && displayProgress >= 1) {
        if (loadingText)
            loadingText->SetText("loading...100%");
        RemoveLoopTipEvent();
        if (root)
            root->RemoveMainEvent(kSliderEvent);
        curProgress = 0;
        // The event is removed and curProgress zeroed before the callbacks, so a callback may call
        // StartLoading without its new event being removed here. The copies keep each function
        // alive if a callback replaces the stored ones. Unlike closing, this end does not hide the
        // view.
        auto first = finishedCallback;
        auto second = finishedCallback2;
        if (first)
            first();
        if (second)
            second();
        ResetButtons();
    }
}

// Hiding keeps the stored callback, and without the animator the action is not stored at all.
void StoryLoading::ShowFeedbackBtn(bool show, std::function<void()> action) {
    if (!feedbackAni)
        return;
    feedbackAni->gameObject()->SetActive(show);
    if (show) {
        feedbackAni->Play("FeedbackAnimation");
        feedbackCallback = std::move(action);
    }
}

// The two actions run at different times: clickAction right at the click, closeAction only when
// the bar is back at 0. clickAction is replaced on every call, closeAction only when the button is
// shown.
void StoryLoading::ShowCloseBtn(bool show, std::function<void()> closeAction,
                                std::function<void()> clickAction) {
    clickCloseAction = std::move(clickAction);
    if (!closeBtn)
        return;
    closeBtn->gameObject()->SetActive(show);
    if (show) {
        MavrelTool::GetTweenAnim()->DoClorImage(closeBtn.Get(), closeBtn->color(), Engine::Color(1, 1, 1, 1),
                                                0.5f);
        closeCallback = std::move(closeAction);
    }
}

// The first tip shows at once and the event brings the later ones. With no tips at the start
// nothing is scheduled, so tips added afterwards wait for the next StartLoading.
void StoryLoading::PlayLoopTips() {
    RemoveLoopTipEvent();
    if (m_tips.empty())
        return;
    tipIndex_ = 0;
    if (newLoadingTips)
        newLoadingTips->SetText(m_tips[0]);
    GameCenter* root = GameCenter::Existing();
    if (!root)
        return;
    Engine::Ref<StoryLoading> self(this);
    root->AddDelayMainEvent(kTipsEvent, 3.0f, true, [self] {
        StoryLoading* live = self.Get();
        if (!live || live->m_tips.empty())
            return;
        // The size is read at each turn, so tips added during a run join the rotation; three tips
        // go 0, 1, 2, 0. The empty test above also guards this modulo against zero.
        live->tipIndex_ = (live->tipIndex_ + 1) % live->m_tips.size();
        if (live->newLoadingTips)
            live->newLoadingTips->SetText(live->m_tips[live->tipIndex_]);
    });
}

void StoryLoading::RemoveLoopTipEvent() {
    if (GameCenter* root = GameCenter::Existing())
        root->RemoveMainEvent(kTipsEvent);
}

}  // namespace TesselFrameWork
