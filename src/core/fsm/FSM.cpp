/*
 * Drives the machine: a bound value triggers Run, which looks for a node change first and
 * otherwise for a state change inside the current node. A change passes through the leave of the
 * old element, an optional exit-time wait and the entry of the new one, each step reaching the
 * next through a bound call. lockFSM stays set throughout, so a Run made in between does nothing.
 * Without a current node or state, the entry element is entered instead of a transition being
 * taken. The caller's callback reaches nested runs through carried_.
 */
#include "core/fsm/FSM.h"

#include <utility>
#include <variant>

#include "core/root/GameCenter.h"

namespace TesselFrameWork {

namespace {

// A function-local static is built on first use, so the source can be installed or read during
// start-up whatever the order in which other globals are initialised.
std::function<std::shared_ptr<FSM>()>& ApplicationSource() {
    static std::function<std::shared_ptr<FSM>()> source;
    return source;
}

bool IsNumber(const FSMValue& value) {
    return std::holds_alternative<int32_t>(value) || std::holds_alternative<float>(value);
}

// Call only after IsNumber: std::get throws for any other kind of value. A double holds every
// int32_t and float exactly, so mixed comparisons lose nothing.
double AsNumber(const FSMValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value))
        return *i;
    return std::get<float>(value);
}

// Schedules a one-shot call on the root's delayed calls; without a root the
// call is dropped, as a disposed root's pending calls are.
void AfterSeconds(const std::string& name, float seconds, MessageCallback call) {
    if (GameCenter* root = GameCenter::Existing())
        root->AddDelayMainEvent(name, seconds, false, std::move(call));
}

}  // namespace

FSM::FSM(std::string name) : s_name(std::move(name)) {}

std::shared_ptr<FSM> FSM::Application() {
    const auto& source = ApplicationSource();
    return source ? source() : nullptr;
}

void FSM::SetApplicationSource(std::function<std::shared_ptr<FSM>()> source) {
    ApplicationSource() = std::move(source);
}

std::shared_ptr<NodeState> FSM::GetNodeState(const std::string& name) const {
    const auto* found = d_nodeStates.Find(name);
    return found ? *found : nullptr;
}

void FSM::AddNodeState(const std::shared_ptr<NodeState>& node) {
    if (node)
        d_nodeStates.Add(node->s_name, node);
}

std::shared_ptr<NodeState> FSM::AddNodeState(const std::string& name) {
    if (d_nodeStates.Contains(name))
        return nullptr;
    return NodeState::Create(name);
}

// shared_from_this requires the machine to be owned by a shared pointer already; on a machine
// without such an owner it throws.
std::shared_ptr<NodeState> FSM::AddDefalutNodeState(const std::string& name) {
    return NodeState::CreateEntry(shared_from_this(), name);
}

void FSM::BindValue(const std::string& name, const FSMCondition& val, FSMCallback callback) {
    d_bindValues.Set(name, val);
    Run(std::move(callback));
}

// The first value of a kind takes the kind's own name. If nothing else of that kind is bound, the
// second finds the name taken with a count of 1 and gets the suffix " 0", and the third gets " 1".
// Only the table key carries the suffix; the stored condition keeps its plain name.
void FSM::BindValue(EumFSMConditionType type, FSMCallback callback) {
    FSMCondition value(type);
    std::string name = value.s_name;
    if (d_bindValues.Contains(name)) {
        name += ' ';
        name += std::to_string(GetBindTypeCount(type) - 1);
    }
    d_bindValues.Set(name, value);
    Run(std::move(callback));
}

int FSM::GetBindTypeCount(EumFSMConditionType type) const {
    int count = 0;
    for (const auto& entry : d_bindValues) {
        if (entry.second.e_valueType == type)
            ++count;
    }
    return count;
}

