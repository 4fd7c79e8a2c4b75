/*
 * Checks how an AnimationState starts, queues, mixes and ends animations, and that computed poses
 * obey a few general rules. The first tests share a fixture with two small hand-written
 * animations: they put entries on track 0, advance time with Update, pose the skeleton with Apply,
 * then read the bone or a log of notifications. The later tests build skeleton documents from
 * numbered seeds, load them and compare flat lists of pose values. Update has to come before
 * Apply, since Apply poses the skeleton for the time that Update has reached.
 */
#include "characters/runtime/AnimationState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "characters/runtime/SpineException.h"
#include "characters/support/PoseFixtures.h"

namespace Spine {
namespace {

using SpineTest::LoadSkeleton;

// A rotates the bone to 90 and moves it to x 10; B to 30 and x 20. A lasts
// 0.1 s and fires "e" at 0.05 s.
const char* kTwoAnimations = R"({"bones": [{"name": "root"}, {"name": "bone", "parent": "root"}],
  "events": {"e": {}},
  "animations": {
    "A": {"bones": {"bone": {"rotate": [{"time": 0, "angle": 90}, {"time": 0.1, "angle": 90}],
                             "translate": [{"time": 0, "x": 10}]}},
          "events": [{"time": 0.05, "name": "e"}]},
    "B": {"bones": {"bone": {"rotate": [{"time": 0, "angle": 30}], "translate": [{"time": 0, "x": 20}]}}}
  }})";

class AnimationStateTest : public ::testing::Test {
  protected:
    // Members are initialised in the order of their declaration, whatever the order written here.
    // The skeleton and stateData need data, and state needs stateData, so the declarations below
    // must keep this order.
    AnimationStateTest()
        : data(LoadSkeleton(kTwoAnimations)),
          skeleton(data),
          stateData(std::make_shared<AnimationStateData>(data)),
          state(stateData) {}

    // Subscribes to the six notifications and turns each into one line of text, so a test can
    // compare a whole sequence at once. The handlers capture this and write to log, so the fixture
    // must outlive any state passed in. Events log the event name as well, for example "event A
    // e".
    void Record(AnimationState& s) {
        s.Start.Add([this](TrackEntry* e) { log.push_back("start " + e->GetAnimation()->Name()); });
        s.Interrupt.Add([this](TrackEntry* e) { log.push_back("interrupt " + e->GetAnimation()->Name()); });
        s.End.Add([this](TrackEntry* e) { log.push_back("end " + e->GetAnimation()->Name()); });
        s.Dispose.Add([this](TrackEntry* e) { log.push_back("dispose " + e->GetAnimation()->Name()); });
        s.Complete.Add([this](TrackEntry* e) { log.push_back("complete " + e->GetAnimation()->Name()); });
        s.EventHandlers.Add([this](TrackEntry* e, Event* ev) {
            log.push_back("event " + e->GetAnimation()->Name() + " " + ev->Data->name);
        });
    }
    // One rendered frame: time first, then the pose. Several expectations count frames as well as
    // seconds, so merging two calls into one with the summed delta can change what a test sees.
    void Frame(float delta) {
        state.Update(delta);
        state.Apply(skeleton);
    }

    std::shared_ptr<SkeletonData> data;
    Skeleton skeleton;
    std::shared_ptr<AnimationStateData> stateData;
    AnimationState state;
    std::vector<std::string> log;
};

// Both animations hold constant values, so the bone's pose depends on the mix share alone and not
// on how far A or B has played.
TEST_F(AnimationStateTest, AMixFromAToBWeighsADownAndBUpThenEndsA) {
    state.SetAnimation(0, "A", true);
    Frame(0);
    Bone& bone = *skeleton.FindBone("bone");
    EXPECT_FLOAT_EQ(bone.rotation, 90);
    // The mix time for the pair is set before B is started, so it is in place when the change from
    // A to B is made.
    stateData->SetMix("A", "B", 0.2f);
    state.SetAnimation(0, "B", true);
    struct Step {
        float delta, rotation, x;
    };
    // B's share is mixTime / 0.2 over A, which stays whole beneath it.
    const Step steps[] = {{0.05f, 75, 12.5f}, {0.05f, 60, 15}, {0.1f, 30, 20}};
    // The deltas add up: mix time is 0.05, 0.1 and 0.2. At 0.05 the share is 0.25, giving 90 + (30
    // - 90) * 0.25 = 75 and 10 + (20 - 10) * 0.25 = 12.5. At 0.1 it is one half, and at 0.2 B has
    // full weight.
    for (const Step& s : steps) {
        Frame(s.delta);
        EXPECT_NEAR(bone.rotation, s.rotation, 1e-3f);
        EXPECT_NEAR(bone.x, s.x, 1e-4f);
    }
    // The mix is already complete here, but A is checked for one frame later, when the finished
    // entry has been let go and B stands alone.
    Frame(0.01f);
    EXPECT_EQ(state.GetCurrent(0)->MixingFrom(), nullptr);
    EXPECT_FLOAT_EQ(bone.rotation, 30);
}

