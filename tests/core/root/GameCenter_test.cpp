/*
 * Tests the root component that owns the delayed-call scheduler, the pools and the script host,
 * and pumps them each frame. Tests add named delays through the root, advance the engine with
 * Step, and compare the frames recorded by the callbacks. Others replace or dispose the root, even
 * from within a running pass, and check that its pending calls die with it. The scheduler, the
 * current root and the worker are shared by the process, so setup and teardown reset the worker
 * around each test.
 */
#include "core/root/GameCenter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/debug/ExceptionHandler.h"
#include "core/script/LuaManager.h"
#include "core/threads/LoomSingleton.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "support/PlayerFixture.h"

namespace TesselFrameWork {
namespace {

class GameCenterTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The app quitting in an earlier test disposes the worker's queues
        // for the process; every test starts from a fresh worker.
        LoomSingleton::Worker().Reset();
        root = MakeRoot();
    }
    void TearDown() override {
        // Steps a test installed go even when one of its assertions failed.
        for (const char* name : {"t.late", "t.wake", "t.later"})
            RootSteps::Remove(name);
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }

    static GameCenter* MakeRoot() {
        return Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    }

    // Records the frame (1-based, counted from the test's first Step) of each firing.
    MessageCallback Record(const std::string& name) {
        // Stores the engine's running frame number; the table test subtracts its own start to get
        // the 1-based value.
        return [this, name] { fired[name].push_back(Engine::Time::FrameCount()); };
    }

    GameCenter* root = nullptr;
    std::map<std::string, std::vector<int>> fired;
};

struct DelayCase {
    const char* title;
    struct Call {
        const char* name;
        int frames;
        bool loop;
    };
    std::vector<Call> calls;
    int frames;
    // Maps each name to the frames it fires on. The whole map is compared, so a missing, extra or
    // late firing fails the case.
    std::map<std::string, std::vector<int>> expected;
};

TEST_F(GameCenterTest, FrameDelaysFollowThePassRules) {
    // A pass that fires a message does not count down the ones behind it. Alone, a delay of 1
    // fires on frame 1; behind a delay of 0 it is skipped on frame 1 and fires on frame 2. In the
    // last row the second "x" keeps its 2 on frame 1, drops to 1 on frame 2 and fires on frame 3.
    const DelayCase cases[] = {
        {"0 frames alone", {{"a", 0, false}}, 3, {{"a", {1}}}},
        {"1 frame alone", {{"a", 1, false}}, 3, {{"a", {1}}}},
        {"0 and 1 together", {{"a", 0, false}, {"b", 1, false}}, 3, {{"a", {1}}, {"b", {2}}}},
        {"3 frames", {{"a", 3, false}}, 4, {{"a", {3}}}},
        {"repeating 2 frames", {{"r", 2, true}}, 6, {{"r", {2, 4, 6}}}},
        {"repeating 3 frames", {{"r", 3, true}}, 9, {{"r", {3, 6, 9}}}},
        // The second is not counted down in the pass where the first fires.
        {"same name twice", {{"x", 1, false}, {"x", 2, false}}, 3, {{"x", {1, 3}}}},
    };
    for (const DelayCase& c : cases) {
        fired.clear();
        const int start = Engine::Time::FrameCount();
        for (const auto& call : c.calls)
            root->AddDelayMainFrameEvent(call.name, call.frames, call.loop, Record(call.name));
        Step(c.frames);
        for (auto& entry : fired) {
            for (int& frame : entry.second)
                frame -= start;
        }
        EXPECT_EQ(fired, c.expected) << c.title;
        // Repeating messages outlive their case and would also disturb the countdown of the next
        // one. The assertion on the count stops the test if one is left.
        for (const auto& call : c.calls)
            root->RemoveMainEvent(call.name);
        ASSERT_EQ(Singleton<MessageHandle>::Instance()->GetEvtCount(), 0) << c.title;
    }
}

TEST_F(GameCenterTest, SecondDelaysFollowScaledTime) {
    // Frames last 0.1 s.
    root->AddDelayMainEvent("half", 0.5f, false, Record("half"));
    // With the time scale at 0 frames go by but scaled time stands still, so ten frames use up
    // none of the half second.
    Engine::Time::SetTimeScale(0);
    Step(10);
    EXPECT_TRUE(fired.empty());
    Engine::Time::SetTimeScale(1);
    Step(4);
    EXPECT_TRUE(fired.empty());
    // Four frames make 0.4 s, short of the delay. Two more pass 0.5 s with a frame to spare, so
    // rounding in the summed time cannot decide the result.
    Step(2);
    EXPECT_EQ(fired["half"].size(), 1u);

    root->AddDelayMainEvent("loop", 0.2f, true, Record("loop"));
    // Six frames are 0.6 s, enough for three rounds of 0.2 s.
    Step(6);
    EXPECT_EQ(fired["loop"].size(), 3u);
}