bool FSM::ConditionHolds(const TransCondition& condition) const {
    const FSMCondition* bound = d_bindValues.Find(condition.s_keyName);
    if (!bound)
        return true;  // a condition on an unbound value is ignored
    const FSMValue& value = bound->o_defalVal;
    switch (condition.e_operation) {
        // Equals and NotEquals compare the variants themselves, so the kind counts too: an int32_t
        // 1 and a float 1 are not equal. Greater and Less convert first, and are false when either
        // side is not a number. A bound 5 against a condition value of 3 satisfies Greater.
        case EumOperation::Equals:
            return value == condition.o_value;
        case EumOperation::NotEquals:
            return value != condition.o_value;
        // Numbers only: the bound value compared with the condition's value.
        case EumOperation::Greater:
            return IsNumber(value) && IsNumber(condition.o_value) &&
                   AsNumber(value) > AsNumber(condition.o_value);
        case EumOperation::Less:
            return IsNumber(value) && IsNumber(condition.o_value) &&
                   AsNumber(value) < AsNumber(condition.o_value);
        default:
            return true;
    }
}

void FSM::RequireBound(const std::string& key) const {
    if (!d_bindValues.Contains(key))
        throw FSMError("当前状态机没有这个名称的key:" + key);
}

// The condition list is held by a shared pointer. Adding to an existing list therefore shows in
// every copy of the transition that shares it, while a list created here belongs to this
// transition object alone.
void FSM::AddTransCondition(Transition<NodeState>& trans, const TransCondition& transCondition) {
    RequireBound(transCondition.s_keyName);
    if (!trans.d_keyValue)
        trans.d_keyValue = std::make_shared<ConditionList>();
    trans.d_keyValue->push_back(transCondition);
}

void FSM::AddTransCondition(Transition<State>& trans, const TransCondition& transCondition) {
    RequireBound(transCondition.s_keyName);
    if (!trans.d_keyValue)
        trans.d_keyValue = std::make_shared<ConditionList>();
    trans.d_keyValue->push_back(transCondition);
}

// ---- running -------------------------------------------------------------------

FSM::NodeChoice FSM::ChooseNodeTransition() {
    NodeChoice choice;
    // Entering the entry node uses up this choice: transitions are first looked at in a later run,
    // once there is a current node.
    if (!o_node) {
        if (std::shared_ptr<NodeState> entry = GetNodeState(NodeState::SYSTEM_ELEMENT_NAME)) {
            o_node = entry;
            choice.enteredEntry = true;
            entry->OnStateEnter(nullptr, nullptr);
        }
        return choice;
    }
    if (o_node->b_lock)
        return choice;
    // A node still in its Enter phase holds back its transitions unless it may be interrupted.
    // State changes inside it are still considered, since Run goes on to them.
    if (o_node->runingType == NodeState::RuningType::Enter && !o_node->b_canInterrupt)
        return choice;
    choice.chosen = FirstHolding(*o_node);
    return choice;
}

FSM::StateChoice FSM::ChooseStateTransition() {
    StateChoice choice;
    const std::shared_ptr<NodeState> node = o_node;
    if (!node || node->b_lock)
        return choice;
    if (!node->state) {
        if (std::shared_ptr<State> entry = node->GetState(State::SYSTEM_ELEMENT_NAME)) {
            node->state = entry;
            choice.enteredEntry = true;
            entry->OnStateEnter(nullptr, nullptr);
        }
        return choice;
    }
    const std::shared_ptr<State> current = node->state;
    if (current->b_lock)
        return choice;
    if (current->runingType == State::RuningType::Enter && !current->b_canInterrupt)
        return choice;
    choice.chosen = FirstHolding(*current);
    return choice;
}

