/*
 * Exercises the framework's schedulers from Lua and compares what the scripts see with expected
 * text or error messages. The fixture puts a GameCenter in the scene and leaves the globals gc,
 * main and loom, with a counter that bump raises, so a test can read from count how many callbacks
 * have run. Queued, delayed and handed-over calls do not run inside the call that files them but
 * on a later Step(), which makes the order of Run, Step and Eval part of what is tested.
 */
#include <string>
#include <thread>

#include "BindingFixture.h"
#include "core/root/GameCenter.h"
#include "platform/scene/GameObject.h"
#include "scripting/bindings/MainThreadHandOver.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

class SchedulerBindingTest : public BindingFixture {
  protected:
    // GameCenter is added before the script asks for its Instance, so gc stands for this
    // component.
    void SetUp() override {
        BindingFixture::SetUp();
        Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        Run("gc = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance\n"
            "main = TesselFrameWork.Singleton_TesselFrameWork_MessageHandle.Instance\n"
            "loom = TesselFrameWork.SingletonMono_TesselFrameWork_LoomSingleton.Instance\n"
            "count = 0\nfunction bump() count = count + 1 end");
    }
};

// Both calls are filed through gc under one name, yet they are counted on main. Removing by handle
// takes one of the two; removing by name then finds the other and returns true, and a second try
// finds none and returns false.
TEST_F(SchedulerBindingTest, TheMainSchedulerSeesTheRootsDelayedCalls) {
    Run("msg = gc:AddDelayMainFrameEvent('tick', 1, true, bump)\n"
        "gc:AddDelayMainFrameEvent('tick', 5, true, bump)");
    EXPECT_EQ(Eval("main:GetEvtCountByName('tick') .. ',' .. main:GetEvtCount()"), "2,2");
    Run("main:RemoveEventHandle(msg)");  // the global form: 2 values
    EXPECT_EQ(Eval("main:GetEvtCountByName('tick')"), "1");
    EXPECT_EQ(Eval("main:RemoveEvtByName('tick')"), "true");
    EXPECT_EQ(Eval("main:RemoveEvtByName('tick')"), "false");
    EXPECT_EQ(Eval("main.deductFrameCount"), "1");
    // The expected text names ThreadHandle although main comes from the MessageHandle singleton.
    EXPECT_NE(ErrorOf("main:DispatchEvent(nil, 'a', 'b')")
                  .find("invalid arguments to method: TesselFrameWork.ThreadHandle.DispatchEvent"),
              std::string::npos);
}

TEST_F(SchedulerBindingTest, SchedulersMadeByScripts) {
    EXPECT_EQ(Eval("TesselFrameWork.ThreadHandle.New().mPoolMessage"), "nil");  // bare: no pool
    EXPECT_EQ(Eval("TesselFrameWork.ThreadHandle.New(true).mPoolMessage ~= nil"), "true");
    EXPECT_EQ(Eval("TesselFrameWork.MessageHandle.New(false, nil).mPoolMessage ~= nil"), "true");
    EXPECT_NE(ErrorOf("TesselFrameWork.ThreadHandle.New(true, nil, 3)")
                  .find("invalid arguments to ctor method: TesselFrameWork.ThreadHandle.New"),
              std::string::npos);
    Run("h = TesselFrameWork.MessageHandle.New(true)\nh.parse = true\nh:FixedUpdate()\nh:LateUpdate()");
    EXPECT_EQ(Eval("h.parse"), "true");
    // MultiThread installs the background scheduler; its default interval is 50.
    Run("mt = TesselFrameWork.MultiThread.New()");
    EXPECT_EQ(Eval("mt.mThreadInterval"), "50");
    EXPECT_EQ(Eval("TesselFrameWork.Singleton_TesselFrameWork_ThreadHandle.Instance ~= nil"), "true");
    // Disposing the MultiThread also takes away the scheduler it installed, so Instance reads nil
    // rather than a fresh object.
    Run("mt:Dispos()");
    EXPECT_EQ(Eval("TesselFrameWork.Singleton_TesselFrameWork_ThreadHandle.Instance"), "nil");
}

TEST_F(SchedulerBindingTest, PlainSingletonBases) {
    EXPECT_EQ(Eval("TesselFrameWork.Singleton_TesselFrameWork_MessageHandle.Initialize() == main"), "true");
    EXPECT_EQ(Eval("TesselFrameWork.Singleton_TesselFrameWork_DeceviceInfoManager.Instance ~= nil"), "true");
    EXPECT_EQ(Eval("TesselFrameWork.Singleton_SdkSingleton.New() ~= nil"), "true");  // a bare base object
    EXPECT_NE(ErrorOf("TesselFrameWork.Singleton_TesselFrameWork_MessageHandle.New(1)")
                  .find("invalid arguments to ctor method: "
                        "TesselFrameWork.Singleton<TesselFrameWork.MessageHandle>.New"),
              std::string::npos);
    EXPECT_NE(ErrorOf("TesselFrameWork.Singleton_TesselFrameWork_MessageHandle.Instance = 1"),
              "");  // read-only
}

TEST_F(SchedulerBindingTest, QueuedAndDelayedMainThreadWork) {
    // One call goes to the plain queue and one gets a delay, so count tells them apart: 0 before a
    // frame, 1 after the first, 2 once the delay has passed.
    Run("loom:_QueueOnMainThread(bump)\nlater = loom:QueueOnMainThread(0.25, 'later', bump)");
    EXPECT_EQ(Eval("count"), "0");
    Step();
    EXPECT_EQ(Eval("count"), "1");  // the queue drains on the next frame
    Step(3);
    EXPECT_EQ(Eval("count"), "2");  // 0.25 s of 0.1 s frames
    EXPECT_EQ(Eval("main:GetEvtCountByName('later')"), "0");
    EXPECT_NE(ErrorOf("loom:RunAsync()")
                  .find("invalid arguments to method: TesselFrameWork.LoomSingleton.RunAsync"),
              std::string::npos);
}

TEST_F(SchedulerBindingTest, ScriptCallbacksGivenToWorkersRunOnTheMainThread) {
    Run("function onMain() ranOn = 'main' end");
    lua_getglobal(host.Lua()->L(), "onMain");
    auto task = RunOnMainThread(DelegateFactory::CreateDelegate<void()>(
        CallbackTypeIds::System_Action, Engine::Binding::ScriptFunction::FromStack(host.Lua()->L(), -1)));
    // This pop balances lua_getglobal. The delegate can still run the function later, when it is
    // no longer on the stack.
    lua_pop(host.Lua()->L(), 1);
    std::thread worker([&] { task(); });
    // Joining first means the task has been called and has returned, so the nil below shows that
    // the script did not run on the worker. It also keeps two threads from using the Lua state at
    // once.
    worker.join();
    EXPECT_EQ(Eval("ranOn"), "nil");
    Step();
    EXPECT_EQ(Eval("ranOn"), "main");
}

}  // namespace
}  // namespace TesselTest