// The log is compared as a whole, so an extra, missing or swapped notification fails. The first
// frame stops at 0.06, past the event at 0.05; the second reaches 0.12, past A's end at 0.1. B's
// keys are all at time 0, so it completes while A is still being mixed out. B remains the current
// entry, which is why it has no end line.
TEST_F(AnimationStateTest, NotificationsComeInOrder) {
    Record(state);
    stateData->SetMix("A", "B", 0.2f);
    state.SetAnimation(0, "A", false);
    Frame(0.06f);
    Frame(0.06f);
    state.SetAnimation(0, "B", false);
    Frame(0.1f);
    // Mix time is now 0.1 + 0.15 = 0.25, beyond the 0.2 set for the pair. The short frame that
    // follows gives the state a further update in which to end A.
    Frame(0.15f);
    Frame(0.01f);
    const std::vector<std::string> expected = {"start A", "event A e",  "complete A", "interrupt A",
                                               "start B", "complete B", "end A",      "dispose A"};
    EXPECT_EQ(log, expected);
}

TEST_F(AnimationStateTest, QueuedEntriesStartAfterTheirDelayAndEmptyAnimationsMixOut) {
    Record(state);
    state.SetAnimation(0, "A", false);
    // A delay of 0 asks for the entry to follow the one before it, so the stored delay is worked
    // out from A: its duration of 0.1 less a mix of 0.
    auto queued = state.AddAnimation(0, "B", false, 0);
    EXPECT_FLOAT_EQ(queued->delay, 0.1f);  // A's duration, no mix set
    Frame(0.05f);
    EXPECT_EQ(state.GetCurrent(0)->GetAnimation()->Name(), "A");
    Frame(0.06f);  // the switch comes on the frame after the delay passed
    Frame(0.01f);
    EXPECT_EQ(state.GetCurrent(0)->GetAnimation()->Name(), "B");

    // An empty animation holds no keys, so mixing to it over 0.1 s lets the bone sink back to its
    // setup pose. After 0.05 s the share is one half and x is 20 * 0.5 = 10.
    state.SetEmptyAnimation(0, 0.1f);
    Frame(0.05f);
    EXPECT_NEAR(skeleton.FindBone("bone")->x, 10, 1e-4f);  // half way from B's 20 to the setup 0
    Frame(0.06f);
    Frame(0.06f);
    Frame(0.06f);
    EXPECT_EQ(state.GetCurrent(0), nullptr);  // the empty entry ended
    EXPECT_THROW(state.SetAnimation(0, "missing", false), SpineException);
}

