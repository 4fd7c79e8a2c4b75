/*
 * Exercises the scheduler as a whole: messages leave a shared pool, enter the global list or an
 * owner's list, fire from a pass or a dispatch, and return to the pool when they leave. Callbacks
 * record pass numbers or names, so timing and order compare as plain values. A message is
 * configured, then given its unit, then added, because SetMsgData puts it back to frames. Clock,
 * world, session counter and scheduler singleton are shared by the process, so the fixture or the
 * test using them puts them back.
 */
#include "core/scheduler/ThreadHandle.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/scheduler/EventMessage.h"
#include "core/scheduler/FrameMessage.h"
#include "core/scheduler/MainThread.h"
#include "core/scheduler/MessageHandle.h"
#include "core/scheduler/ServerMessage.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/ClockState.h"
#include "support/LogCapture.h"

namespace TesselFrameWork {
namespace {

// Drives the frame clock the way the player does: scaled delta = step × scale.
void StepClock(float seconds, float timeScale = 1) {
    auto& clock = Engine::ClockState::Get();
    clock.unscaledDeltaTime = seconds;
    clock.deltaTime = seconds * timeScale;
    clock.frameCount += 1;
}

struct Scheduled {
    std::string name;
    float delay;
    bool loop;
    bool seconds = false;
};

class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override { Engine::ClockState::Get().Reset(); }
    void TearDown() override {
        Engine::ClockState::Get().Reset();
        Engine::World::Get().Reset();
    }

    MessagePtr Add(const Scheduled& s, MessageCallback extra = nullptr) {
        MessagePtr m = pool->PutOut("FrameMessage");
        const std::string name = s.name;
        m->SetMsgData(
            name, s.delay, "", "DelayMsg",
            [this, name, extra] {
                fired[name].push_back(pass);
                if (extra)
                    extra();
            },
            !s.loop, MessageUpdateType::Update, nullptr, "", "", "", "");
        // Must follow SetMsgData, which sets the unit to frames; placed before it, a delay of 0.5
        // seconds would be counted as half a frame and fire in the first pass.
        m->isFrameOrSecond(!s.seconds);
        handle.AddGlobalEventHandle(m);
        return m;
    }

    // An untagged frame message that appends its name to `order` when it fires.
    MessagePtr Recording(std::vector<std::string>& order, const std::string& name, float delay, bool loop) {
        // Not added to a list here, so the caller chooses the global list or an owner. The
        // callback keeps a reference to order, which must outlive the message's last fire.
        MessagePtr m = pool->PutOut("FrameMessage");
        m->SetMsgData(
            name, delay, "", "", [&order, name] { order.push_back(name); }, !loop, MessageUpdateType::Update,
            nullptr, "", "", "", "");
        return m;
    }

    void Pass(float seconds = 1.0f / 60, float scale = 1) {
        ++pass;
        StepClock(seconds, scale);
        handle.Update();
    }

