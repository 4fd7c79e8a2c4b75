/*
 * Exercises single scheduler messages without a scheduler around them: counting down a delay,
 * asking a condition, drawing session ids, comparing relation lists and running callbacks. A
 * message is set up through its constructor or SetMsgData, driven by FrameDeduct or DoEvent, and
 * asked through IsFit whether it is due. The clock and the session counter are shared by the whole
 * process, so the fixture resets the clock around a test, while the session test sets and restores
 * the counter itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/scheduler/ConditionMessage.h"
#include "core/scheduler/EventMessage.h"
#include "core/scheduler/FrameMessage.h"
#include "core/scheduler/MessagePool.h"
#include "core/scheduler/ServerMessage.h"
#include "platform/time/ClockState.h"

namespace TesselFrameWork {
namespace {

class MessageTest : public ::testing::Test {
  protected:
    void SetUp() override { Engine::ClockState::Get().Reset(); }
    void TearDown() override { Engine::ClockState::Get().Reset(); }
};

// The flag before the update kind means one-shot, the opposite of loop. Calling this again on the
// same message overwrites its delay and callback.
void Init(IMessage& m, float delay, bool loop, MessageCallback callback = nullptr) {
    m.SetMsgData("name", delay, "", "DelayMsg", std::move(callback), !loop, MessageUpdateType::Update,
                 nullptr, "", "", "", "");
}

TEST_F(MessageTest, FrameUnitCountsPassesSecondUnitCountsScaledTime) {
    FrameMessage frames(3);
    EXPECT_TRUE(frames.isFrameOrSecond());
    EXPECT_EQ(frames.GetMessageType(), MessageType::FrameUpdate);
    EXPECT_EQ(frames.GetRegId(), "FrameMessage");
    for (int i = 0; i < 2; ++i) {
        frames.FrameDeduct(1);
        EXPECT_FALSE(frames.IsFit());
    }
    // 3 goes to 2, 1 and then 0, and the message is due only at 0; Revert restores the configured
    // 3.
    frames.FrameDeduct(1);
    EXPECT_TRUE(frames.IsFit());
    frames.FrameDeduct(1);  // at 0: unchanged
    EXPECT_FLOAT_EQ(frames.RemainingDelay(), 0);
    frames.Revert();
    EXPECT_FLOAT_EQ(frames.RemainingDelay(), 3);

    FrameMessage seconds(1);
    seconds.isFrameOrSecond(false);
    // In seconds the scaled clock delta is taken off instead of a frame: 1 - 0.25 = 0.75. Quarters
    // are exact in binary, so no rounding blurs the result.
    Engine::ClockState::Get().deltaTime = 0.25f;
    seconds.FrameDeduct(1);
    EXPECT_FLOAT_EQ(seconds.RemainingDelay(), 0.75f);
    Engine::ClockState::Get().deltaTime = 0;  // time scale 0
    seconds.FrameDeduct(1);
    EXPECT_FLOAT_EQ(seconds.RemainingDelay(), 0.75f);
}

TEST_F(MessageTest, FractionalFrameDelayFiresAtTheThirdCountDown) {
    FrameMessage m(10);
    // SetMsgData replaces the constructor's 10. The delay runs 2.5, 1.5, 0.5 and then out, so the
    // fraction costs one more whole pass.
    m.SetMsgData("n", 2.5f, "", "", nullptr, true, MessageUpdateType::Update, nullptr, "", "", "", "");
    m.FrameDeduct(1);
    m.FrameDeduct(1);
    EXPECT_FALSE(m.IsFit());
    m.FrameDeduct(1);
    EXPECT_TRUE(m.IsFit());
}

TEST_F(MessageTest, ConditionIsAskedOnlyWhileUncovered) {
    int calls = 0;
    // True at the third ask only, so the counter also proves that IsFit asks once per call and
    // that a covered message returns before asking.
    ConditionMessage m("id", "tag", nullptr, true, MessageUpdateType::Update, [&] { return ++calls == 3; });
    EXPECT_FALSE(m.IsFit());
    EXPECT_FALSE(m.IsFit());
    EXPECT_TRUE(m.IsFit());
    m.SetCovered(true);
    EXPECT_FALSE(m.IsFit());
    EXPECT_EQ(calls, 3);
    ConditionMessage none;
    EXPECT_TRUE(none.IsFit());
}

TEST_F(MessageTest, EventAndServerMessagesAreAlwaysFitAndOfKindEvent) {
    EventMessage event("evt");
    ServerMessage server("srv");
    EXPECT_TRUE(event.IsFit());
    EXPECT_TRUE(server.IsFit());
    EXPECT_EQ(event.GetMessageType(), MessageType::Event);
    EXPECT_EQ(server.GetMessageType(), MessageType::Event);
    EXPECT_EQ(event.GetEventName(), "evt");
    server.SetCovered(true);
    EXPECT_FALSE(server.IsFit());
}

TEST_F(MessageTest, SessionIdsCountFromTheClassWideCounter) {
    // SetDoFunc draws the id by raising the counter first and taking the new value: 255 gives 256,
    // then 257. Construction draws none, so a still reads 0 here, and the frame and event messages
    // read -1.
    ServerMessage::gServerSessionId = 255;
    ServerMessage a("a"), b("b");
    EXPECT_EQ(a.GetInstanceId(), 0);
    a.SetDoFunc([](const NetPacketPtr&) {});
    b.SetDoFunc([](const NetPacketPtr&) {});
    EXPECT_EQ(a.GetInstanceId(), 256);
    EXPECT_EQ(b.GetInstanceId(), 257);
    EXPECT_EQ(FrameMessage(1).GetInstanceId(), -1);
    EXPECT_EQ(EventMessage("e").GetInstanceId(), -1);

    ServerMessage::gServerSessionId = INT32_MAX;  // wraps instead of overflowing
    a.SetDoFunc(nullptr);
    EXPECT_EQ(a.GetInstanceId(), INT32_MIN);
    ServerMessage::gServerSessionId = 255;
}

TEST_F(MessageTest, SetMsgDataSetsRelationsFlagOnlyForNonEmptyLists) {
    FrameMessage m(1);
    Init(m, 1, false);
    EXPECT_FALSE(m.IsExsitNexus());
    m.SetMsgData("n", 1, "", "", nullptr, true, MessageUpdateType::Update, nullptr, "X", "", "", "");
    EXPECT_TRUE(m.IsExsitNexus());
    Init(m, 1, false);
    EXPECT_TRUE(m.IsExsitNexus());  // never set back
}

// A reused message must not keep the covered mark or the seconds unit of its
// previous use: a 1200-frame time-out must not become 1200 seconds.
TEST_F(MessageTest, SetMsgDataStartsUncoveredInFrames) {
    auto pool = MakeMessagePool();
    auto first = pool->PutOut("FrameMessage");
    Init(*first, 5, false);
    first->isFrameOrSecond(false);
    first->SetCovered(true);
    pool->PutIn(first);

    auto reused = pool->PutOut("FrameMessage");
    ASSERT_EQ(reused, first);
    Init(*reused, 1200, false);
    EXPECT_TRUE(reused->isFrameOrSecond());
    EXPECT_FALSE(reused->IsCovered());
    Engine::ClockState::Get().deltaTime = 10;  // would finish a seconds delay in 120 passes
    for (int i = 0; i < 1199; ++i)
        reused->FrameDeduct(1);
    EXPECT_FALSE(reused->IsFit());
    reused->FrameDeduct(1);
    EXPECT_TRUE(reused->IsFit());
}

struct ImmuneCase {
    const char* immuneList;
    const char* newcomerId;
    const char* newcomerTag;
    bool refused;
};

TEST_F(MessageTest, ImmuneListNamesByIdOrTagWithEmptyPiecesCounting) {
    // A row gives the list held by the listed message, then the newcomer's id and tag. "A,,C"
    // still matches C, so a gap between commas does not end the splitting; "a" does not match "A",
    // so case counts.
    const ImmuneCase cases[] = {
        {"A,B", "x", "B", true}, {"A,B", "B", "x", true}, {"A,,C", "x", "B", false}, {"A,,C", "C", "x", true},
        {"A,,C", "", "x", true}, {"A", "a", "x", false},  {"", "", "", false},
    };
    for (const ImmuneCase& c : cases) {
        FrameMessage listed(1, "L", "LT", nullptr, true, MessageUpdateType::Update, c.immuneList, "", "", "");
        FrameMessage newcomer(1, c.newcomerId, c.newcomerTag, nullptr);
        // The call goes to the newcomer, but the list read is that of the argument; swapping the
        // two would test the wrong direction.
        EXPECT_EQ(newcomer.IsImmuneNexus(&listed), c.refused) << c.immuneList << " / " << c.newcomerId;
    }
    FrameMessage absentIds(1, std::nullopt, std::nullopt, nullptr);
    FrameMessage listed(1, "L", "LT", nullptr, true, MessageUpdateType::Update, ",", "", "", "");
    EXPECT_FALSE(absentIds.IsImmuneNexus(&listed));  // an absent id or tag equals no piece
    EXPECT_FALSE(absentIds.IsImmuneNexus(nullptr));
}

TEST_F(MessageTest, CoverAndSuperpositionReportBothDirections) {
    // The two messages name each other in their last two lists, superposition and cover, so one
    // call must report twice, the receiver first. No exclusion list is filled, which the final
    // check depends on.
    FrameMessage a(1, "A", "ta", nullptr, true, MessageUpdateType::Update, "", "", "B", "B");
    FrameMessage b(1, "B", "tb", nullptr, true, MessageUpdateType::Update, "", "", "A", "A");
    std::vector<IMessage*> reported;
    a.IsCoverNexs(&b, [&](IMessage* m) { reported.push_back(m); });
    EXPECT_EQ(reported, (std::vector<IMessage*>{&a, &b}));
    reported.clear();
    a.IsSuperpositionNexus(&b, [&](IMessage* m) { reported.push_back(m); });
    EXPECT_EQ(reported, (std::vector<IMessage*>{&a, &b}));
    EXPECT_TRUE(a.IsExcludeNexus(&b) == false);
}

TEST_F(MessageTest, HideAndShowRespectTheInUseMark) {
    int fired = 0;
    // A message built directly starts not in use. Show and Hide return true only when they change
    // that mark, and Hide drops the callback only when it does.
    FrameMessage m(1, "", "", [&] { ++fired; });
    EXPECT_FALSE(m.Hide());  // not in use: keeps its callback
    m.DoEvent();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(m.Show());
    EXPECT_FALSE(m.Show());
    EXPECT_TRUE(m.Hide());
    m.DoEvent();  // callback dropped
    EXPECT_EQ(fired, 1);
}

// A callback may drop or replace its own message's callback while it runs; it
// keeps running on its own captures, and only an untouched callback stays for
// the next fire. A fire from inside the callback runs it again.
TEST_F(MessageTest, CallbackMayDropReplaceOrRefireItsOwnMessage) {
    enum class Act { Nothing, Hide, Replace, Refire };
    struct Case {
        Act act;
        std::vector<std::string> afterTwoFires;
    };
    const Case cases[] = {
        {Act::Nothing, {"first", "first"}},
        {Act::Hide, {"first"}},
        {Act::Replace, {"first", "second"}},
        {Act::Refire, {"first", "first", "first", "first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.act));
        std::vector<std::string> log;
        FrameMessage m(1);
        m.Show();
        auto label = std::make_shared<std::string>("first");
        int depth = 0;
        Init(m, 1, true, [&, label] {
            log.push_back(*label);  // the captures must still be alive here
            switch (c.act) {
                case Act::Hide:
                    m.Hide();
                    break;
                case Act::Replace:
                    Init(m, 1, true, [&] { log.push_back("second"); });
                    break;
                case Act::Refire:
                    // The nested run finds depth at 1 and fires no further. Clearing it afterwards
                    // lets the second outer fire nest again: two fires of two runs give the four
                    // entries.
                    if (depth++ == 0)
                        m.DoEvent();
                    depth = 0;
                    break;
                case Act::Nothing:
                    break;
            }
            EXPECT_EQ(*label, "first");
        });
        // From here the callback holds the only reference to the string. If DoEvent ran the stored
        // function in place, Hide or Replace would destroy that string while the callback still
        // reads it.
        label.reset();
        m.DoEvent();
        m.DoEvent();
        EXPECT_EQ(log, c.afterTwoFires);
    }
}

}  // namespace
}  // namespace TesselFrameWork
