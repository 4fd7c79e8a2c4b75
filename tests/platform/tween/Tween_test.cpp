/*
 * Drives tweens through simulated frames and checks written values, callbacks and the library's
 * global counts. Most tests start a tween, advance time with Step and compare; the expected values
 * put one frame at 0.1 s. FloatTween ties a tween to the fixture's value and completion counter,
 * so tests that run several cases reset both before each one. Finished tweens are killed
 * automatically unless autoKill is cleared, and several tests depend on that difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"
#include "support/LogCapture.h"
#include "support/PlayerFixture.h"

namespace {

using namespace Engine;
using namespace Engine::Tweening;

class TweenTest : public TesselTest::PlayerFixture {
  protected:
    float value = 0;
    int completions = 0;

    // The tween starts from whatever value holds, so set value before calling this. The callbacks
    // capture the fixture, and completions adds up over all tweens made here until a test resets
    // it.
    std::shared_ptr<Tweener<float>> FloatTween(float end, float duration) {
        auto t =
            Tweens::To<float>([this] { return value; }, [this](const float& v) { value = v; }, end, duration);
        t->onComplete = [this] { ++completions; };
        return t;
    }
    // Frames until `done` holds, at most `limit`; -1 when it never did.
    template <class F>
    int FramesUntil(F done, int limit = 100) {
        // Counting starts at 1 and the check follows the step, so the result is the number of
        // frames that have run when the condition first holds.
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (done())
                return i;
        }
        return -1;
    }
};

TEST_F(TweenTest, ALinearTweenEndsExactlyAtItsEndWithOneCompletion) {
    auto t = FloatTween(5, 1);
    t->SetEase(Ease::Linear);
    // Five frames are half of the one second, so a linear tween to 5 stands at 2.5.
    Step(5);
    EXPECT_NEAR(value, 2.5f, 1e-4f);
    EXPECT_TRUE(t->IsPlaying());
    Step(10);
    // Exact equality is intended: the last write must be the end value itself, not an interpolated
    // neighbour.
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t->IsActive());  // auto-killed
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);

    // An end that start + (end - start) misses by a rounding step is still met.
    value = 1;
    FloatTween(0.2f, 0.5f);
    Step(10);
    EXPECT_EQ(value, 0.2f);
}

TEST_F(TweenTest, LoopsAndTimeScale) {
    struct Case {
        int loops;
        LoopType type;
        float end;
    };
    // Yoyo goes up and back to 0, Incremental adds 1 per loop and reaches 3, and Restart ends its
    // second pass at 1.
    for (const Case& c :
         {Case{2, LoopType::Yoyo, 0}, Case{3, LoopType::Incremental, 3}, Case{2, LoopType::Restart, 1}}) {
        value = 0;
        completions = 0;
        auto t = FloatTween(1, 1);
        t->SetLoops(c.loops, c.type);
        // At 1.5 s each case is in its second loop; the next 20 frames take it to 3.5 s, past the
        // longest one.
        Step(15);
        EXPECT_EQ(completions, 0) << "completes only after the last loop";
        Step(20);
        EXPECT_EQ(value, c.end) << static_cast<int>(c.type);
        EXPECT_EQ(completions, 1);
    }
    // Time scale 2 halves the time.
    value = 0;
    completions = 0;
    auto fast = FloatTween(1, 1);
    fast->timeScale = 2;
    const int frames = FramesUntil([&] { return completions == 1; });
    // One second at double speed is 0.5 s or five frames. A sixth is allowed because summed float
    // steps may fall just short of the end.
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 6);
}

TEST_F(TweenTest, KillAndCompleteRunTheCompletionAsAsked) {
    struct Case {
        const char* name;
        void (*act)(Tween&);
        int callbacks;
        bool alive;
    };
    const Case cases[] = {
        {"Kill()", [](Tween& t) { t.Kill(); }, 0, false},
        {"Kill(true)", [](Tween& t) { t.Kill(true); }, 1, false},
        {"Complete()", [](Tween& t) { t.Complete(); }, 1, false},
        {"Complete twice",
         [](Tween& t) {
             // With autoKill off the tween outlives its first completion, so the second Complete
             // reaches a live, finished tween and must not fire the callback again.
             t.autoKill = false;
             t.Complete();
             t.Complete();
         },
         1, true},
    };
    for (const Case& c : cases) {
        value = 0;
        completions = 0;
        auto t = FloatTween(2, 1);
        Step(2);
        c.act(*t);
        // Two more seconds would let a tween that was not really stopped run to its end and raise
        // the count.
        Step(20);
        EXPECT_EQ(completions, c.callbacks) << c.name;
        EXPECT_EQ(t->IsActive(), c.alive) << c.name;
        if (c.callbacks) {
            EXPECT_EQ(value, 2.0f) << c.name;
        }
        // A killed tween ignores every control.
        t->Kill();
        // Neither call may revive the tween; otherwise the following two seconds would complete it
        // once more.
        t->Restart();
        t->Play();
        Step(20);
        EXPECT_EQ(completions, c.callbacks) << c.name;
    }
}

TEST_F(TweenTest, ChangeValuesRewindsKeepsPlayingStateAndRefusesOtherKinds) {
    auto t = FloatTween(10, 1);
    t->SetEase(Ease::Linear);
    Step(5);
    t->Pause();
    // The values are replaced while the tween is paused at half time, which separates the rewind
    // from the playing state: the new start is written at once, but nothing moves until Play.
    t->ChangeValues(2.0f, 4.0f, 0);
    EXPECT_EQ(value, 2.0f) << "back at the new start";
    EXPECT_EQ(t->Duration(), 1.0f) << "a duration of 0 keeps it";
    Step(3);
    EXPECT_EQ(value, 2.0f) << "still paused";
    t->Play();
    Step(15);
    EXPECT_EQ(value, 4.0f);

    TesselTest::LogCapture log;
    auto other = FloatTween(1, 1);
    // A float tween refuses Vector3 values as a whole: it returns false, logs once and also
    // ignores the new duration of 3.
    EXPECT_FALSE(other->ChangeValues(TweenValue(Vector3{1, 2, 3}), TweenValue(Vector3{}), 3));
    EXPECT_EQ(log.Count("nothing changed"), 1);
    EXPECT_EQ(other->Duration(), 1.0f);
    EXPECT_TRUE(other->ChangeValues(TweenValue(7.0f), TweenValue(8.0f), 2));
    EXPECT_EQ(other->Duration(), 2.0f);
}

TEST_F(TweenTest, WithoutAutoKillACompletedTweenStaysFindableAndReplays) {
    GameObject* go = GameObject::Create("target");
    auto t = FloatTween(1, 0.5f);
    t->SetTarget(go);
    t->autoKill = false;
    // This one lasts 5 s and is still playing after ten frames, so the search below finds one
    // finished and one running tween.
    auto second = FloatTween(3, 5);
    second->SetTarget(go);
    Step(10);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FALSE(t->IsPlaying());
    auto found = Tweens::TweensByTarget(go);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], t) << "creation order";
    // The flag limits the result to playing tweens, which leaves out the completed one.
    EXPECT_EQ(Tweens::TweensByTarget(go, true).size(), 1u);
    t->Play();
    Step();
    EXPECT_EQ(completions, 1) << "a complete tween does not play again by itself";
    // New values clear the completed state, so the Play that follows runs a second pass and
    // completes again within five frames.
    t->ChangeValues(5.0f, 6.0f, 0.3f);
    EXPECT_FALSE(t->IsComplete());
    t->Play();
    Step(5);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, ADestroyedTargetKillsItsTweenWithoutWriting) {
    GameObject* go = GameObject::Create("target");
    int writes = 0;
    auto t = Tweens::To<float>([] { return 0.0f; }, [&](const float&) { ++writes; }, 1, 1);
    t->SetTarget(go);
    t->onComplete = [&] { ++completions; };
    Step(2);
    // The count is taken just before the destruction, so a single write after it, even a final
    // one, fails the test.
    const int before = writes;
    Object::DestroyImmediate(go);
    Step(20);
    EXPECT_EQ(writes, before);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, ASequenceRunsItsPartsInOrderAndKillsThemWithIt) {
    std::vector<std::string> order;
    float a = 0, b = 0, c = 0;
    auto make = [&](float& v, const char* name, float duration) {
        auto t = Tweens::To<float>([&v] { return v; }, [&v](const float& x) { v = x; }, 1, duration);
        t->onComplete = [&order, name] { order.push_back(name); };
        return t;
    };
    auto seq = Tweens::CreateSequence();
    // A runs from 0 to 1 s and B is joined to its start, ending at 0.5 s. The interval lasts until
    // 1.5 s and C until 2.5 s, which is also where the appended callback sits.
    seq->Append(make(a, "A", 1)).Join(make(b, "B", 0.5f)).AppendInterval(0.5f).Append(make(c, "C", 1));
    seq->AppendCallback([&] { order.push_back("call"); });
    seq->onComplete = [&] { order.push_back("sequence"); };
    EXPECT_FLOAT_EQ(seq->Duration(), 2.5f);
    Step(14);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(c, 0.0f) << "C waits for the interval";
    Step(10);
    EXPECT_TRUE(seq->IsActive()) << "2.4 s: still running";
    EXPECT_LT(c, 1.0f);
    Step(2);
    EXPECT_EQ(order.back(), "sequence") << "2.6 s: done";
    Step(8);
    // B comes before A because it ends earlier, although it was added later. The sequence's own
    // completion follows its last callback.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "C", "call", "sequence"}));
    EXPECT_EQ(c, 1.0f);

    // Killing a sequence kills its parts.
    auto child = make(a, "D", 1);
    auto other = Tweens::CreateSequence();
    other->Append(child);
    Step(2);
    Tweens::KillAll();
    EXPECT_FALSE(child->IsActive());
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST_F(TweenTest, PunchesAndShakesEndWhereTheyBegan) {
    const Vector3 origin{3, 4, 5};
    Vector3 pos = origin;
    auto get = [&] { return pos; };
    auto set = [&](const Vector3& v) { pos = v; };
    auto punch = Tweens::Punch(get, set, Vector3{10, 0, 0}, 1, 10, 1);
    bool moved = false;
    // A punch that never wrote anything would also end at the origin, so movement along the way is
    // recorded.
    punch->onUpdate = [&] { moved |= !(pos == origin); };
    Step(15);
    EXPECT_TRUE(moved);
    EXPECT_EQ(pos, origin);

    for (bool fade : {true, false}) {
        // The seed is set before the shake is created, as it is for the repeat below; both runs
        // start from the same origin, so the recorded positions must match exactly.
        Tweens::SetRandomSeed(42);
        const Vector3 strength{100, 50, 0};
        auto shake = Tweens::Shake(get, set, 1, strength, 10, 90, fade);
        std::vector<Vector3> seen;
        shake->onUpdate = [&] {
            seen.push_back(pos);
            EXPECT_LE(std::fabs(pos.x - origin.x), strength.x + 1e-3f);
            EXPECT_LE(std::fabs(pos.y - origin.y), strength.y + 1e-3f);
            // Strength is 0 on z, so that axis must stay exactly unchanged and not merely close.
            EXPECT_EQ(pos.z, origin.z);
        };
        Step(15);
        EXPECT_EQ(pos, origin);
        // The same seed gives the same shake.
        Tweens::SetRandomSeed(42);
        auto again = Tweens::Shake(get, set, 1, strength, 10, 90, fade);
        std::vector<Vector3> repeat;
        again->onUpdate = [&] { repeat.push_back(pos); };
        Step(15);
        EXPECT_EQ(seen, repeat);
    }
}

TEST_F(TweenTest, APathPassesEveryWaypoint) {
    Vector3 pos{0, 0, 0};
    const std::vector<Vector3> waypoints{{10, 0, 0}, {10, 10, 0}, {0, 10, 5}};
    auto path = Tweens::Path([&] { return pos; }, [&](const Vector3& v) { pos = v; }, waypoints, 1);
    path->SetEase(Ease::Linear);
    // While paused the path moves by Goto alone, so the test chooses the sampled times itself.
    path->Pause();
    path->Goto(0);
    // The start and three waypoints make three segments: 3 * 10 + 1 = 31.
    EXPECT_EQ(path->Samples().size(), 31u) << "10 samples a segment and the end";
    std::vector<float> nearest(waypoints.size(), 1e9f);
    // The straight distances add up to about 31 units, so neighbouring samples lie roughly 0.03
    // apart. That is fine enough for the limit of 0.05 to show a missed waypoint.
    for (int i = 0; i <= 1000; ++i) {
        path->Goto(i / 1000.0f);
        for (size_t w = 0; w < waypoints.size(); ++w)
            nearest[w] = std::min(nearest[w], Vector3::Distance(pos, waypoints[w]));
    }
    for (float d : nearest)
        EXPECT_LT(d, 0.05f);
    EXPECT_EQ(pos, waypoints.back());
}

TEST_F(TweenTest, AnAlphaFadeKeepsTheColourChannels) {
    Color colour{0.2f, 0.4f, 0.6f, 1};
    auto fade = Tweens::ToAlpha([&] { return colour; }, [&](const Color& c) { colour = c; }, 0, 1);
    fade->SetEase(Ease::Linear);
    Step(5);
    EXPECT_NEAR(colour.a, 0.5f, 1e-4f);
    // Exact comparison: the fade must hand back the other channels as read, without interpolating
    // them.
    EXPECT_EQ(colour.r, 0.2f);
    EXPECT_EQ(colour.g, 0.4f);
    EXPECT_EQ(colour.b, 0.6f);
}

TEST_F(TweenTest, TextRevealKeepsTagsWholeAndScramblesTheRest) {
    // Tags do not count: "Hello you" has nine visible characters, half of which rounds down to
    // four, and the open tag is closed after them.
    EXPECT_EQ(RevealText("", "<b>Hello</b> you", 0.5f, true, ScrambleMode::None, ""), "<b>Hell</b>");
    // Without rich text the tags are ordinary characters, so half of twelve is the first six.
    EXPECT_EQ(RevealText("", "<b>Hello</b>", 0.5f, false, ScrambleMode::None, ""), "<b>Hel");
    // One of three characters is revealed and the old text continues from the second position.
    EXPECT_EQ(RevealText("abcdef", "XYZ", 1.0f / 3, true, ScrambleMode::None, ""), "Xbcdef");
    // Progress counts characters and not bytes; each of these takes three bytes in UTF-8 and must
    // not be split.
    EXPECT_EQ(RevealText("", "日本語", 2.0f / 3, true, ScrambleMode::None, ""), "日本");
    Tweens::SetRandomSeed(7);
    const std::string scrambled = RevealText("", "ABCD", 0.5f, true, ScrambleMode::Numerals, "");
    ASSERT_EQ(scrambled.size(), 4u);
    // The revealed half is final, while the rest is filled with random digits up to the full
    // length.
    EXPECT_EQ(scrambled.substr(0, 2), "AB");
    EXPECT_TRUE(isdigit(scrambled[2]) && isdigit(scrambled[3]));
    Tweens::SetRandomSeed(7);
    EXPECT_EQ(RevealText("", "ABCD", 0.5f, true, ScrambleMode::Numerals, ""), scrambled);

    std::string text = "old";
    auto reveal = Tweens::Text([&] { return text; }, [&](const std::string& s) { text = s; }, "new text", 1);
    Step(15);
    EXPECT_EQ(text, "new text");
}

TEST_F(TweenTest, GlobalSetUpKillsAndCompletes) {
    Tweens::Init(false, true, 3, 2);
    EXPECT_EQ(Tweens::TweensCapacity(), 3);
    TesselTest::LogCapture log;
    for (int i = 0; i < 4; ++i)
        FloatTween(1, 1);
    // The capacity is 3, so the fourth tween raises it, with one message.
    EXPECT_EQ(log.Count("capacity raised"), 1);
    Tweens::CompleteAll();
    EXPECT_EQ(completions, 4);
    FloatTween(1, 1);
    FloatTween(1, 1);
    Tweens::KillAll(true);
    EXPECT_EQ(completions, 6);
    FloatTween(1, 1);
    // Clearing drops the running tween without completing it, which is why the count stays at 6.
    Tweens::Clear(true);
    EXPECT_FALSE(Tweens::IsInitialized());
    EXPECT_EQ(completions, 6);
    FloatTween(1, 1);
    EXPECT_TRUE(Tweens::IsInitialized()) << "the next tween sets the library up again";
}

}  // namespace