    std::shared_ptr<MessagePool> pool = MakeMessagePool();
    // Declared after pool because members are initialised in declaration order and this one takes
    // the pool; false leaves the relation checks between messages off.
    MessageHandle handle{false, pool};
    std::map<std::string, std::vector<int>> fired;
    int pass = 0;
};

struct PassCase {
    const char* title;
    std::vector<Scheduled> messages;
    int passes;
    std::map<std::string, std::vector<int>> expected;
};

TEST_F(SchedulerTest, PassRules) {
    // A fired one-shot ends the pass: messages behind it are neither counted down nor fired. With
    // a, b and c due at once, they take passes 1, 2 and 3; r first counts in pass 4 (2 to 1),
    // fires in 5 and again in 7. A repeating message does not end the pass, so r ahead of a and b
    // fires in 1, 2 and 3 beside them.
    const PassCase cases[] = {
        {"delay 0 alone", {{"a", 0, false}}, 3, {{"a", {1}}}},
        {"delay 1 alone", {{"a", 1, false}}, 3, {{"a", {1}}}},
        {"delay 0 and 1 together", {{"a", 0, false}, {"b", 1, false}}, 3, {{"a", {1}}, {"b", {2}}}},
        {"delay 3", {{"a", 3, false}}, 5, {{"a", {3}}}},
        {"repeating 3 frames", {{"r", 3, true}}, 10, {{"r", {3, 6, 9}}}},
        {"three due one-shots, repeating behind not counted down",
         {{"a", 0, false}, {"b", 0, false}, {"c", 0, false}, {"r", 2, true}},
         7,
         {{"a", {1}}, {"b", {2}}, {"c", {3}}, {"r", {5, 7}}}},
        {"repeating ahead keeps counting",
         {{"r", 1, true}, {"a", 0, false}, {"b", 0, false}},
         3,
         {{"r", {1, 2, 3}}, {"a", {1}}, {"b", {2}}}},
    };
    for (const PassCase& c : cases) {
        SetUp();
        fired.clear();
        pass = 0;
        for (const Scheduled& s : c.messages)
            Add(s);
        for (int i = 0; i < c.passes; ++i)
            Pass();
        EXPECT_EQ(fired, c.expected) << c.title;
        // Repeating messages are still listed after their passes; the tag given by Add removes
        // them. A leftover would shift the timing of the next row, so the check is fatal.
        handle.RemoveEvtByTag("DelayMsg");
        ASSERT_EQ(handle.GetEvtCount(), 0);
    }
}

TEST_F(SchedulerTest, SecondDelaysFollowScaledTimeAndHaltAtScaleZero) {
    Add({"half", 0.5f, false, true});
    Pass(0.125f, 0);
    Pass(0.125f, 0);
    EXPECT_TRUE(fired.empty());
    // Four steps of 0.125 make 0.5, and the two passes at scale 0 added nothing, so the delay runs
    // out in pass 6, not 4.
    for (int i = 0; i < 3; ++i)
        Pass(0.125f);
    EXPECT_TRUE(fired.empty());
    Pass(0.125f);
    EXPECT_EQ(fired["half"], (std::vector<int>{6}));

    Add({"double", 1.0f, false, true});
    Pass(0.25f, 2);
    Pass(0.25f, 2);
    EXPECT_EQ(fired["double"], (std::vector<int>{8}));
}

TEST_F(SchedulerTest, PauseFlagStopsCountDownAndResumesWhereItWas) {
    Add({"a", 3, false});
    Pass();
    // Pass 1 left 2 of the 3 frames. Passes 2 to 6 take nothing off, 7 and 8 take the rest; had
    // the pause kept counting, the message would fire right on resuming.
    handle.parse = true;
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_TRUE(fired.empty());
    handle.parse = false;
    Pass();
    EXPECT_TRUE(fired.empty());
    Pass();
    EXPECT_EQ(fired["a"], (std::vector<int>{8}));
}

TEST_F(SchedulerTest, RemoveByNameTakesEveryMessageOfTheName) {
    Add({"x", 5, false});
    Add({"x", 5, true});
    Add({"y", 5, false});
    Add({"x", 2, false});
    EXPECT_EQ(pool->GetRecyclableCount("FrameMessage"), 0);
    EXPECT_TRUE(handle.RemoveEvtByName("x"));
    EXPECT_EQ(handle.GetEvtCount(), 1);
    EXPECT_EQ(handle.GetEvtCountByName("y"), 1);
    EXPECT_EQ(pool->GetRecyclableCount("FrameMessage"), 3);
    EXPECT_FALSE(handle.RemoveEvtByName("x"));
    EXPECT_FALSE(handle.RemoveEvtByName(""));
    for (int i = 0; i < 6; ++i)
        Pass();
    EXPECT_EQ(fired.count("x"), 0u);
    EXPECT_EQ(fired["y"], (std::vector<int>{5}));
}

TEST_F(SchedulerTest, CallbackMayScheduleUnderItsOwnName) {
    int runs = 0;
    // Declared before it is assigned so that the lambda can pass itself on; the lambda captures it
    // by reference, so the variable must live until the last pass.
    std::function<void()> again;
    again = [&] {
        if (++runs < 3)
            Add({"self", 1, false}, again);
    };
    Add({"self", 1, false}, again);
    // The new message lands behind the running one-shot, whose firing ends the pass, so the runs
    // fall in passes 1, 2 and 3 instead of three in pass 1.
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_EQ(fired["self"], (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(handle.GetEvtCount(), 0);
    // The running message goes back to the pool only after its callback, so
    // two messages take turns.
    EXPECT_EQ(pool->count(), 2);
}

TEST_F(SchedulerTest, MessageAppendedByACallbackIsVisitedInTheSamePass) {
    // A repeating message does not end the pass, and the walk goes on to what is now the end of
    // the list; late counts from 1 to 0 there and fires at once.
    Add({"loop", 1, true}, [&] {
        if (pass == 1)
            Add({"late", 1, false});
    });
    Pass();
    EXPECT_EQ(fired["late"], (std::vector<int>{1}));
}

TEST_F(SchedulerTest, OneShotIsOutOfTheListDuringItsCallbackAndPooledAfter) {
    MessagePtr m;
    int countInside = -1;
    bool inUseInside = false;
    m = Add({"a", 0, false}, [&] {
        countInside = handle.GetEvtCountByName("a");
        inUseInside = m->IsUsed();
    });
    Pass();
    EXPECT_EQ(countInside, 0);
    EXPECT_TRUE(inUseInside);
    EXPECT_FALSE(m->IsUsed());
    EXPECT_EQ(pool->GetRecyclableCount("FrameMessage"), 1);
}

TEST_F(SchedulerTest, RemoveEventHandleGlobalLeavesUnlistedMessagesAlone) {
    MessagePtr unlisted = pool->PutOut("FrameMessage");
    // Only a message found in the list is returned to the pool. Pooling one that is held elsewhere
    // would let the pool hand it out a second time while in use.
    handle.RemoveEventHandle(unlisted);
    EXPECT_TRUE(unlisted->IsUsed());
    EXPECT_EQ(pool->GetRecyclableCount("FrameMessage"), 0);
    MessagePtr listed = Add({"a", 5, false});
    handle.RemoveEventHandle(listed);
    EXPECT_FALSE(listed->IsUsed());
    EXPECT_EQ(handle.GetEvtCount(), 0);
}

TEST_F(SchedulerTest, DispatchByNameFiresOnlyDueMessagesAndEventsNeverFireInPasses) {
    int eventRuns = 0;
    MessagePtr event = pool->PutOut("EventMessage");
    event->SetMsgData(
        "go", 0, "", "", [&] { ++eventRuns; }, false, MessageUpdateType::Update, nullptr, "", "", "", "");
    handle.AddGlobalEventHandle(event);
    Add({"go", 2, false});
    // Calls Update directly instead of Pass, so the pass number stays 0 and only the number of
    // entries in fired means anything.
    for (int i = 0; i < 5; ++i) {
        StepClock(0.1f);
        handle.Update();
    }
    EXPECT_EQ(eventRuns, 0);
    EXPECT_EQ(fired["go"].size(), 1u);  // the frame message fired by itself

    Add({"go", 3, false});
    EXPECT_TRUE(handle.DispatchGlobalEvent("go"));  // the event fires; the frame message is not due
    EXPECT_EQ(eventRuns, 1);
    EXPECT_EQ(fired["go"].size(), 1u);
    EXPECT_EQ(handle.GetEvtCountByName("go"), 2);  // repeating event stays
    EXPECT_FALSE(handle.DispatchGlobalEvent(""));
    EXPECT_FALSE(handle.DispatchGlobalEvent("none"));

    EXPECT_TRUE(handle.DispatchGlobalOnceEvent("go"));
    EXPECT_EQ(eventRuns, 2);
}

TEST_F(SchedulerTest, DispatchToleratesCallbacksThatRemoveMessages) {
    // A dispatched callback removes a later message of the same name: that one
    // is neither fired nor put back into the list.
    int later = 0;
    MessagePtr first = pool->PutOut("EventMessage");
    MessagePtr second = pool->PutOut("EventMessage");
    first->SetMsgData(
        "e", 0, "", "", [&] { handle.RemoveEventHandle(second); }, true, MessageUpdateType::Update, nullptr,
        "", "", "", "");
    second->SetMsgData(
        "e", 0, "", "", [&] { ++later; }, true, MessageUpdateType::Update, nullptr, "", "", "", "");
    handle.AddGlobalEventHandle(first);
    handle.AddGlobalEventHandle(second);
    EXPECT_TRUE(handle.DispatchGlobalEvent("e"));
    EXPECT_EQ(later, 0);
    EXPECT_EQ(handle.GetEvtCount(), 0);
    EXPECT_EQ(pool->GetRecyclableCount("EventMessage"), 2);
}

TEST_F(SchedulerTest, RelationsWhenSwitchedOn) {
    MessageHandle nexus(true, pool);
    // The four list arguments are immune, exclude, superposition and cover, in that order;
    // superposition is not varied here. The callback is null, since only membership in the list
    // matters.
    auto make = [&](const char* id, const char* tag, const char* immune, const char* exclude,
                    const char* cover) {
        MessagePtr m = pool->PutOut("FrameMessage");
        m->SetMsgData("n", 1, id, tag, nullptr, true, MessageUpdateType::Update, nullptr, immune, exclude, "",
                      cover);
        return m;
    };
    MessagePtr guard = make("G", "g", "A", "", "");
    nexus.AddGlobalEventHandle(guard);
    // The immune list is held by the message already there: guard names A, so a newcomer with id A
    // is turned away and pooled by AddGlobalEventHandle itself. A caller must not go on using it.
    MessagePtr refused = make("A", "x", "", "", "");
    nexus.AddGlobalEventHandle(refused);
    EXPECT_EQ(nexus.GetEvtCount(), 1);
    EXPECT_FALSE(refused->IsUsed());  // back in the pool

    nexus.AddGlobalEventHandle(make("b1", "B", "", "", ""));
    nexus.AddGlobalEventHandle(make("B", "y", "", "", ""));
    EXPECT_EQ(nexus.GetEvtCount(), 3);
    // Exclusion works the other way round, from the newcomer on those listed. B matches one by tag
    // and one by id, so 3 minus 2 plus the newcomer itself leaves 2.
    nexus.AddGlobalEventHandle(make("ex", "z", "", "B", ""));
    EXPECT_EQ(nexus.GetEvtCount(), 2);  // both B messages evicted
    EXPECT_EQ(nexus.GetEvtCountById("ex"), 1);

    MessagePtr plain = make("", "", "", "", "");
    nexus.AddGlobalEventHandle(plain);
    nexus.AddGlobalEventHandle(make("c", "c", "", "", "q,"));  // trailing comma covers the empty id
    EXPECT_TRUE(plain->IsCovered());
    for (int i = 0; i < 10; ++i)
        nexus.Update();
    EXPECT_EQ(nexus.GetEvtCountById(""), 1);  // covered: never due
}

TEST_F(SchedulerTest, OwnerListsFireAndDropEmptyOwners) {
    const MessageOwner a = Engine::GameObject::Create("a"), b = Engine::GameObject::Create("b");
    std::vector<std::string> order;
    auto make = [&](const std::string& name, float delay, bool loop) {
        return Recording(order, name, delay, loop);
    };
    handle.AddEventHandle(a, make("a1", 0, false));
    handle.AddEventHandle(a, make("a2", 0, false));
    handle.AddEventHandle(b, make("b1", 0, false));
    EXPECT_EQ(handle.GetOwnerCount(), 2);
    // Two lists are walked, and a one-shot ends only the walk of its own list. b1 was b's last
    // message, so b's list goes with it; a2 waits for the next pass.
    handle.Update();
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1"}));  // one one-shot per owner per pass
    EXPECT_EQ(handle.GetOwnerCount(), 1);
    handle.Update();
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(handle.GetOwnerCount(), 0);

    MessagePtr unlisted = pool->PutOut("FrameMessage");
    handle.RemoveEventHandle(a, unlisted);  // the owner form returns it anyway
    EXPECT_FALSE(unlisted->IsUsed());

    handle.AddEventHandle(a, make("x", 5, false));
    handle.AddEventHandle(a, make("x", 5, true));
    EXPECT_EQ(handle.GetEvtCountByName(a, "x"), 2);
    EXPECT_TRUE(handle.RemoveEvtByName(a, "x"));
    EXPECT_EQ(handle.GetOwnerCount(), 0);
    EXPECT_FALSE(handle.RemoveEvtByName(a, "x"));
    // A null owner is accepted but has no list: the query gives 0 and an added message creates no
    // owner entry.
    EXPECT_EQ(handle.GetEvtCountByName(nullptr, "x"), 0);
    handle.AddEventHandle(nullptr, make("n", 0, false));
    EXPECT_EQ(handle.GetOwnerCount(), 0);
}

// Lists emptied by their last one-shot leave with their owners in the pass;
// the owners after them are still visited in it.
TEST_F(SchedulerTest, EveryOwnersDueOneShotFiresInThePass) {
    std::vector<std::string> order;
    const char* names[] = {"a", "b", "c", "d"};
    for (const char* name : names)
        handle.AddEventHandle(MessageOwner(Engine::GameObject::Create(name)), Recording(order, name, 0, false));
    // Every visit here empties and drops one owner. A walk that stepped on after such a drop would
    // skip a neighbour and give only a and c in this pass.
    handle.Update();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(handle.GetOwnerCount(), 0);
}

TEST_F(SchedulerTest, DestroyedOwnerListIsDroppedUnfired) {
    Engine::GameObject* doomed = Engine::GameObject::Create("doomed");
    Engine::GameObject* alive = Engine::GameObject::Create("alive");
    const MessageOwner doomedRef = doomed, aliveRef = alive;
    std::vector<std::string> order;
    auto make = [&](const std::string& name, float delay, bool loop) {
        return Recording(order, name, delay, loop);
    };
    MessagePtr once = make("once", 2, false);
    MessagePtr loop = make("loop", 1, true);
    handle.AddEventHandle(doomedRef, once);
    handle.AddEventHandle(doomedRef, loop);
    handle.AddEventHandle(aliveRef, make("other", 1, true));
    handle.Update();
    EXPECT_EQ(order, (std::vector<std::string>{"loop", "other"}));

    Engine::Object::DestroyImmediate(doomed);
    EXPECT_EQ(handle.GetEvtCountByName(doomedRef, "once"), 0);  // owner operations see it as absent
    // once would be due in this pass, but its list is dropped before firing; the living owner's
    // message goes on, giving three "other" entries after three passes.
    handle.Update();
    handle.Update();
    EXPECT_EQ(order, (std::vector<std::string>{"loop", "other", "other", "other"}));
    EXPECT_EQ(handle.GetOwnerCount(), 1);
    EXPECT_FALSE(once->IsUsed());  // both went back to the pool
    EXPECT_FALSE(loop->IsUsed());
}

TEST_F(SchedulerTest, PassKindsFilterFiringButEveryPassCountsDown) {
    int fixedRuns = 0, conditionAsks = 0;
    MessagePtr fixed = pool->PutOut("FrameMessage");
    fixed->SetMsgData(
        "fixed", 2, "", "", [&] { ++fixedRuns; }, false, MessageUpdateType::FixedUpdate, nullptr, "", "", "",
        "");
    handle.AddGlobalEventHandle(fixed);
    MessagePtr late = pool->PutOut("ConditionMessage");
    late->SetMsgData(
        "late", 0, "", "", nullptr, false, MessageUpdateType::LateUpdate,
        [&] {
            ++conditionAsks;
            return false;
        },
        "", "", "", "");
    handle.AddGlobalEventHandle(late);
    handle.Update();
    // The second pass brings fixed to 0, yet an Update pass fires only its own kind. The message
    // stays due, so the first FixedUpdate fires it at once.
    handle.Update();
    EXPECT_EQ(fixedRuns, 0);      // due, but of another kind
    EXPECT_EQ(conditionAsks, 2);  // asked in passes of another kind too
    handle.FixedUpdate();
    EXPECT_EQ(fixedRuns, 1);
}

TEST_F(SchedulerTest, SessionDispatchAndRemoval) {
    ServerMessage::gServerSessionId = 255;
    int received = 0;
    MessagePtr server = pool->PutOut("ServerMessage");
    server->SetMsgData("ServerMessage", 0, "", "", nullptr, true, MessageUpdateType::Update, nullptr, "", "",
                       "", "");
    // This draws the session id, so it has to come before dispatching by id; the handler set here,
    // not the null callback in SetMsgData, receives the delivery.
    server->SetDoFunc([&](const NetPacketPtr&) { ++received; });
    handle.AddGlobalEventHandle(server);
    handle.Update();
    EXPECT_EQ(received, 0);  // an event: never fired by a pass
    EXPECT_FALSE(handle.DispatchGlobalEvent(server->GetInstanceId() + 1, nullptr));
    EXPECT_TRUE(handle.DispatchGlobalEvent(server->GetInstanceId(), nullptr));
    EXPECT_EQ(received, 1);
    EXPECT_EQ(handle.GetEvtCount(), 0);  // one-shot: left and pooled
    EXPECT_FALSE(server->IsUsed());
    EXPECT_FALSE(handle.RemoveGlobalEventBySessionId(256));

    const MessageOwner owner = Engine::GameObject::Create("socket");
    MessagePtr perOwner = pool->PutOut("ServerMessage");
    perOwner->SetMsgData("s", 0, "", "", nullptr, false, MessageUpdateType::Update, nullptr, "", "", "", "");
    // A null function still draws an id, and dispatch reports true for the match even with nothing
    // to run.
    perOwner->SetDoFunc(nullptr);
    handle.AddEventHandle(owner, perOwner);
    EXPECT_TRUE(handle.DispatchEvent(owner, perOwner->GetInstanceId(), 7, {1, 2}));
    EXPECT_TRUE(handle.RemoveEventBySessionId(owner, perOwner->GetInstanceId()));
    EXPECT_EQ(handle.GetOwnerCount(), 0);
    ServerMessage::gServerSessionId = 255;
}

TEST_F(SchedulerTest, MainThreadDisposDetachesAndPausesTheScheduler) {
    auto owner = std::make_unique<MainThread>(pool);
    MessageHandle* main = Singleton<MessageHandle>::Instance();
    ASSERT_NE(main, nullptr);
    int runs = 0;
    MessagePtr m = pool->PutOut("FrameMessage");
    m->SetMsgData(
        "x", 0, "", "", [&] { ++runs; }, true, MessageUpdateType::Update, nullptr, "", "", "", "");
    main->AddGlobalEventHandle(m);
    owner->Dispos();
    EXPECT_EQ(Singleton<MessageHandle>::Instance(), nullptr);
    EXPECT_TRUE(main->parse);
    // The message has delay 0 and would fire in this pass; the flag set by Dispos stops it.
    main->Update();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(m->IsUsed());  // still listed messages are not returned
    // A new MainThread can fill the singleton once the old one has let go; its own Dispos detaches
    // it again for later tests.
    auto next = std::make_unique<MainThread>(pool);
    EXPECT_NE(Singleton<MessageHandle>::Instance(), nullptr);
    next->Dispos();
}

TEST_F(SchedulerTest, DefaultSchedulerHasNoPoolAndEmptyPasses) {
    // No pool is given, so a one-shot that leaves the list after firing has nowhere to go back to,
    // and the pass must manage without one.
    ThreadHandle bare;
    bare.Update();
    EXPECT_EQ(bare.mPoolMessage, nullptr);
    auto m = std::make_shared<FrameMessage>(0);
    bare.AddGlobalEventHandle(m);
    bare.Update();
    EXPECT_EQ(bare.GetEvtCount(), 0);
}

}  // namespace
}  // namespace TesselFrameWork

namespace TesselFrameWork {
namespace {

// Adds event messages, which never fire in a pass, so the list changes only through removal,
// dispatch and what callbacks do, and its order can be followed step by step.
class CompactionTest : public SchedulerTest {
  protected:
    MessagePtr Event(const std::string& name, bool once, MessageCallback callback) {
        MessagePtr m = pool->PutOut("EventMessage");
        m->SetMsgData(name, 0, "", "", std::move(callback), once, MessageUpdateType::Update, nullptr, "", "",
                      "", "");
        handle.AddGlobalEventHandle(m);
        return m;
    }
    std::vector<IMessage*> Listed() const {
        std::vector<IMessage*> out;
        for (int32_t i = 0; i < handle.lisGlobalMsgs.Count(); ++i)
            out.push_back(handle.lisGlobalMsgs.Item(i).get());
        return out;
    }
};

}  // namespace

TEST_F(CompactionTest, RemovalByNameKeepsTheRestInOrderAndPoolsMatchesInListOrder) {
    MessagePtr a1 = Event("a", true, nullptr), b = Event("b", true, nullptr), a2 = Event("a", false, nullptr),
               c = Event("c", true, nullptr), a3 = Event("a", true, nullptr);
    TesselTest::LogCapture log;
    EXPECT_TRUE(handle.RemoveEvtByName("a"));
    EXPECT_EQ(Listed(), (std::vector<IMessage*>{b.get(), c.get()}));
    EXPECT_TRUE(log.Lines().empty()) << "removal by name writes no line";
    // The pool hands objects out in the order they came back, so these three calls reveal the
    // order of the removals. a2 repeats and was removed all the same.
    EXPECT_EQ(pool->PutOut("EventMessage"), a1);
    EXPECT_EQ(pool->PutOut("EventMessage"), a2);
    EXPECT_EQ(pool->PutOut("EventMessage"), a3);
    EXPECT_FALSE(handle.RemoveEvtByName("a"));
}

TEST_F(CompactionTest, DispatchPoolsEachOneShotAfterItsCallbackAndCompactsOnce) {
    std::vector<int> pooledAtCall;
    auto note = [&] { pooledAtCall.push_back(pool->GetRecyclableCount("EventMessage")); };
    Event("a", true, note);
    MessagePtr keep = Event("a", false, note);
    MessagePtr other = Event("b", true, note);
    Event("a", true, note);
    Event("a", true, note);
    TesselTest::LogCapture log;
    EXPECT_TRUE(handle.DispatchGlobalEvent("a"));
    // The first call sees no message back, the second sees the first one. The second repeats and
    // stays, so the third call also sees 1, the fourth 2, and 3 are back at the end.
    EXPECT_EQ(pooledAtCall, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(Listed(), (std::vector<IMessage*>{keep.get(), other.get()}));
    EXPECT_EQ(pool->GetRecyclableCount("EventMessage"), 3);
    // The line carries 5, the number listed when the dispatch began, although only two remain, and
    // it is written once for this dispatch rather than once per removed message.
    EXPECT_EQ(log.Count("---------------清除延时时间,剩余数量5"), 1);
}

TEST_F(CompactionTest, DispatchWhoseCallbackRaisesLeavesTheListCompacted) {
    int laterRuns = 0;
    MessagePtr r1 = Event("a", true, [] {});
    MessagePtr r2 = Event("a", true, [] { throw std::runtime_error("script error"); });
    MessagePtr r3 = Event("a", true, [&] { ++laterRuns; });
    MessagePtr y = Event("b", true, nullptr);
    // r2 counts as done although its callback threw: it leaves the list and is pooled after r1. r3
    // was not reached, so it stays listed and unfired ahead of y.
    EXPECT_THROW(handle.DispatchGlobalEvent("a"), std::runtime_error);
    EXPECT_EQ(laterRuns, 0);
    EXPECT_EQ(Listed(), (std::vector<IMessage*>{r3.get(), y.get()}));
    EXPECT_EQ(pool->PutOut("EventMessage"), r1);
    EXPECT_EQ(pool->PutOut("EventMessage"), r2);
}

TEST_F(CompactionTest, OneShotReaddedByALaterCallbackStaysListed) {
    MessagePtr first = Event("a", true, [] {});
    MessagePtr readded;
    Event("a", true, [&] {
        // The first one is back in the pool already; using it again must not lose it.
        readded = pool->PutOut("EventMessage");
        readded->SetMsgData("z", 0, "", "", nullptr, true, MessageUpdateType::Update, nullptr, "", "", "",
                            "");
        handle.AddGlobalEventHandle(readded);
    });
    EXPECT_TRUE(handle.DispatchGlobalEvent("a"));
    EXPECT_EQ(readded, first);
    // One object stands for both a finished entry and a new one. Compaction that went by pointer
    // alone would drop both and leave the list empty.
    EXPECT_EQ(Listed(), (std::vector<IMessage*>{first.get()}));
}

}  // namespace TesselFrameWork