TEST_F(GameCenterTest, RemoveMainEventCancelsEveryMessageOfTheName) {
    root->AddDelayMainFrameEvent("x", 2, false, Record("x"));
    root->AddDelayMainFrameEvent("x", 1, true, Record("x"));
    root->AddDelayMainEvent("x", 0.3f, false, Record("x"));
    root->AddDelayMainFrameEvent("keep", 2, false, Record("keep"));
    // An empty name cancels nothing, so all four messages stay scheduled.
    root->RemoveMainEvent("");
    EXPECT_EQ(Singleton<MessageHandle>::Instance()->GetEvtCount(), 4);
    root->RemoveMainEvent("x");
    Step(5);
    EXPECT_EQ(fired.count("x"), 0u);
    EXPECT_EQ(fired["keep"].size(), 1u);
    // The three cancelled messages and the fired "keep" are all back in the pool. Frame and second
    // delays share one id, so the count covers both kinds.
    EXPECT_EQ(root->mPoolManager->mPoolMessage->GetRecyclableCount("FrameMessage"), 4);
}

TEST_F(GameCenterTest, CallbackMayScheduleUnderItsOwnName) {
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        // Removal comes before the new schedule; in the other order it would cancel the message
        // just added.
        root->RemoveMainEvent("tick");  // harmless: the running message is out of the list
        if (runs < 3)
            root->AddDelayMainFrameEvent("tick", 1, false, again);
    };
    root->AddDelayMainFrameEvent("tick", 1, false, again);
    Step(5);
    EXPECT_EQ(runs, 3);
}

TEST_F(GameCenterTest, DelayedCallsMessagesAreTaggedAndCountInTheRightUnit) {
    // The calls differ only in the unit of the 1200, which the flag on the returned message tells
    // apart. The callbacks can be null because no frame is stepped here.
    MessagePtr seconds = root->AddDelayMainEvent("s", 1200, false, nullptr);
    MessagePtr frames = root->AddDelayMainFrameEvent("f", 1200, false, nullptr);
    EXPECT_FALSE(seconds->isFrameOrSecond());
    EXPECT_TRUE(frames->isFrameOrSecond());
    EXPECT_EQ(seconds->GetTag(), "DelayMsg");
    EXPECT_EQ(seconds->GetId(), "");
    EXPECT_TRUE(seconds->IsAutoDel());
    // A repeating message has to survive its own firing, so it is not marked for automatic
    // removal.
    EXPECT_FALSE(root->AddDelayMainFrameEvent("l", 1, true, nullptr)->IsAutoDel());
}

TEST_F(GameCenterTest, DisposStopsThePumpAndDropsPendingCalls) {
    root->AddDelayMainFrameEvent("late", 2, false, Record("late"));
    root->Dispos();
    EXPECT_EQ(Singleton<MessageHandle>::Instance(), nullptr);
    EXPECT_EQ(root->mMainThread, nullptr);
    Step(4);
    EXPECT_TRUE(fired.empty());
    root->RemoveMainEvent("late");  // no scheduler: nothing happens
    // Without a scheduler the call returns null, so callers that keep the message must be ready
    // for that.
    EXPECT_EQ(root->AddDelayMainFrameEvent("none", 1, false, Record("none")), nullptr);
    EXPECT_NE(root->mPoolManager, nullptr);  // the pool manager stays
}

TEST_F(GameCenterTest, ANewRootDisposesTheOldOne) {
    root->AddDelayMainFrameEvent("old", 2, false, Record("old"));
    EXPECT_EQ(GameCenter::Instance(), root);
    // A Ref turns false once its object is destroyed, which a raw pointer could not show. It is
    // taken before the second root exists, while the first host is still alive.
    const Engine::Ref<LuaManager> firstHost(SingletonMono<LuaManager>::Existing());
    ASSERT_TRUE(firstHost);
    GameCenter* second = MakeRoot();
    EXPECT_EQ(GameCenter::Instance(), second);
    // The old script host went with the old root; the new root made its own.
    Step(1);
    EXPECT_FALSE(firstHost);
    std::vector<std::string> kept;
    for (Engine::GameObject* object : Engine::SceneManager::KeptRoots())
        kept.push_back(object->Name());
    // One "GameCenter" and one script host in the list prove that the old pair is gone and not
    // merely replaced as the current instance.
    EXPECT_EQ(kept, (std::vector<std::string>{"GameCenter", "TesselFrameWork.LuaManager",
                                              "TesselFrameWork.LoomSingleton"}));
    ASSERT_NE(second->mLuaManager(), nullptr);
    EXPECT_EQ(second->mLuaManager(), SingletonMono<LuaManager>::Instance());
    second->AddDelayMainFrameEvent("new", 1, false, Record("new"));
    Step(4);
    EXPECT_EQ(fired.count("old"), 0u);
    EXPECT_EQ(fired["new"].size(), 1u);
}

