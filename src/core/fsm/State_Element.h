// Base of the two element levels of the state machine (NodeState, State): a
// run state, a lock, an entry task and a table of transitions to elements of
// the same level, iterated in insertion order. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/fsm/FSMTypes.h"

namespace TesselFrameWork {

using FSMCallback = std::function<void()>;

template <typename T>
class State_Element : public std::enable_shared_from_this<T> {
  public:
    using Ptr = std::shared_ptr<T>;
    using Task = std::function<void(const Ptr&)>;

    enum class RuningType : int32_t { Enter = 0, Finish = 1, Leave = 2 };

    static constexpr const char* DEFINE_ELEMENT_NAME = "New State ";
    static constexpr const char* DEFINE_TRANSITON_NAME = "New Transition ";
    static constexpr const char* DEFINE_CONDITION_NAME = "New Condition ";
    static constexpr const char* SYSTEM_ELEMENT_NAME = "Entry";

    virtual ~State_Element() = default;

    RuningType runingType = RuningType::Leave;
    // While set, the machine evaluates none of this element's transitions.
    bool b_lock = false;
    // Run on entry; without one the element finishes at once.
    Task stateTask;
    // Renaming later does not re-key the element in its tables.
    std::string s_name;
    OrderedTable<Transition<T>> d_transElements;
    float f_speed = 1.0f;
    // When set, transitions are evaluated while the element is still in Enter.
    bool b_canInterrupt = false;

    // Adds "New Transition <count>" from `from` to `to`; an existing transition
    // of that name is returned unchanged. Missing ends give the empty transition.
    virtual Transition<T> AddTransition(const Ptr& from, const Ptr& to, float exsitTime) {
        if (!from || !to)
            return {};
        const std::string name = DEFINE_TRANSITON_NAME + std::to_string(d_transElements.Count());
        if (const Transition<T>* existing = d_transElements.Find(name))
            return *existing;
        Transition<T> transition;
        transition.s_name = name;
        transition.o_from = from;
        transition.o_to = to;
        transition.f_exsitTime = exsitTime;
        d_transElements.Add(name, transition);
        return transition;
    }
    virtual void DeriveElement(const Transition<T>& target) {
        if (!d_transElements.Contains(target.s_name))
            d_transElements.Add(target.s_name, target);
    }
    virtual void DeletTransition(const std::string& name) { d_transElements.Erase(name); }
    virtual void ClearTransition() { d_transElements.Clear(); }
    // Appends the condition (making the list when absent), then writes the
    // transition back; the caller's copy is updated too.
    virtual void AddTransCondition(Transition<T>& trans, const TransCondition& transCondition) {
        if (trans.d_keyValue) {
            trans.d_keyValue->push_back(transCondition);
        } else {
            trans.d_keyValue = std::make_shared<ConditionList>(ConditionList{transCondition});
        }
        ChangeTransition(trans);
    }
    virtual void DeleteTransCondition(const Transition<T>& trans, const TransCondition& transCondition) {
        RemoveFirst(trans.d_keyValue, transCondition);
    }
    virtual void DeleteTransCondition(const std::string& trans, const TransCondition& transCondition) {
        if (const Transition<T>* stored = d_transElements.Find(trans))
            RemoveFirst(stored->d_keyValue, transCondition);
    }
    virtual void ClearTransCondition(const Transition<T>& trans) {
        if (trans.d_keyValue)
            trans.d_keyValue->clear();
    }
    virtual void ClearTransCondition(const std::string& trans) {
        if (const Transition<T>* stored = d_transElements.Find(trans); stored && stored->d_keyValue) {
            stored->d_keyValue->clear();
        }
    }
    // Removes all transitions; the levels also unregister the element.
    virtual void DeletElement() { ClearTransition(); }

    virtual void OnUpdate(float speed) = 0;
    virtual void OnInitialize() = 0;
    virtual void OnReset() {}
    virtual void OnDispos() = 0;
    virtual void OnStateEnter(const Ptr& lastState, FSMCallback callback) = 0;
    // Must call `finishLeave` (when given) exactly once, now or later.
    virtual void OnStateLeave(const Ptr& nextState, FSMCallback finishLeave) = 0;
    virtual void Finish() = 0;
    virtual void Run() = 0;

  protected:
    // Replaces the stored transition of the same name; nothing when there is none.
    virtual void ChangeTransition(const Transition<T>& transition) {
        if (Transition<T>* stored = d_transElements.Find(transition.s_name))
            *stored = transition;
    }

  private:
    static void RemoveFirst(const std::shared_ptr<ConditionList>& list, const TransCondition& condition) {
        if (!list)
            return;
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (*it == condition) {
                list->erase(it);
                return;
            }
        }
    }
};

}  // namespace TesselFrameWork
