/*
 * Opens and closes popup windows, answers which one is showing, and routes the back key.
 * allWindows keeps a record with the view for each resource key, also after closing, while
 * windowStacks lists the windows that are open, in order. Closing fades the view, hides and resets
 * it, drops its stack record and then runs the action. Dropping a record also resets popViewName,
 * which decides whose script receives the back key.
 */
#include "views/ViewWindows.h"

#include <algorithm>
#include <exception>

#include "core/device/DeviceBridge.h"
#include "core/fsm/FSM.h"
#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "platform/input/Input.h"
#include "platform/log/Logger.h"
#include "views/FeedbackView.h"
#include "views/ViewState.h"

namespace TesselFrameWork {

void ViewManager::PopWindow(const std::string& key, const std::string& viewName,
                            const std::function<void()>& callback, bool once, bool asyn, bool isAndBack) {
    // The last argument is cannotback; passing false means that a window recorded through either
    // overload does not block closing for all the others.
    PopWindowOf<ViewMono>(
        key, viewName, once, asyn,
        [callback](ViewMono*) {
            if (callback)
                callback();
        },
        isAndBack, false);
}

void ViewManager::PopWindow(const std::string& resKey, const std::string& viewName,
                            const ViewCallback& action, bool once, bool asyn, bool isAndBack) {
    PopWindowOf<ViewMono>(resKey, viewName, once, asyn, action, isAndBack, false);
}

// CIRCLE_VIEW has no stack record, but opening it overwrote popViewName. With a window named
// "Shop" on top of the stack, closing the circle therefore sets popViewName back to "Shop".
void ViewManager::DropStackRecord(const std::string& resKey) {
    if (resKey != CIRCLE_VIEW) {
        std::erase_if(windowStacks, [&](const WindowStackData& open) { return open._resKey == resKey; });
        if (windowStacks.empty())
            isBeingWindow = false;
    }
    popViewName = GetCurrentWindownName();
}

void ViewManager::CloseWindow(const std::string& resKey, const std::string& viewName,
                              const std::function<void()>& action) {
    // The check decides only about this flag, which drops before the fade starts; the close itself
    // goes on either way.
    if (CanCloseWindow(resKey) && resKey != CIRCLE_VIEW)
        isBeingWindow = false;
    // A key that was never requested ends here, without running the action.
    const auto found = allWindows.find(resKey);
    if (found == allWindows.end())
        return;
    if (!found->second.mono) {
        // A window whose view died while open: only its record goes.
        const bool open = std::any_of(windowStacks.begin(), windowStacks.end(),
                                      [&](const WindowStackData& entry) { return entry._resKey == resKey; });
        if (open)
            DropStackRecord(resKey);
        return;
    }
    // The fade may end later, when the manager or the view is already gone, so both are held as
    // references and tested again on arrival. If only the view is gone, the record is still
    // dropped and the action still runs.
    Engine::Ref<ViewManager> self(this);
    Engine::Ref<ViewMono> view = found->second.mono;
    auto closed = [self, view, resKey, viewName, action] {
        if (!self)
            return;
        if (ViewMono* closing = view.Get()) {
            closing->Hide();
            // The window is closed whatever its reset hook does.
            try {
                closing->OnReset(viewName);
            } catch (const std::exception& error) {
                Engine::Logger::Instance().Warning("views: the reset of the window " + viewName +
                                                   " failed: " + error.what());
            }
        }
        self->DropStackRecord(resKey);
        if (action)
            action();
    };
    // The tip never takes the armed open animation (it is disarmed before a
    // tip shows): closing it, also for a back navigation, leaves it armed.
    if (resKey == TIP_VIEW)
        closed();
    else
        View::ViewLoaderHelper::FadeOut(view.Get(), closed);
}

// Compares instance IDs and acts only on keys that are open. DropStackRecord changes windowStacks
// and not allWindows, so the loop over allWindows stays valid.
void ViewManager::ForgetWindowView(const ViewMono* view) {
    if (!view)
        return;
    for (const auto& [key, record] : allWindows)
        if (record.mono.InstanceID() == view->GetInstanceID() &&
            std::any_of(windowStacks.begin(), windowStacks.end(),
                        [&](const WindowStackData& open) { return open._resKey == key; }))
            DropStackRecord(key);
}

// One open window marked _cannotback refuses every close. Otherwise an empty key is accepted, an
// open window answers with its own flag, and a window that is not open counts as closable. With X
// opened with isAndBack false and Y with true, X gives false while Y and the empty key give true.
bool ViewManager::CanCloseWindow(const std::string& resKey) const {
    for (const WindowStackData& open : windowStacks)
        if (open._cannotback)
            return false;
    if (resKey.empty())
        return true;
    for (const WindowStackData& open : windowStacks)
        if (open._resKey == resKey)
            return open._isAndroidBack;
    return true;
}

// Also clears isBeingWindow, whatever the key. True means that the record holds a live view, which
// is not the same as having an entry in windowStacks.
bool ViewManager::IsWindowShow(const std::string& resKey) {
    isBeingWindow = false;
    const auto found = allWindows.find(resKey);
    return found != allWindows.end() && found->second.mono;
}

std::string ViewManager::GetCurrentWindownName() const {
    return windowStacks.empty() ? std::string() : windowStacks.back()._viewName;
}

// Empty unless the top window's view is alive and active in the hierarchy. PopWindowOf relies on
// this: while windowFlag is set, a visible window refuses new requests, and an empty result lifts
// the flag.
std::string ViewManager::GetCurrentShowWindowResKey() const {
    if (windowStacks.empty())
        return {};
    const std::string& key = windowStacks.back()._resKey;
    const auto found = allWindows.find(key);
    if (found == allWindows.end())
        return {};
    const ViewMono* view = found->second.mono.Get();
    if (!view || !view->IsAlive() || !view->gameObject()->ActiveInHierarchy())
        return {};
    return key;
}

std::string ViewManager::CurrentPopWindow() const {
    const Engine::Transform* highest = highestRoot.Get();
    if (!highest || highest->ChildCount() == 0)
        return {};
    // The last child is the one drawn on top, so its object name stands for the current prompt.
    const Engine::Transform* last = highest->GetChild(highest->ChildCount() - 1);
    return last ? last->gameObject()->Name() : std::string();
}

// ---- the back key --------------------------------------------------------------

void ViewManager::Update() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        OnKeyBack();
}

