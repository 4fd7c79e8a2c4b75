// An inner element of the state machine, owned by a node. Screens of the view
// framework derive from it (CreateAs). Operations that need a machine use the
// application machine (FSM::Application).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/fsm/NodeState.h"
#include "core/fsm/State_Element.h"

namespace TesselFrameWork {

class State : public State_Element<State> {
  public:
    // A state named `name`, added to the node (nothing when the name is taken
    // there). Throws FSMError "参数错误" for a null node.
    static std::shared_ptr<State> Create(const std::string& name, const std::shared_ptr<NodeState>& node) {
        return CreateAs<State>(name, node);
    }
    // The same for a derived class, built from `args`.
    template <typename S, typename... Args>
    static std::shared_ptr<S> CreateAs(const std::string& name, const std::shared_ptr<NodeState>& node,
                                       Args&&... args) {
        if (!node)
            throw FSMError("参数错误");
        auto created = std::make_shared<S>(std::forward<Args>(args)...);
        created->nodeState = node;
        created->s_name = name;
        node->AddState(created);
        created->OnInitialize();
        return created;
    }
    // Becomes the node's "Entry" state (when it has none) with a transition to
    // the state that node.AddState creates under `name`. Throws "参数错误" for a null node.
    static std::shared_ptr<State> CreateEntry(const std::shared_ptr<NodeState>& node,
                                              const std::string& name);

    // Use Create, CreateAs or CreateEntry; a bare state belongs to no node.
    State() = default;

    std::weak_ptr<NodeState> nodeState;

    using State_Element<State>::AddTransition;
    Transition<State> AddTransition(const std::shared_ptr<State>& to, float exsitTime);

    void DeletElement() override;
    void OnUpdate(float) override {}
    void OnInitialize() override {}
    void OnDispos() override {}
    void OnStateEnter(const Ptr& lastState, FSMCallback callback) override;
    void OnStateLeave(const Ptr& nextState, FSMCallback finishLeave) override;
    void Finish() override;
    void Run() override;
};

}  // namespace TesselFrameWork
