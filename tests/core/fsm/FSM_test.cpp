/*
 * Drives the state machine at its two levels, nodes and the states inside them, and checks where
 * it comes to rest. A bound value or an explicit run starts evaluation; guarded transitions then
 * carry the machine through nodes and states until no guard holds, a task is unfinished, or an
 * exit time delays the change. The base fixture installs the application machine first, because
 * nodes and states cannot be created without one. A derived fixture adds a two-screen graph shared
 * by the checks on callbacks, locks, interruption and waiting. Delayed changes advance only when a
 * test steps frames.
 */
#include "core/fsm/FSM.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/root/GameCenter.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"

namespace TesselFrameWork {
namespace {

using Running = State::RuningType;

// The application machine with a root for its delayed calls. Frames last 0.1 s.
class FSMTest : public TesselTest::PlayerFixture {
  protected:
    // The source must be installed before a test creates a node or state, since those factories
    // throw without a machine. The lambda reads the member at call time instead of holding its own
    // copy of the pointer.
    void SetUp() override {
        PlayerFixture::SetUp();
        Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        machine = std::make_shared<FSM>("Game_FSM");
        FSM::SetApplicationSource([this] { return machine; });
    }
    // The source goes first because its lambda captures this fixture and must not outlive it. The
    // machine is then released before the base fixture is taken down.
    void TearDown() override {
        FSM::SetApplicationSource(nullptr);
        machine.reset();
        PlayerFixture::TearDown();
    }

    static FSMCondition Text(const std::string& name, const std::string& value) {
        return FSMCondition(name, EumFSMConditionType::String, value);
    }
    static TransCondition Equals(const std::string& key, const std::string& value) {
        return TransCondition{key, value, EumOperation::Equals};
    }
    std::string CurrentNode() const { return machine->o_node ? machine->o_node->s_name : "<none>"; }
    std::string CurrentState() const {
        return machine->o_node && machine->o_node->state ? machine->o_node->state->s_name : "<none>";
    }

