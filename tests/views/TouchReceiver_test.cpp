// Touch gestures through UITouchTool's callbacks, pointers injected through
// the event system onto a packed view's button carrying the receiver.
#include <gtest/gtest.h>

#include <set>

#include "ViewsFixture.h"
#include "platform/device/DeviceFacts.h"
#include "platform/ui/RectTransform.h"
#include "views/TouchReceiver.h"

namespace {

using namespace TesselFrameWork;

// Drives one- and two-finger gestures through a receiver and tool pair and compares what the
// tool's callbacks report, down to scale factors and coordinates. SetUp puts both components on
// the packed view's button and points the four callbacks at two logs; the gesture tests then
// inject pointer events, step a frame and read the logs. Clicks, rotations and moves share one
// text log, so their order and absence are checked together, while pinch amounts stay floats. The
// last test leaves gestures aside and works the shared record pool directly.
class TouchTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        ViewsFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        // The pool is static and outlives a test, so it is emptied here and again in TearDown;
        // exact PoolCount() checks rely on starting from zero.
        TouchReceiver::TouchInfo::ClearPool();
        ViewMono* shown = ShowLeftView();
        ASSERT_NE(shown, nullptr);
        Engine::Transform* found = shown->transform()->Find("Panel/Button");
        ASSERT_NE(found, nullptr);
        Engine::GameObject* pad = found->gameObject();
        // A large pad: both fingers of a gesture stay on it.
        dynamic_cast<Engine::RectTransform*>(pad->transform())->SetSizeDelta({500, 1800});
        receiver = pad->AddComponent<TouchReceiver>();
        tool = pad->AddComponent<UITouchTool>();
        tool->clickAction = [this](float x, float y) { log.push_back("click " + Pair(x, y)); };
        tool->rotateAction = [this](float x, float y) { log.push_back("rotate " + Pair(x, y)); };
        tool->moveAction = [this](float x, float y) { log.push_back("move " + Pair(x, y)); };
        tool->scaleAction = [this](float d) { scales.push_back(d); };
        // The tool picks up the receiver when it starts, so a frame must pass before the first
        // pointer is injected.
        Step();
        ASSERT_EQ(receiver->Processer(), tool) << "the tool takes its object's receiver when it starts";
    }
    void TearDown() override {
        TouchReceiver::TouchInfo::ClearPool();
        ViewsFixture::TearDown();
    }
    static std::string Pair(float x, float y) {
        // %g drops trailing zeros, so 1.25 and 0 print as "1.25 0"; the expected strings depend on
        // this form.
        char text[64];
        std::snprintf(text, sizeof text, "%g %g", static_cast<double>(x), static_cast<double>(y));
        return text;
    }
    Engine::EventSystems::EventSystem& Events() { return *Engine::EventSystems::EventSystem::current(); }

    TouchReceiver* receiver = nullptr;
    UITouchTool* tool = nullptr;
    std::vector<std::string> log;
    std::vector<float> scales;
};

TEST_F(TouchTest, OneFingerClicksWithinTheCancelDistanceAndRotatesBeyondIt) {
    Events().PointerDown(0, {270, 960});
    Events().PointerMove(0, {294, 960});
    Events().PointerUp(0, {294, 960});
    Step();
    EXPECT_EQ(log, std::vector<std::string>{"click 294 960"}) << "moved 24 px";

    log.clear();
    Events().PointerDown(0, {270, 960});
    Events().PointerMove(0, {290, 960});  // 20 px: still a click candidate
    // The earlier 20 px are swallowed, not added later: this event reports just its own 5 px, 5 x
    // 0.25 = 1.25, and the next one 4 x 0.25 = 1 on both axes.
    Events().PointerMove(0, {295, 960});  // 25 px from the press
    Events().PointerMove(0, {299, 964});
    Events().PointerUp(0, {299, 964});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"rotate 1.25 0", "rotate 1 1"}))
        << "no click; 0.25 x the delta once the touch is no click";
}

