// Faults a script can reach through the tween library: huge shakes, failing
// setters, Yoyo turns between frames, endless loops left running, capacities.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/tween/Tween.h"
#include "support/LogCapture.h"
#include "support/PlayerFixture.h"

namespace {

using namespace Engine;
using namespace Engine::Tweening;

class TweenFaultTest : public TesselTest::PlayerFixture {};

// Checks that extreme vibrato and duration values still give finite positions within the strength,
// and that completing restores the start exactly.
TEST_F(TweenFaultTest, AShakeOfAnySizeKeepsBoundedPointsAndEndsAtItsStart) {
    struct Case {
        int vibrato;
        float duration;
    };
    // The first two cases ask for about two billion shakes through either factor, and the third
    // has a product far beyond an int. NaN and a negative vibrato cover input that has no
    // meaningful count.
    const Case cases[] = {{2000000000, 1}, {10, 2e8f}, {INT_MAX, 1e30f}, {10, NAN}, {-5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vibrato << " x " << c.duration);
        const Vector3 origin{1, 2, 3};
        Vector3 pos = origin;
        auto shake = Tweens::Shake([&] { return pos; }, [&](const Vector3& v) { pos = v; }, c.duration,
                                   Vector3{5, 5, 5}, c.vibrato, 90, true, true);
        Tweens::Step(0.1f);
        EXPECT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z));
        EXPECT_LE(std::fabs(pos.x - origin.x), 5.001f);
        // Completing early must write the exact origin, not a nearby point. It also ends the shake
        // before pos, which its callbacks hold by reference, goes out of scope.
        shake->Complete();
        EXPECT_EQ(pos, origin);
    }
}

TEST_F(TweenFaultTest, ATweenWhoseStepThrowsIsKilledAndTheFrameGoesOn) {
    TesselTest::LogCapture log;
    float other = 0;
    // This tween is created before the healthy one, whose progress to 0.5 then shows that the
    // exception did not cut the frame short.
    auto failing = Tweens::To<float>([] { return 0.0f; },
                                     [](const float&) { throw std::runtime_error("setter broke"); }, 1, 1);
    bool completed = false;
    failing->onComplete = [&] { completed = true; };
    auto fine = Tweens::To<float>([&] { return other; }, [&](const float& v) { other = v; }, 1, 1);
    fine->SetEase(Ease::Linear);
    EXPECT_NO_THROW(Tweens::Step(0.5f));
    EXPECT_FALSE(failing->IsActive());
    EXPECT_FALSE(completed);
    EXPECT_NEAR(other, 0.5f, 1e-5f);
    EXPECT_EQ(log.Count("setter broke"), 1);
    // The healthy tween is the one still counted; the killed one has left the total although its
    // pointer is still held here.
    EXPECT_EQ(Tweens::TotalActiveTweens(), 1);
}

// What a Yoyo sequence fires at its turn must not depend on the frame step
// (within one frame the parts fire in the order of their starts).
TEST_F(TweenFaultTest, AYoyoSequenceFiresTheSameCallbacksForEveryFrameStep) {
    // Listed in sorted order because fired is sorted before the comparison. The test therefore
    // fixes which callbacks run and how often, once each over both loops, but not their order.
    const std::vector<std::string> expected{"cb 0.98", "cb end", "nested complete", "sequence complete"};
    // The 0.98 callback sits just before the turn at 1.0. With a step of 0.3 the time goes from
    // 0.9 to 1.2, which folds back to 0.8, so no frame lands near it and it must still fire. A
    // step of 3.0 covers both loops in one frame.
    for (float step : {0.25f, 0.1f, 1.0f / 60, 0.3f, 0.7f, 3.0f}) {
        SCOPED_TRACE(step);
        std::vector<std::string> fired;
        float v = 0;
        auto nested = Tweens::To<float>([&] { return v; }, [&](const float& x) { v = x; }, 1, 1);
        nested->onComplete = [&] { fired.push_back("nested complete"); };
        auto seq = Tweens::CreateSequence();
        seq->Append(nested);
        seq->AppendCallback([&] { fired.push_back("cb end"); });
        seq->InsertCallback(0.98f, [&] { fired.push_back("cb 0.98"); });
        seq->SetLoops(2, LoopType::Yoyo);
        seq->onComplete = [&] { fired.push_back("sequence complete"); };
        // The smallest step needs about 120 frames for the two seconds; the limit of 1000 keeps a
        // sequence that never ends from hanging the test.
        for (int i = 0; i < 1000 && seq->IsActive(); ++i)
            Tweens::Step(step);
        EXPECT_FALSE(seq->IsActive());
        std::sort(fired.begin(), fired.end());
        EXPECT_EQ(fired, expected);
        EXPECT_EQ(v, 0.0f) << "a Yoyo of two loops ends where it began";
    }
}

