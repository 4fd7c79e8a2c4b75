// TesselFrameWork.State: a state inside a node.
#include <memory>
#include <string>

#include "core/fsm/State.h"
#include "scripting/bindings/ElementWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Ptr = std::shared_ptr<State>;
using NodePtr = std::shared_ptr<NodeState>;

// Lets scripts create states inside a node, link them by transitions and read the node back. All
// three constructors end in State::Create, and this one uses the default element name. The element
// hooks come from ElementWrap.
Ptr NewInNode(const NodePtr& node) {
    return State::Create(State::DEFINE_ELEMENT_NAME, node);
}
Ptr NewInNodeNamed(const NodePtr& node, const std::string& name) {
    return State::Create(name, node);
}
Ptr NewNamedInNode(const std::string& name, const NodePtr& node) {
    return State::Create(name, node);
}

// Here the state itself is the source; the next form names the source explicitly. Register sets
// the time to 0.0f when it is left out.
Transition<State> AddTransitionTo(State* s, const Ptr& to, float exsitTime) {
    return s->AddTransition(to, exsitTime);
}
Transition<State> AddTransitionFromTo(State* s, const Ptr& from, const Ptr& to, float exsitTime) {
    return s->AddTransition(from, to, exsitTime);
}
int GetNodeState(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        return Detail::WithSelf<State>(L, 2, [L](State* s) {
            // The state holds its node weakly, so lock() yields an empty pointer once the node is
            // gone.
            Push(L, s->nodeState.lock());
            return 1;
        });
    });
}

}  // namespace

void TesselFrameWork_StateWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<State, State_Element<State>> b(L, "State");
    ElementWrap<State>::Hooks(b)
        .Overloads("AddTransition", Form<&AddTransitionTo>(0.0f), Form<&AddTransitionFromTo>(0.0f))
        .Constructors(Form<&NewInNode>(), Form<&NewInNodeNamed>(), Form<&NewNamedInNode>())
        .VarGlue("nodeState", &GetNodeState, nullptr);
}

}  // namespace TesselFrameWork
