// TesselFrameWork.NodeState: a node of the machine, holding states.
#include <memory>
#include <string>

#include "core/fsm/FSM.h"
#include "core/fsm/NodeState.h"
#include "core/fsm/State.h"
#include "scripting/bindings/ElementWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Ptr = std::shared_ptr<NodeState>;
using StatePtr = std::shared_ptr<State>;

Ptr NewNamed(const std::string& name) {
    return NodeState::Create(name);
}
// Gives the same result as NewOfMachineNamed called with DEFINE_ELEMENT_NAME; here the machine
// comes first and the name is filled in.
Ptr NewOfMachine(const std::shared_ptr<FSM>& fsm) {
    return NodeState::CreateEntry(fsm, NodeState::DEFINE_ELEMENT_NAME);
}
Ptr NewOfMachineNamed(const std::shared_ptr<FSM>& fsm, const std::string& name) {
    return NodeState::CreateEntry(fsm, name);
}

// The name can be left out in a script: the registration then passes DEFINE_ELEMENT_NAME. The
// state made here is returned, since the caller has no other handle to it yet.
StatePtr AddStateNamed(NodeState* n, const std::string& name) {
    return n->AddState(name);
}
// Returns nothing, because the script already holds the state it passed in.
void AddStateObject(NodeState* n, const StatePtr& state) {
    n->AddState(state);
}
StatePtr AddDefaultState(NodeState* n) {
    return n->AddDefaultState();
}
void AddDefaultStateObject(NodeState* n, const StatePtr& state) {
    n->AddDefaultState(state);
}
Transition<NodeState> AddTransitionTo(NodeState* n, const Ptr& to) {
    return n->AddTransition(to);
}
// Takes the source node as an argument, where AddTransitionTo passes only the target. exsitTime
// defaults to zero, so AddTransition(a, b) in a script becomes AddTransition(a, b, 0.0f).
Transition<NodeState> AddTransitionFromTo(NodeState* n, const Ptr& from, const Ptr& to, float exsitTime) {
    return n->AddTransition(from, to, exsitTime);
}

}  // namespace

void TesselFrameWork_NodeStateWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The binder is a named variable because Hooks takes it as an argument; the chain then goes on
    // from what Hooks returns.
    ClassBinder<NodeState, State_Element<NodeState>> b(L, "NodeState");
    ElementWrap<NodeState>::Hooks(b)
        .Function<&NodeState::GetState>("GetState")
        .Overloads("AddState", Form<&AddStateNamed>(std::string(NodeState::DEFINE_ELEMENT_NAME)),
                   Form<&AddStateObject>())
        .Overloads("AddDefaultState", Form<&AddDefaultState>(), Form<&AddDefaultStateObject>())
        .Overloads("AddTransition", Form<&AddTransitionTo>(), Form<&AddTransitionFromTo>(0.0f))
        .Constructors(Form<&NewNamed>(), Form<&NewOfMachine>(), Form<&NewOfMachineNamed>())
        .VarGlue("states", &MemberHandleGetter<&NodeState::states>, &MemberHandleSetter<&NodeState::states>)
        .Var<&NodeState::state>("state");
}

}  // namespace TesselFrameWork
