// TesselFrameWork.FSM: the two-level state machine.
#include <memory>
#include <string>

#include "core/fsm/FSM.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/MemberHandle.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using NodePtr = std::shared_ptr<NodeState>;

// Unlike the manager's constructor, this one has no fallback name, so a script must pass one.
std::shared_ptr<FSM> New(const std::string& name) {
    return std::make_shared<FSM>(name);
}
// Adds a node the script already holds and returns nothing, while the named form below hands back
// the node.
void AddNode(FSM* f, const NodePtr& node) {
    f->AddNodeState(node);
}
NodePtr AddNodeNamed(FSM* f, const std::string& name) {
    return f->AddNodeState(name);
}
// Binds a callback to a condition type alone. The form below takes a name and a value to match, so
// the two differ in argument count: two against three.
void BindByType(FSM* f, EumFSMConditionType type, FSMCallback callback) {
    f->BindValue(type, std::move(callback));
}
void BindByName(FSM* f, const std::string& name, const FSMCondition& val, FSMCallback callback) {
    f->BindValue(name, val, std::move(callback));
}
// Moves the callback into the machine; it must not be used here after the call.
void Run(FSM* f, FSMCallback callback) {
    f->Run(std::move(callback));
}

}  // namespace

// Binds the state machine itself. Node names fall back to NodeState::DEFINE_ELEMENT_NAME in
// AddDefalutNodeState only. s_name is read-only, so the name given at construction cannot be
// replaced from a script, whereas lockFSM and o_node are writable and can change a running
// machine.
void TesselFrameWork_FSMWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<FSM>(L, "FSM")
        .Function<&FSM::GetNodeState>("GetNodeState")
        .Overloads("AddNodeState", Form<&AddNode>(), Form<&AddNodeNamed>())
        .Overloads("AddDefalutNodeState",
                   Form<&FSM::AddDefalutNodeState>(std::string(NodeState::DEFINE_ELEMENT_NAME)))
        .Overloads("BindValue", Form<&BindByType>(), Form<&BindByName>())
        .Function<&FSM::GetBindTypeCount>("GetBindTypeCount")
        .Function<&Run>("Run")
        .Constructors(Form<&New>())
        .ReadOnly<&FSM::s_name>("s_name")
        .Var<&FSM::o_node>("o_node")
        .Var<&FSM::lockFSM>("lockFSM")
        .VarGlue("d_nodeStates", &MemberHandleGetter<&FSM::d_nodeStates>,
                 &MemberHandleSetter<&FSM::d_nodeStates>);
}

}  // namespace TesselFrameWork