// The frame of 0.2 s passes both the event at 0.05 and A's end at 0.1, so both handlers would have
// had cause to run. The zero count for Complete therefore shows that ClearEvent reached the
// handlers of an entry already on the track.
TEST_F(AnimationStateTest, ClearEventDropsLifeCycleHandlersButKeepsEventHandlers) {
    auto entry = state.SetAnimation(0, "A", false);
    int completes = 0, events = 0;
    entry->Complete.Add([&](TrackEntry*) { ++completes; });
    entry->EventHandlers.Add([&](TrackEntry*, Event*) { ++events; });
    state.ClearEvent();
    Frame(0.2f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(events, 1);

    int first = 0, second = 0;
    state.EventHandlers.Add([&](TrackEntry*, Event*) { ++first; });
    // Setting the delegate replaces the handlers already added to the state and does not join
    // them: first stays at 0. Passing nullptr afterwards leaves the list empty.
    state.SetEntryEventDelegate([&](TrackEntry*, Event*) { ++second; });
    state.SetAnimation(0, "A", false);
    Frame(0.2f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    state.SetEntryEventDelegate(nullptr);
    EXPECT_TRUE(state.EventHandlers.Empty());
}

// Time is advanced without an ordinary Apply, so the rotation would be 90 if the call posed the
// bone. The log is searched for single lines, which leaves their order and any other notifications
// open.
TEST_F(AnimationStateTest, EventTimelinesOnlyFireEventsWithoutPosing) {
    Record(state);
    state.SetAnimation(0, "A", false);
    state.Update(0.2f);
    state.ApplyEventTimelinesOnly(skeleton);
    EXPECT_EQ(skeleton.FindBone("bone")->rotation, 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "event A e"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "complete A"), log.end());
}

// ---- Random poses and animations -----------------------------------------------

struct RandomRig {
    // Builds a whole skeleton document from one seed. The library chooses how a distribution turns
    // random bits into numbers, and the compiler chooses the order in which the Num calls of one
    // expression run, so a reported seed is sure to give the same rig only in the same build.
    explicit RandomRig(unsigned seed) : random(seed) {
        std::string bones = R"({"name": "root"})";
        // The bones form a chain: b1 hangs from root, b2 from b1 and so on to b6. The test of
        // world transforms walks this chain.
        for (int i = 1; i <= 6; ++i) {
            bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": ")" +
                     (i == 1 ? std::string("root") : "b" + std::to_string(i - 1)) + R"(", "x": )" +
                     Num(-20, 20) + R"(, "y": )" + Num(-20, 20) + R"(, "rotation": )" + Num(-180, 180) +
                     R"(, "scaleX": )" + Num(0.5f, 2) + R"(, "scaleY": )" + Num(0.5f, 2) + R"(, "shearX": )" +
                     Num(-20, 20) + R"(, "shearY": )" + Num(-20, 20) + "}";
        }
        // The constraints get four bones of their own outside the chain, so solving them does not
        // alter the world transforms of b1 to b6.
        bones += R"(, {"name": "ikb"}, {"name": "ikt"}, {"name": "tcb"}, {"name": "tct"})";
        json = R"({"bones": [)" + bones + R"(],
          "slots": [{"name": "s1", "bone": "b1", "color": "ff8040c0", "attachment": "x"},
                    {"name": "s2", "bone": "b3", "attachment": "y"}],
          "ik": [{"name": "ik", "bones": ["ikb"], "target": "ikt", "mix": 0.7}],
          "transform": [{"name": "tc", "bones": ["tcb"], "target": "tct", "rotateMix": 0.3, "translateMix": 0.6,
                         "scaleMix": 0.2, "shearMix": 0.1}],
          "skins": [{"name": "default", "attachments": {"s1": {"x": {"width": 1, "height": 1},
              "z": {"width": 2, "height": 2}}, "s2": {"y": {"width": 1, "height": 1}}}}],
          "animations": {"A": )" +
               RandomAnimation() + R"(, "B": )" + RandomAnimation() + "}}";
    }

    // Draws the next number and writes it with std::to_string, which gives fixed notation with six
    // decimals and no exponent. Each call moves the generator on, so adding or removing one
    // changes everything drawn after it.
    std::string Num(float lo, float hi) {
        return std::to_string(std::uniform_real_distribution<float>(lo, hi)(random));
    }
    // Returns a fragment to append inside a key, with its own leading comma: nothing for a linear
    // key, a stepped curve, or four numbers for a Bezier curve.
    std::string Curve() {
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
            case 0:
                return "";
            case 1:
                return R"(, "curve": "stepped")";
            default:
                return R"(, "curve": )" + Num(0, 1) + R"(, "c2": )" + Num(0, 1) + R"(, "c3": )" + Num(0, 1) +
                       R"(, "c4": )" + Num(0, 1);
        }
    }
    // Writes four keys at 0, 0.5, 1 and 1.5 s. The caller builds fields once, so the four keys of
    // a timeline share the same values and differ in time and curve. The last key gets no curve
    // because no key follows it.
    std::string Keys(const std::string& fields) {
        std::string keys;
        for (int k = 0; k < 4; ++k) {
            if (k)
                keys += ", ";
            keys += R"({"time": )" + std::to_string(k * 0.5f) + fields + (k < 3 ? Curve() : "") + "}";
        }
        return "[" + keys + "]";
    }
    std::string RandomAnimation() {
        std::string bones;
        for (int i = 1; i <= 6; ++i) {
            if (i > 1)
                bones += ", ";
            bones += R"("b)" + std::to_string(i) + R"(": {"rotate": )" +
                     Keys(R"(, "angle": )" + Num(-400, 400)) + R"(, "translate": )" +
                     Keys(R"(, "x": )" + Num(-30, 30) + R"(, "y": )" + Num(-30, 30)) + R"(, "scale": )" +
                     Keys(R"(, "x": )" + Num(0.5f, 2) + R"(, "y": )" + Num(0.5f, 2)) + R"(, "shear": )" +
                     Keys(R"(, "x": )" + Num(-30, 30) + R"(, "y": )" + Num(-30, 30)) + "}";
        }
        // The slot, constraint and draw order parts have fixed times or values beside the random
        // ones. With two slots, moving s1 by 1 puts it behind s2 in the order from 0.3 s on. The
        // attachment changes at 0.2 s and is removed at 1.2 s, so the random sample times fall on
        // either side of these changes.
        return R"({"bones": {)" + bones + R"(},
          "slots": {"s1": {"color": )" +
               Keys(R"(, "color": "20406080")") + R"(,
                           "attachment": [{"time": 0.2, "name": "z"}, {"time": 1.2, "name": null}]}},
          "ik": {"ik": )" +
               Keys(R"(, "mix": )" + Num(0, 1) + R"(, "bendPositive": false)") + R"(},
          "transform": {"tc": )" +
               Keys(R"(, "rotateMix": )" + Num(0, 1) + R"(, "translateMix": )" + Num(0, 1)) +
               R"(},
          "drawOrder": [{"time": 0.3, "offsets": [{"slot": "s1", "offset": 1}]}]})";
    }

    // Left open to the tests, which go on drawing their sample times from it after the document is
    // built.
    std::mt19937 random;
    std::string json;
};

