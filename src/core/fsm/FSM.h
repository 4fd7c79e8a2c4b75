// The framework's two-level state machine: nodes holding states, transitions
// guarded by conditions on named bound values. Binding a value runs the
// machine, which takes the first transition of the current element whose
// conditions hold; it is never polled. A transition with an exit time waits on
// the root's delayed calls ("FSM.WaitRun" for nodes, "FSM.WaitRun " for states)
// with the machine locked. Main thread only; lockFSM is a re-entry guard, not a
// thread lock.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/fsm/NodeState.h"
#include "core/fsm/State.h"

namespace TesselFrameWork {

class FSM : public std::enable_shared_from_this<FSM> {
  public:
    explicit FSM(std::string name);
    virtual ~FSM() = default;

    // The application machine ("Game_FSM"), which elements use when they need
    // a machine. The start-up flow installs the source that reads it from the
    // root; without a source there is none.
    static std::shared_ptr<FSM> Application();
    static void SetApplicationSource(std::function<std::shared_ptr<FSM>()> source);

    std::string s_name;
    std::shared_ptr<NodeState> o_node;
    // Set from the start of a transition's leave until its target is entered;
    // Run does nothing while it is set.
    bool lockFSM = false;
    OrderedTable<std::shared_ptr<NodeState>> d_nodeStates;
    OrderedTable<FSMCondition> d_bindValues;

    std::shared_ptr<NodeState> GetNodeState(const std::string& name) const;
    void AddNodeState(const std::shared_ptr<NodeState>& node);
    // Null when this machine has the name; else NodeState::Create(name), which
    // registers in the application machine.
    std::shared_ptr<NodeState> AddNodeState(const std::string& name);
    // NodeState::CreateEntry(this, name).
    std::shared_ptr<NodeState> AddDefalutNodeState(const std::string& name);

    // Stores the value under `name` (replacing), then runs.
    void BindValue(const std::string& name, const FSMCondition& val, FSMCallback callback = nullptr);
    // Binds a new value of the kind under its own name, or "<name> <count-1>" when taken.
    void BindValue(EumFSMConditionType type, FSMCallback callback = nullptr);
    int GetBindTypeCount(EumFSMConditionType type) const;

    // Advances the machine. `callback` goes with the change this run starts:
    // into the entry chain of a node entered by it, and on through every state
    // that finishes as it is entered, so that it reaches the OnStateEnter of
    // each state the change enters (the one where the change comes to rest
    // last). A run that starts no change drops it.
    void Run(FSMCallback callback = nullptr);

    // The start-up flow's restart: the current node leaves (no next node, no
    // callback) and is cleared, every state of every node is reset, then Run.
    // A locked machine is reset but not run.
    void Restart();

    virtual void AddTransCondition(Transition<NodeState>& trans, const TransCondition& transCondition);
    virtual void AddTransCondition(Transition<State>& trans, const TransCondition& transCondition);

    // Helpers that no framework code calls; they throw FSMError on a missing end or an unbound key.
    template <typename T>
    Transition<T> MakeTransition(const std::string& name, const std::shared_ptr<T>& from,
                                 const std::shared_ptr<T>& to, const TransCondition& transCondition);
    template <typename T>
    Transition<T> MakeTransition(const std::shared_ptr<T>& from, const std::shared_ptr<T>& to,
                                 const TransCondition& transCondition);
    template <typename T>
    Transition<T> MakeTransition(const std::shared_ptr<T>& from, const std::shared_ptr<T>& to,
                                 const std::string& transConditionName);

    // Whether the transition holds against the values bound now.
    template <typename T>
    bool Holds(const Transition<T>& transition) const;
    bool ConditionHolds(const TransCondition& condition) const;

  private:
    struct NodeChoice {
        bool enteredEntry = false;
        std::optional<Transition<NodeState>> chosen;
    };
    struct StateChoice {
        bool enteredEntry = false;
        std::optional<Transition<State>> chosen;
    };
    NodeChoice ChooseNodeTransition();
    StateChoice ChooseStateTransition();
    template <typename T>
    std::optional<Transition<T>> FirstHolding(T& element) const;

