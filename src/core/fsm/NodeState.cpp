/*
 * Builds nodes, keeps their tables of inner states and moves a node through Enter, Finish and
 * Leave. Both factories register the node with a machine before wiring it up, and inner states
 * come from State's factories, which call back into AddState to put themselves in the table.
 * Finish only marks the node as done; a separate Run hands control to the application machine.
 */
#include "core/fsm/NodeState.h"

#include "core/fsm/FSM.h"
#include "core/fsm/State.h"

namespace TesselFrameWork {

std::shared_ptr<NodeState> NodeState::Create(const std::string& name) {
    const std::shared_ptr<FSM> machine = FSM::Application();
    if (!machine)
        throw FSMError("状态机为空");
    auto node = std::make_shared<NodeState>();
    node->s_name = name;
    machine->AddNodeState(node);
    node->OnInitialize();
    // The entry state is stored first, so the count is 1 when the default name is completed, which
    // gives "New State 1".
    State::CreateEntry(node, DEFINE_ELEMENT_NAME);
    return node;
}

std::shared_ptr<NodeState> NodeState::CreateEntry(const std::shared_ptr<FSM>& fsm, const std::string& name) {
    if (!fsm)
        throw FSMError("状态机为空");
    auto node = std::make_shared<NodeState>();
    node->s_name = SYSTEM_ELEMENT_NAME;
    fsm->AddNodeState(node);
    node->OnInitialize();
    // If no target node comes back, AddTransition adds nothing and the entry node is still
    // returned.
    node->AddTransition(node, fsm->AddNodeState(name), 0);
    return node;
}

std::shared_ptr<State> NodeState::GetState(const std::string& name) const {
    const auto* found = states.Find(name);
    return found ? *found : nullptr;
}

void NodeState::AddState(const std::shared_ptr<State>& newState) {
    if (newState)
        states.Add(newState->s_name, newState);
}

std::shared_ptr<State> NodeState::AddState(const std::string& name) {
    std::string key = name;
    // Only the exact default name is numbered, by the current count: with "Entry" and "New State
    // 1" present, the next is "New State 2".
    if (key == DEFINE_ELEMENT_NAME)
        key += std::to_string(states.Count());
    if (states.Contains(key))
        return nullptr;
    // State::Create stores the state through the pointer overload of AddState, so adding it here
    // again is not needed. shared_from_this requires this node to be owned by a shared_ptr
    // already.
    auto created = State::Create(key, std::static_pointer_cast<NodeState>(shared_from_this()));
    created->d_transElements.Clear();
    return created;
}

std::shared_ptr<State> NodeState::AddDefaultState() {
    if (states.Contains(SYSTEM_ELEMENT_NAME))
        return nullptr;
    auto created =
        State::Create(SYSTEM_ELEMENT_NAME, std::static_pointer_cast<NodeState>(shared_from_this()));
    created->d_transElements.Clear();
    return created;
}

void NodeState::AddDefaultState(const std::shared_ptr<State>& entry) {
    if (!entry || states.Contains(SYSTEM_ELEMENT_NAME))
        return;
    // The rename must precede Add, since the table key has to match s_name. A refused state keeps
    // its name and transitions. The back link nodeState is left to the caller.
    entry->s_name = SYSTEM_ELEMENT_NAME;
    entry->d_transElements.Clear();
    states.Add(SYSTEM_ELEMENT_NAME, entry);
}

Transition<NodeState> NodeState::AddTransition(const std::shared_ptr<NodeState>& to) {
    return AddTransition(shared_from_this(), to, 0);
}

void NodeState::DeletElement() {
    // Transitions go first, so they are removed even when there is no application machine.
    State_Element<NodeState>::DeletElement();
    const std::shared_ptr<FSM> machine = FSM::Application();
    if (!machine)
        return;
    // Only this node: another node may have taken the name since.
    if (auto* entry = machine->d_nodeStates.Find(s_name); entry && entry->get() == this) {
        machine->d_nodeStates.Erase(s_name);
    }
}

void NodeState::OnStateEnter(const Ptr&, FSMCallback) {
    runingType = RuningType::Enter;
    // With a task the node stays in Enter until something calls Finish.
    if (stateTask) {
        stateTask(shared_from_this());
    } else {
        Finish();
    }
}

void NodeState::OnStateLeave(const Ptr&, FSMCallback finishLeave) {
    // Set before the callback, so code run from finishLeave already sees the node as left.
    runingType = RuningType::Leave;
    if (finishLeave)
        finishLeave();
}

void NodeState::Finish() {
    runingType = RuningType::Finish;
}

void NodeState::Run() {
    if (runingType != RuningType::Finish)
        return;
    if (const std::shared_ptr<FSM> machine = FSM::Application())
        machine->Run();
}

}  // namespace TesselFrameWork
