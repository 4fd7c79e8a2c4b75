// The one binding of the state machine's element base, instantiated for nodes
// and states: transitions by name, transition conditions, life-cycle hooks
// and the element's fields. Every function is virtual, so a node's or a
// state's own form runs. Transitions travel as value handles (copies); the
// members that change one give the changed copy back.
#pragma once

#include <memory>
#include <string>

#include "core/fsm/State_Element.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/MemberHandle.h"

namespace TesselFrameWork {

// T is the node or state type and E its element base. The functions below take an E*, so one set
// of glue serves both instantiations; they exist where a member is overloaded, has a default
// argument or changes a transition in place.
template <class T>
struct ElementWrap {
    using E = State_Element<T>;
    using Ptr = std::shared_ptr<T>;
    using Trans = Transition<T>;

    // The exit time may be left out: Register gives 0 for it, so AddTransition(a, b) runs as
    // AddTransition(a, b, 0).
    static Trans AddTransition(E* e, const Ptr& from, const Ptr& to, float exsitTime) {
        return e->AddTransition(from, to, exsitTime);
    }
    // The parameter is this function's own copy, and the element's member works on that copy. The
    // handle the script passed in does not gain the condition, so the script has to carry on with
    // the returned one.
    static Trans AddTransCondition(E* e, Trans trans, const TransCondition& condition) {
        e->AddTransCondition(trans, condition);
        return trans;
    }
    // The two delete forms have separate names so that each has an address of its own to register;
    // scripts see both as DeleteTransCondition. The transition is const here, so there is no
    // changed copy to give back.
    static void DeleteByTransition(E* e, const Trans& t, const TransCondition& c) {
        e->DeleteTransCondition(t, c);
    }
    static void DeleteByName(E* e, const std::string& t, const TransCondition& c) {
        e->DeleteTransCondition(t, c);
    }
    // As with deletion, a script may name the transition by its handle or by a string, and nothing
    // is returned.
    static void ClearByTransition(E* e, const Trans& t) { e->ClearTransCondition(t); }
    static void ClearByName(E* e, const std::string& t) { e->ClearTransCondition(t); }

    // These four take no element because the names belong to the class E, not to one instance.
    // Each returns a fresh string, so a script cannot alter the constant behind it.
    static std::string ElementName() { return E::DEFINE_ELEMENT_NAME; }
    static std::string TransitionName() { return E::DEFINE_TRANSITON_NAME; }
    static std::string ConditionName() { return E::DEFINE_CONDITION_NAME; }
    static std::string SystemName() { return E::SYSTEM_ELEMENT_NAME; }

    // The members every element level shares, in the base's order.
    template <class Binder>
    static Binder& Hooks(Binder& b) {
        // The pointers name E's members, and a call through a pointer to a virtual member still
        // reaches the override of the actual object. The binder's type is a template parameter,
        // which is why each templated call on it needs the word template.
        return b.template Function<&E::DeletElement>("DeletElement")
            .template Function<&E::OnUpdate>("OnUpdate")
            .template Function<&E::OnInitialize>("OnInitialize")
            .template Function<&E::OnReset>("OnReset")
            .template Function<&E::OnDispos>("OnDispos")
            .template Function<&E::OnStateEnter>("OnStateEnter")
            .template Function<&E::OnStateLeave>("OnStateLeave")
            .template Function<&E::Finish>("Finish")
            .template Function<&E::Run>("Run");
    }

    static void Register(lua_State* L, const char* name, const std::string& fullName) {
        using namespace Engine::Binding;
        // The binder is a named variable because Hooks takes it by non-const reference, to which a
        // temporary could not bind.
        ClassBinder<E> b(L, name, fullName);
        // For DeleteTransCondition and ClearTransCondition the transition form is listed ahead of
        // the string form. The empty Form calls mean that no argument of theirs may be left out.
        b.Overloads("AddTransition", Form<&AddTransition>(0.0f))
            .template Function<&E::DeriveElement>("DeriveElement")
            .template Function<&E::DeletTransition>("DeletTransition")
            .template Function<&E::ClearTransition>("ClearTransition")
            .template Function<&AddTransCondition>("AddTransCondition")
            .Overloads("DeleteTransCondition", Form<&DeleteByTransition>(), Form<&DeleteByName>())
            .Overloads("ClearTransCondition", Form<&ClearByTransition>(), Form<&ClearByName>());
        // Hooks returns the same binder, so the fields carry on the chain after the life-cycle
        // functions. Unlike the plain Var fields, d_transElements goes through the member handle
        // getter and setter.
        Hooks(b)
            .template Var<&E::runingType>("runingType")
            .template Var<&E::b_lock>("b_lock")
            .template Var<&E::stateTask>("stateTask")
            .template Var<&E::s_name>("s_name")
            .VarGlue("d_transElements", &MemberHandleGetter<&E::d_transElements>,
                     &MemberHandleSetter<&E::d_transElements>)
            .template Var<&E::f_speed>("f_speed")
            .template Var<&E::b_canInterrupt>("b_canInterrupt")
            .template ReadOnly<&ElementName>("DEFINE_ELEMENT_NAME")
            .template ReadOnly<&TransitionName>("DEFINE_TRANSITON_NAME")
            .template ReadOnly<&ConditionName>("DEFINE_CONDITION_NAME")
            .template ReadOnly<&SystemName>("SYSTEM_ELEMENT_NAME");
    }
};

}  // namespace TesselFrameWork