TEST_F(TweenFaultTest, AnEndlessLoopKeepsItsPhaseAndATinyDurationKeepsItsCount) {
    float value = 0;
    auto spin = Tweens::To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1, 1);
    spin->SetEase(Ease::Linear);
    spin->SetLoops(-1);
    const float dt = 1.0f / 60;
    // The reference time adds the same float step in double. After a million steps it is near
    // 16667 s, where neighbouring floats are about 0.002 apart, coarser than the tolerance below,
    // so a plain float total could not keep the phase.
    double sum = 0;
    for (int i = 0; i < 1000000; ++i) {
        Tweens::Step(dt);
        sum += dt;
    }
    const double exact = std::fmod(sum, 1.0);
    const double distance = std::fabs(value - exact);
    // Distance is measured around the loop: 0.9999 and 0.0001 differ by 0.9998 but are 0.0002
    // apart across the wrap.
    EXPECT_LT(std::min(distance, 1 - distance), 1e-3) << value << " vs " << exact;

    for (LoopType type : {LoopType::Yoyo, LoopType::Restart, LoopType::Incremental}) {
        float tiny = 0;
        // One frame spans more than ten billion loops of this duration, more than a 32-bit int
        // holds, so a negative loop count would show an overflow.
        auto t = Tweens::To<float>([&] { return tiny; }, [&](const float& v) { tiny = v; }, 1, 1e-12f);
        t->SetLoops(-1, type);
        for (int i = 0; i < 5; ++i) {
            Tweens::Step(dt);
            EXPECT_GE(t->CompletedLoops(), 0);
            EXPECT_TRUE(std::isfinite(tiny));
        }
        // The endless tween writes to tiny by reference and must be killed before that variable
        // goes out of scope.
        t->Kill();
    }
}

TEST_F(TweenFaultTest, CapacitiesAreClampedAndCountsFollowKills) {
    struct Case {
        int tweens, sequences, wantTweens, wantSequences;
    };
    // Both capacities are clamped separately to the range 1 to 1 << 20; values inside it pass
    // unchanged.
    const Case cases[] = {
        {INT_MAX, INT_MAX, 1 << 20, 1 << 20}, {-5, 0, 1, 1}, {INT_MIN, 10, 1, 10}, {200, 50, 200, 50}};
    for (const Case& c : cases) {
        EXPECT_NO_THROW(Tweens::Init(false, true, c.tweens, c.sequences));
        EXPECT_EQ(Tweens::TweensCapacity(), c.wantTweens);
        EXPECT_EQ(Tweens::SequencesCapacity(), c.wantSequences);
    }
    float v = 0;
    std::vector<TweenPtr> made;
    for (int i = 0; i < 300; ++i)
        made.push_back(Tweens::To<float>([&] { return v; }, [&](const float& x) { v = x; }, 1, 1));
    made.push_back(Tweens::CreateSequence());
    EXPECT_EQ(Tweens::TotalActiveTweens(), 301);
    // Killing the even indices 0 to 300 removes 151 of the 301, which leaves 150.
    for (size_t i = 0; i < made.size(); i += 2)
        made[i]->Kill();
    EXPECT_EQ(Tweens::TotalActiveTweens(), 150);
    // These tweens have no target, and a search for null must not return them as matches.
    EXPECT_EQ(Tweens::TweensByTarget(nullptr, false).size(), 0u);
    Tweens::KillAll();
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

}  // namespace
