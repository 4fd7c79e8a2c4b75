/*
 * Drives the state machine through its script bindings and checks the outcome from both sides, in
 * C++ on the shared machine and in Lua by evaluating expressions. The fixture publishes one
 * machine twice: as the application machine that name-only constructors look up, and as the script
 * global app. Scripts build nodes, states and transitions on it, after which bound values move it
 * from state to state.
 */
#include <memory>
#include <string>

#include "BindingFixture.h"
#include "core/fsm/FSM.h"
#include "platform/binding/Convert.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

class FSMBindingTest : public BindingFixture {
  protected:
    // The base set-up has to come first, because pushing the machine needs the Lua state that host
    // provides.
    void SetUp() override {
        BindingFixture::SetUp();
        machine = std::make_shared<FSM>("Game_FSM");
        FSM::SetApplicationSource([this] { return machine; });
        Engine::Binding::Push(host.Lua()->L(), machine);
        lua_setglobal(host.Lua()->L(), "app");
    }
    void TearDown() override {
        // The source lambda captures this, so it is cleared before the fixture goes away; a later
        // lookup would otherwise go through a dangling pointer.
        FSM::SetApplicationSource(nullptr);
        BindingFixture::TearDown();
    }
    void BindTag(const std::string& value) {
        machine->BindValue("viewTag", FSMCondition("viewTag", EumFSMConditionType::String, value));
    }
    // Gives an empty string while no node or no state is current, so a failed move shows as a
    // mismatch instead of a null dereference.
    std::string Current() {
        return machine->o_node && machine->o_node->state ? machine->o_node->state->s_name : "";
    }

    std::shared_ptr<FSM> machine;
};

TEST_F(FSMBindingTest, ScriptsBuildAndDriveScreens) {
    Run(R"(
        app:AddDefalutNodeState("Views")
        local node = app:GetNodeState("Views")
        local home = node:GetState("New State 1")
        home.s_name = "Home"
        local shop = TesselFrameWork.State.New(node, "Shop")
        local toShop = TesselFrameWork.TransCondition.New()
        toShop.s_keyName = "viewTag"
        toShop.o_value = "Shop"
        home:AddTransCondition(home:AddTransition(shop), toShop)
        shop.stateTask = function(state) entered = state.s_name; state:Finish() end
        assert(shop.nodeState == node)
    )");
    // The script adds no condition for "Home", yet the machine must come to rest in the renamed
    // New State 1.
    BindTag("Home");
    EXPECT_EQ(Current(), "Home");
    // This value meets toShop on the transition from home, and entering shop runs its stateTask,
    // which sets the global entered.
    BindTag("Shop");
    EXPECT_EQ(Current(), "Shop");
    EXPECT_EQ(Eval("entered"), "Shop");
    EXPECT_EQ(Eval("app.o_node.s_name"), "Views");
    EXPECT_EQ(Eval("app:GetNodeState('Views').state.s_name"), "Shop");
}

TEST_F(FSMBindingTest, ConstructorsAndDispatch) {
    // The object before the colon counts as an argument, which is why app:Run() reports '1' and
    // not '0'.
    const std::pair<const char*, const char*> errors[] = {
        {"TesselFrameWork.FSM.New()", "invalid arguments to ctor method: TesselFrameWork.FSM.New"},
        {"TesselFrameWork.FSM.New('a', 'b')", "invalid arguments to ctor method: TesselFrameWork.FSM.New"},
        {"TesselFrameWork.NodeState.New(app, 'a', 'b')",
         "invalid arguments to ctor method: TesselFrameWork.NodeState.New"},
        {"TesselFrameWork.State.New()", "invalid arguments to ctor method: TesselFrameWork.State.New"},
        {"app:Run()", "no overload for method takes '1' arguments"},
    };
    for (const auto& [code, message] : errors) {
        EXPECT_NE(ErrorOf(code).find(message), std::string::npos) << code << ": " << ErrorOf(code);
    }
    EXPECT_EQ(Eval("TesselFrameWork.FSM.New('Mine').s_name"), "Mine");
    EXPECT_NE(ErrorOf("app.s_name = 'x'"), "");  // read-only
    // A node made by name joins the application machine with its two states.
    Run("named = TesselFrameWork.NodeState.New('Side')");
    EXPECT_EQ(Eval("app:GetNodeState('Side') == named"), "true");
    EXPECT_EQ(Eval("named:GetState('Entry') ~= nil and named:GetState('New State 1') ~= nil"), "true");
    // AddState: the object alone takes the default name; nil passes the text test first.
    EXPECT_EQ(Eval("named:AddState().s_name"), "New State 2");
    EXPECT_EQ(Eval("named:AddState(nil) ~= nil"), "true");
    // AddNodeState: nil takes the node form (nothing added, nothing returned).
    EXPECT_EQ(Eval("select('#', app:AddNodeState(nil))"), "0");
    EXPECT_EQ(Eval("app:AddNodeState('Third').s_name"), "Third");
    // The separator makes the trailing space of the first constant visible; with a number appended
    // it gives names such as "New State 2".
    EXPECT_EQ(Eval("named.DEFINE_ELEMENT_NAME .. '|' .. named.SYSTEM_ELEMENT_NAME"), "New State |Entry");
}

TEST_F(FSMBindingTest, StateTransitionsByCountAndType) {
    Run(R"(
        node = TesselFrameWork.NodeState.New("N")
        a = node:GetState("Entry")
        b = node:GetState("New State 1")
        c = TesselFrameWork.State.New(node, "C")
    )");
    // 3 values with a number: the (to, exsitTime) form; with a state: the (from, to) form.
    Run("a:AddTransition(c, 0.5)");
    Run("a:AddTransition(b, c)");
    // Two calls cannot account for three transitions, so Entry already held at least one before
    // them.
    EXPECT_EQ(machine->GetNodeState("N")->GetState("Entry")->d_transElements.Count(), 3);
    // The count of three values fits, but a string is neither a number nor a state, so no form
    // accepts it.
    EXPECT_NE(ErrorOf("a:AddTransition(c, 'x')")
                  .find("invalid arguments to method: TesselFrameWork.State.AddTransition"),
              std::string::npos);
    Run("a:DeletTransition('New Transition 1')");
    EXPECT_EQ(machine->GetNodeState("N")->GetState("Entry")->d_transElements.Count(), 2);
}

}  // namespace
}  // namespace TesselTest
