/*
 * Turns view requests into records a test can read back. Tips, prompts and windows go through
 * Keep, which logs and stores them; the busy indicator stores its records directly, and error
 * routing only logs. The indicator's time limit is a delayed event on the existing GameCenter, so
 * opening, closing and timing out share that one event and circleOpen. Button handlers are kept
 * for the test to press, while the loading screens hold a finish action and call it from the
 * progress call that reaches the end.
 */
#include "support/RecordingViews.h"

#include <algorithm>

#include "core/root/GameCenter.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"

namespace TesselTest {

using TesselFrameWork::GameCenter;
using TesselFrameWork::UtilTool;

RecordingViews& RecordingViews::Shared() {
    static RecordingViews instance;
    return instance;
}

// A null root changes nothing and still yields the shared double. Records from earlier use stay in
// it until ClearShown or Reset is called.
RecordingViews& RecordingViews::InstallOn(GameCenter* root, bool startupRoad) {
    RecordingViews& views = Shared();
    if (root) {
        root->startupRoad = startupRoad;
        root->mViewManager = &views;
    }
    return views;
}

// Neither button callback is called and nothing enters ShownViews, so a test sees an error only in
// the log. A type without its own case is logged as an error with the bare content.
void RecordingViews::PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type,
                                                 CrashType, bool, const std::string&,
                                                 const std::function<void()>&, const std::string&,
                                                 const std::function<void()>&) {
    switch (type) {
        case ClientExceptionType::CODE_EXCEPTION:
            Engine::Logger::Instance().Error("CODE_EXCEPTION:" + content);
            break;
        case ClientExceptionType::NETWORK_ERROR:
            Engine::Logger::Instance().Warning("NETWORK_ERROR:" + content);
            break;
        case ClientExceptionType::NETWORK_TIMEOUT:
            Engine::Logger::Instance().Warning("NETWORK_TIMEOUT:" + content);
            break;
        default:
            Engine::Logger::Instance().Error(content);
            break;
    }
}

void RecordingViews::Keep(ShownView view) {
    // Logged before the move below empties the strings. Title "A" with content "b" gives "view: A
    // / b", an empty title gives "view: b".
    Engine::Logger::Instance().Info("view: " + view.title + (view.title.empty() ? "" : " / ") + view.content);
    shown_.push_back(std::move(view));
}

void RecordingViews::PopCircleView(const std::function<void()>& callback, float duration,
                                   const std::function<void()>& delayCallback) {
    // Only exactly 0 takes the default. A negative duration stays as it is and gets no timeout
    // event below.
    if (duration == 0)
        duration = DefaultCircleDuration();
    circleCalls.push_back("PopCircleView");
    circleOpen = true;
    shown_.push_back({ShownView::Kind::CircleOpen, "", "", {}, duration});
    if (duration > 0) {
        if (GameCenter* root = GameCenter::Existing()) {
            // A second open replaces the running timeout; otherwise the first one's event would
            // close the newer indicator early.
            root->RemoveMainEvent(CIRCLE_TIMEOUT_EVENT);
            root->AddDelayMainEvent(CIRCLE_TIMEOUT_EVENT, duration, false, [this, delayCallback] {
                // Closing comes first, so delayCallback finds the indicator down and may open it
                // again.
                CloseCircleView();
                if (delayCallback)
                    delayCallback();
            });
        }
    }
    if (callback)
        callback();
}

void RecordingViews::CloseCircleView(const std::function<void()>& callback) {
    if (GameCenter* root = GameCenter::Existing())
        root->RemoveMainEvent(CIRCLE_TIMEOUT_EVENT);
    // The call is noted even when nothing is open, but a CircleClose record needs an open
    // indicator. Open, close, close leaves three entries in circleCalls and two records in shown_.
    circleCalls.push_back("CloseCircleView");
    if (circleOpen)
        shown_.push_back({ShownView::Kind::CircleClose, "", "", {}, 0});
    circleOpen = false;
    if (callback)
        callback();
}

void RecordingViews::PopTipView(const std::string& content, float) {
    // An empty tip leaves no trace, neither in the log nor in the lists.
    if (content.empty())
        return;
    shownTips.push_back(content);
    Keep({ShownView::Kind::Tip, "", content, {}, 0});
}

void RecordingViews::PopPromptBoxView(const std::string& title, const std::string& content,
                                      const std::string& firstLabel, const std::function<void()>& first,
                                      const std::string& secondLabel, const std::function<void()>& second,
                                      bool) {
    Keep({ShownView::Kind::PromptBox, title, content, {{firstLabel, first}, {secondLabel, second}}, 0});
}

void RecordingViews::PopPromptBoxViewAndCloseAction(const std::string& title, const std::string& content,
                                                    const std::string& label,
                                                    const std::function<void()>& handler,
                                                    const std::function<void()>&, bool) {
    // The close action is not kept; the one button's handler is all a test can press.
    Keep({ShownView::Kind::PromptBoxOneButton, title, content, {{label, handler}}, 0});
}

