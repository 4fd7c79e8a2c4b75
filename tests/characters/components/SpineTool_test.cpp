// The skeleton tools: the mixing rule and PlayAnimation, colour types, skin
// colours, render separators and their event handler, bone slots, bone
// followers and the posed throw-away skeleton.
#include <gmock/gmock.h>

#include "CharacterFixture.h"
#include "characters/components/SpineTool.h"
#include "characters/runtime/Animation.h"
#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Attachments.h"
#include "characters/runtime/SpineException.h"
#include "characters/runtime/scene/SkeletonRenderSeparator.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/runtime/scene/SkeletonUtility.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// Equal names mix, and so do names whose text before the slash matches in full: walk/a goes to
// walk/b, but ab/1 and ac/1 share only a first letter and do not. The other group is an exception:
// other/1 and other/2 refuse to mix, while other with itself still does. An empty name on one side
// gives no mix.
TEST(SpineToolRules, IsCanMix) {
    struct Case {
        const char *cur, *to;
        bool mix;
    };
    const Case cases[] = {
        {"idle", "idle", true},        {"walk/a", "walk/b", true}, {"a/1", "ab/1", false},
        {"other/1", "other/2", false}, {"", "x", false},           {"x", "", false},
        {"walk", "walk/a", false},     {"ab/1", "ac/1", false},    {"other", "other", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpineTool::IsCanMix(c.cur, c.to), c.mix) << c.cur << " -> " << c.to;
}

// The letter between two underscores picks the type: x gives 1, y gives 2, z gives 3, and a
// different letter such as q gives 0. Nothing is needed before the first underscore, so _x_0 is 1,
// while x_ lacks the middle part and is 0.
TEST(SpineToolRules, GetColorType) {
    struct Case {
        const char* name;
        int32_t type;
    };
    const Case cases[] = {{"hair_x_0", 1}, {"cloth_z_1", 3}, {"a_b", 0},  {"ab_c", 0},
                          {"eye_y_2", 2},  {"hat_q_0", 0},   {"_x_0", 1}, {"x_", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SpineTool::GetColorType(c.name), c.type) << c.name;
}

// The four pointers are borrowed from the character that Pop returns; the fixture frees none of
// them. They are fetched again for every test, so a test may change the pose, the handlers or the
// groups freely.
class SpineToolTest : public CharacterFixture {
  protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        mono = Pop();
        // A fatal failure here makes gtest skip the test body, so the pointers below are not used
        // while still null.
        ASSERT_TRUE(mono && mono->IsValid());
        world = mono->WorldRenderer();
        state = mono->AnimationState();
        skeleton = mono->Skeleton();
    }
    // Forwards to PlayAnimation on track 0. An end of 0 stands for the animation's own duration,
    // so only a test that wants a shorter run passes one.
    std::shared_ptr<Spine::TrackEntry> Play(const std::string& name, bool loop, bool reset = false,
                                            SpineTool::CompleteHandler callback = nullptr, float end = 0) {
        return SpineTool::PlayAnimation(skeleton, state, 0, name, callback, loop, 1.0f, reset, 0, end);
    }
    // Calls the state's handlers directly with a null track entry, so no animation has to carry
    // the event. The event lives on the stack and is gone when Fire returns; a handler must not
    // keep its address.
    void Fire(const std::string& text, int order) {
        auto data = std::make_shared<Spine::EventData>("sep");
        Spine::Event e(0, data);
        e.String = text;
        e.Int = order;
        state->EventHandlers(nullptr, &e);
    }
    // A bone without a group gives an empty list, the same as a group with no slots. Tests that
    // need the group to be absent therefore ask separatorBones itself.
    std::vector<std::string> GroupSlots(const std::string& bone) const {
        std::vector<std::string> names;
        auto found = world->separatorBones.find(bone);
        if (found != world->separatorBones.end())
            for (Spine::Slot* slot : found->second)
                names.push_back(slot->Data().name);
        return names;
    }
    SpineMono* mono = nullptr;
    Spine::Scene::SkeletonAnimation* world = nullptr;
    Spine::AnimationState* state = nullptr;
    Spine::Skeleton* skeleton = nullptr;
};

TEST_F(SpineToolTest, PlayAnimationContinuesMixesOrCuts) {
    auto first = Play("walk", true);
    ASSERT_NE(first, nullptr);
    // DefaultMix belongs to the state's shared data, not to the entry, so each check of it reads
    // what the latest PlayAnimation call left there.
    EXPECT_FLOAT_EQ(state->Data().DefaultMix, 0) << "nothing was playing: a cut";
    EXPECT_FLOAT_EQ(first->animationEnd, 1) << "end_time 0: the animation's duration";
    Step(5);
    const float played = first->trackTime;
    // The case below needs a track that has already run past the mix time, so the test stops here
    // if the steps were too short.
    ASSERT_GE(played, SpineTool::kMixDuration);

    // The same looping animation past the mix keeps running from its time.
    auto again = Play("walk", true);
    EXPECT_EQ(again, first);
    EXPECT_FLOAT_EQ(again->trackTime, played);
    EXPECT_FLOAT_EQ(state->Data().DefaultMix, SpineTool::kMixDuration) << "walk mixes with walk";

    // Reset always cuts: a new entry from the start, mix 0.
    auto cut = Play("walk", true, true);
    EXPECT_NE(cut, first);
    EXPECT_FLOAT_EQ(cut->trackTime, 0);
    EXPECT_FLOAT_EQ(state->Data().DefaultMix, 0);
    // The cut entry has nothing to blend from, although walk was still playing on the same track
    // when it was replaced.
    EXPECT_EQ(cut->MixingFrom(), nullptr);

    // Another name that cannot mix: a cut as well, with its own end.
    auto once = Play("once", false, false, nullptr, 0.1f);
    // The animation itself lasts 0.2, so 0.1 can only come from the end passed in.
    EXPECT_FLOAT_EQ(once->animationEnd, 0.1f);
    EXPECT_FLOAT_EQ(state->Data().DefaultMix, 0);
    // Without a skeleton or without a state nothing is played and the answer is null, so callers
    // can pass on either pointer and test the result.
    EXPECT_EQ(SpineTool::PlayAnimation(nullptr, state, 0, "walk", nullptr), nullptr);
    EXPECT_EQ(SpineTool::PlayAnimation(skeleton, nullptr, 0, "walk", nullptr), nullptr);
}

TEST_F(SpineToolTest, OnlyTheNewCompletionHandlerIsLeft) {
    int oldCalls = 0, newCalls = 0, events = 0;
    auto entry = Play("once", false);
    entry->Complete.Add([&](Spine::TrackEntry*) { ++oldCalls; });
    entry->EventHandlers.Add([&](Spine::TrackEntry*, Spine::Event*) { ++events; });
    auto replayed = SpineTool::PlayAnimation(
        skeleton, state, 0, "once", [&](Spine::TrackEntry*) { ++newCalls; }, false, 1.0f, true, 0, 0);
    // The handler added to the earlier entry does not carry over to the replayed one; the count
    // covers just the callback given to PlayAnimation.
    EXPECT_EQ(replayed->Complete.Count(), 1u);
    // These steps have to pass the 0.2 length of the animation, or no completion would be raised
    // and newCalls would stay 0.
    Step(4);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_GE(newCalls, 1);
    EXPECT_FLOAT_EQ(SpineTool::GetAnimationTime(skeleton, "once"), 0.2f);
    EXPECT_FLOAT_EQ(SpineTool::GetAnimationTime(skeleton, "nope"), 0);
}

TEST_F(SpineToolTest, TheSeparatorHandlerGroupsBonesByEvent) {
    SpineTool::SetSeparatorSortingOrder(world, 10);
    auto handler = SpineTool::AddSeparator(world, nullptr);
    ASSERT_TRUE(handler);
    // The text is a command and a bone name joined by a colon, and the event's integer is the
    // sorting order. With sub_child the group takes the slots of the bone and of the bones below
    // it, so the head's three slots are listed under hip as well.
    Fire("sub_child:hip", 12);
    EXPECT_THAT(GroupSlots("hip"), ::testing::ElementsAre("body", "same", "hair", "hat", "face_R_ear"));
    EXPECT_EQ(world->separatorBoneOrders.at("hip"), 12);

    // A group of its own takes its slots out of the other.
    Fire("sub:head", 3);
    EXPECT_THAT(GroupSlots("head"), ::testing::ElementsAre("hair", "hat", "face_R_ear"));
    EXPECT_THAT(GroupSlots("hip"), ::testing::ElementsAre("body", "same"));

    // Texts the handler ignores.
    for (const char* ignored : {"", "move:hip", "sub", "sub_child", "sub:", "sub::x", "sub:nobone"})
        Fire(ignored, 7);
    // Still just hip and head: a text with no bone, an extra colon, another command or an unknown
    // bone makes no group and raises no error.
    EXPECT_EQ(world->separatorBones.size(), 2u);

    // Order 0 is the request to dissolve a group: both the slot list and the recorded order go
    // away, rather than an order of 0 being stored.
    Fire("sub_child:hip", 0);
    EXPECT_EQ(world->separatorBones.count("hip"), 0u);
    EXPECT_EQ(world->separatorBoneOrders.count("hip"), 0u);
    Fire("sub:root", 4);
    EXPECT_EQ(world->separatorBoneOrders.at("root"), 4) << "root only records the order";
    EXPECT_THROW(SpineTool::SetPartsRenderer(world, "root", false, std::nullopt), Spine::SpineException);
}

TEST_F(SpineToolTest, AddSeparatorTwiceLeavesOnlyTheLastHandler) {
    // This unrelated listener is dropped too. Three handlers are added in all, yet one is left, so
    // code that listens to the same state has to subscribe after AddSeparator.
    state->EventHandlers.Add([](Spine::TrackEntry*, Spine::Event*) {});
    auto first = SpineTool::AddSeparator(world, nullptr);
    auto second = SpineTool::AddSeparator(world, first);
    EXPECT_EQ(state->EventHandlers.Count(), 1u);
    SpineTool::RemoveSeparator(world, first);
    EXPECT_EQ(state->EventHandlers.Count(), 1u) << "the first is gone already";
    SpineTool::RemoveSeparator(world, second);
    EXPECT_EQ(state->EventHandlers.Count(), 0u);
    EXPECT_FALSE(SpineTool::AddSeparator(nullptr, nullptr));
}

TEST_F(SpineToolTest, SeparatingAndJoiningAgain) {
    SpineTool::SetSeparatorSortingOrder(world, 10);
    auto* separator = world->GetComponent<Spine::Scene::SkeletonRenderSeparator>();
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->Enabled());
    EXPECT_EQ(separator->baseSortingOrder, 10);
    EXPECT_TRUE(mono->IsSeparator);
    // UpdateSeparatorSortingOrder copies the mesh renderer's order into the separator, so the 10
    // set above gives way to 4.
    world->GetComponent<Engine::MeshRenderer>()->SetSortingOrder(4);
    SpineTool::UpdateSeparatorSortingOrder(world);
    EXPECT_EQ(separator->baseSortingOrder, 4);

    // Clearing disables the separator component but leaves it on the object, which is why the
    // pointer taken earlier is still usable below.
    SpineTool::ClearPartsRenderer(world);
    EXPECT_FALSE(separator->Enabled());
    EXPECT_FALSE(mono->IsSeparator);
    EXPECT_TRUE(world->separatorBones.empty());
    EXPECT_FALSE(world->HasGenerateMeshOverride()) << "one renderer draws again";
    SpineTool::SetSeparatorSortingOrder(world);
    EXPECT_EQ(separator->baseSortingOrder, 4) << "the renderer's own order";
}

