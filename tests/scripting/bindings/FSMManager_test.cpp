/*
 * Drives the start-up state machine from scripts: its construction, connecting and changing nodes
 * and states by name, and the update check. The fixture replaces the network request with a
 * function that notes the address and replies inside the call, so a check is complete when the
 * script line returns. The manager under test is the script global m, and its machine is also
 * registered as the application's source for the length of a test. Static configuration and
 * recorded views are reset before and after each test.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BindingFixture.h"
#include "core/config/AppConfig.h"
#include "core/startup/FSMManager.h"
#include "platform/binding/Convert.h"
#include "scripting/registry/DelegateFactory.h"
#include "support/RecordingViews.h"
#include "support/ServiceStubs.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// The start-up manager from scripts: its constructors and the two forms of
// CheckHotUpdate, over a network that answers at once.
class FSMManagerBindingTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        AppConfig::ResetForTests();
        // The request is later expected to ask for branch 1.181, the first two parts of this
        // version.
        AppConfig::set_version("1.181.1");
        RecordingViews::Shared().Reset();
        // The reply runs before the request returns, and answer is read at that moment, so a test
        // may change it beforehand. The failure callback has no name because this network does not
        // fail.
        net.startupGet = [this](const std::string& api, const std::string& branch, NetServices::Reply reply,
                                NetServices::Failed) {
            asked.push_back(api + "?branch=" + branch);
            reply(answer);
        };
        manager = std::make_shared<FSMManager>("Game_FSM");
        // The function holds this fixture, so TearDown must take it out again before the fixture
        // is destroyed.
        FSM::SetApplicationSource([this] { return manager->fSM; });
        Engine::Binding::Push(host.Lua()->L(), manager);
        lua_setglobal(host.Lua()->L(), "m");
    }
    void TearDown() override {
        FSM::SetApplicationSource(nullptr);
        RecordingViews::Shared().Reset();
        AppConfig::ResetForTests();
        BindingFixture::TearDown();
    }

    std::shared_ptr<FSMManager> manager;
    TesselTest::NetServicesStub net;
    std::vector<std::string> asked;
    // The version equals the one set in SetUp, so by default the server reports nothing newer.
    std::string answer = R"({"code":0,"message":"","timestamp":1,"data":{"version":"1.181.1"}})";
};

TEST_F(FSMManagerBindingTest, ConstructorsTakeAnOptionalName) {
    EXPECT_EQ(Eval("TesselFrameWork.FSMManager.New().fSM.s_name"), "Game_FSM");
    EXPECT_EQ(Eval("TesselFrameWork.FSMManager.New('Mine').fSM.s_name"), "Mine");
    EXPECT_NE(ErrorOf("TesselFrameWork.FSMManager.New('a', 'b')")
                  .find("invalid arguments to ctor method: TesselFrameWork.FSMManager.New"),
              std::string::npos);
}

TEST_F(FSMManagerBindingTest, ScriptsConnectNodesAndStatesByName) {
    // Init comes first, since AppEntrance has to exist before Hall can be connected to it. An
    // unknown source node, source state or parent node gives nil, not an error, and the asserts
    // inside the chunk check that. The condition compares viewTag with Shop and belongs to the
    // step from Entry to Shop inside Hall.
    Run(R"(
        m:Init(nil)
        assert(m:ConnectNode("Nowhere", "Hall") == nil)
        hall = m:ConnectNode("AppEntrance", "Hall")
        local toShop = TesselFrameWork.TransCondition.New()
        toShop.s_keyName = "viewTag"
        toShop.o_value = "Shop"
        shop = m:ConnectState("Entry", "Shop", "Hall", toShop)
        assert(m:ConnectState("Missing", "Shop", "Hall", toShop) == nil)
        assert(m:ConnectState("Entry", "Shop", "Nowhere", toShop) == nil)
    )");
    EXPECT_EQ(Eval("hall.s_name"), "Hall");
    EXPECT_EQ(Eval("shop.s_name .. '|' .. tostring(hall:GetState('Shop') == shop)"), "Shop|true");
    // The node transition made by name carries "nodeTag" == "Hall"; TransNode binds it and runs.
    EXPECT_EQ(Eval("m.fSM:GetNodeState('AppEntrance') ~= nil"), "true");
    Run("m:TransNode('Hall')");
    EXPECT_EQ(Eval("m.fSM.o_node.s_name"), "Hall");
    Run("m:Update()");
    // After the restart the test asks just for some current node, without fixing which one.
    Run("m:ReStartFSM()");
    EXPECT_EQ(Eval("m.fSM.o_node ~= nil"), "true");
}

TEST_F(FSMManagerBindingTest, CheckHotUpdateDispatchesByCountAndType) {
    // Form A with a plain function (2 values): the explicit check.
    Run("m:CheckHotUpdate(function() checked = (checked or 0) + 1 end)");
    EXPECT_EQ(asked, std::vector<std::string>{"/check_version/?branch=1.181"});
    EXPECT_EQ(Eval("checked"), "1");

    // Form B (5 values): a version record and typed callbacks. Resources out of
    // date without a link and showTip true: the success callback.
    lua_State* L = host.Lua()->L();
    VersionInfo record;
    // 1.181.9 differs from the running 1.181.1 in the last part, which makes the resources out of
    // date. No download link is set in the record.
    record.version = "1.181.9";
    Engine::Binding::Push(L, record);
    lua_setglobal(L, "record");
    int succeeded = 0;
    // The type id turns the C++ function into a typed callback, which this form of CheckHotUpdate
    // requires. The lambda refers to a local counter, so it must not be called after the test.
    DelegateFactory::Push<void()>(
        L, [&] { ++succeeded; }, CallbackTypeIds::System_Action);
    lua_setglobal(L, "ok");
    // The failure callback takes a number and a text; it does nothing here because this path ends
    // in success.
    Engine::Binding::Push(
        L, std::function<void(int32_t, const std::string&)>([](int32_t, const std::string&) {}));
    lua_setglobal(L, "failed");
    Run("m:CheckHotUpdate(record, ok, failed, true)");
    EXPECT_EQ(succeeded, 1);
    // The one entry still comes from form A above.
    EXPECT_EQ(asked.size(), 1u) << "form B asks nothing";

    // A plain function where a typed callback belongs (5 values), and 10 values: refused.
    const std::string invalid = "invalid arguments to method: TesselFrameWork.FSMManager.CheckHotUpdate";
    EXPECT_NE(ErrorOf("m:CheckHotUpdate(record, function() end, failed, true)").find(invalid),
              std::string::npos);
    EXPECT_NE(ErrorOf("m:CheckHotUpdate(record, ok, failed, true, 0, '', '', false, 1)").find(invalid),
              std::string::npos);
}

}  // namespace
}  // namespace TesselTest
