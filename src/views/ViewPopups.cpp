// The view manager's standard pop-ups: the busy circle, the prompt boxes,
// the tip, the network prompt and the error router. Each is a window of
// views/ViewWindows.h opened synchronously with _cannotback set and moved
// onto the Highest layer once it is up.
#include <cstdint>

#include "core/root/GameCenter.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "resources/bundles/ResManager.h"
#include "resources/loading/SharedLoadingState.h"
#include "views/CircleView.h"
#include "views/LoadingView.h"
#include "views/PromptBoxView.h"
#include "views/TipView.h"
#include "views/ViewWindows.h"

namespace TesselFrameWork {

namespace {

// Each name travels with its window key to both PopWindowOf and CloseWindow, so opening and
// closing must use the same pair.
constexpr const char* kCircleName = "CirclesLoading";
constexpr const char* kPromptName = "PromptBoxView";
constexpr const char* kSmallPromptName = "PromptSmallBoxView";
constexpr const char* kTipName = "TipView";

// A handler without the event data as one with it; none stays none.
ViewManager::EventAction WithData(const std::function<void()>& handler) {
    // An empty handler has to stay empty: wrapped in a lambda it would test as set, so
    // PopGeneralNetWorkErrorView would offer a second button for it, and calling it would throw
    // std::bad_function_call.
    if (!handler)
        return {};
    // The handler is captured by copy, so the result stays usable after the caller's argument is
    // gone.
    return [handler](Engine::EventSystems::BaseEventData*) { handler(); };
}

}  // namespace

// ---- the busy circle -----------------------------------------------------------

void ViewManager::PopCircleView(const std::function<void()>& callback, float duration,
                                const std::function<void()>& delayCallback) {
    // The callbacks hold the manager through a Ref and test it before use, because it may be gone
    // by the time they run, above all in the timeout.
    Engine::Ref<ViewManager> self(this);
    PopWindowOf<View::CircleView>(
        CIRCLE_VIEW, kCircleName, true, false,
        [self, callback, duration, delayCallback](View::CircleView* circle) {
            // With the manager gone nothing is shown, and the caller's callback is not run either.
            if (!self)
                return;
            circle->transform()->SetLocalScale(Engine::Vector3::One());
            circle->Show(self->highestRoot.Get());
            if (callback)
                callback();
            // Zero selects the default length, and a negative value means no timeout. For example,
            // 0 takes DefaultCircleDuration(), 5 gives a limit of 5, and -1 fails the test below,
            // so the circle stays until it is closed.
            const float limit = duration == 0 ? DefaultCircleDuration() : duration;
            GameCenter* root = GameCenter::Existing();
            // Without a GameCenter the circle is still up, but no timeout is armed and
            // delayCallback will not run.
            if (!root)
                return;
            // The previous timeout is dropped even when no new one follows. Otherwise a timer left
            // from an earlier circle could close this one too soon and run the earlier
            // delayCallback.
            root->RemoveMainEvent(CIRCLE_TIMEOUT_EVENT);
            if (limit > 0)
                root->AddDelayMainEvent(CIRCLE_TIMEOUT_EVENT, limit, false, [self, delayCallback] {
                    // The circle is closed first, then delayCallback runs, and it runs even if the
                    // manager no longer exists.
                    if (self)
                        self->CloseCircleView();
                    if (delayCallback)
                        delayCallback();
                });
        },
        false, true);
}

// Used by callers and by the timeout itself. Closing by hand cancels the pending timeout, so the
// delayCallback given to PopCircleView is not run in that case.
void ViewManager::CloseCircleView(const std::function<void()>& callback) {
    // The timer goes before the window, so it cannot fire later on a circle opened after this one.
    if (GameCenter* root = GameCenter::Existing())
        root->RemoveMainEvent(CIRCLE_TIMEOUT_EVENT);
    CloseWindow(CIRCLE_VIEW, kCircleName, callback);
}

// Loads the circle ahead of its first use and records it in allWindows without calling Show on it.
void ViewManager::PreLoadCircleView(bool asyn, const std::function<void()>& callback) {
    // Any entry counts, including one still loading. The callback is not called on this path, so
    // callers must not wait for it.
    if (allWindows.contains(CIRCLE_VIEW))
        return;
    // The placeholder goes in before the load starts, so a second preload during an asynchronous
    // load stops at the check above.
    allWindows.emplace(CIRCLE_VIEW, ViewData{});
    Engine::Ref<ViewManager> self(this);
    View::ViewLoaderHelper::LoadViewMono<View::CircleView>(
        nullptr, CIRCLE_VIEW, kCircleName,
        [self, callback](View::CircleView* circle) {
            if (!self)
                return;
            // The entry is looked up again by key instead of through a reference kept from before
            // the load, since the map may have changed in the meantime.
            self->allWindows[CIRCLE_VIEW] = ViewData{Engine::Ref<ViewMono>(circle), false};
            if (callback)
                callback();
        },
        true, asyn,
        [self] {
            // Only the loading flag is cleared. The entry stays in the map, so a later
            // PreLoadCircleView still returns at its contains check.
            if (self)
                self->allWindows[CIRCLE_VIEW].isLoading = false;
        });
}

// ---- the prompt boxes ----------------------------------------------------------

namespace {

// Everything a prompt box displays, gathered in one value that the open callback captures by copy.
// Callers fill it with a positional brace list, so reordering the fields means changing each of
// those lists.
struct PromptRequest {
    std::string title;
    std::string content;
    std::string button1;
    ViewManager::EventAction func1;
    // One-button callers pass an empty label and an empty handler for the second button.
    std::string button2;
    ViewManager::EventAction func2;
    bool richText = false;
    // The one-button big box: while the store prompt is up it opens without
    // effect and stays open on confirm.
    bool oneButtonBig = false;
};

// The common path of the big and small boxes. The key is captured as a bare pointer, so it must
// stay valid until the callback has run; the callers here pass the manager's own key constants.
void OpenPrompt(ViewManager& views, const char* key, const char* viewName, PromptRequest request) {
    Engine::Ref<ViewManager> self(&views);
    views.PopWindowOf<View::PromptBoxView>(
        key, viewName, false, false,
        [self, request, key](View::PromptBoxView* box) {
            if (!self)
                return;
            box->transform()->SetLocalScale(Engine::Vector3::One());
            box->Show(self->highestRoot.Get());
            // Both conditions are needed: with popHotPackage set, a one-button big box is held,
            // while a two-button or small box still plays its opening effect.
            const bool hold = request.oneButtonBig && self->popHotPackage;
            // Assigned in both cases, so a box instance that is used again does not keep true from
            // an earlier request.
            box->keepOnConfirm = hold;
            if (hold)
                box->ChangeAlpha();
            else
                box->OpenEffect();
            box->SetTitle(request.title);
            box->SetContent(request.content, request.richText);
            // The key is compared as text, not by pointer, to tell SetButtons whether this is the
            // small box.
            box->SetButtons(request.button1, request.func1, request.button2, request.func2,
                            std::string(key) == ViewManager::PROMPT_SMALL_BOX_VIEW);
        },
        false, true);
}

}  // namespace

// The only form that sets oneButtonBig, so one-button big prompts are the ones that react to
// popHotPackage.
void ViewManager::PopPromptBoxView(const std::string& title, const std::string& content,
                                   const std::string& buttonName, const EventAction& func, bool richText) {
    OpenPrompt(*this, PROMPT_BOX_VIEW, kPromptName,
               {title, content, buttonName, func, "", {}, richText, true});
}

void ViewManager::PopPromptBoxView(const std::string& title, const std::string& content,
                                   const std::string& buttonName1, const EventAction& func1,
                                   const std::string& buttonName2, const EventAction& func2, bool richText) {
    OpenPrompt(*this, PROMPT_BOX_VIEW, kPromptName,
               {title, content, buttonName1, func1, buttonName2, func2, richText, false});
}

// WithData turns the handlers into EventAction values, which makes this call resolve to the
// overload above and not to itself.
void ViewManager::PopPromptBoxView(const std::string& title, const std::string& content,
                                   const std::string& firstLabel, const std::function<void()>& first,
                                   const std::string& secondLabel, const std::function<void()>& second,
                                   bool textKind) {
    PopPromptBoxView(title, content, firstLabel, WithData(first), secondLabel, WithData(second), textKind);
}

// Goes through the one-button big box, so the popHotPackage rule applies here too.
void ViewManager::PopPromptBoxViewAndCloseAction(const std::string& title, const std::string& content,
                                                 const std::string& buttonName, const EventAction& func,
                                                 const EventAction&, bool richText) {
    PopPromptBoxView(title, content, buttonName, func, richText);
}

void ViewManager::PopPromptBoxViewAndCloseAction(const std::string& title, const std::string& content,
                                                 const std::string& label,
                                                 const std::function<void()>& handler,
                                                 const std::function<void()>&, bool textKind) {
    PopPromptBoxView(title, content, label, WithData(handler), textKind);
}

// Leaves oneButtonBig false, so a small box with one button opens with its effect whatever
// popHotPackage says.
void ViewManager::PopSmallPromptBoxView(const std::string& title, const std::string& content,
                                        const std::string& buttonName, const EventAction& func,
                                        bool richText) {
    OpenPrompt(*this, PROMPT_SMALL_BOX_VIEW, kSmallPromptName,
               {title, content, buttonName, func, "", {}, richText, false});
}

void ViewManager::PopSmallPromptBoxView(const std::string& title, const std::string& content,
                                        const std::string& buttonName1, const EventAction& func1,
                                        const std::string& buttonName2, const EventAction& func2,
                                        bool richText) {
    OpenPrompt(*this, PROMPT_SMALL_BOX_VIEW, kSmallPromptName,
               {title, content, buttonName1, func1, buttonName2, func2, richText, false});
}

void ViewManager::PopSmallPromptBoxView(const std::string& title, const std::string& content,
                                        const std::string& label, const std::function<void()>& handler,
                                        bool textKind) {
    PopSmallPromptBoxView(title, content, label, WithData(handler), textKind);
}

// Either box may be up, so both are closed, and the same callback is handed to each close.
void ViewManager::ClosePromptBoxView(const std::function<void()>& callback) {
    CloseWindow(PROMPT_BOX_VIEW, kPromptName, callback);
    CloseWindow(PROMPT_SMALL_BOX_VIEW, kSmallPromptName, callback);
}

// ---- the tip -------------------------------------------------------------------

void ViewManager::PopTipView(const std::string& content, float height_diff) {
    // Empty text returns before RemoveBookAni, so an armed open animation stays armed.
    if (content.empty())
        return;
    RemoveBookAni();  // an armed open animation is disarmed before the tip shows
    Engine::Ref<ViewManager> self(this);
    PopWindowOf<View::TipView>(
        TIP_VIEW, kTipName, false, false,
        [self, content, height_diff](View::TipView* tip) {
            if (!self)
                return;
            tip->Show(self->highestRoot.Get());
            // The second argument is true for text without Han characters: "Network failed" gives
            // true, and a single Han character makes it false.
            tip->SetContent(content, !View::TipView::HasHanCharacter(content), height_diff);
        },
        false, true);
}

void ViewManager::CloseTipView() {
    CloseWindow(TIP_VIEW, kTipName);
}

// ---- the network prompt and the error router -----------------------------------

void ViewManager::PopGeneralNetWorkErrorView(const std::string&, const std::string& button1,
                                             const EventAction& func1, const std::string& button2,
                                             const EventAction& func2) {
    // The second argument is the English text to use when the language lookup yields none.
    const std::string title = UtilTool::GetLanguageOr("lag_network_failed", "Network failed");
    const std::string body = UtilTool::GetLanguageOr("lag_network_content",
                                                     "Cannot connect to the server, please try again later.");
    const std::string first = button1.empty() ? "OK" : button1;
    const LoadingView* loading = LoadingScreen();
    // The second button needs a handler and no visible loading screen; its label alone is not
    // enough. With func2 set, both labels empty and no loading screen, the box shows "OK" and
    // "Cancel"; with func2 empty it shows only "OK".
    if (!func2 || (loading && loading->isShow)) {
        PopPromptBoxView(title, body, first, func1, false);
        return;
    }
    PopPromptBoxView(title, body, first, func1, button2.empty() ? "Cancel" : button2, func2, false);
}

void ViewManager::PopGeneralNetWorkErrorView(const std::string& content, const std::string& firstLabel,
                                             const std::function<void()>& first,
                                             const std::string& secondLabel,
                                             const std::function<void()>& second) {
    // An empty second handler stays empty through WithData, which keeps the one-button choice
    // working for this form.
    PopGeneralNetWorkErrorView(content, firstLabel, WithData(first), secondLabel, WithData(second));
}

void ViewManager::PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type, CrashType,
                                              bool, const std::string& button1, const EventAction& func1,
                                              const std::string& button2, const EventAction& func2) {
    // Only the timeout case uses the buttons and their handlers; the other cases never call them.
    switch (type) {
        case ClientExceptionType::CODE_EXCEPTION: {
            // The scene state is asked for only when a GameCenter exists, and the null result
            // otherwise skips the clearing below.
            const MapManagerFields* scenes = GameCenter::Existing() ? MapManagerFields::Current() : nullptr;
            // Hot update data is cleared only when the exception falls within a scene load that
            // enters or leaves the entrance scene.
            if (scenes && scenes->isLoading &&
                (scenes->mapName == SceneNames::kEntrance || scenes->lastMapName == SceneNames::kEntrance))
                ResManager::ClearHotUpdate();
            // Code exceptions are logged and open no window.
            Engine::Logger::Instance().Error("CODE_EXCEPTION:" + content);
            break;
        }
        case ClientExceptionType::NETWORK_ERROR:
            PopTipView(content, 0);
            break;
        case ClientExceptionType::NETWORK_TIMEOUT:
            // The content is passed as empty because the network prompt takes its text from the
            // language table.
            PopGeneralNetWorkErrorView("", button1, func1, button2, func2);
            break;
        // Other types show nothing and log nothing.
        default:
            break;
    }
}

void ViewManager::PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type,
                                              CrashType crash, bool report, const std::string& firstButton,
                                              const std::function<void()>& firstCallback,
                                              const std::string& secondButton,
                                              const std::function<void()>& secondCallback) {
    PopErrorViewAndReportServer(content, type, crash, report, firstButton, WithData(firstCallback),
                                secondButton, WithData(secondCallback));
}

void ViewManager::PopErrorViewAndReportServerFormLua(const std::string& content, int32_t type,
                                                     int32_t crashType, bool isReport,
                                                     const std::string& button1, const EventAction& func1,
                                                     const std::string& button2, const EventAction& func2) {
    // The integers are cast without a range check; a type that matches no case ends in the
    // router's default branch and does nothing.
    PopErrorViewAndReportServer(content, static_cast<ClientExceptionType>(type),
                                static_cast<CrashType>(crashType), isReport, button1, func1, button2, func2);
}

// Shown as a tip, so there is no button to press, and empty content shows nothing.
void ViewManager::PopErrorViewWithProtocol(const std::string& content, const EventAction&) {
    PopTipView(content, 0);
}

void ViewManager::PopErrorViewWithException(const std::string&, const EventAction&) {}

}  // namespace TesselFrameWork