// An empty list and no list mean different things: root exists but has no slots of its own, so it
// gives an empty list, while a null world gives nullopt.
TEST_F(SpineToolTest, BoneSlotsInSlotOrder) {
    EXPECT_THAT(*SpineTool::GetBoneSlots(world, skeleton->FindBone("head"), false), ::testing::SizeIs(3));
    std::vector<std::string> names;
    const auto all = SpineTool::GetBoneSlots(world, skeleton->FindBone("root"), true);
    ASSERT_TRUE(all);
    for (Spine::Slot* slot : *all)
        names.push_back(slot->Data().name);
    EXPECT_THAT(names, ::testing::ElementsAre("body", "same", "hair", "hat", "face_R_ear"));
    EXPECT_TRUE(SpineTool::GetBoneSlots(world, skeleton->FindBone("root"), false)->empty());
    EXPECT_EQ(SpineTool::GetBoneSlots(nullptr, nullptr, false), std::nullopt);
}

TEST_F(SpineToolTest, SkinColoursTintTheWornAttachmentsOfTheNamedSkin) {
    SpineTool::SetSkinColor(skeleton, "default", "#FF000080", 0.5f);
    // The raw pointer stays valid after the temporary shared pointer is gone because the slot
    // still holds the attachment. Tinting writes into that same object, so it is read again below
    // without a new lookup.
    auto* body = dynamic_cast<Spine::RegionAttachment*>(skeleton->FindSlot("body")->GetAttachment().get());
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->r, 1);
    EXPECT_FLOAT_EQ(body->g, 0);
    // The text's own alpha, 0x80, would be 128/255 or about 0.502, which this comparison tells
    // apart from 0.5.
    EXPECT_FLOAT_EQ(body->a, 0.5f) << "the alpha given replaces the text's";
    SpineTool::SetSkinColor(skeleton, "default", "not a colour", 1);
    EXPECT_FLOAT_EQ(body->r, 1);
    SpineTool::SetSkinColor(skeleton, "default", Engine::Color{0, 0, 1, 1});
    EXPECT_FLOAT_EQ(body->b, 1);
    // A skin name that is not found leaves the attachment alone: green would have become 1 here.
    SpineTool::SetSkinColor(skeleton, "no-skin", Engine::Color{0, 1, 0, 1});
    EXPECT_FLOAT_EQ(body->g, 0);
    SpineTool::SetSkinColor(skeleton, "default", "red", 1);
    EXPECT_FLOAT_EQ(body->b, 0) << "colour names parse too";
}

