// Part renderers of a world character sorted by bone groups, and bone
// followers made on request.
#include <gtest/gtest.h>

#include "characters/runtime/scene/SkeletonComponents.h"
#include "characters/runtime/scene/SkeletonRenderSeparator.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/runtime/scene/SkeletonUtility.h"
#include "characters/support/SceneFixtures.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "support/LogCapture.h"
#include "support/PlayerFixture.h"

using namespace Spine;
using namespace Spine::Scene;

namespace {

// The class adds nothing of its own. It names the suite and brings in the player fixture, whose
// Step() advances the frames below.
class SeparatorTest : public TesselTest::PlayerFixture {};

}  // namespace

// Draw order body (root), arm (hand), head (hair) at base order 10.
TEST_F(SeparatorTest, BoneGroupsSortAroundTheBaseOrder) {
    struct Case {
        int hand, hair;
        std::vector<int> finalOrders;  // root, hand, hair parts
    };
    // The expected values fit base + order + place for orders from 0 up, with root at place 0, and
    // base + order - place for negative ones. In the first row hand is 10 + 2 + 1 = 13 and hair 10
    // - 1 - 0 = 9. In the last row hair is second behind the root, 10 - 3 - 1 = 6.
    const Case cases[] = {
        {2, -1, {10, 13, 9}},
        {2, 2, {10, 13, 14}},  // two parts of order 2: consecutive
        {-1, -3, {10, 9, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hand " << c.hand << " hair " << c.hair);
        auto hero = SpineTest::MakeHero();
        auto* animation = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
        Skeleton& skeleton = *animation->skeleton();
        // With its attachment gone the clip slot cuts nothing off, but it keeps its place in the
        // draw order, which the swap below counts on.
        skeleton.FindSlot("clip")->SetAttachment(nullptr);
        auto& order = skeleton.DrawOrder();
        std::swap(order[2], order[3]);  // body, clip, arm, head
        // Each listed slot starts a new part, so the draw order splits into body, arm and head:
        // the three submeshes expected below.
        animation->separatorBones = {{"hand", {skeleton.FindSlot("arm")}},
                                     {"hair", {skeleton.FindSlot("head")}}};
        animation->separatorBoneOrders = {{"root", 0}, {"hand", c.hand}, {"hair", c.hair}};
        auto* separator = SkeletonRenderSeparator::AddToSkeletonRenderer(*animation, 0, 0, 5, 10, false);
        int changes = 0;
        // The callback refers to a local of this loop pass, so the character must not outlive the
        // pass.
        animation->onMaterialsChanged = [&] { ++changes; };
        Step();
        ASSERT_EQ(animation->CurrentInstructions().submeshInstructions.size(), 3u);
        ASSERT_GE(separator->partsRenderers.size(), 3u);
        std::vector<int> orders;
        for (int i = 0; i < 3; ++i)
            orders.push_back(
                separator->partsRenderers[static_cast<size_t>(i)]->meshRenderer()->sortingOrder());
        EXPECT_EQ(orders, c.finalOrders);
        // SortingOrder keeps the bone's own order, while the renderer's sortingOrder holds the
        // final value computed from it.
        EXPECT_EQ(separator->partsRenderers[1]->SortingOrder, c.hand);
        EXPECT_TRUE(separator->sortBackList.empty() && separator->sortFrontList.empty());
        EXPECT_EQ(changes, 1);  // every part got its material once
        Step();
        // A second frame with nothing changed must not report the materials again.
        EXPECT_EQ(changes, 1);
        // Parts beyond those used are emptied.
        animation->separatorBones.clear();
        // Without separators the whole character fits in part 0, so part 1 must drop both its
        // order and its vertices.
        Step();
        EXPECT_EQ(separator->partsRenderers[1]->meshRenderer()->sortingOrder(), 0);
        EXPECT_EQ(separator->partsRenderers[1]->meshGenerator.VertexCount(), 0);
        // Destroying at once removes the character before the counter its callback refers to goes
        // out of scope, and before the next case builds its own.
        Engine::Object::DestroyImmediate(animation->gameObject());
    }
}

TEST_F(SeparatorTest, SpawnBoneMakesOneFollowerPerBone) {
    auto hero = SpineTest::MakeHero();
    auto* animation = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
    animation->gameObject()->SetName("hero");
    // The capture has to exist before the first failing call. The object was named above because
    // the message quotes that name.
    TesselTest::LogCapture log;
    EXPECT_EQ(animation->SpawnBone("tail"), nullptr);
    EXPECT_EQ(log.Count("Can not find bone. name:tail object:hero"), 1);
    EXPECT_EQ(animation->SpawnBone(""), nullptr);
    Engine::GameObject* arm = animation->SpawnBone("arm");
    ASSERT_NE(arm, nullptr);
    // Asking again returns the same object, so callers can share a follower without keeping the
    // pointer.
    EXPECT_EQ(animation->SpawnBone("arm"), arm);
    EXPECT_EQ(arm->Name(), "arm");
    ASSERT_NE(animation->m_Utility, nullptr);
    EXPECT_FALSE(animation->m_Utility->isUpdatePosition);
    // Skeleton space under the root follower, which sits under the character.
    EXPECT_EQ(arm->transform()->Parent()->Parent(), animation->transform());
    EXPECT_NEAR(arm->transform()->LocalPosition().x, 0.2f, 1e-5);
    EXPECT_NEAR(arm->transform()->LocalPosition().y, 0.5f, 1e-5);
    animation->loop = true;
    animation->AnimationName("walk");
    Step(5);  // 0.5 s: the hip is 6 pixels up
    // The hip's 6 pixels raise the arm from 0.5 to 0.56, which is 0.01 units per pixel.
    EXPECT_NEAR(arm->transform()->LocalPosition().y, 0.56f, 1e-4);

    BoneFollower* follower = Engine::GameObject::Create("f")->AddComponent<BoneFollower>();
    // The renderer is set first, since SetBone looks the name up in that renderer's skeleton.
    follower->SetSkeletonRenderer(animation);
    EXPECT_FALSE(follower->SetBone("wing"));
    EXPECT_EQ(log.Count("Bone not found: wing"), 1);
    EXPECT_FALSE(follower->valid());
    // The same follower accepts a known bone after the failed lookup, so a failure does not stick.
    EXPECT_TRUE(follower->SetBone("head"));
}

TEST_F(SeparatorTest, TemplatesCanNameTheSkeletonComponents) {
    // Registration comes first because the lookups below go through the registry by name.
    RegisterSkeletonComponents();
    for (const char* name : {"SkeletonRenderer", "SkeletonAnimation", "SkeletonRenderSeparator",
                             "SkeletonPartsRenderer", "SkeletonUtility", "BoneFollower"}) {
        SCOPED_TRACE(name);
        const auto* type = Engine::ComponentRegistry::Find(name);
        ASSERT_NE(type, nullptr);
        Engine::GameObject* object = Engine::GameObject::Create(name);
        EXPECT_NE(type->factory(*object), nullptr);
    }
    // This is the registry entry, not a component. It is used without a null check because the
    // loop above has already asserted that the name is found.
    const auto* animation = Engine::ComponentRegistry::Find("SkeletonAnimation");
    auto* component = Engine::GameObject::Create("a")->AddComponent<SkeletonAnimation>();
    // The field is set by its name, as a template would do it. The setter reports success, and the
    // next line checks that the value reached the component.
    EXPECT_TRUE(animation->fields.at("loop")(*component, Engine::FieldValue(true)));
    EXPECT_TRUE(component->loop);
}