struct Pose {
    std::vector<float> values;
};

// Flattens the local pose: seven floats for each bone, then four colour values for each slot.
// expectEqual finds the angles by their position in this layout (2, 5 and 6 of each seven), so a
// change to the order here must be made there too. Attachments, draw order and constraint mixes
// are not included.
Pose LocalPose(const Skeleton& skeleton) {
    Pose pose;
    for (const Bone* b : skeleton.Bones())
        pose.values.insert(pose.values.end(),
                           {b->x, b->y, b->rotation, b->scaleX, b->scaleY, b->shearX, b->shearY});
    for (const Slot* s : skeleton.Slots())
        pose.values.insert(pose.values.end(), {s->r, s->g, s->b, s->a});
    return pose;
}

TEST(AnimationProperties, ApplyThenSetupGivesTheSetupPoseExactly) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        RandomRig rig(seed);
        auto data = LoadSkeleton(rig.json);
        Skeleton skeleton(data);
        const Pose setup = LocalPose(skeleton);
        std::vector<const Attachment*> setupAttachments;
        for (const Slot* s : skeleton.Slots())
            setupAttachments.push_back(s->GetAttachment().get());
        // Times run up to 2 s while the last keys are at 1.5 s, so some seeds sample beyond the
        // end of the animation.
        const float t = std::uniform_real_distribution<float>(0, 2)(rig.random);
        data->FindAnimation("A")->Apply(skeleton, 0, t, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
        skeleton.UpdateWorldTransform();
        skeleton.SetToSetupPose();
        // Compared without a tolerance: returning to the setup pose has to copy the stored values,
        // as undoing the animation by arithmetic would leave rounding errors.
        EXPECT_EQ(LocalPose(skeleton).values, setup.values) << "seed " << seed;
        for (size_t i = 0; i < setupAttachments.size(); ++i)
            EXPECT_EQ(skeleton.Slots()[i]->GetAttachment().get(), setupAttachments[i]) << "seed " << seed;
        for (size_t i = 0; i < skeleton.Slots().size(); ++i)
            EXPECT_EQ(skeleton.DrawOrder()[i], skeleton.Slots()[i]) << "seed " << seed;
        EXPECT_EQ(skeleton.FindIkConstraint("ik")->mix, 0.7f);
        const TransformConstraint& tc = *skeleton.FindTransformConstraint("tc");
        EXPECT_EQ(tc.rotateMix, 0.3f);
        EXPECT_EQ(tc.translateMix, 0.6f);
    }
}

