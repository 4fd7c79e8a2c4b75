/*
 * Turns requests to show, pop or go back to a view into a string value bound under VIEW_TAG in the
 * application's state machine, whose transitions test for the target view's name.
 * AddViewTransition registers those transitions, and the request methods set changeType before
 * they bind. New requests are refused or parked while isTransView or the machine's lock is set.
 * Errors end in Recover, which opens both locks and voids pending steps. The class also switches
 * canvas input, sends the global UI event to registered objects and plays a one-time open
 * animation.
 */
#include "views/ViewManager.h"

#include <exception>

#include "core/fsm/FSM.h"
#include "core/root/GameCenter.h"
#include "platform/log/Logger.h"
#include "platform/ui/Image.h"
#include "views/ViewMono.h"
#include "views/ViewState.h"

namespace TesselFrameWork {

using Engine::EventSystems::EventTriggerType;

ViewManager* ViewManager::Current() {
    GameCenter* root = GameCenter::Existing();
    // The cast gives null when the root holds another kind of manager, so callers must test the
    // result.
    return root ? dynamic_cast<ViewManager*>(root->mViewManager) : nullptr;
}

std::shared_ptr<FSM> ViewManager::Machine() {
    return FSM::Application();
}

void ViewManager::Awake() {
    if (GameCenter* root = GameCenter::Existing())
        root->mViewManager = this;
}

void ViewManager::OnDestroy() {
    // Gives up the root's slot only if it is still this manager's; one that woke later may have
    // taken it.
    if (GameCenter* root = GameCenter::Existing(); root && root->mViewManager == this)
        root->mViewManager = nullptr;
}

void ViewManager::Init() {
    condition_ = FSMCondition(EumFSMConditionType::String);
    condition_.s_name = VIEW_TAG;
    if (Engine::Canvas* canvas = viewCanvas.Get()) {
        viewRoot = canvas->transform()->Find("View");
    }
    if (Engine::UI::Image* black = blackImg.Get())
        blackImgTrans = black->transform();
    if (Engine::Transform* hidden = viewHideRoot.Get()) {
        if (Engine::Canvas* canvas = viewCanvas.Get())
            hidden->SetLocalPosition(canvas->transform()->LocalPosition());
        // Zero scale keeps everything parked under this root invisible while it stays in the
        // scene. ViewComponent::OnReset looks for this zero scale when it picks how to restore a
        // part.
        hidden->SetLocalScale(Engine::Vector3::Zero());
    }
}

// ---- registering ---------------------------------------------------------------

std::shared_ptr<ViewState> ViewManager::AddViewTransition(const std::string& viewName,
                                                          const std::string& viewResKey,
                                                          std::string lastViewName,
                                                          const std::string& nodeName, bool two_way) {
    const std::shared_ptr<FSM> machine = Machine();
    if (!machine)
        return nullptr;
    // The condition key must be bound before a transition can test it.
    if (!machine->d_bindValues.Contains(VIEW_TAG))
        machine->d_bindValues.Set(VIEW_TAG,
                                  condition_.s_name.empty()
                                      ? FSMCondition(VIEW_TAG, EumFSMConditionType::String, std::string())
                                      : condition_);
    std::shared_ptr<NodeState> node = machine->GetNodeState(nodeName);
    if (!node) {
        node = machine->AddNodeState(nodeName);
        if (!node)
            return nullptr;
        // A new node is linked from the machine's current node, so that it can be reached.
        if (machine->o_node && machine->o_node != node)
            machine->o_node->AddTransition(node);
        // The caller's last view can't be relied on in a node just made, so its first state, if
        // there is one, becomes the source. The way back below then uses that state's name too.
        if (const std::shared_ptr<State> first =
                node->GetState(std::string(State::DEFINE_ELEMENT_NAME) + "1"))
            lastViewName = first->s_name;
    }
    const std::shared_ptr<State> source = node->GetState(lastViewName);
    if (!source)
        return nullptr;
    // A view already registered in the node is reused, so several sources can lead to one state.
    std::shared_ptr<ViewState> target = std::dynamic_pointer_cast<ViewState>(node->GetState(viewName));
    if (!target)
        target = ViewState::Create(viewResKey, viewName, node);
    if (!target)
        return nullptr;
    TransCondition to;
    to.s_keyName = VIEW_TAG;
    // The edge fires on the target's own name: going from A to B tests VIEW_TAG for "B", and the
    // two-way edge back tests it for "A".
    to.o_value = viewName;
    machine->MakeTransition<State>(source, target, to);
    if (two_way) {
        TransCondition back;
        back.s_keyName = VIEW_TAG;
        back.o_value = lastViewName;
        machine->MakeTransition<State>(target, source, back);
    }
    return target;
}

void ViewManager::PreLoadView(const std::string& viewName, const std::string& nodeName,
                              const std::function<void()>& callback) {
    const std::shared_ptr<FSM> machine = Machine();
    const std::shared_ptr<NodeState> node = machine ? machine->GetNodeState(nodeName) : nullptr;
    auto state = node ? std::dynamic_pointer_cast<ViewState>(node->GetState(viewName)) : nullptr;
    // With an unknown node or view nothing is loaded and the callback is not called.
    if (state)
        state->PreLoadViewMono(callback);
}

// ---- requests ------------------------------------------------------------------

bool ViewManager::IsTransing() const {
    const std::shared_ptr<FSM> machine = Machine();
    // Either flag alone blocks requests, which is why Recover and EndFailedLoad clear both.
    return isTransView || (machine && machine->lockFSM);
}

void ViewManager::Bind(const std::string& value, const ViewCallback& callback) {
    const std::shared_ptr<FSM> machine = Machine();
    if (!machine)
        return;
    // Covers requests made before Init has prepared the condition.
    if (condition_.s_name.empty()) {
        condition_ = FSMCondition(EumFSMConditionType::String);
        condition_.s_name = VIEW_TAG;
    }
    condition_.o_defalVal = value;
    FSMCallback completion;
    if (callback) {
        Engine::Ref<ViewManager> self(this);
        // The completion only stores the callback in finishCallback; it doesn't run it. The Ref
        // keeps it from touching a manager that is gone by then.
        completion = [self, callback] {
            if (self)
                self->finishCallback = callback;
        };
    }
    machine->BindValue(VIEW_TAG, condition_, completion);
}

void ViewManager::Guarded(const char* what, const std::function<void()>& step) {
    try {
        // Catches only errors derived from std::exception; anything else passes through to the
        // caller.
        step();
    } catch (const std::exception& error) {
        Recover(what, error.what());
    }
}

// Wraps a later step of the running change so that it runs only if no recovery came in between.
// Wrapped at change 4, it does nothing once Recover has raised the number to 5. `what` is kept as
// a bare pointer, so it must outlive the step, as a string literal does.
std::function<void()> ViewManager::Continue(const char* what, std::function<void()> step) {
    Engine::Ref<ViewManager> self(this);
    const uint64_t change = change_;
    return [self, change, what, step = std::move(step)] {
        if (self && self->change_ == change)
            self->Guarded(what, step);
    };
}

void ViewManager::Recover(const std::string& what, const std::string& message) {
    Engine::Logger::Instance().Warning("views: " + what + " failed: " + message);
    ++change_;  // the change's pending steps are void from here on
    isTransView = false;
    if (const std::shared_ptr<FSM> machine = Machine())
        machine->lockFSM = false;
    // A local copy keeps the state alive even if the refresh hook replaces viewState.
    const std::shared_ptr<ViewState> state = viewState;
    if (!state)
        return;
    state->runingType = State::RuningType::Finish;
    if (ViewMono* view = state->View()) {
        try {
            // Both locks are open by now, so the hook may ask for another view. A second error is
            // only logged, as recovering again could go round in circles.
            view->OnRefresh(state->s_name);
        } catch (const std::exception& again) {
            Engine::Logger::Instance().Warning("views: refresh after the failure failed: " +
                                               std::string(again.what()));
        }
    }
}

// Releases the locks and marks the current state finished. Unlike Recover, it neither refreshes
// the view nor raises change_, so steps wrapped by Continue stay valid.
void ViewManager::EndFailedLoad() {
    isTransView = false;
    if (const std::shared_ptr<FSM> machine = Machine())
        machine->lockFSM = false;
    if (viewState)
        viewState->runingType = State::RuningType::Finish;
}

void ViewManager::TransView(const std::string& viewName, const ViewCallback& callback) {
    // A request during a change is dropped, and its callback with it; ForceTransView parks it
    // instead.
    if (IsTransing())
        return;
    Guarded("TransView", [&] {
        changeType = ChangeType::Trans;
        Bind(viewName, callback);
    });
}

void ViewManager::ForceTransView(const std::string& viewName, const ViewCallback& callback) {
    if (IsTransing()) {
        // There is one slot, so a later forced request replaces an earlier one. When the task
        // runs, it passes the busy test again.
        task = [this, viewName, callback] { TransView(viewName, callback); };
        return;
    }
    TransView(viewName, callback);
}

void ViewManager::PopView(const std::string& viewName) {
    if (IsTransing())
        return;
    Guarded("PopView", [&] {
        changeType = ChangeType::Pop;
        // Written before binding, so the answer of IsNeedHideBack is ready for whatever the new
        // value sets off. It also overwrites a true left by an earlier pop of the same view.
        needHideBack_[viewName] = false;
        Bind(viewName, {});
    });
}

void ViewManager::PopView(const std::string& viewName, const ViewCallback& callback, bool hideback) {
    if (IsTransing())
        return;
    Guarded("PopView", [&] {
        changeType = ChangeType::Pop;
        needHideBack_[viewName] = hideback;
        Bind(viewName, callback);
    });
}

void ViewManager::ForcePopView(const std::string& viewName, const ViewCallback& callback, bool hideback) {
    if (IsTransing()) {
        task = [this, viewName, callback, hideback] { PopView(viewName, callback, hideback); };
        return;
    }
    PopView(viewName, callback, hideback);
}

bool ViewManager::CanBackView() const {
    return viewState && viewState->GetBackViewState() && !IsTransing();
}

void ViewManager::BackView(const ViewCallback& callback) {
    if (!viewState)
        return;
    const std::shared_ptr<ViewState> back = viewState->GetBackViewState();
    if (!back || viewState->s_name == MAIN_VIEW || IsTransing())
        return;
    // Tips close only after all the checks, so a refused request leaves them open.
    CloseTipView();
    Guarded("BackView", [&] {
        changeType = ChangeType::Back;
        Bind(back->s_name, callback);
    });
}

bool ViewManager::IsNeedHideBack(const std::string& name) const {
    const auto found = needHideBack_.find(name);
    // A view that was never popped counts as false, and the lookup adds no entry.
    return found != needHideBack_.end() && found->second;
}

void ViewManager::PrepareBackView() {
    CloseTipView();
    if (viewState)
        viewState->ShowBack();
}

// Unwinds the current view's back stack to the named view, hiding what lies above it. From [A, B,
// C], naming A hides C and B and leaves [A]; naming D, which is not in the stack, hides all three
// and leaves [D].
void ViewManager::ChangeBackViewStack(const std::string& viewName) {
    const std::shared_ptr<FSM> machine = Machine();
    if (!viewState || !machine || !machine->o_node)
        return;
    const std::shared_ptr<State> named = machine->o_node->GetState(viewName);
    if (!named)
        return;
    const std::shared_ptr<ViewState> p = std::dynamic_pointer_cast<ViewState>(named);
    auto& stack = viewState->viewStack;
    // Has to be known before popping starts, because it decides whether the loop stops at P or
    // empties the stack.
    bool present = false;
    for (const auto& entry : stack)
        present = present || entry.lock() == p;
    while (!stack.empty()) {
        const std::shared_ptr<ViewState> top = stack.back().lock();
        // P stays in the stack and is not hidden. If it occurs twice, the upper entry is the one
        // that stops the loop.
        if (present && top == p)
            return;
        stack.pop_back();
        ViewMono* view = top ? top->View() : nullptr;
        if (!view) {
            // A popped entry without a view: the stack becomes [P] and the fault is routed.
            stack.clear();
            stack.push_back(p);
            PopErrorViewAndReportServer(
                "ChangeBackViewStack: the view of " + (top ? top->s_name : std::string("?")) + " is missing",
                ClientExceptionType::CODE_EXCEPTION, CrashType::EXCEPTION, true, "", EventAction{}, "",
                EventAction{});
            return;
        }
        view->Hide();
    }
    // Reached only when P was not in the stack.
    stack.clear();
    stack.push_back(p);
}

// ---- input locks ---------------------------------------------------------------

void ViewManager::SwitchCanvas(Engine::Canvas* canvas, bool on) {
    if (!canvas)
        return;
    // Only the raycaster is switched, so the canvas goes on drawing while it takes no input.
    if (auto* caster = canvas->gameObject()->GetComponent<Engine::EventSystems::GraphicRaycaster>())
        caster->SetEnabled(on);
}

// The highest canvas keeps its input here. The locks are not counted: one OnViewEvent undoes any
// number of these calls.
void ViewManager::OffViewEvent() {
    viewEventOn = false;
    SwitchCanvas(viewCanvas.Get(), false);
    SwitchCanvas(viewCanvasUpper.Get(), false);
}

void ViewManager::OnViewEvent() {
    viewEventOn = true;
    SwitchCanvas(viewCanvas.Get(), true);
    SwitchCanvas(viewCanvasUpper.Get(), true);
}

void ViewManager::OffAllEvent() {
    OffViewEvent();
    SwitchCanvas(viewCanvasHighest.Get(), false);
    // The hall is held as a game object, not a canvas, so SwitchCanvas can't take it.
    if (Engine::GameObject* hall = hallCanvas.Get())
        if (auto* caster = hall->GetComponent<Engine::EventSystems::GraphicRaycaster>())
            caster->SetEnabled(false);
}

void ViewManager::OnAllEvent() {
    OnViewEvent();
    SwitchCanvas(viewCanvasHighest.Get(), true);
    if (Engine::GameObject* hall = hallCanvas.Get())
        if (auto* caster = hall->GetComponent<Engine::EventSystems::GraphicRaycaster>())
            caster->SetEnabled(true);
}

// ---- the global UI event -------------------------------------------------------

void ViewManager::OnUI(EventTriggerType eventType, Engine::GameObject* caller, const EventAction& action) {
    if (!caller || !action)
        return;
    auto* trigger = TesselEvent::LuaUIButtonEventTrigger::Get(caller, true);
    if (!trigger)
        return;
    const bool made =
        trigger->On(GLOBAL_EVENT_NAME, eventType, [action](Engine::EventSystems::BaseEventData* data) {
            // Lets through only the data type that OnEvent creates, so an ordinary pointer event
            // on the same object doesn't run the global action.
            if (dynamic_cast<TesselEvent::GlobalPointerEventData*>(data))
                action(data);
        });
    // Recorded by instance id, so an object with several event types appears once and OnEvent
    // visits it once.
    if (made)
        eventTriggers_[caller->GetInstanceID()] = trigger;
}

void ViewManager::OffUI(EventTriggerType eventType, Engine::GameObject* caller) {
    if (!caller)
        return;
    auto* trigger = TesselEvent::LuaUIButtonEventTrigger::Get(caller, false);
    if (!trigger)
        return;
    trigger->Off(GLOBAL_EVENT_NAME, eventType);
    bool global = false;
    // rfind with position 0 is a prefix test. An object with two global event types stays recorded
    // after one is removed, and is dropped with the second.
    for (const auto& entry : trigger->triggers())
        global = global || entry.name.rfind(GLOBAL_EVENT_NAME, 0) == 0;
    if (!global)
        eventTriggers_.erase(caller->GetInstanceID());
}

void ViewManager::OnEvent(EventTriggerType eventType) {
    // A copy: a listener may register or drop objects.
    const auto recorded = eventTriggers_;
    const std::string name = TesselEvent::GetEventTriggerName(GLOBAL_EVENT_NAME, eventType);
    for (const auto& [id, held] : recorded) {
        TesselEvent::LuaUIButtonEventTrigger* trigger = held.Get();
        if (!trigger || trigger->IsDestroy()) {
            // Erases from the live map while the loop walks the copy, so the iteration stays
            // valid.
            eventTriggers_.erase(id);
            continue;
        }
        TesselEvent::EventEntry* entry = trigger->GetEntry(eventType, name);
        if (!entry)
            continue;
        // Copied as well, because a listener may call OffUI on its own object while the list is
        // being run.
        const auto listeners = entry->callback;
        TesselEvent::GlobalPointerEventData data(Engine::EventSystems::EventSystem::current());
        listeners.Invoke(&data);
    }
}

void ViewManager::PlayAnim(Engine::GameObject* view, const std::function<void()>& callback) {
    // The local copy keeps the animation alive while it runs, even if its completion comes at once
    // and clears the member.
    const std::shared_ptr<View::IAnim> armed = anim;
    if (!armed) {
        if (callback)
            callback();
        return;
    }
    Engine::Ref<ViewManager> self(this);
    armed->DoAnim(view, [self, callback] {
        // Cleared before the callback, so the callback can arm the next animation. The callback
        // runs even if the manager is gone by then.
        if (self)
            self->anim = nullptr;
        if (callback)
            callback();
    });
}

}  // namespace TesselFrameWork