TEST_F(SpineToolTest, BoneFollowersAndTheDummySkeleton) {
    Engine::GameObject* target = Engine::GameObject::Create("Follower");
    // An empty bone name adds no component at all, rather than one that follows nothing.
    SpineTool::AddBoneFollower(target, world, "", true);
    EXPECT_EQ(target->GetComponent<Spine::Scene::BoneFollower>(), nullptr);
    SpineTool::AddBoneFollower(target, world, "head", false, true, false, true, true);
    auto* follower = target->GetComponent<Spine::Scene::BoneFollower>();
    ASSERT_NE(follower, nullptr);
    EXPECT_TRUE(follower->valid());
    EXPECT_FALSE(follower->followXYPosition);
    EXPECT_FALSE(follower->followBoneRotation);
    EXPECT_TRUE(follower->followLocalScale);
    SpineTool::RemoveBoneFollower(target);
    // The component is looked up only after a step, so the removal need not be complete when
    // RemoveBoneFollower returns.
    Step();
    EXPECT_EQ(target->GetComponent<Spine::Scene::BoneFollower>(), nullptr);

    auto dummy = SpineTool::GetDummySkeletonApplyAnimation(skeleton, state, "walk", 0.5f, false);
    ASSERT_NE(dummy, nullptr);
    EXPECT_NE(dummy.get(), skeleton);
    EXPECT_NEAR(dummy->FindBone("hip")->rotation, 15, 1e-3f);
    EXPECT_FLOAT_EQ(skeleton->FindBone("hip")->rotation, 0) << "the source is untouched";
    // An unknown animation throws here, whereas GetAnimationTime answers 0 for one.
    EXPECT_THROW(SpineTool::GetDummySkeletonApplyAnimation(skeleton, state, "nope"), Spine::SpineException);
}

}  // namespace
}  // namespace TesselTest