    std::shared_ptr<FSM> machine;
};

// The add call returns the stateless Entry node, not the named one, which has to be looked up. One
// run goes from the Entry node to "AppEntrance", then from that node's own Entry state to "New
// State 1".
TEST_F(FSMTest, StartUpShapePassesThroughInOneRun) {
    auto entryNode = machine->AddDefalutNodeState("AppEntrance");
    ASSERT_EQ(entryNode->s_name, "Entry");
    EXPECT_TRUE(entryNode->states.Keys().empty());
    auto app = machine->GetNodeState("AppEntrance");
    EXPECT_EQ(machine->d_nodeStates.Keys(), (std::vector<std::string>{"Entry", "AppEntrance"}));
    EXPECT_EQ(app->states.Keys(), (std::vector<std::string>{"Entry", "New State 1"}));
    machine->Run();
    EXPECT_EQ(CurrentNode(), "AppEntrance");
    EXPECT_EQ(CurrentState(), "New State 1");
    EXPECT_FALSE(machine->lockFSM);
    EXPECT_EQ(machine->GetNodeState("Entry")->runingType, NodeState::RuningType::Leave);
}

TEST_F(FSMTest, WithoutApplicationMachineConstructionFails) {
    FSM::SetApplicationSource(nullptr);
    EXPECT_THROW(NodeState::Create("x"), FSMError);
    EXPECT_THROW(NodeState::CreateEntry(nullptr, "x"), FSMError);
    EXPECT_THROW(State::Create("s", nullptr), FSMError);
    // The same call was already required to throw above, so the try block needs no failure branch;
    // this part only pins the message text.
    try {
        NodeState::Create("x");
    } catch (const FSMError& error) {
        EXPECT_STREQ(error.what(), "状态机为空");
    }
}

// Binding by kind alone generates the key. The first has no number and numbering then starts at 0,
// so three Int bindings end at "New Int 1" although the count is 3.
TEST_F(FSMTest, NamingRules) {
    machine->BindValue(EumFSMConditionType::Int);
    machine->BindValue(EumFSMConditionType::Int);
    machine->BindValue(EumFSMConditionType::Int);
    EXPECT_EQ(machine->d_bindValues.Keys(), (std::vector<std::string>{"New Int", "New Int 0", "New Int 1"}));
    EXPECT_EQ(machine->GetBindTypeCount(EumFSMConditionType::Int), 3);

    auto node = NodeState::Create("N");
    // The placeholder name asks for a generated one. With Entry and "New State 1" already present,
    // the next state is "New State 2".
    EXPECT_EQ(node->AddState(State::DEFINE_ELEMENT_NAME)->s_name, "New State 2");
    auto entry = node->GetState("Entry");
    auto s1 = node->GetState("New State 1");
    auto s2 = node->GetState("New State 2");
    EXPECT_EQ(entry->d_transElements.Keys(), (std::vector<std::string>{"New Transition 0"}));
    // Transition names can collide after a deletion. Adding beside number 0 gives "New Transition
    // 1"; once number 0 is deleted one transition remains, and the next add arrives at "New
    // Transition 1" again. It gets the existing transition, still leading to s2, and the requested
    // target s1 is ignored.
    entry->AddTransition(s2, 0);
    entry->DeletTransition("New Transition 0");
    auto existing = entry->AddTransition(s1, 0);  // "New Transition 1" exists: returned unchanged
    EXPECT_EQ(existing.s_name, "New Transition 1");
    EXPECT_EQ(existing.o_to.lock(), s2);
    EXPECT_EQ(entry->d_transElements.Count(), 1);

    // A node finds a state by the name it was created under, so changing s_name does not move the
    // key. The view fixture below depends on this when it renames its first state.
    s1->s_name = "Renamed";
    EXPECT_EQ(node->GetState("New State 1"), s1);
    EXPECT_EQ(node->GetState("Renamed"), nullptr);
    // A null source state gives an empty transition instead of an exception.
    EXPECT_TRUE(entry->AddTransition(nullptr, s1, 0).IsEmpty());
    EXPECT_EQ(node->AddDefaultState(), nullptr);  // it has an Entry
}

// A screen that keeps the callback its entry received.
class RecordingState : public State {
  public:
    // The copy is taken before the base call because the parameter is moved from there. Each entry
    // overwrites the field, so an entry without a callback leaves it empty.
    void OnStateEnter(const Ptr& lastState, FSMCallback callback) override {
        received = callback;
        State::OnStateEnter(lastState, std::move(callback));
    }
    FSMCallback received;
};

// Two screens guarded by "viewTag".
class ViewGraph : public FSMTest {
  protected:
    // Home is the generated first state under a new display name, so every route from Entry
    // reaches Home before Shop. The guards sit on the two transitions between the screens; the
    // step from Entry to Home has none.
    void SetUp() override {
        FSMTest::SetUp();
        machine->AddDefalutNodeState("Views");
        node = machine->GetNodeState("Views");
        entry = node->GetState("Entry");
        home = node->GetState("New State 1");
        home->s_name = "Home";
        recording = State::CreateAs<RecordingState>("Shop", node);
        // Both pointers refer to one object: shop serves the graph as a plain state, while
        // recording gives access to the kept callback.
        shop = recording;
        auto toShop = home->AddTransition(shop, 0);
        home->AddTransCondition(toShop, Equals("viewTag", "Shop"));
        auto toHome = shop->AddTransition(home, 0);
        shop->AddTransCondition(toHome, Equals("viewTag", "Home"));
    }
    std::shared_ptr<NodeState> node;
    std::shared_ptr<State> entry, home, shop;
    std::shared_ptr<RecordingState> recording;
};

// Binding a value runs the machine by itself, so no Run call appears here. The three frames in
// between show that time alone does not move it.
TEST_F(ViewGraph, BoundValuesMoveBetweenScreensAndNothingPolls) {
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    EXPECT_EQ(CurrentState(), "Home");
    Step(3);
    EXPECT_EQ(CurrentState(), "Home");
    machine->BindValue("viewTag", Text("viewTag", "Shop"));
    EXPECT_EQ(CurrentState(), "Shop");
    machine->BindValue("viewTag", FSMCondition("viewTag", EumFSMConditionType::Int, int32_t{0}));
    EXPECT_EQ(CurrentState(), "Shop");  // another kind never equals a text
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    EXPECT_EQ(CurrentState(), "Home");
}

// The count is 1 after the test's own call, so the machine only hands the callback to the entered
// state and does not invoke it.
TEST_F(ViewGraph, RunCallbackReachesOnlyTheStateEnteredByThatRun) {
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    int calls = 0;
    machine->BindValue("viewTag", Text("viewTag", "Shop"), [&] { ++calls; });
    ASSERT_EQ(CurrentState(), "Shop");
    ASSERT_TRUE(recording->received);
    recording->received();
    EXPECT_EQ(calls, 1);
}

// The callback of a run goes with the change it starts, through a node's
// entry chain and states that finish at once, and never to a later change.
TEST_F(ViewGraph, RunCallbackFollowsTheChangeItStartsAndNoOther) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> binds;  // value, with the callback
        int calls;
    };
    // In the first row a single run travels Entry node, Views, Entry, Home, Shop, and the callback
    // arrives with Shop. In the third row "Nowhere" satisfies no guard, so its callback is lost;
    // the later move to Shop carries none and the count stays 0.
    const Case cases[] = {
        {"ThroughTheEntryChainsOfAFreshMachine", {{"Shop", true}}, 1},
        {"ByAStateChange", {{"Home", false}, {"Shop", true}}, 1},
        {"DroppedWhenNoChangeStarts", {{"Home", false}, {"Nowhere", true}, {"Shop", false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh machine, so the fixture is rebuilt by hand. The pairs stay
        // balanced: this call closes the previous SetUp, and the framework's final TearDown closes
        // the last one.
        TearDown();
        SetUp();
        int calls = 0;
        for (const auto& [value, with] : c.binds)
            machine->BindValue("viewTag", Text("viewTag", value),
                               with ? FSMCallback([&] { ++calls; }) : nullptr);
        EXPECT_EQ(CurrentNode(), "Views");
        EXPECT_EQ(CurrentState(), "Shop");
        // Shop may have been entered without a callback, and an empty one must not be called.
        if (recording->received)
            recording->received();
        EXPECT_EQ(calls, c.calls);
    }
}

// Once the default transition is deleted, the only way out of Entry is guarded by a key that is
// never bound. Reaching Target therefore shows that a missing key counts as a satisfied condition.
TEST_F(FSMTest, ConditionOnAnUnboundKeyHolds) {
    auto node = NodeState::Create("N");
    node->AddState("Target");
    auto entry = node->GetState("Entry");
    auto toTarget = entry->AddTransition(node->GetState("Target"), 0);
    entry->DeletTransition("New Transition 0");
    entry->AddTransCondition(toTarget, Equals("never", "bound"));
    // With its own transitions cleared, the node cannot be left at the node level. It is then made
    // current by hand instead of being entered, and so is finished explicitly before the run.
    node->d_transElements.Clear();
    machine->o_node = node;
    node->Finish();
    machine->Run();
    EXPECT_EQ(CurrentState(), "Target");
}

TEST_F(ViewGraph, LockedStateStopsOnlyTheStateLevel) {
    auto other = NodeState::Create("Other");
    auto toOther = node->AddTransition(other);
    node->AddTransCondition(toOther, Equals("nodeTag", "Other"));
    // Writing to the table directly stores the value without running the machine, which BindValue
    // would do.
    machine->d_bindValues.Set("nodeTag", Text("nodeTag", "Views"));  // unbound, the guard would hold at once
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    // The lock on Home blocks its guard to Shop although the value matches. The node transition is
    // still evaluated, so binding "nodeTag" moves the machine to Other from the same locked state.
    home->b_lock = true;
    machine->BindValue("viewTag", Text("viewTag", "Shop"));
    EXPECT_EQ(CurrentState(), "Home");
    machine->BindValue("nodeTag", Text("nodeTag", "Other"));
    EXPECT_EQ(CurrentNode(), "Other");
}

TEST_F(ViewGraph, UnfinishedTaskHoldsTheMachineUnlessInterruptible) {
    std::shared_ptr<State> pending;
    // A state with a task stays in Enter until Finish is called on it; without one it finishes on
    // entry. The task keeps the state it is given so that the test can choose that moment.
    shop->stateTask = [&](const std::shared_ptr<State>& s) { pending = s; };
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    machine->BindValue("viewTag", Text("viewTag", "Shop"));
    EXPECT_EQ(CurrentState(), "Shop");
    EXPECT_EQ(shop->runingType, Running::Enter);
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    EXPECT_EQ(CurrentState(), "Shop");  // still in Enter
    // The "Home" value bound above was stored although it caused no move, so the run after Finish
    // acts on it without another binding.
    pending->Finish();
    pending->Run();
    EXPECT_EQ(CurrentState(), "Home");

    // The task is still set, so Shop is again unfinished when "Home" is bound. This time the guard
    // is evaluated during Enter and no Finish is needed.
    shop->b_canInterrupt = true;
    machine->BindValue("viewTag", Text("viewTag", "Shop"));
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    EXPECT_EQ(CurrentState(), "Home");  // interrupted while entering
}

TEST_F(ViewGraph, ExitTimeWaitsOnTheDelayedCallAndRunsMeanwhileDoNothing) {
    // At 0.1 s a frame, four frames reach 0.4 s, short of 0.45, and the fifth reaches 0.5 s. The
    // value lies between two frame ends so that rounding cannot shift the frame.
    home->d_transElements.Find("New Transition 0")->f_exsitTime = 0.45f;  // fires in the 5th frame
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    machine->BindValue("viewTag", Text("viewTag", "Shop"));
    EXPECT_TRUE(machine->lockFSM);
    EXPECT_EQ(home->runingType, Running::Leave);
    EXPECT_TRUE(home->b_lock);
    // The trailing space is significant: this name belongs to the wait between states, while the
    // wait between nodes uses "FSM.WaitRun" without it.
    EXPECT_EQ(Singleton<MessageHandle>::Instance()->GetEvtCountByName("FSM.WaitRun "), 1);
    // Neither a run nor an unrelated binding may move the machine or shorten the wait; Home is
    // still current four frames later.
    machine->Run();
    machine->BindValue("other", Text("other", "x"));
    Step(4);
    EXPECT_EQ(CurrentState(), "Home");
    Step(1);
    EXPECT_EQ(CurrentState(), "Shop");
    EXPECT_FALSE(machine->lockFSM);
    EXPECT_TRUE(home->b_lock);  // the left state stays locked until it is entered again
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    EXPECT_EQ(CurrentState(), "Home");
    EXPECT_FALSE(home->b_lock);
}

TEST_F(ViewGraph, ValueBoundDuringTheWaitIsEvaluatedByTheEnteredState) {
    // 0.25 s passes in the third frame. By then the stored value has changed from "Shop" to
    // "Home", but the change already under way still completes, and Shop's own guard then leads
    // straight back.
    home->d_transElements.Find("New Transition 0")->f_exsitTime = 0.25f;
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    machine->BindValue("viewTag", Text("viewTag", "Shop"));
    machine->BindValue("viewTag", Text("viewTag", "Home"));  // only stored
    Step(3);
    EXPECT_EQ(CurrentState(), "Home");  // Shop was entered and finished at once, then left for Home
    // Ending at Home could also mean that nothing happened; Shop's Leave status tells the two
    // apart.
    EXPECT_EQ(shop->runingType, Running::Leave);
}

TEST_F(ViewGraph, RestartDuringStateWaitEntersNothingAndFreesTheMachine) {
    home->d_transElements.Find("New Transition 0")->f_exsitTime = 0.25f;
    machine->BindValue("viewTag", Text("viewTag", "Home"));
    machine->BindValue("viewTag", Text("viewTag", "Shop"));
    ASSERT_TRUE(machine->lockFSM);
    // Restart clears the current node but does not cancel the pending call, so the machine stays
    // locked until that call fires in the third frame.
    machine->Restart();  // locked: the states are reset, the machine is not run
    EXPECT_EQ(machine->o_node, nullptr);
    Step(4);  // the pending "FSM.WaitRun " fires without a current node
    EXPECT_FALSE(machine->lockFSM);
    EXPECT_NE(shop->runingType, Running::Enter);
    // It ran the machine: the Entry node was entered and passed on to "Views",
    // which continues from its previous current state.
    EXPECT_EQ(CurrentNode(), "Views");
    EXPECT_EQ(CurrentState(), "Home");
}

TEST_F(FSMTest, RestartReentersEntryAndNodesKeepTheirState) {
    machine->AddDefalutNodeState("AppEntrance");
    auto app = machine->GetNodeState("AppEntrance");
    machine->Run();
    ASSERT_EQ(CurrentState(), "New State 1");
    int resets = 0;
    class Counting : public State {
      public:
        explicit Counting(int* counter) : counter_(counter) {}
        void OnReset() override { ++*counter_; }

      private:
        int* counter_;
    };
    // Arguments after the node are passed to the state's constructor. Extra has no transition
    // leading to it and is never current, so its reset shows that a restart reaches more than the
    // current state.
    State::CreateAs<Counting>("Extra", app, &resets);
    // Nothing is waiting here, so the restart runs the machine at once, unlike a restart during a
    // wait.
    machine->Restart();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(CurrentNode(), "AppEntrance");
    EXPECT_EQ(CurrentState(), "New State 1");  // continued from its previous state
}

// A node wait remembers its target. The restart clears the current node, yet the pending call
// still enters "AppEntrance" directly. With 0.15 s it fires in the second frame, and three steps
// leave a margin.
TEST_F(FSMTest, NodeExitTimeUsesTheNodeWaitAndSurvivesARestart) {
    machine->AddDefalutNodeState("AppEntrance");
    auto app = machine->GetNodeState("AppEntrance");
    machine->GetNodeState("Entry")->d_transElements.Find("New Transition 0")->f_exsitTime = 0.15f;
    machine->Run();
    EXPECT_EQ(CurrentNode(), "Entry");
    EXPECT_TRUE(machine->lockFSM);
    // In a node wait the lock is on the node about to be entered, whereas a state wait locks the
    // state being left. Entering the node releases it, as checked below.
    EXPECT_TRUE(app->b_lock);
    EXPECT_EQ(Singleton<MessageHandle>::Instance()->GetEvtCountByName("FSM.WaitRun"), 1);
    machine->Restart();  // locked: not run
    EXPECT_EQ(machine->o_node, nullptr);
    Step(3);
    EXPECT_EQ(CurrentNode(), "AppEntrance");  // entered with no last node
    EXPECT_FALSE(app->b_lock);
    EXPECT_EQ(CurrentState(), "New State 1");
}

TEST_F(FSMTest, NodeTagGuardsNodeTransitionsAndLocksStopEvaluation) {
    auto entryNode = machine->AddDefalutNodeState("A");
    auto a = machine->GetNodeState("A");
    auto b = machine->AddNodeState("B");
    auto guardFirst = entryNode->d_transElements.Find("New Transition 0");
    // The guard turns the otherwise free step out of the Entry node into one that needs "nodeTag"
    // to be "A".
    entryNode->AddTransCondition(*guardFirst, Equals("nodeTag", "A"));
    auto toB = a->AddTransition(b);
    a->AddTransCondition(toB, Equals("nodeTag", "B"));
    machine->BindValue("nodeTag", Text("nodeTag", "A"));
    EXPECT_EQ(CurrentNode(), "A");

    a->b_lock = true;
    machine->BindValue("nodeTag", Text("nodeTag", "B"));
    EXPECT_EQ(CurrentNode(), "A");  // locked node: neither level moves
    a->b_lock = false;
    // The value "B" was stored while the node was locked. Clearing the lock does not evaluate
    // anything, so an explicit run is needed to act on it.
    machine->Run();
    EXPECT_EQ(CurrentNode(), "B");
    EXPECT_EQ(CurrentState(), "New State 1");
}

TEST_F(FSMTest, ConditionOperations) {
    struct Case {
        FSMValue bound;
        EumOperation op;
        FSMValue compared;
        bool holds;
    };
    // Equality needs the same kind, so int 3 does not equal 3.0f, and text is case-sensitive.
    // Ordering mixes int and float, as 2.5 is less than 3, but does not hold for the bool and text
    // rows. Equal numbers are not Greater, and an operation outside the enum holds.
    const Case cases[] = {
        {int32_t{3}, EumOperation::Equals, int32_t{3}, true},
        {int32_t{3}, EumOperation::Equals, 3.0f, false},
        {std::string("a"), EumOperation::NotEquals, std::string("A"), true},
        {int32_t{5}, EumOperation::Greater, int32_t{3}, true},
        {2.5f, EumOperation::Less, int32_t{3}, true},
        {int32_t{3}, EumOperation::Greater, int32_t{3}, false},
        {true, EumOperation::Greater, false, false},
        {std::string("b"), EumOperation::Less, std::string("c"), false},
        {true, static_cast<EumOperation>(9), false, true},
    };
    for (const Case& c : cases) {
        // The declared kind stays Int even when the value is a float, text or bool, so the outcome
        // follows the value actually held.
        machine->d_bindValues.Set("k", FSMCondition("k", EumFSMConditionType::Int, c.bound));
        EXPECT_EQ(machine->ConditionHolds(TransCondition{"k", c.compared, c.op}), c.holds)
            << static_cast<int>(c.op);
    }
    EXPECT_TRUE(machine->ConditionHolds(TransCondition{"unbound", false, EumOperation::Equals}));
}

// A transition copy is a new object that points to the same condition list. Adding through two
// separately taken copies therefore gives size 2 as seen from the first, and deleting by name or
// clearing through a copy changes the stored transition too.
TEST_F(FSMTest, TransitionCopiesShareTheirConditionList) {
    auto node = NodeState::Create("N");
    auto entry = node->GetState("Entry");
    Transition<State> copy = *entry->d_transElements.Find("New Transition 0");
    entry->AddTransCondition(copy, Equals("k", "v"));
    Transition<State> other = *entry->d_transElements.Find("New Transition 0");
    entry->AddTransCondition(other, Equals("k", "w"));
    EXPECT_EQ(copy.d_keyValue->size(), 2u);
    entry->DeleteTransCondition("New Transition 0", Equals("k", "v"));
    EXPECT_EQ(copy.d_keyValue->size(), 1u);
    entry->ClearTransCondition(copy);
    EXPECT_TRUE(entry->d_transElements.Find("New Transition 0")->d_keyValue->empty());
    // Building a transition from an unbound key name throws, unlike evaluating a condition on an
    // unbound key, which holds.
    EXPECT_THROW(machine->MakeTransition(entry, node->GetState("New State 1"), std::string("missing")),
                 FSMError);
    EXPECT_EQ(entry->d_transElements.Count(), 1);  // the helper took its transition back
}

}  // namespace
}  // namespace TesselFrameWork