void RecordingViews::PopSmallPromptBoxView(const std::string& title, const std::string& content,
                                           const std::string& label, const std::function<void()>& handler,
                                           bool) {
    Keep({ShownView::Kind::SmallPrompt, title, content, {{label, handler}}, 0});
}

void RecordingViews::PopWindow(const std::string& key, const std::string& viewName,
                               const std::function<void()>& callback, bool, bool, bool) {
    Keep({ShownView::Kind::Window, viewName, key, {}, 0});
    // Set before the callback, which can therefore already read the new view state.
    viewStateName = viewName;
    if (callback)
        callback();
}

void RecordingViews::PopGeneralNetWorkErrorView(const std::string&, const std::string& firstLabel,
                                                const std::function<void()>& first,
                                                const std::string& secondLabel,
                                                const std::function<void()>& second) {
    // The caller's content is ignored in favour of the general network texts. The first button is
    // there even without a handler.
    ShownView view{ShownView::Kind::NetworkError,
                   UtilTool::GetLanguageOr("lag_network_failed", "Network failed"),
                   UtilTool::GetLanguageOr("lag_network_content",
                                           "Cannot connect to the server, please try again later."),
                   {{firstLabel.empty() ? "OK" : firstLabel, first}},
                   0};
    // The handler decides on the second button: a label without one adds nothing, a handler
    // without a label shows "Cancel".
    if (second)
        view.buttons.push_back({secondLabel.empty() ? "Cancel" : secondLabel, second});
    Keep(std::move(view));
}

// Searches from the newest record back. The pointer refers into shown_, so a later request or
// ClearShown can invalidate it.
const ShownView* RecordingViews::Last(ShownView::Kind kind) const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (it->kind == kind)
            return &*it;
    return nullptr;
}

std::size_t RecordingViews::Count(ShownView::Kind kind) const {
    std::size_t n = 0;
    for (const auto& view : shown_)
        n += view.kind == kind;
    return n;
}

void RecordingViews::ClearShown() {
    shown_.clear();
    shownTips.clear();
    circleOpen = false;
    circleCalls.clear();
}

void RecordingViews::Reset() {
    ClearShown();
    viewStateName.reset();
    loadingView = nullptr;
    // Assigned in place, so the panel keeps its address while its progress and finish action are
    // dropped.
    startLoadingPanel = RecordingLoadingView{};
    popHotPackage = false;
    windowFlag = false;
    viewEventOn = true;
    hallCanvas = nullptr;
    viewCamera = nullptr;
    viewCanvasUpper = nullptr;
    isTransView = false;
    loadingPanelMissing = false;
    // Destroys the story bar, so a pointer obtained from mStoryLoading before this must not be
    // used again.
    storyLoading_.reset();
}

void RecordingViews::LoadLoadingView(const std::function<void()>& callback) {
    // A loading view already set is kept. With loadingPanelMissing it stays null, yet the callback
    // still runs.
    if (!loadingView && !loadingPanelMissing)
        loadingView = &startLoadingPanel;
    if (callback)
        callback();
}

StoryLoadingFace* RecordingViews::mStoryLoading() {
    // Made on first request; until then RecordedStoryLoading returns null.
    if (!storyLoading_)
        storyLoading_ = std::make_unique<RecordingStoryLoading>();
    return storyLoading_.get();
}

// A bar that is already running takes the new action and total but keeps its target. A total of 0
// or less becomes 1, which keeps the later divisions valid.
void RecordingLoadingView::Setting(std::function<void()> finish, float total_) {
    finish_ = std::move(finish);
    total = total_ > 0 ? total_ : 1;
    if (!running) {
        running = true;
        target = 0.04f;
    }
}

void RecordingLoadingView::AddSlider(float value) {
    // A raise that would reach the total is dropped, so this call never completes the bar. With
    // total 1 and target 0.5, adding 0.2 gives 0.7, while adding 0.5 changes nothing.
    if (value <= 0 || target + value >= total)
        return;
    target = (target + value) / total;
}

void RecordingLoadingView::UpdateSlider(float value) {
    if (value < target)
        return;
    // With total 100, a value of 50 gives 0.5, and 100 or more gives 1 and completes the bar.
    target = std::min(1.0f, value / total);
    // `running` limits completion to once per start: further calls at the end do nothing until
    // Setting is called again.
    if (target >= 1.0f && running) {
        running = false;
        // The action may start the next switch.
        auto finish = std::move(finish_);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly. This
        // precedes the call, or it would wipe an action that a nested Setting stores.
        finish_ = {};
        if (finish)
            finish();
    }
}

void RecordingStoryLoading::AddProgress(float value, float) {
    progress = value;
    // The action is taken out before it runs, so it fires once and may register its successor.
    // Progress itself is stored unclamped and may also go down.
    if (progress >= 1.0f && finished_) {
        auto finished = std::move(finished_);
        finished_ = {};
        finished();
    }
}

}  // namespace TesselTest
