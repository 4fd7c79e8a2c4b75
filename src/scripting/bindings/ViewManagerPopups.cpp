/*
 * Adds the window and pop-up members to a ViewManager binder that the caller has already made. A
 * script call enters one of the free functions, or a manager method bound directly, and ends in
 * the ViewManager, which holds the window stack and flags. Most functions only forward; the others
 * translate between nil and C++ values or between callback signatures. Defaults for omitted
 * arguments stand in the Form lists at the end, so a script's short call is completed there before
 * the function runs.
 */
#include "scripting/bindings/ViewManagerPopups.h"

#include <functional>
#include <optional>
#include <string>

#include "scripting/registry/DelegateFactory.h"
#include "views/ViewMono.h"

namespace TesselFrameWork {

namespace {

using EventCb = std::function<void(Engine::EventSystems::BaseEventData*)>;
using Callback = std::function<void()>;
using ViewCb = std::function<void(ViewMono*)>;

// ---- windows -------------------------------------------------------------------

void PopWindow(ViewManager* m, const std::string& resKey, const std::string& viewName, ViewCb action,
               bool once, bool asyn, bool isAndBack) {
    // With the last three arguments left out, once is false, asyn is true and isAndBack is false:
    // a script that needs the window loaded synchronously has to say so.
    m->PopWindow(resKey, viewName, action, once, asyn, isAndBack);
}
void CloseWindow(ViewManager* m, const std::string& resKey, const std::string& viewName, Callback action) {
    m->CloseWindow(resKey, viewName, action);
}
bool CanCloseWindow(ViewManager* m, const std::string& resKey) {
    return m->CanCloseWindow(resKey);
}
// "" with an empty stack, nil when the top window is not shown.
std::optional<std::string> GetCurrentShowWindowResKey(ViewManager* m) {
    // Testing the stack first keeps the two cases apart. Past this point an empty key can only
    // mean that there are windows but the top one is not shown, which is returned as nullopt.
    if (m->windowStacks.empty())
        return std::string();
    std::string key = m->GetCurrentShowWindowResKey();
    if (key.empty())
        return std::nullopt;
    return key;
}

// ---- prompt boxes --------------------------------------------------------------

void PopPromptOne(ViewManager* m, const std::string& title, const std::string& content,
                  const std::string& name, EventCb func, bool rich) {
    // The number of arguments separates the two forms of PopPromptBoxView. One button takes four,
    // or five with rich; two buttons take six, or seven with rich, so the ranges do not overlap.
    // The small boxes below follow the same scheme, and a new optional argument would have to keep
    // the gap.
    m->PopPromptBoxView(title, content, name, func, rich);
}
void PopPromptTwo(ViewManager* m, const std::string& title, const std::string& content,
                  const std::string& name1, EventCb func1, const std::string& name2, EventCb func2,
                  bool rich) {
    m->PopPromptBoxView(title, content, name1, func1, name2, func2, rich);
}
void PopSmallOne(ViewManager* m, const std::string& title, const std::string& content,
                 const std::string& name, EventCb func, bool rich) {
    m->PopSmallPromptBoxView(title, content, name, func, rich);
}
void PopSmallTwo(ViewManager* m, const std::string& title, const std::string& content,
                 const std::string& name1, EventCb func1, const std::string& name2, EventCb func2,
                 bool rich) {
    m->PopSmallPromptBoxView(title, content, name1, func1, name2, func2, rich);
}
void PopPromptAndClose(ViewManager* m, const std::string& title, const std::string& content,
                       const std::string& name, EventCb func, Callback closeEvent, bool rich) {
    // The close action is handed over and, as the box has no close path besides confirm, never called.
    EventCb close;
    // The script's close action takes no argument while the manager expects one with event data,
    // so the lambda accepts the data and drops it. Without an action close stays empty, where a
    // wrapper around nothing would look like a set callback.
    if (closeEvent)
        close = [closeEvent](Engine::EventSystems::BaseEventData*) { closeEvent(); };
    m->PopPromptBoxViewAndCloseAction(title, content, name, func, close, rich);
}
void ClosePromptBoxView(ViewManager* m, Callback callback) {
    m->ClosePromptBoxView(callback);
}

// ---- tip, circle, network prompt and the error router --------------------------

void PopTipView(ViewManager* m, std::optional<std::string> content, float heightDiff) {
    // A nil content shows no tip at all, while an empty string is still passed to the manager. The
    // optional type is what lets the two be told apart.
    if (content)
        m->PopTipView(*content, heightDiff);
}
// Every argument has a default: no callback, duration 0 and no delayed callback. They are filled
// by position, so a script that wants a duration must also fill the callback's place.
void PopCircleView(ViewManager* m, Callback callback, float duration, Callback delayCallback) {
    m->PopCircleView(callback, duration, delayCallback);
}
void CloseCircleView(ViewManager* m, Callback callback) {
    m->CloseCircleView(callback);
}
// Loading is asynchronous unless the script passes false.
void PreLoadCircleView(ViewManager* m, bool asyn, Callback callback) {
    m->PreLoadCircleView(asyn, callback);
}
void PopGeneralNetWorkErrorView(ViewManager* m, const std::string& content, const std::string& button1,
                                EventCb func1, const std::string& button2, EventCb func2) {
    // Only the content is required. A call with the text alone gets the labels Retry and Cancel,
    // both with empty callbacks.
    m->PopGeneralNetWorkErrorView(content, button1, func1, button2, func2);
}
void PopErrorFormLua(ViewManager* m, const std::string& content, int32_t type, int32_t crashType,
                     bool isReport, const std::string& button1, EventCb func1, const std::string& button2,
                     EventCb func2) {
    // This form takes both kinds as plain numbers, so scripts can write them directly. The type is
    // required; with the rest left out, a call with a text and 3 arrives as type 3, crashType 1,
    // isReport true and empty labels and callbacks.
    m->PopErrorViewAndReportServerFormLua(content, type, crashType, isReport, button1, func1, button2, func2);
}
// The typed form: the two kinds have no script face, so only values the
// framework handed to a script pass the argument check; a plain number raises.
void PopErrorTyped(ViewManager* m, const std::string& content, ClientExceptionType type, CrashType crashType,
                   bool isReport, const std::string& button1, EventCb func1, const std::string& button2,
                   EventCb func2) {
    // The argument order is that of the numeric form, and the defaults run parallel:
    // CrashType::CRASH for the crash kind, true for the report, then empty labels and callbacks.
    m->PopErrorViewAndReportServer(content, type, crashType, isReport, button1, func1, button2, func2);
}

}  // namespace

// Works on the caller's binder by reference and neither creates nor names the class, so the binder
// must exist first and these members join whatever it already has.
void BindViewManagerPopups(Engine::Binding::ClassBinder<ViewManager, Engine::Component>& binder) {
    using namespace Engine::Binding;
    // Methods whose signature suits scripts as it stands are bound straight from ViewManager,
    // without a function above. The four Var entries at the end expose the manager's fields
    // themselves: a script's write lands in the field with no setter in between.
    binder.Overloads("PopWindow", Form<&PopWindow>(false, true, false))
        .Function<&CloseWindow>("CloseWindow")
        .Overloads("CanCloseWindow", Form<&CanCloseWindow>(std::string()))
        .Function<&ViewManager::IsWindowShow>("IsWindowShow")
        .Function<&ViewManager::GetCurrentWindownName>("GetCurrentWindownName")
        .Function<&GetCurrentShowWindowResKey>("GetCurrentShowWindowResKey")
        .Function<&ViewManager::CurrentPopWindow>("CurrentPopWindow")
        .Overloads("PopPromptBoxView", Form<&PopPromptOne>(false), Form<&PopPromptTwo>(false))
        .Overloads("PopSmallPromptBoxView", Form<&PopSmallOne>(false), Form<&PopSmallTwo>(false))
        .Overloads("PopPromptBoxViewAndCloseAction", Form<&PopPromptAndClose>(false))
        .Overloads("ClosePromptBoxView", Form<&ClosePromptBoxView>(Callback{}))
        .Overloads("PopTipView", Form<&PopTipView>(0.0f))
        .Function<&ViewManager::CloseTipView>("CloseTipView")
        .Overloads("PopCircleView", Form<&PopCircleView>(Callback{}, 0.0f, Callback{}))
        .Overloads("CloseCircleView", Form<&CloseCircleView>(Callback{}))
        .Overloads("PreLoadCircleView", Form<&PreLoadCircleView>(true, Callback{}))
        .Overloads("PopGeneralNetWorkErrorView",
                   Form<&PopGeneralNetWorkErrorView>(std::string("Retry"), EventCb{}, std::string("Cancel"),
                                                     EventCb{}))
        .Overloads("PopErrorViewAndReportServer", Form<&PopErrorTyped>(CrashType::CRASH, true, std::string(),
                                                                       EventCb{}, std::string(), EventCb{}))
        .Overloads(
            "PopErrorViewAndReportServerFormLua",
            Form<&PopErrorFormLua>(int32_t(1), true, std::string(), EventCb{}, std::string(), EventCb{}))
        .Var<&ViewManager::windowFlag>("windowFlag")
        .Var<&ViewManager::isBeingWindow>("isBeingWindow")
        .Var<&ViewManager::popViewName>("popViewName")
        .Var<&ViewManager::popHotPackage>("popHotPackage");
}

}  // namespace TesselFrameWork
