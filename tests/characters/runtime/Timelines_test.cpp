#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Skeleton.h"
#include "characters/support/PoseFixtures.h"

namespace Spine {
namespace {

using SpineTest::LoadSkeleton;

const char* kOneBone = R"({"bones": [{"name": "root"}, {"name": "bone", "parent": "root", "rotation": 10}],
  "slots": [{"name": "slot", "bone": "bone", "attachment": "shape"}],
  "skins": [{"name": "default", "attachments": {"slot": {
    "shape": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 2, 3, 0],
              "vertices": [0, 0, 1, 0, 1, 1, 0, 1], "hull": 4},
    "other": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 2, 3, 0],
              "vertices": [0, 0, 2, 0, 2, 2, 0, 2], "hull": 4}}}}]})";

// y of the cubic Bézier (0,0) (cx1,cy1) (cx2,cy2) (1,1) where its x is `x`.
float BezierAt(float x, float cx1, float cy1, float cx2, float cy2) {
    auto coord = [](float t, float p1, float p2) {
        const float u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    float lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const float mid = (lo + hi) / 2;
        (coord(mid, cx1, cx2) < x ? lo : hi) = mid;
    }
    return coord((lo + hi) / 2, cy1, cy2);
}

TEST(Timelines, RotationBetweenKeysFollowsTheCurve) {
    Skeleton skeleton(LoadSkeleton(kOneBone));
    Bone& bone = *skeleton.FindBone("bone");
    struct Case {
        const char* name;
        int curve;  // 0 linear, 1 stepped, 2 Bézier
        float time, expected;
    };
    const float bezierQuarter = 90 * BezierAt(0.25f, 0.25f, 0.1f, 0.25f, 1);
    const Case cases[] = {
        {"linear, a quarter in", 0, 0.25f, 22.5f},         {"linear, at the last key", 0, 1, 90},
        {"linear, past the last key", 0, 5, 90},           {"stepped holds the first key", 1, 0.99f, 0},
        {"Bézier, a quarter in", 2, 0.25f, bezierQuarter},
    };
    for (const Case& c : cases) {
        RotateTimeline timeline(2);
        timeline.boneIndex = bone.Data().index;
        timeline.SetFrame(0, 0, 0);
        timeline.SetFrame(1, 1, 90);
        if (c.curve == 1)
            timeline.SetStepped(0);
        if (c.curve == 2)
            timeline.SetCurve(0, 0.25f, 0.1f, 0.25f, 1);
        timeline.Apply(skeleton, 0, c.time, nullptr, 1, MixBlend::Setup, MixDirection::In);
        // The sampled Bézier is within a small part of the exact curve.
        EXPECT_NEAR(bone.rotation, 10 + c.expected, c.curve == 2 ? 0.5f : 1e-4f) << c.name;
    }
}

TEST(Timelines, BlendsMixFromSetupOrCurrentOrAdd) {
    Skeleton skeleton(LoadSkeleton(kOneBone));
    Bone& bone = *skeleton.FindBone("bone");
    TranslateTimeline timeline(2);
    timeline.boneIndex = bone.Data().index;
    timeline.SetFrame(0, 1, 10, 0);
    timeline.SetFrame(1, 2, 20, 0);
    struct Case {
        MixBlend blend;
        float time, before, expected;
    };
    const Case cases[] = {
        {MixBlend::Setup, 1.5f, 100, 7.5f},     // setup 0 + 15 * 0.5
        {MixBlend::Replace, 1.5f, 100, 57.5f},  // 100 + (15 - 100) * 0.5
        {MixBlend::Add, 1.5f, 100, 107.5f},     // 100 + 15 * 0.5
        {MixBlend::First, 0.5f, 100, 50},       // before the first key: towards setup
        {MixBlend::Replace, 0.5f, 100, 100},    // before the first key: untouched
    };
    for (const Case& c : cases) {
        bone.x = c.before;
        timeline.Apply(skeleton, 0, c.time, nullptr, 0.5f, c.blend, MixDirection::In);
        EXPECT_FLOAT_EQ(bone.x, c.expected) << static_cast<int>(c.blend) << " at " << c.time;
    }
}