TEST(AnimationProperties, ChildWorldIsParentWorldTimesLocal) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        RandomRig rig(seed);
        auto data = LoadSkeleton(rig.json);
        Skeleton skeleton(data);
        const float t = std::uniform_real_distribution<float>(0, 2)(rig.random);
        data->FindAnimation("B")->Apply(skeleton, 0, t, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
        skeleton.UpdateWorldTransform();
        for (int i = 2; i <= 6; ++i) {
            const Bone& child = *skeleton.FindBone("b" + std::to_string(i));
            const Bone& p = *child.Parent();
            constexpr float d = 3.14159265358979f / 180;
            // The local matrix: la and lc are the x axis, turned by rotation + shearX and scaled
            // by scaleX; lb and ld are the y axis, a further 90 degrees round, with shearY and
            // scaleY. With no rotation or shear and scaleX 2, the x axis is (2, 0).
            const double la = std::cos((child.rotation + child.shearX) * d) * child.scaleX;
            const double lb = std::cos((child.rotation + 90 + child.shearY) * d) * child.scaleY;
            const double lc = std::sin((child.rotation + child.shearX) * d) * child.scaleX;
            const double ld = std::sin((child.rotation + 90 + child.shearY) * d) * child.scaleY;
            const double expected[6] = {p.a * la + p.b * lc,
                                        p.a * lb + p.b * ld,
                                        p.c * la + p.d * lc,
                                        p.c * lb + p.d * ld,
                                        p.a * child.x + p.b * child.y + p.worldX,
                                        p.c * child.x + p.d * child.y + p.worldY};
            const float actual[6] = {child.a, child.b, child.c, child.d, child.worldX, child.worldY};
            for (int k = 0; k < 6; ++k) {
                // Relative for large values and absolute for small ones: 200 may be off by 0.002,
                // while anything up to 1 may be off by 0.00001.
                const double tolerance = 1e-5 * std::max(1.0, std::fabs(expected[k]));
                EXPECT_NEAR(actual[k], expected[k], tolerance)
                    << "seed " << seed << " bone " << i << " entry " << k;
            }
        }
    }
}

TEST(AnimationProperties, MixWeightsZeroAndOneGiveEachAnimationAlone) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        RandomRig rig(seed);
        auto data = LoadSkeleton(rig.json);
        const float tA = std::uniform_real_distribution<float>(0, 1.5f)(rig.random);
        // Gives the reference pose: one animation applied at full weight to a fresh skeleton, with
        // no AnimationState involved.
        auto alone = [&](const char* name, float time) {
            Skeleton skeleton(data);
            data->FindAnimation(name)->Apply(skeleton, 0, time, false, nullptr, 1, MixBlend::Setup,
                                             MixDirection::In);
            return LocalPose(skeleton);
        };
        auto stateData = std::make_shared<AnimationStateData>(data);
        stateData->SetMix("A", "B", 0.5f);
        Skeleton skeleton(data);
        AnimationState state(stateData);
        state.SetAnimation(0, "A", false);
        state.Update(tA);
        state.Apply(skeleton);
        state.SetAnimation(0, "B", false);
        // A step of 0 keeps the mix time at 0, so B is on the track with no weight and the pose
        // must still be A's at tA.
        state.Update(0);
        state.Apply(skeleton);  // weight 0
        auto expectEqual = [&](const Pose& expected, const char* what) {
            const Pose actual = LocalPose(skeleton);
            // A failed ASSERT returns from this lambda and not from the test, which is enough to
            // keep the loop below from reading past the shorter list.
            ASSERT_EQ(actual.values.size(), expected.values.size());
            for (size_t i = 0; i < actual.values.size(); ++i) {
                // Bone values come first, seven to a bone, so the limit keeps slot colours out.
                // Rotation and the two shears get an angle comparison, because values a whole turn
                // apart mean the same direction.
                const bool angle = i < skeleton.Bones().size() * 7 && (i % 7 == 2 || i % 7 >= 5);
                if (angle)
                    EXPECT_ANGLE_NEAR(actual.values[i], expected.values[i], 1e-3f)
                        << what << " seed " << seed << " " << i;
                else
                    EXPECT_NEAR(actual.values[i], expected.values[i],
                                1e-5f * std::max(1.0f, std::fabs(expected.values[i])))
                        << what << " seed " << seed << " " << i;
            }
        };
        expectEqual(alone("A", tA), "weight 0");
        // Advances the mix by its full 0.5 s, so the share is 0.5 / 0.5 = 1 and A must leave no
        // trace in the pose.
        state.Update(0.5f);
        state.Apply(skeleton);  // weight 1
        expectEqual(alone("B", 0.5f), "weight 1");
    }
}

}  // namespace
}  // namespace Spine
