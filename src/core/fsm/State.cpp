/*
 * Creates a node's entry state, removes states from their node and drives a state's run phases. It
 * mirrors NodeState one level down: Finish marks the phase, and Run passes control to the
 * application machine only from that phase.
 */
#include "core/fsm/State.h"

#include "core/fsm/FSM.h"

namespace TesselFrameWork {

std::shared_ptr<State> State::CreateEntry(const std::shared_ptr<NodeState>& node, const std::string& name) {
    if (!node)
        throw FSMError("参数错误");
    auto entry = std::make_shared<State>();
    // The back link is set here because AddDefaultState does not set it.
    entry->nodeState = node;
    node->AddDefaultState(entry);
    entry->OnInitialize();
    // AddState gives null for a taken name, and AddTransition then adds nothing.
    entry->AddTransition(entry, node->AddState(name), 0);
    return entry;
}

Transition<State> State::AddTransition(const std::shared_ptr<State>& to, float exsitTime) {
    return AddTransition(shared_from_this(), to, exsitTime);
}

void State::DeletElement() {
    State_Element<State>::DeletElement();
    // The link is weak, so a state whose node is already gone skips this step but is still
    // disposed.
    if (const std::shared_ptr<NodeState> node = nodeState.lock()) {
        // Only this state: another state may have taken the name since.
        if (auto* entry = node->states.Find(s_name); entry && entry->get() == this)
            node->states.Erase(s_name);
    }
    OnDispos();
}

void State::OnStateEnter(const Ptr&, FSMCallback) {
    runingType = RuningType::Enter;
    if (stateTask) {
        stateTask(shared_from_this());
    } else {
        Finish();
    }
}

void State::OnStateLeave(const Ptr&, FSMCallback finishLeave) {
    runingType = RuningType::Leave;
    if (finishLeave)
        finishLeave();
}

void State::Finish() {
    runingType = RuningType::Finish;
}

void State::Run() {
    // A call during Enter or Leave does nothing.
    if (runingType != RuningType::Finish)
        return;
    if (const std::shared_ptr<FSM> machine = FSM::Application())
        machine->Run();
}

}  // namespace TesselFrameWork