TEST(Timelines, ColorAttachmentDrawOrderAndEvents) {
    auto data = LoadSkeleton(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "x"}, {"name": "b", "bone": "root"}],
      "skins": [{"name": "default", "attachments": {"a": {"x": {"width": 1, "height": 1},
                                                          "y": {"width": 2, "height": 2}}}}],
      "events": {"step": {"int": 3}}})");
    Skeleton skeleton(data);
    Slot& a = *skeleton.FindSlot("a");

    ColorTimeline color(2);
    color.slotIndex = 0;
    color.SetFrame(0, 0, 1, 1, 1, 1);
    color.SetFrame(1, 1, 0, 0.5f, 1, 0);
    color.Apply(skeleton, 0, 0.5f, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_FLOAT_EQ(a.r, 0.5f);
    EXPECT_FLOAT_EQ(a.g, 0.75f);
    EXPECT_FLOAT_EQ(a.a, 0.5f);

    AttachmentTimeline attachment(2);
    attachment.slotIndex = 0;
    attachment.SetFrame(0, 0, "y");
    attachment.SetFrame(1, 1, "", false);
    attachment.Apply(skeleton, 0, 0.5f, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(a.GetAttachment()->Name(), "y");
    attachment.Apply(skeleton, 0, 1, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(a.GetAttachment(), nullptr);
    attachment.Apply(skeleton, 0, 1, nullptr, 1, MixBlend::Setup, MixDirection::Out);
    EXPECT_EQ(a.GetAttachment()->Name(), "x");  // mixing out at setup: back to setup

    DrawOrderTimeline drawOrder(3);
    drawOrder.SetFrame(0, 0, {1, 0});
    drawOrder.SetFrame(1, 1, {});      // empty: the setup order
    drawOrder.SetFrame(2, 2, {5, 0});  // an index outside the slots: the setup order
    drawOrder.Apply(skeleton, 0, 0.5f, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(skeleton.DrawOrder()[0], skeleton.Slots()[1]);
    drawOrder.Apply(skeleton, 0, 1.5f, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(skeleton.DrawOrder()[0], skeleton.Slots()[0]);
    drawOrder.Apply(skeleton, 0, 2.5f, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(skeleton.DrawOrder()[0], skeleton.Slots()[0]);

    EventTimeline events(3);
    const auto step = data->FindEvent("step");
    for (int i = 0; i < 3; ++i)
        events.SetFrame(i, std::make_shared<Event>(static_cast<float>(i) * 0.5f, step));
    EventList fired;
    events.Apply(skeleton, 0.2f, 0.7f, &fired, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->Time, 0.5f);
    fired.clear();
    // A loop: lastTime past time fires the end of the last pass, then the start.
    events.Apply(skeleton, 0.7f, 0.2f, &fired, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0]->Time, 1.0f);
    EXPECT_EQ(fired[1]->Time, 0.0f);
}

// Keys longer or shorter than the attachment's deform length (8 values) are
// read only within their own ends; the extra entries are left out.
TEST(Timelines, DeformKeysOfOtherLengthsStayInsideTheirArrays) {
    Skeleton skeleton(LoadSkeleton(kOneBone));
    Slot& slot = *skeleton.FindSlot("slot");
    auto mesh = std::dynamic_pointer_cast<VertexAttachment>(slot.GetAttachment());
    ASSERT_TRUE(mesh);
    DeformTimeline timeline(2);
    timeline.slotIndex = slot.Data().index;
    timeline.attachment = mesh;
    // The record reader's 10-entry key: setup values plus offsets, two more.
    timeline.SetFrame(0, 0, {0, 0, 1, 0, 1, 1, 2, 3, 5, 7});
    timeline.SetFrame(1, 1, {2, 2, 3, 2, 3, 3, 2, 3});

    // At the 10-entry key, mixed at alpha 0.5 from the setup pose.
    timeline.Apply(skeleton, 0, 0, nullptr, 0.5f, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(slot.deform.size(), 8u);
    EXPECT_FLOAT_EQ(slot.deform[6], 0 + (2 - 0) * 0.5f);
    EXPECT_FLOAT_EQ(slot.deform[7], 1 + (3 - 1) * 0.5f);

    // Half way between the 10-entry and the 8-entry key.
    timeline.Apply(skeleton, 0, 0.5f, nullptr, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(slot.deform.size(), 8u);
    EXPECT_FLOAT_EQ(slot.deform[0], 1);
    EXPECT_FLOAT_EQ(slot.deform[7], 3);

    // A short key: the missing values are the setup values.
    DeformTimeline shortKeys(1);
    shortKeys.slotIndex = slot.Data().index;
    shortKeys.attachment = mesh;
    shortKeys.SetFrame(0, 0, {9, 9});
    shortKeys.Apply(skeleton, 0, 0, nullptr, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(slot.deform.size(), 8u);
    EXPECT_FLOAT_EQ(slot.deform[1], 9);
    EXPECT_FLOAT_EQ(slot.deform[2], 1);

    // Another attachment on the slot: the timeline does nothing.
    slot.SetAttachment(skeleton.GetAttachment(slot.Data().index, "other"));
    timeline.Apply(skeleton, 0, 0, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_TRUE(slot.deform.empty());
}

// Found by fuzzing downloaded records: a single key that sorts before the
// start of a loop (a negative or not-a-number time), and a time that is not
// a number.
TEST(Timelines, ALoopOverASingleOddKeyStaysInsideTheKeys) {
    auto data = LoadSkeleton(R"({"bones": [{"name": "root"}], "events": {"e": {}}})");
    Skeleton skeleton(data);
    for (const float time : {-2.0f, std::nanf("")}) {
        EventTimeline events(1);
        events.SetFrame(0, std::make_shared<Event>(time, data->FindEvent("e")));
        EventList fired;
        events.Apply(skeleton, 0.7f, 0.2f, &fired, 1, MixBlend::Setup, MixDirection::In);
        EXPECT_LE(fired.size(), 1u);
    }
    // A time that is not a number (a looped animation of such a duration).
    TranslateTimeline translate(1);
    translate.SetFrame(0, 0, 4, 0);
    translate.Apply(skeleton, 0, std::nanf(""), nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(skeleton.Bones()[0]->x, 4);
}

TEST(Timelines, AnIndexOutsideTheSkeletonLeavesThePoseAlone) {
    Skeleton skeleton(LoadSkeleton(kOneBone));
    RotateTimeline rotate(1);
    rotate.boneIndex = 7;
    rotate.SetFrame(0, 0, 45);
    ColorTimeline color(1);
    color.slotIndex = -1;
    color.SetFrame(0, 0, 0, 0, 0, 0);
    rotate.Apply(skeleton, 0, 0, nullptr, 1, MixBlend::Setup, MixDirection::In);
    color.Apply(skeleton, 0, 0, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(skeleton.FindBone("bone")->rotation, 10);
    EXPECT_EQ(skeleton.FindSlot("slot")->r, 1);
}

}  // namespace
}  // namespace Spine