TEST_F(TouchTest, TwoFingersPinchMoveAndLift) {
    Events().PointerDown(0, {200, 900});
    Events().PointerDown(1, {340, 900});
    // The finger distance goes 140, 160, 180, 200: the step to 160 sets the baseline, and the next
    // two add 20 px each.
    Events().PointerMove(0, {180, 900});  // the first two-finger event only records the distance
    Events().PointerMove(0, {160, 900});  // against a still finger (zero delta): a pinch
    Events().PointerMove(1, {360, 900});
    Step();
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_FLOAT_EQ(scales[0], 0.1f * 20) << "spreading: positive from the second drag event";
    EXPECT_FLOAT_EQ(scales[1], 0.1f * 20);
    EXPECT_TRUE(log.empty());
    Events().PointerMove(0, {200, 900});  // the other's last delta still points the same way: together
    // The joint step before this still renewed the stored distance, 360 - 200 = 160. This event
    // makes it 120, so the pinch is 0.1 x -40 = -4; measured from the older 200 it would be -8.
    Events().PointerMove(1, {320, 900});
    Step();
    ASSERT_EQ(scales.size(), 3u);
    EXPECT_FLOAT_EQ(scales[2], -4) << "pinching in";

    scales.clear();
    log.clear();
    Events().PointerMove(1, {320, 1000});  // at right angles to the other's last delta: a pinch
    // 0.05 x 260 = 13 and 0.05 x 1000 = 50: the report follows where the midpoint is, not how far
    // it went.
    Events().PointerMove(0, {200, 1000});  // both deltas up: together
    Step();
    EXPECT_EQ(log, std::vector<std::string>{"move 13 50"}) << "5 % of the midpoint (260, 1000) itself";
    EXPECT_EQ(scales.size(), 1u);

    log.clear();
    Events().PointerUp(0, {200, 1000});
    Events().PointerUp(1, {320, 1000});
    Step();
    EXPECT_TRUE(log.empty()) << "a touch whose second finger moved is no click";
    EXPECT_EQ(receiver->TrackedCount(), 0);
}

// Two fingers that stay put count as one click, placed where the first one lifts; the second lift
// must add nothing, and neither touch may stay tracked.
TEST_F(TouchTest, LiftingOneOfTwoStillFingersClicksOnce) {
    Events().PointerDown(0, {200, 900});
    Events().PointerDown(1, {340, 900});
    Events().PointerUp(0, {200, 900});
    Events().PointerUp(1, {340, 900});
    Step();
    EXPECT_EQ(log, std::vector<std::string>{"click 200 900"});
    EXPECT_EQ(receiver->TrackedCount(), 0);
}

TEST_F(TouchTest, ThePoolHoldsAtMostTenRecordsAndNoneTwice) {
    using TouchInfo = TouchReceiver::TouchInfo;
    std::vector<TouchInfo*> taken;
    // From an empty pool, twelve records are out at once, two more than it keeps, so returning
    // them runs into the limit.
    for (int i = 0; i < 12; ++i)
        taken.push_back(TouchInfo::Get());
    for (TouchInfo* record : taken)
        TouchInfo::Recycle(record);
    EXPECT_EQ(TouchInfo::PoolCount(), 10);
    TouchInfo::Recycle(taken[0]);
    EXPECT_EQ(TouchInfo::PoolCount(), 10) << "a pooled record is not pooled again";
    // A set exposes a record handed out twice: ten calls would then leave fewer than ten entries.
    std::set<TouchInfo*> distinct;
    for (int i = 0; i < 10; ++i)
        distinct.insert(TouchInfo::Get());
    EXPECT_EQ(distinct.size(), 10u);
    EXPECT_EQ(TouchInfo::PoolCount(), 0);
    for (TouchInfo* record : distinct)
        TouchInfo::Recycle(record);

    TouchInfo* one = TouchInfo::Get();
    one->pointerId = 3;
    one->position = {1, 2};
    EXPECT_EQ(one->ToString(), "pid:3 pos:(1.00, 2.00) delta:(0.00, 0.00)");
    // The pool holds nine here, so it has room to keep this record, and reading it after the
    // return shows the reset id and the raised flag.
    TouchInfo::Recycle(one);
    EXPECT_EQ(one->pointerId, 0);
    EXPECT_TRUE(one->cache);
}

}  // namespace