void ViewManager::OnKeyBack() {
    GameCenter* root = GameCenter::Existing();
    LuaManager* host = root ? root->mLuaManager() : nullptr;
    if (!host)
        return;
    // Covers all the script calls below, so a std::exception from one of them is reported instead
    // of leaving the frame's Update.
    try {
        const std::shared_ptr<FSM> machine = Machine();
        // The key is dropped, not queued, while the machine is locked or a view change is running.
        if (!machine || machine->lockFSM || isTransView)
            return;
        if (!viewState) {
            // Without a view state only the feedback form on top of the highest root closes.
            if (CurrentPopWindow() == FeedbackView::kViewName) {
                Engine::Transform* last = highestRoot->GetChild(highestRoot->ChildCount() - 1);
                if (auto* form = last ? last->gameObject()->GetComponent<FeedbackView>() : nullptr)
                    form->CloseFeedback();
            }
            return;
        }
        // These two are told of the key each time; only the third call can consume it, by
        // returning true.
        host->CallFunction("TermsCtrl.OnKeyBack");
        host->CallFunction("PrivacyCtrl.OnKeyBack");
        if (host->InvokeFunction<bool>("PrivacyClauseCtrl.CallLuaIsPopBing",
                                       host->GetTable("PrivacyClauseCtrl")))
            return;
        // The feedback form comes first, then the window named by popViewName, then the current
        // view. For "Shop" this calls "Shop.OnKeyBack" with the table Shop. The loading circle and
        // the tip are passed over, so the key reaches the view behind them.
        if (CurrentPopWindow() == "FeedbackCtrl")
            host->CallFunction("FeedbackCtrl.OnKeyBack");
        else if (!popViewName.empty() && popViewName != "CirclesLoading" && popViewName != "TipView")
            host->CallFunction(popViewName + ".OnKeyBack", host->GetTable(popViewName));
        else
            host->CallFunction("ViewTool.OnKeyBack", viewState->s_name);
    } catch (const std::exception& error) {
        // The script error's text is its message, then its stack trace.
        const std::string text = error.what();
        // "boom\ntrace" splits into the message "boom" and the stack "trace"; a text without a
        // line break becomes the message with an empty stack.
        const std::size_t line = text.find('\n');
        const std::string message = text.substr(0, line);
        const std::string stack = line == std::string::npos ? std::string() : text.substr(line + 1);
        // The native crash channel (the SDK bridge, installed at start).
        DeviceBridge::Current().ReportCrash(message + "\n" + stack);
    }
}

}  // namespace TesselFrameWork
