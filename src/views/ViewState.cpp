/*
 * Runs a change between full-screen views: the leaving state fades out what the change type asks
 * for, and the entering one records where it came from, loads its view, fades it in and finishes.
 * Both halves share the ViewManager, which holds the change type, the current state, the one-shot
 * callbacks and isTransView, raised on leaving and lowered in the finish step. Most steps that may
 * complete later are wrapped in ViewManager::Continue, and code that goes on after such a step
 * compares CurrentChange to see whether its change still stands.
 */
#include "views/ViewState.h"

#include <algorithm>

#include "core/fsm/FSM.h"
#include "core/threads/LoomSingleton.h"
#include "net/HttpTool.h"
#include "views/ViewLoaderHelper.h"
#include "views/ViewManager.h"
#include "views/ViewMono.h"

namespace TesselFrameWork {

namespace {

// Gives null both for an empty stack and for a top entry whose state is gone, so callers need one
// test. Entries below an expired top are not tried.
std::shared_ptr<ViewState> Top(const std::vector<std::weak_ptr<ViewState>>& stack) {
    return stack.empty() ? nullptr : stack.back().lock();
}

}  // namespace

std::shared_ptr<ViewState> ViewState::Create(const std::string& resKey, const std::string& name,
                                             const std::shared_ptr<NodeState>& node) {
    auto made = State::CreateAs<ViewState>(name, node);
    made->viewKey = resKey;
    return made;
}

// Builds the entry by hand instead of through Create, because it is registered as the node's
// default state. The node must be set before it is added. The key goes to the returned entry, not
// to the plain state that its transition leads to.
std::shared_ptr<ViewState> ViewState::CreateEntry(const std::string& resKey,
                                                  const std::shared_ptr<NodeState>& node,
                                                  const std::string& name) {
    if (!node)
        throw FSMError("参数错误");
    auto entry = std::make_shared<ViewState>();
    entry->nodeState = node;
    node->AddDefaultState(entry);
    entry->OnInitialize();
    entry->AddTransition(entry, node->AddState(name), 0);
    entry->viewKey = resKey;
    return entry;
}

// Script hooks and callbacks can destroy the view, so callers ask again after each of them instead
// of keeping the pointer.
ViewMono* ViewState::View() const {
    ViewMono* loaded = view.Get();
    return loaded && loaded->IsViewAlive() ? loaded : nullptr;
}

std::shared_ptr<ViewState> ViewState::GetBackViewState() const {
    return Top(viewStack);
}

// ---- entering ------------------------------------------------------------------

void ViewState::OnStateEnter(const Ptr& lastState, FSMCallback callback) {
    runingType = RuningType::Enter;
    ViewManager* views = ViewManager::Current();
    if (!views)
        return;
    // OnStateLeave has usually stored the target's name already; this covers an entry that no
    // leave came before.
    if (!views->viewStateName || views->viewStateName->empty())
        views->viewStateName = s_name;
    auto self = std::static_pointer_cast<ViewState>(shared_from_this());
    views->viewState = self;
    // A last state that is no ViewState leaves the stacks and the manager's record of the last
    // view as they were.
    if (auto last = std::dynamic_pointer_cast<ViewState>(lastState)) {
        views->lastViewState = last;
        views->lastViewStateName = last->s_name;
        // Going forward A, B, C gives B the stack [A], then C the stack [B] and allView [A]. Going
        // back from C to B empties both lists of C, while B keeps [A] and can go back further.
        if (views->changeType != ChangeType::Back) {
            changeType = views->changeType;
            viewStack.push_back(last);
            for (auto it = last->viewStack.rbegin(); it != last->viewStack.rend(); ++it) {
                const auto entry = it->lock();
                // An expired entry locks to null and is dropped by the test below, and a state
                // already listed is not added twice.
                const bool present = std::any_of(allView.begin(), allView.end(),
                                                 [&](const auto& held) { return held.lock() == entry; });
                if (entry && !present)
                    allView.push_back(entry);
            }
        } else {
            if (!last->viewStack.empty())
                last->viewStack.pop_back();
            last->allView.clear();
        }
    }
    // Taken before the load below, which may end this change. Without the comparison after it, a
    // view would fade in for a change that is already over.
    const uint64_t change = views->CurrentChange();
    if (views->changeType == ChangeType::Back && !viewStack.empty()) {
        // A back target may itself lie over another view, so that one is loaded and shown first.
        // It is then hidden again if this state was entered with popHideBack set.
        if (const std::shared_ptr<ViewState> back = Top(viewStack)) {
            back->LoadViewMono(views->Continue("the view beneath a back navigation", [back, self] {
                if (ViewMono* beneath = back->View()) {
                    beneath->Show();
                    self->HideBack(self->popHideBack);
                }
            }));
        }
    }
    if (views->CurrentChange() != change)
        return;  // ended in the recovery
    FadeInStateView(std::move(callback));
}

// Passes the held instance in, so a live view can be reused. The callbacks own a shared pointer to
// the state, which keeps it alive until the load arrives.
void ViewState::LoadViewMono(const Callback& callback) {
    auto self = std::static_pointer_cast<ViewState>(shared_from_this());
    // The made instance is kept at once: a start hook that raises leaves it
    // to the next entry instead of a new one.
    auto keep = [self](ViewMono* made) { self->view = made; };
    View::ViewLoaderHelper::LoadViewMono(
        view.Get(), viewKey, s_name,
        [self, callback](ViewMono* loaded) {
            self->view = loaded;
            if (callback)
                callback();
        },
        true, true, {}, keep);
}

void ViewState::PreLoadViewMono(const Callback& callback) {
    auto self = std::static_pointer_cast<ViewState>(shared_from_this());
    auto keep = [self](ViewMono* made) { self->view = made; };
    View::ViewLoaderHelper::LoadViewMono(
        view.Get(), viewKey, s_name,
        [self, callback](ViewMono* loaded) {
            self->view = loaded;
            // The mark sits on the view and is set before the hook, so a second preload, or one
            // after a hook that raised, does not awaken the same view again.
            if (!loaded->isLuaAwake) {
                loaded->isLuaAwake = true;
                loaded->OnAwake(self->s_name);
            }
            if (callback)
                callback();
        },
        false, true, {}, keep);
}

void ViewState::FadeIn(const Callback& callback) {
    View::ViewLoaderHelper::FadeIn(View(), callback);
}

void ViewState::FadeOut(const Callback& callback) {
    View::ViewLoaderHelper::FadeOut(View(), callback);
}

// The order is load, show, fade in, hide what lies beneath, wait kFinishDelay, finish.
void ViewState::FadeInStateView(FSMCallback completion) {
    auto self = std::static_pointer_cast<ViewState>(shared_from_this());
    ViewManager* current = ViewManager::Current();
    if (!current)
        return;
    // Each step runs as a step of this change (ViewManager::Continue): an
    // error in it, also from an open animation's completion, ends the change
    // in the recovery, and a change so ended runs none of its later steps.
    LoadViewMono(current->Continue("the arrival of a view", [self, completion] {
        ViewManager* views = ViewManager::Current();
        ViewMono* shown = self->View();
        if (!views || !shown)
            return;
        if (!shown->gameObject()->ActiveSelf())
            shown->gameObject()->SetActive(true);
        shown->Show();
        shown->transform()->SetAsLastSibling();
        // Stored on the state because it is needed again later: by the end of the fade-in, by a
        // back navigation to this state and by ShowBack of the state above it.
        self->popHideBack = views->IsNeedHideBack(self->s_name);
        Engine::Ref<ViewManager> manager(views);
        const std::string name = self->s_name;
        const uint64_t change = views->CurrentChange();
        // The completion and Finish run before the queued task, so a request that waited for this
        // change starts only after its callbacks.
        auto finishing = views->Continue("the finish of a view change", [self, completion, manager] {
            manager->isTransView = false;
            if (completion)
                completion();
            self->Finish();
            if (manager && manager->task) {
                // Cleared first: a forced request made while it runs is kept.
                auto queued = std::move(manager->task);
                manager->task = nullptr;
                queued();
            }
        });
        // What lies beneath is hidden only now, so that it stays visible behind the opening
        // animation. Until the delayed finish runs, isTransView stays raised and the back key is
        // ignored.
        self->FadeIn(views->Continue("the end of a view's fade-in", [self, finishing] {
            self->HideBack(self->popHideBack);
            LoomSingleton::QueueOnMainThread(ViewManager::kFinishDelay, finishing);
        }));
        // Placed after the FadeIn call and not in its completion, so the refresh does not wait for
        // the animation. It is skipped if the fade-in step ended or replaced this change.
        if (manager && manager->CurrentChange() == change && manager->isRefresh)
            if (ViewMono* again = self->View())
                again->OnRefresh(name);
    }));
}

void ViewState::Finish() {
    runingType = RuningType::Finish;
    ViewManager* views = ViewManager::Current();
    ViewMono* shown = View();
    if (views && views->finishCallback) {
        // Moved out and cleared before the call, so it runs once and may itself register a new
        // callback. It receives null if the view is gone.
        auto callback = std::move(views->finishCallback);
        views->finishCallback = nullptr;
        callback(shown);
    }
    if (ViewMono* still = View())
        still->OnFinish(s_name);
}

// ---- leaving -------------------------------------------------------------------

void ViewState::OnStateLeave(const Ptr& nextState, FSMCallback finishLeave) {
    ViewManager* views = ViewManager::Current();
    runingType = RuningType::Leave;
    // With no manager there is nothing to fade, but the machine still has to hear that the leave
    // is over.
    if (!views) {
        if (finishLeave)
            finishLeave();
        return;
    }
    views->isTransView = true;
    HttpTool::RemoveKeepingQueue(views->viewState ? views->viewState->s_name : s_name, false);
    if (nextState)
        views->viewStateName = nextState->s_name;
    // Back fades out this view alone, Trans also the one beneath it, and Pop leaves both on screen
    // because the new view opens over them.
    switch (views->changeType) {
        case ChangeType::Back:
            FadeOutStateView(finishLeave);
            break;
        case ChangeType::Trans:
            FadeOutSubStateViews(finishLeave);
            break;
        default:
            if (finishLeave)
                finishLeave();
            break;
    }
    // Runs after the switch, so in the Pop case finishLeave has already been called by now.
    if (views->leaveCallback) {
        auto callback = std::move(views->leaveCallback);
        views->leaveCallback = nullptr;
        callback(View());
    }
}

void ViewState::FadeOutStateView(const Callback& callback) {
    auto self = std::static_pointer_cast<ViewState>(shared_from_this());
    auto done = [self, callback] {
        // The reset hook may destroy the view, hence the second lookup before hiding. The callback
        // runs even when no view is left.
        if (ViewMono* shown = self->View()) {
            shown->OnReset(self->s_name);
            if (ViewMono* still = self->View())
                still->Hide();
        }
        if (callback)
            callback();
    };
    ViewManager* views = ViewManager::Current();
    FadeOut(views ? views->Continue("the end of a view's fade-out", std::move(done)) : Callback(done));
}

void ViewState::FadeOutSubStateViews(const Callback& callback) {
    ViewManager* views = ViewManager::Current();
    const uint64_t change = views ? views->CurrentChange() : 0;
    // The view beneath fades without a callback; only this view's own fade reports the end of the
    // leave.
    if (const std::shared_ptr<ViewState> back = Top(viewStack))
        back->FadeOutStateView();
    if (views && views->CurrentChange() != change)
        return;  // ended in the recovery
    FadeOutStateView(callback);
}

// Deactivates the view beneath before any OnHide hook runs, then handles the deeper ones, and
// calls the hook of the view beneath last.
void ViewState::HideBack(bool hide) {
    if (!hide)
        return;
    const std::shared_ptr<ViewState> back = Top(viewStack);
    ViewMono* own = View();
    if (back)
        if (ViewMono* beneath = back->View())
            beneath->gameObject()->SetActive(false);
    // Loops over a copy, since OnHide may lead to a change of allView.
    for (const auto& held : std::vector<std::weak_ptr<ViewState>>(allView)) {
        const auto entry = held.lock();
        ViewMono* deeper = entry ? entry->View() : nullptr;
        // Going forward A, B, A puts A into its own allView, so the view now on screen must be
        // skipped here.
        if (!deeper || deeper == own)
            continue;
        deeper->gameObject()->SetActive(false);
        deeper->OnHide();
    }
    if (back)
        if (ViewMono* beneath = back->View())
            beneath->OnHide();
}

void ViewState::ShowBack() {
    const std::shared_ptr<ViewState> back = Top(viewStack);
    if (!back)
        return;
    if (ViewMono* beneath = back->View()) {
        if (!beneath->gameObject()->ActiveSelf())
            beneath->gameObject()->SetActive(true);
        beneath->transform()->SetLocalScale(Engine::Vector3::One());
        beneath->OnShowback();
    }
    // If the view beneath does not hide its own back, the next one down shows behind it and is
    // restored too. With C over B over A and B's popHideBack false, both B and A return; the
    // search stops at this second level.
    if (!back->popHideBack)
        if (const std::shared_ptr<ViewState> deeper = back->GetBackViewState())
            if (ViewMono* below = deeper->View()) {
                if (!below->gameObject()->ActiveSelf())
                    below->gameObject()->SetActive(true);
                below->transform()->SetLocalScale(Engine::Vector3::One());
                below->OnShowback();
            }
}

}  // namespace TesselFrameWork