void FSM::Run(FSMCallback callback) {
    // A run started by a finished element of a change under way takes that change's callback.
    FSMCallback handed = std::exchange(carried_, nullptr);
    // An explicit callback wins over the carried one. The carried one has been taken out before
    // the lock test, so a run turned away by the lock uses it up as well.
    if (!callback)
        callback = std::move(handed);
    if (lockFSM)
        return;
    // Holds the machine for the length of the run, because the element code and callbacks called
    // below may release its last outside owner.
    const std::shared_ptr<FSM> keepAlive = weak_from_this().lock();

    NodeChoice node = ChooseNodeTransition();
    if (node.enteredEntry) {
        RunCarrying(o_node, std::move(callback));
        return;
    }
    if (node.chosen) {
        const std::shared_ptr<NodeState> target = node.chosen->o_to.lock();
        // A transition leading back to the current node is no change, so the run falls through to
        // the state level.
        if (target && target != o_node) {
            // The lock must be set before the leave: a leave that completes at once enters the
            // target and clears the lock inside this very call, and locking afterwards would leave
            // the machine locked for good.
            lockFSM = true;
            const Transition<NodeState> transition = *node.chosen;
            o_node->OnStateLeave(target, Bound([transition, callback](FSM& machine) {
                                     machine.EnterNode(transition, callback);
                                 }));
            return;
        }
    }

    StateChoice state = ChooseStateTransition();
    if (state.enteredEntry) {
        RunCarrying(o_node, std::move(callback));
        return;
    }
    if (!state.chosen)
        return;
    const std::shared_ptr<NodeState> current = o_node;
    const std::shared_ptr<State> target = state.chosen->o_to.lock();
    if (!current || !target || target == current->state)
        return;
    lockFSM = true;
    const Transition<State> transition = *state.chosen;
    current->state->OnStateLeave(
        target, Bound([transition, callback](FSM& machine) { machine.EnterState(transition, callback); }));
}

// The target becomes current before its OnStateEnter, which therefore sees the machine already
// moved. The lock is released only after that, yet before the node's own Run, because a machine
// run started from there would otherwise return at once.
void FSM::EnterNodeNow(const std::shared_ptr<NodeState>& target, FSMCallback callback) {
    target->b_lock = false;
    const std::shared_ptr<NodeState> last = o_node;
    o_node = target;
    target->OnStateEnter(last, nullptr);
    lockFSM = false;
    RunCarrying(o_node, std::move(callback));
}

void FSM::EnterNode(const Transition<NodeState>& transition, FSMCallback callback) {
    const std::shared_ptr<NodeState> target = transition.o_to.lock();
    // The target is held weakly and may be gone by the time the leave completes; the lock is freed
    // so that later runs can still choose.
    if (!target) {
        lockFSM = false;
        return;
    }
    if (transition.f_exsitTime <= 0) {
        EnterNodeNow(target, std::move(callback));
        return;
    }
    // With an exit time of 0.5, the old node stays current and lockFSM stays set for that half
    // second; EnterNodeNow undoes both locks.
    target->b_lock = true;
    AfterSeconds("FSM.WaitRun", transition.f_exsitTime,
                 Bound([target, callback](FSM& machine) { machine.EnterNodeNow(target, callback); }));
}

void FSM::EnterStateNow(const std::shared_ptr<State>& target, FSMCallback callback) {
    const std::shared_ptr<NodeState> node = o_node;
    // The node may have been cleared (a restart) or changed during an exit-time
    // wait: then there is no node whose state could be set. Enter nothing, free
    // the machine and let it choose afresh.
    if (!node || target->nodeState.lock() != node) {
        lockFSM = false;
        Run();
        return;
    }
    target->b_lock = false;
    const std::shared_ptr<State> last = node->state;
    node->state = target;
    // The callback is passed by copy here because the same one is moved into the carried run
    // below.
    target->OnStateEnter(last, callback);
    lockFSM = false;
    // A state that finished as it was entered hands the callback on to the run it starts.
    RunCarrying(target, std::move(callback));
}

void FSM::EnterState(const Transition<State>& transition, FSMCallback callback) {
    const std::shared_ptr<State> target = transition.o_to.lock();
    if (!target) {
        lockFSM = false;
        return;
    }
    if (transition.f_exsitTime <= 0) {
        EnterStateNow(target, std::move(callback));
        return;
    }
    if (o_node && o_node->state)
        o_node->state->b_lock = true;
    AfterSeconds("FSM.WaitRun ", transition.f_exsitTime,
                 Bound([target, callback](FSM& machine) { machine.EnterStateNow(target, callback); }));
}

void FSM::Restart() {
    if (o_node) {
        const std::shared_ptr<NodeState> current = o_node;
        // The leave runs while the node is still current. Clearing o_node afterwards is what makes
        // the final Run start again from the entry node.
        current->OnStateLeave(nullptr, nullptr);
        o_node = nullptr;
    }
    for (auto& node : d_nodeStates) {
        for (auto& state : node.second->states)
            state.second->OnReset();
    }
    Run();
}

}  // namespace TesselFrameWork
