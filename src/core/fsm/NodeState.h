// An outer element of the state machine: a node with its own table of inner
// states and a current inner state, which it keeps while it is not the current
// node. Operations that need a machine use the application machine (FSM::Application).
#pragma once

#include <memory>
#include <string>

#include "core/fsm/State_Element.h"

namespace TesselFrameWork {

class FSM;
class State;

class NodeState : public State_Element<NodeState> {
  public:
    // A node registered in the application machine (nothing when the name is
    // taken there), holding the states "Entry" and "New State 1" joined by
    // "New Transition 0". Throws FSMError "状态机为空" without an application machine.
    static std::shared_ptr<NodeState> Create(const std::string& name);
    // The "Entry" node of `fsm` (without states) with a transition to the node
    // that fsm.AddNodeState creates under `name`. Throws "状态机为空" for a null machine.
    static std::shared_ptr<NodeState> CreateEntry(const std::shared_ptr<FSM>& fsm, const std::string& name);

    // Use Create or CreateEntry; a bare node is registered nowhere.
    NodeState() = default;

    OrderedTable<std::shared_ptr<State>> states;
    std::shared_ptr<State> state;  // current inner state

    std::shared_ptr<State> GetState(const std::string& name) const;
    void AddState(const std::shared_ptr<State>& newState);
    // DEFINE_ELEMENT_NAME gets the count of states appended; null when the name is taken.
    std::shared_ptr<State> AddState(const std::string& name);
    // A new "Entry" state when the node has none, else null.
    std::shared_ptr<State> AddDefaultState();
    // Names the given state "Entry" and adds it when the node has none.
    void AddDefaultState(const std::shared_ptr<State>& entry);
    using State_Element<NodeState>::AddTransition;
    Transition<NodeState> AddTransition(const std::shared_ptr<NodeState>& to);

    void DeletElement() override;
    void OnUpdate(float) override {}
    void OnInitialize() override {}
    void OnReset() override {}
    void OnDispos() override {}
    void OnStateEnter(const Ptr& lastState, FSMCallback callback) override;
    void OnStateLeave(const Ptr& nextState, FSMCallback finishLeave) override;
    void Finish() override;
    void Run() override;
};

}  // namespace TesselFrameWork