    void EnterNode(const Transition<NodeState>& transition, FSMCallback callback);
    void EnterNodeNow(const std::shared_ptr<NodeState>& target, FSMCallback callback);
    void EnterState(const Transition<State>& transition, FSMCallback callback);
    void EnterStateNow(const std::shared_ptr<State>& target, FSMCallback callback);
    void RequireBound(const std::string& key) const;
    // Runs an element's Run() with `callback` handed to the machine run it
    // starts at once (a finished element asks the machine to advance).
    template <typename E>
    void RunCarrying(const std::shared_ptr<E>& element, FSMCallback callback);

    // The callback of the change under way while an element's Run() runs.
    FSMCallback carried_;

    // A call that reaches this machine later: through a weak reference when the
    // machine is held by a shared pointer (a machine gone meanwhile is not called).
    template <typename F>
    std::function<void()> Bound(F step) {
        std::weak_ptr<FSM> self = weak_from_this();
        FSM* unowned = self.expired() ? this : nullptr;
        return [self, unowned, step] {
            if (unowned) {
                step(*unowned);
            } else if (const std::shared_ptr<FSM> machine = self.lock()) {
                step(*machine);
            }
        };
    }
};

template <typename E>
void FSM::RunCarrying(const std::shared_ptr<E>& element, FSMCallback callback) {
    if (!element)
        return;
    carried_ = std::move(callback);
    element->Run();
    carried_ = nullptr;
}

template <typename T>
bool FSM::Holds(const Transition<T>& transition) const {
    if (transition.b_lock)
        return false;
    if (!transition.d_keyValue)
        return true;
    for (const TransCondition& condition : *transition.d_keyValue) {
        if (!ConditionHolds(condition))
            return false;
    }
    return true;
}

template <typename T>
std::optional<Transition<T>> FSM::FirstHolding(T& element) const {
    for (const std::string& name : element.d_transElements.Keys()) {
        const Transition<T>* transition = element.d_transElements.Find(name);
        if (transition && !transition->o_to.expired() && Holds(*transition))
            return *transition;
    }
    return std::nullopt;
}

template <typename T>
Transition<T> FSM::MakeTransition(const std::string& name, const std::shared_ptr<T>& from,
                                  const std::shared_ptr<T>& to, const TransCondition& transCondition) {
    if (!from || !to)
        throw FSMError("参数异常MakeTransition");
    RequireBound(transCondition.s_keyName);
    if (Transition<T>* existing = from->d_transElements.Find(name)) {
        if (!existing->d_keyValue)
            existing->d_keyValue = std::make_shared<ConditionList>();
        existing->d_keyValue->push_back(transCondition);
        return *existing;
    }
    Transition<T> transition;
    transition.s_name = name;
    transition.o_from = from;
    transition.o_to = to;
    transition.d_keyValue = std::make_shared<ConditionList>(ConditionList{transCondition});
    from->DeriveElement(transition);
    return transition;
}

template <typename T>
Transition<T> FSM::MakeTransition(const std::shared_ptr<T>& from, const std::shared_ptr<T>& to,
                                  const TransCondition& transCondition) {
    if (!from || !to)
        throw FSMError("参数异常MakeTransition");
    RequireBound(transCondition.s_keyName);
    Transition<T> transition = from->AddTransition(from, to, 0);
    transition.d_keyValue = std::make_shared<ConditionList>(ConditionList{transCondition});
    // The list is new: the stored transition gets it too (a copy's fields reach the table only when written
    // back).
    if (Transition<T>* stored = from->d_transElements.Find(transition.s_name))
        stored->d_keyValue = transition.d_keyValue;
    return transition;
}

template <typename T>
Transition<T> FSM::MakeTransition(const std::shared_ptr<T>& from, const std::shared_ptr<T>& to,
                                  const std::string& transConditionName) {
    if (!from || !to)
        throw FSMError("参数异常MakeTransition");
    Transition<T> transition = from->AddTransition(from, to, 0);
    if (d_bindValues.Contains(transConditionName))
        return transition;
    from->DeletTransition(transition.s_name);
    throw FSMError("当前状态机没有这个名称的key:" + transConditionName);
}

}  // namespace TesselFrameWork