TEST_F(GameCenterTest, ADelayedCallMayReplaceTheRootDuringThePass) {
    bool replaced = false;
    root->AddDelayMainFrameEvent("restart", 0, false, [&] {
        // Runs in the first pass, ahead of "stale". The pass has to stop after this callback,
        // since the list it was walking belongs to a disposed scheduler; "stale" must fire neither
        // in this pass nor under the new root.
        MakeRoot();  // disposes this root and its scheduler while its pass runs
        replaced = true;
    });
    root->AddDelayMainFrameEvent("stale", 1, true, Record("stale"));
    Step(3);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(fired.count("stale"), 0u);
    ASSERT_NE(GameCenter::Instance(), nullptr);
    EXPECT_NE(GameCenter::Instance(), root);
}

TEST_F(GameCenterTest, PumpRunsTheSchedulerBeforeTheMainThreadQueue) {
    // The queued action needs a live worker queue. Checking this first separates a lost action
    // from a wrong order.
    ASSERT_FALSE(LoomSingleton::Worker().QueuesGone());
    std::vector<std::string> order;
    root->AddDelayMainFrameEvent("delay", 0, false, [&] { order.push_back("delay"); });
    LoomSingleton::_QueueOnMainThread([&] { order.push_back("queued"); });
    Step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"delay", "queued"}));
}

TEST_F(GameCenterTest, InstalledStepsRunAtTheirPointOfEveryRootsStartUp) {
    std::vector<std::string> log;
    auto step = [&](const std::string& name) {
        // The suffix comes from the root's state when the step runs, not when it is installed, and
        // so shows whether the scheduler existed by then.
        return [&log, name](GameCenter& r) { log.push_back(name + (r.mMainThread ? " after" : " before")); };
    };
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "t.late", step("late"));
    RootSteps::Install(RootStage::WakeUp, "t.wake", step("wake"));
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "t.later", step("later"));
    // Reusing a name swaps the action but keeps its place, so "t.late" still runs before "t.later"
    // and now logs "late2".
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "t.late", step("late2"));  // replaced in place
    EXPECT_EQ(RootSteps::Names(RootStage::AfterFirstFrameEnd),
              (std::vector<std::string>{"t.late", "t.later"}));

    // The root from the setup is replaced before its first frame ends, so the log holds the steps
    // of the new root alone. The wake-up step runs inside this call, before any frame.
    MakeRoot();  // a restart: the new root runs the steps again
    EXPECT_EQ(log, (std::vector<std::string>{"wake before"}))
        << "wake-up steps run before the scheduler exists";
    Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"wake before", "late2 after", "later after"}));
    Step(2);
    EXPECT_EQ(log.size(), 3u) << "once per root";

    // The steps write to a local log by reference, so they must be gone before a later root could
    // run them.
    for (const char* name : {"t.late", "t.wake", "t.later"})
        RootSteps::Remove(name);
    EXPECT_TRUE(RootSteps::Names(RootStage::WakeUp).empty());
}

// The framework's own calls that need the root find the existing one; without
// a root they are dropped, and none of them makes a root of its own.
class RootlessCallsTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        LoomSingleton::Worker().Reset();
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }
};

TEST_F(RootlessCallsTest, NoCallMakesARootWhenNoneExists) {
    // Made before the objects are counted, so the handler does not appear as a new object in its
    // own case.
    auto* handler = Engine::GameObject::Create("Handler")->AddComponent<ExceptionHandler>();
    struct Case {
        const char* title;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"a delayed main-thread call",
         [] { EXPECT_EQ(LoomSingleton::QueueOnMainThread(2.0f, [] {}), nullptr); }},
        {"a worker's delayed result",
         [] {
             LoomSingleton::Worker().QueueOnMainThread(1.0f, "t.result", [] {});
             // No root is there to pump the worker, so the test calls Update itself to bring the
             // queued work to the main thread.
             LoomSingleton::Worker().Update();
         }},
        {"a logged exception",
         [handler] {
             handler->LoghandlerThreaded("boom", "at line 1", Engine::LogType::Exception);
             LoomSingleton::Worker().Update();
         }},
    };
    // A root left from elsewhere would take these calls and the cases would no longer test the
    // rootless path.
    ASSERT_EQ(GameCenter::Existing(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::size_t objects = Engine::World::Get().ObjectCount();
        c.call();
        // A full frame runs before the count is compared, so an object made late by the call would
        // be noticed as well.
        Step();
        EXPECT_EQ(GameCenter::Existing(), nullptr);
        EXPECT_EQ(Engine::World::Get().ObjectCount(), objects) << "no object made";
    }
}

}  // namespace
}  // namespace TesselFrameWork
