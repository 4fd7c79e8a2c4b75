/*
 * Each test builds its own Skeleton from a small inline JSON text, changes pose fields, offsets,
 * constraints, skins or slots, and compares the outcome with numbers that can be worked out by
 * hand. For pose tests the path is local pose, then UpdateWorldTransform, which fills the applied
 * values (arotation, ascaleX) and the world matrix that the checks read. World values are results
 * of that call, so a changed input needs another call before it shows. Skin and slot tests check
 * state that changes at once, without a world update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkeletonExtensions.h"
#include "characters/runtime/SpineException.h"
#include "characters/support/PoseFixtures.h"

namespace Spine {
namespace {

using SpineTest::LoadSkeleton;

// Absolute tolerance for matrix entries and positions. Most angle checks use the wider 1e-3f,
// because they come back through trigonometry in float and are tens of degrees in size.
constexpr float kTol = 1e-4f;

// Expected world transform. (a, c) is where the bone's x axis points and (b, d) where its y axis
// points, so a point maps to (a * lx + b * ly + x, c * lx + d * ly + y).
struct World {
    float a, b, c, d, x, y;
};

// Uses EXPECT rather than ASSERT, so one wrong entry still lets the other five report. Failures
// are located at lines in this helper, and the streamed bone name is what tells which call went
// wrong.
void ExpectWorld(const Bone& bone, World w) {
    EXPECT_NEAR(bone.a, w.a, kTol) << bone.Data().name;
    EXPECT_NEAR(bone.b, w.b, kTol) << bone.Data().name;
    EXPECT_NEAR(bone.c, w.c, kTol) << bone.Data().name;
    EXPECT_NEAR(bone.d, w.d, kTol) << bone.Data().name;
    EXPECT_NEAR(bone.worldX, w.x, kTol) << bone.Data().name;
    EXPECT_NEAR(bone.worldY, w.y, kTol) << bone.Data().name;
}

// A parent turned 90° with x scale 2 (its x axis points up, two units long);
// one child at local x 5 per transform mode.
TEST(BoneWorld, EachTransformModeUnderARotatedScaledParent) {
    Skeleton skeleton(LoadSkeleton(R"({"bones": [
      {"name": "root"},
      {"name": "p", "parent": "root", "x": 10, "rotation": 90, "scaleX": 2},
      {"name": "normal", "parent": "p", "x": 5},
      {"name": "translation", "parent": "p", "x": 5, "transform": "onlyTranslation"},
      {"name": "norotation", "parent": "p", "x": 5, "transform": "noRotationOrReflection"},
      {"name": "noscale", "parent": "p", "x": 5, "transform": "noScale"},
      {"name": "noscalereflect", "parent": "p", "x": 5, "transform": "noScaleOrReflection"},
      {"name": "sheared", "parent": "root", "shearX": 30, "shearY": -30}
    ]})"));
    skeleton.UpdateWorldTransform();
    // Rotation 90 and x scale 2 give an x axis of (0, 2) and a y axis of (-1, 0). A child at local
    // x 5 therefore lands at (10 + 0 * 5, 0 + 2 * 5) = (10, 10), which is the position all five
    // children share; the modes differ in the matrix alone.
    ExpectWorld(*skeleton.FindBone("p"), {0, -1, 2, 0, 10, 0});
    // Normal: the parent's matrix times the identity local one.
    ExpectWorld(*skeleton.FindBone("normal"), {0, -1, 2, 0, 10, 10});
    // Only the position follows the parent.
    ExpectWorld(*skeleton.FindBone("translation"), {1, 0, 0, 1, 10, 10});
    // The parent's rotation is taken out, its scale stays (x scale 2 lies on
    // the world y axis): no turn, y stretched by 2.
    ExpectWorld(*skeleton.FindBone("norotation"), {1, 0, 0, 2, 10, 10});
    // Rotation follows, scale does not: a unit matrix turned 90°.
    ExpectWorld(*skeleton.FindBone("noscale"), {0, -1, 1, 0, 10, 10});
    // Equal to noScale here because the parent has no mirroring. The next test separates the two
    // modes.
    ExpectWorld(*skeleton.FindBone("noscalereflect"), {0, -1, 1, 0, 10, 10});
    // Shear tilts each axis on its own.
    const float c30 = std::cos(30 * 3.14159265f / 180), s30 = 0.5f;
    // The x axis sits at shearX = 30°, giving (c30, s30). The y axis sits at 90 - 30 = 60°, giving
    // (cos 60, sin 60) = (s30, c30).
    ExpectWorld(*skeleton.FindBone("sheared"), {c30, s30, s30, c30, 0, 0});
}

// The parent's scaleY of -3 has a size and a sign. Both modes drop the size 3; noScale keeps the
// sign, so d is -1, while noScaleOrReflection ends at the identity matrix.
TEST(BoneWorld, NoScaleKeepsAReflectedParentsMirrorButNoScaleOrReflectionDropsIt) {
    Skeleton skeleton(LoadSkeleton(R"({"bones": [
      {"name": "root"},
      {"name": "p", "parent": "root", "scaleY": -3},
      {"name": "noscale", "parent": "p", "transform": "noScale"},
      {"name": "noscalereflect", "parent": "p", "transform": "noScaleOrReflection"}
    ]})"));
    skeleton.UpdateWorldTransform();
    ExpectWorld(*skeleton.FindBone("noscale"), {1, 0, 0, -1, 0, 0});
    ExpectWorld(*skeleton.FindBone("noscalereflect"), {1, 0, 0, 1, 0, 0});
}

TEST(BoneWorld, SkeletonPositionAndScaleAndTheConversions) {
    Skeleton skeleton(LoadSkeleton(R"({"bones": [{"name": "root", "x": 1, "rotation": 90},
      {"name": "c", "parent": "root", "x": 4}]})"));
    // Skeleton position and scale act on top of the root bone: its world x is 1 * -1 + 100 = 99.
    // ScaleX also negates a and b, turning the plain 90° matrix {0, -1, 1, 0} into {0, 1, 1, 0}.
    // The child at local x 4 then moves along the root's x axis (0, 1) to (99, 4).
    skeleton.x = 100;
    skeleton.ScaleX = -1;
    skeleton.UpdateWorldTransform();
    const Bone& root = *skeleton.FindBone("root");
    ExpectWorld(root, {0, 1, 1, 0, 99, 0});
    const Bone& child = *skeleton.FindBone("c");
    EXPECT_NEAR(child.worldX, 99, kTol);
    EXPECT_NEAR(child.worldY, 4, kTol);

    // With the mirror gone and the world transform computed again, the child sits at (101, 4),
    // turned 90°.
    skeleton.ScaleX = 1;
    skeleton.UpdateWorldTransform();
    float lx, ly, wx, wy;
    // The world offset (-51, 56) becomes local (56, 51) under the 90° turn, and LocalToWorld must
    // undo exactly that. A swapped b and c in either conversion would break the round trip.
    child.WorldToLocal(50, 60, lx, ly);
    child.LocalToWorld(lx, ly, wx, wy);
    EXPECT_NEAR(wx, 50, kTol);
    EXPECT_NEAR(wy, 60, kTol);
    EXPECT_NEAR(child.LocalToWorldRotation(child.WorldToLocalRotation(33)), 33, kTol);

    Bone& rotated = *skeleton.FindBone("c");
    const float before = rotated.WorldRotationX();
    // RotateWorld turns the world matrix directly, so the applied local values no longer describe
    // it and appliedValid goes false. UpdateAppliedTransform derives them again from the matrix;
    // the turn is about the bone's own origin, so ax is still 4.
    rotated.RotateWorld(10);
    EXPECT_FALSE(rotated.appliedValid);
    EXPECT_NEAR(rotated.WorldRotationX(), before + 10, 1e-3f);
    rotated.UpdateAppliedTransform();
    EXPECT_NEAR(rotated.ax, 4, kTol);
}

TEST(IkConstraint, TwoBonesReachTheTargetBentEitherWay) {
    // Two bones of length 10 can reach (10, 10) through either of two elbow positions, (10, 0) or
    // (0, 10). The bend flag picks one, so both values must reach the target with different
    // angles.
    for (const bool bendPositive : {true, false}) {
        Skeleton skeleton(LoadSkeleton(std::string(R"({"bones": [
          {"name": "root"},
          {"name": "upper", "parent": "root", "length": 10},
          {"name": "lower", "parent": "upper", "x": 10, "length": 10},
          {"name": "target", "parent": "root", "x": 10, "y": 10}],
          "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "target", "bendPositive": )") +
                                       (bendPositive ? "true" : "false") + "}]}"));
        skeleton.UpdateWorldTransform();
        const Bone& lower = *skeleton.FindBone("lower");
        float tipX, tipY;
        // The tip is the end of the lower bone, local (10, 0), as its length is 10. Checking the
        // tip tests the pair of angles together, before they are checked one by one.
        lower.LocalToWorld(10, 0, tipX, tipY);
        EXPECT_NEAR(tipX, 10, 1e-3f) << bendPositive;
        EXPECT_NEAR(tipY, 10, 1e-3f) << bendPositive;
        // Upper along x then a left turn, or upper up then a right turn.
        EXPECT_NEAR(lower.arotation, bendPositive ? 90 : -90, 1e-3f);
        // An upper angle of 0 puts the elbow at (10, 0), and the lower bone turns 90 up to the
        // target. An upper angle of 90 puts it at (0, 10), and the lower bone turns -90.
        EXPECT_NEAR(skeleton.FindBone("upper")->arotation, bendPositive ? 0 : 90, 1e-3f);
        // The local pose is left as it was.
        EXPECT_EQ(lower.rotation, 0);
    }
}

TEST(IkConstraint, OneBonePointsAtItsTargetAndStretches) {
    Skeleton skeleton(LoadSkeleton(R"({"bones": [
      {"name": "root"}, {"name": "arm", "parent": "root", "length": 5},
      {"name": "target", "parent": "root", "x": 0, "y": 10}],
      "ik": [{"name": "point", "bones": ["arm"], "target": "target", "stretch": true}]})"));
    // The target lies straight above the arm's origin, hence 90°. Its distance of 10 is twice the
    // arm's length of 5, hence the x scale of 2.
    skeleton.UpdateWorldTransform();
    const Bone& arm = *skeleton.FindBone("arm");
    EXPECT_NEAR(arm.WorldRotationX(), 90, 1e-3f);
    EXPECT_NEAR(arm.WorldScaleX(), 2, 1e-3f);  // length 5 stretched to 10
}

TEST(TransformConstraint, HalfMixGoesHalfWayAndOffsetMixesAddToTheMix) {
    Skeleton skeleton(LoadSkeleton(R"({"bones": [
      {"name": "root"}, {"name": "follower", "parent": "root"},
      {"name": "target", "parent": "root", "x": 10, "rotation": 90}],
      "transform": [{"name": "follow", "bones": ["follower"], "target": "target",
                     "rotateMix": 0.5, "translateMix": 0.5, "scaleMix": 0, "shearMix": 0}]})"));
    // The follower starts at x 0 and rotation 0, the target is at x 10 and rotation 90, so mixes
    // of 0.5 give x 5 and 45°.
    skeleton.UpdateWorldTransform();
    const Bone& follower = *skeleton.FindBone("follower");
    EXPECT_NEAR(follower.WorldRotationX(), 45, 1e-3f);
    EXPECT_NEAR(follower.worldX, 5, kTol);
    EXPECT_NEAR(follower.worldY, 0, kTol);

    TransformConstraint& constraint = *skeleton.FindTransformConstraint("follow");
    // Offset mixes are summed with the base ones: 0.5 + 0.5 = 1 moves the follower all the way to
    // x 10, and 0.5 + 0.25 = 0.75 gives 67.5°. The second update starts again from the local pose;
    // continuing from the earlier 45° would have given 78.75°.
    constraint.OffsetTranslateMix = 0.5f;
    constraint.OffsetRotateMix = 0.25f;
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(follower.worldX, 10, kTol);
    EXPECT_NEAR(follower.WorldRotationX(), 67.5f, 1e-3f);

    // Reset puts back the data's mixes and leaves the offset mixes.
    constraint.translateMix = 0;
    // UpdateCache is what triggers the reset, so a base mix written at run time is lost at the
    // next cache rebuild. A lasting adjustment belongs in the offset mix.
    skeleton.UpdateCache();
    EXPECT_EQ(constraint.translateMix, 0.5f);
    EXPECT_EQ(constraint.OffsetTranslateMix, 0.5f);
}

// Skipping the constraint must depend on the summed mixes. With base mixes of 0 and an offset of
// 0.25, the follower still moves a quarter of the way to x 8, which is 2; a test of the base mixes
// alone would leave it at 0.
TEST(TransformConstraint, ZeroBaseMixWithAnOffsetMixStillApplies) {
    Skeleton skeleton(LoadSkeleton(R"({"bones": [
      {"name": "root"}, {"name": "follower", "parent": "root"}, {"name": "target", "parent": "root", "x": 8}],
      "transform": [{"name": "follow", "bones": ["follower"], "target": "target", "local": true,
                     "rotateMix": 0, "translateMix": 0, "scaleMix": 0, "shearMix": 0}]})"));
    skeleton.FindTransformConstraint("follow")->OffsetTranslateMix = 0.25f;
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(skeleton.FindBone("follower")->worldX, 2, kTol);
}

TEST(PathConstraint, BonesFollowAStraightPath) {
    // A straight open path from (0, 0) to (30, 30) with evenly spaced handles.
    Skeleton skeleton(LoadSkeleton(R"({"bones": [{"name": "root"}, {"name": "rider", "parent": "root"}],
      "slots": [{"name": "track", "bone": "root", "attachment": "line"}],
      "path": [{"name": "ride", "bones": ["rider"], "target": "track", "positionMode": "fixed",
                "position": 21.2132034,
                "rotateMix": 1, "translateMix": 1}],
      "skins": [{"name": "default", "attachments": {"track": {"line": {"type": "path", "vertexCount": 6,
        "vertices": [-10, -10, 0, 0, 10, 10, 20, 20, 30, 30, 40, 40],
        "lengths": [42.4264069, 42.4264069]}}}}]})"));
    // The curve runs between the anchors (0, 0) and (30, 30) and is 42.426 long. In fixed mode the
    // position is a distance along it, not a fraction, so 21.213 is the midpoint (15, 15), where
    // the path's direction is 45°.
    skeleton.UpdateWorldTransform();
    const Bone& rider = *skeleton.FindBone("rider");
    EXPECT_NEAR(rider.worldX, 15, 1e-3f);
    EXPECT_NEAR(rider.worldY, 15, 1e-3f);
    EXPECT_NEAR(rider.WorldRotationX(), 45, 1e-3f);
}

// One vertex cannot form a curve, so the constraint has nothing to follow. The rider keeps its own
// x of 3 in spite of full mixes and is not pulled to the path's single point at 0.
TEST(PathConstraint, APathWithTooFewVerticesLeavesTheBoneAlone) {
    Skeleton skeleton(
        LoadSkeleton(R"({"bones": [{"name": "root"}, {"name": "rider", "parent": "root", "x": 3}],
      "slots": [{"name": "track", "bone": "root", "attachment": "line"}],
      "path": [{"name": "ride", "bones": ["rider"], "target": "track", "rotateMix": 1, "translateMix": 1}],
      "skins": [{"name": "default", "attachments": {"track": {"line": {"type": "path", "vertexCount": 1,
        "vertices": [0, 0], "lengths": []}}}}]})"));
    skeleton.UpdateWorldTransform();
    EXPECT_EQ(skeleton.FindBone("rider")->worldX, 3);
}

// Shared by the offset, IgnoreTSR, skin and slot tests, which depend on its details: arm has setup
// x 10, leg has an all-default pose, hand exists in both skins with different attachments, and hat
// exists in the default skin alone.
const char* kDressable = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10},
                                       {"name": "leg", "parent": "root"}],
  "slots": [{"name": "hand", "bone": "arm", "attachment": "hand"},
            {"name": "hat", "bone": "root", "attachment": "hat"},
            {"name": "free", "bone": "leg"}],
  "skins": [{"name": "default", "attachments": {"hand": {"hand": {"width": 2, "height": 2}},
                                                "hat": {"hat": {"width": 4, "height": 4}}}},
            {"name": "fancy", "attachments": {"hand": {"hand": {"width": 3, "height": 3}}}}]})";

// Offsets are summed into the applied values during the update: rotation 10 + 30 = 40 and scale 1
// + 0.5 = 1.5. Scale offsets add as well, so 0.5 means half as much again, not half size.
TEST(BoneOffsets, AddToTheAppliedPoseOnly) {
    Skeleton skeleton(LoadSkeleton(kDressable));
    Bone& arm = *skeleton.FindBone("arm");
    arm.OffsetRotation = 30;
    arm.rotation = 10;  // what an animation sets
    arm.OffsetScaleX = 0.5f;
    skeleton.UpdateWorldTransform();
    EXPECT_EQ(arm.arotation, 40);
    EXPECT_EQ(arm.rotation, 10);
    EXPECT_EQ(arm.ascaleX, 1.5f);
    // After the reset the applied rotation is 10 rather than 0, which shows that the offsets are
    // cleared while the animated rotation stays.
    arm.ResetOffset();
    skeleton.UpdateWorldTransform();
    EXPECT_EQ(arm.ascaleX, 1);
    EXPECT_EQ(arm.arotation, 10);

    arm.OffsetX = 2;
    skeleton.FindBone("leg")->OffsetY = 3;
    // Clears the offsets across the skeleton's bones in one call, here on two bones with different
    // fields set.
    SkeletonExtensions::ResetBoneOffset(skeleton);
    EXPECT_EQ(arm.OffsetX, 0);
    EXPECT_EQ(skeleton.FindBone("leg")->OffsetY, 0);
    // Offsets survive the setup pose.
    arm.OffsetY = 1;
    skeleton.SetToSetupPose();
    EXPECT_EQ(arm.OffsetY, 1);
}

// A constraint that wrote back the plain rotation, even at mix 0, would turn the bone to 0 and
// lose the offset. The bone has to stay at 0 + 30 = 30°.
TEST(BoneOffsets, AnIkConstraintAtMixZeroLeavesAnOffsetBoneWhereItWas) {
    Skeleton skeleton(LoadSkeleton(R"({"bones": [
      {"name": "root"}, {"name": "upper", "parent": "root", "length": 10},
      {"name": "lower", "parent": "upper", "x": 10, "length": 10},
      {"name": "target", "parent": "root", "x": 10, "y": 10}],
      "ik": [{"name": "reach", "bones": ["upper"], "target": "target", "mix": 0}]})"));
    skeleton.FindBone("upper")->OffsetRotation = 30;
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(skeleton.FindBone("upper")->WorldRotationX(), 30, 1e-3f);
}

TEST(IgnoreTSR, PutsTheBoneBackAndKeepsItThereUntilCleared) {
    Skeleton skeleton(LoadSkeleton(kDressable));
    Bone& leg = *skeleton.FindBone("leg");
    leg.x = 5;
    leg.shearX = 7;
    // Setting the flag resets x from 5 to its setup value 0 at once, with no world update in
    // between.
    skeleton.SetBoneIgnoreTSR("leg", true);
    EXPECT_TRUE(leg.IgnoreTSR());
    EXPECT_EQ(leg.x, 0);
    EXPECT_EQ(leg.shearX, 7);                // shear is not reset
    skeleton.SetBoneIgnoreTSR("leg", true);  // already ignoring: nothing more
    ASSERT_EQ(skeleton.IgnoreTSRBones().Count(), 1);

    skeleton.SetBoneIgnoreTSR("nobody", true);  // unknown: nothing, no throw
    EXPECT_EQ(skeleton.IgnoreTSRBones().Count(), 1);

    // The timeline finds its bone by index, so boneIndex must be set before Apply. Its single key
    // at time 0 holds (8, 0); with full alpha and the Setup blend it would put x at 0 + 8 = 8, but
    // the ignoring bone keeps 0.
    auto translate = std::make_shared<TranslateTimeline>(1);
    translate->boneIndex = leg.Data().index;
    translate->SetFrame(0, 0, 8, 0);
    translate->Apply(skeleton, 0, 0, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(leg.x, 0);
    auto shear = std::make_shared<ShearTimeline>(1);
    shear->boneIndex = leg.Data().index;
    shear->SetFrame(0, 0, 3, 0);
    shear->Apply(skeleton, 0, 0, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(leg.shearX, 3);  // shear still applies

    // The same timeline object moves the leg once the list is empty, so it was the bone's flag
    // that held it at 0 before.
    skeleton.ClearBoneIgnoreTSR();
    EXPECT_TRUE(skeleton.IgnoreTSRBones().empty());
    translate->Apply(skeleton, 0, 0, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(leg.x, 8);
}

TEST(Skins, SwitchingSkinsSetsTokensAndAttachments) {
    Skeleton skeleton(LoadSkeleton(kDressable));
    auto fancy = skeleton.Data().FindSkin("fancy");
    Slot& hand = *skeleton.FindSlot("hand");
    Slot& hat = *skeleton.FindSlot("hat");
    ASSERT_TRUE(hat.GetAttachment());  // from the default skin

    // Slots follow the new skin alone here: hat becomes empty although the default skin still has
    // an attachment for it.
    skeleton.SetSkin("fancy");
    EXPECT_EQ(hand.GetAttachment(), fancy->GetAttachment(hand.Data().index, "hand"));
    EXPECT_EQ(hat.GetAttachment(), nullptr);  // the new skin lacks it
    // SetSkin stores the token on the Skin itself. Keeping a copy lets the later checks tell a
    // real application of the skin from a call that returned early.
    const auto token = fancy->UpdateFlags;
    ASSERT_TRUE(token);

    // Emptying the slot by hand makes the next call observable: if setting the same skin did any
    // work, the hand attachment would come back.
    hand.SetAttachment(nullptr);
    skeleton.SetSkin(fancy, false);  // same skin: nothing
    EXPECT_EQ(fancy->UpdateFlags, token);
    EXPECT_EQ(hand.GetAttachment(), nullptr);
    skeleton.SetSkin(fancy, true);  // forced: new token, attachments again
    EXPECT_NE(fancy->UpdateFlags, token);
    EXPECT_NE(hand.GetAttachment(), nullptr);

    skeleton.Skin(nullptr);
    EXPECT_EQ(skeleton.GetSkin(), nullptr);
    // A try block instead of EXPECT_THROW, because the message is checked too; it carries the name
    // that was not found.
    try {
        skeleton.SetSkin("missing");
        FAIL();
    } catch (const SpineException& e) {
        EXPECT_STREQ(e.what(), "Skin not found: missing");
    }
}

// A required bone describes a wanted setup pose, and the skin turns it into an offset from the
// skeleton's own: 12 - 10 = 2 for x and 5 - 0 = 5 for rotation. Bones are matched by name: arm is
// given index 0 here, which is the root in this skeleton. A name the skeleton lacks is passed over
// without an error.
TEST(Skins, RequiredBonePosesBecomeOffsets) {
    auto data = LoadSkeleton(kDressable);
    auto skin = std::make_shared<Spine::Skin>("posed");
    auto arm = std::make_shared<BoneData>(0, "arm", nullptr);
    arm->x = 12;
    arm->rotation = 5;
    skin->RequireBones.Add(arm);
    skin->RequireBones.Add(std::make_shared<BoneData>(0, "unknown", nullptr));
    Skeleton skeleton(data);
    skeleton.FindBone("leg")->OffsetX = 4;
    // The skin was never added to the skeleton data; SetSkin accepts it as an object.
    skeleton.SetSkin(skin, false);
    EXPECT_EQ(skeleton.FindBone("arm")->OffsetX, 2);
    EXPECT_EQ(skeleton.FindBone("arm")->OffsetRotation, 5);
    EXPECT_EQ(skeleton.FindBone("leg")->OffsetX, 4);  // not described: kept
}

TEST(Slots, PinnedAndHiddenSlots) {
    Skeleton skeleton(LoadSkeleton(kDressable));
    Slot& hand = *skeleton.FindSlot("hand");
    // Taken from the hat slot so that it differs from the hand's own setup attachment. Otherwise
    // the check below would pass even if the pin were ignored.
    auto pinned = skeleton.GetAttachment(skeleton.FindSlotIndex("hat"), "hat");
    hand.SetCustomAttachment(pinned);
    hand.r = 0.5f;
    // The pin protects the attachment only. The colour still returns to its setup value, so r goes
    // from 0.5 to 1.
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(hand.GetAttachment(), pinned);
    EXPECT_EQ(hand.r, 1);

    Slot& hat = *skeleton.FindSlot("hat");
    // Hiding changes what IsVisible reports and leaves the attachment open to change.
    hat.hide = true;
    EXPECT_FALSE(hat.IsVisible());
    auto timeline = std::make_shared<AttachmentTimeline>(1);
    timeline->slotIndex = hat.Data().index;
    timeline->SetFrame(0, 0, "", false);
    timeline->Apply(skeleton, 0, 0, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(hat.GetAttachment(), nullptr);  // timelines keep setting it

    // Unknown attachments and unknown slots both throw, unlike SetBoneIgnoreTSR, which passes over
    // an unknown bone. The valid call after them finds hat in the default skin, although no skin
    // was set on this skeleton.
    EXPECT_THROW(skeleton.SetAttachment("hat", "nothing"), SpineException);
    EXPECT_THROW(skeleton.SetAttachment("nobody", "hat"), SpineException);
    skeleton.SetAttachment("hat", "hat");
    EXPECT_NE(hat.GetAttachment(), nullptr);
}

TEST(Skeleton, BoundsCoverTheMeshesOfActiveBonesWithTheirDeform) {
    Skeleton skeleton(LoadSkeleton(R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10},
        {"name": "hidden", "parent": "root", "skin": true}],
      "slots": [{"name": "shape", "bone": "arm", "attachment": "shape"},
                {"name": "off", "bone": "hidden", "attachment": "shape"}],
      "skins": [{"name": "default", "attachments": {
        "shape": {"shape": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                            "vertices": [0, 0, 4, 0, 4, 3], "hull": 3}},
        "off": {"shape": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                          "vertices": [-50, -50, 4, 0, 4, 3], "hull": 3}}}}]})"));
    // Bounds use the bones' world positions, so this must come first. The arm at x 10 shifts mesh
    // x values 0 to 4 into 10 to 14. The bone named hidden needs a skin that is not set, so it is
    // inactive and its vertex at (-50, -50) does not widen the box.
    skeleton.UpdateWorldTransform();
    float x, y, w, h;
    std::vector<float> buffer;
    skeleton.GetBounds(x, y, w, h, buffer);
    EXPECT_NEAR(x, 10, kTol);
    EXPECT_NEAR(y, 0, kTol);
    EXPECT_NEAR(w, 4, kTol);
    EXPECT_NEAR(h, 3, kTol);
    // A deform of the whole length replaces the setup vertices.
    Slot& shape = *skeleton.FindSlot("shape");
    // Six floats match the three mesh vertices. No new world update is needed, as the bones have
    // not moved and GetBounds reads the deform itself.
    shape.deform.assign({0, 0, 8, 0, 8, 6});
    skeleton.GetBounds(x, y, w, h, buffer);
    EXPECT_NEAR(w, 8, kTol);
    EXPECT_NEAR(h, 6, kTol);
    // A shorter one is not read.
    shape.deform.assign({1, 1});
    skeleton.GetBounds(x, y, w, h, buffer);
    EXPECT_NEAR(w, 4, kTol);
}

// Inactive bones are left out of the update list as well as being flagged. SetSkin rebuilds that
// list on its own: the count goes from 1 (root) to 2 with no separate call to UpdateCache.
TEST(Skeleton, SkinRequiredBonesAreActiveOnlyWithTheirSkin) {
    auto data =
        LoadSkeleton(R"({"bones": [{"name": "root"}, {"name": "extra", "parent": "root", "skin": true}],
      "skins": [{"name": "default"}, {"name": "with", "bones": ["extra"]}]})");
    Skeleton skeleton(data);
    EXPECT_FALSE(skeleton.FindBone("extra")->active);
    EXPECT_EQ(skeleton.UpdateCacheList().Count(), 1);
    skeleton.SetSkin("with");
    EXPECT_TRUE(skeleton.FindBone("extra")->active);
    EXPECT_EQ(skeleton.UpdateCacheList().Count(), 2);
}

}  // namespace
}  // namespace Spine
