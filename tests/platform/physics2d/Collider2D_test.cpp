/*
 * Checks point queries against 2D colliders, first on single shapes and then over the whole scene.
 * Shapes are given in local space and tested in world space, so position, rotation and scale all
 * count. The scene query returns its hits in the order the colliders were made, narrowed by a
 * layer mask, and follows destruction and copying of objects at once.
 */
#include <gtest/gtest.h>

#include "platform/physics2d/Collider2D.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"

namespace {

using Engine::Physics2D;
using Engine::Vector2;
using Engine::Vector3;

class Collider2DTest : public TesselTest::PlayerFixture {};

TEST_F(Collider2DTest, ShapesInWorldSpaceThroughTheTransform) {
    auto* boxObject = Engine::GameObject::Create("box");
    boxObject->transform()->SetPosition({10, 0, 5});
    boxObject->transform()->SetLocalScale({2, 2, 1});
    auto* box = boxObject->AddComponent<Engine::BoxCollider2D>();
    box->size = {1, 1};
    // The scale of 2 applies to size and offset: the centre is at x = 10 + 2 x 0.5 = 11 and the
    // box spans 10 to 12 by -1 to 1. So (12, 1) is its corner and counts as inside. The z of 5
    // plays no part.
    box->offset = {0.5f, 0};

    auto* circleObject = Engine::GameObject::Create("circle");
    circleObject->transform()->SetLocalEulerAngles({0, 0, 90});
    auto* circle = circleObject->AddComponent<Engine::CircleCollider2D>();
    circle->radius = 1;
    circle->offset = {1, 0};  // turned 90°: the centre is at (0, 1)

    auto* polyObject = Engine::GameObject::Create("poly");
    auto* poly = polyObject->AddComponent<Engine::PolygonCollider2D>();
    // The slanted edge is x + y = -8: (-4, -4) lies on it and is inside, (-3.6, -3.6) sums to -7.2
    // and is outside.
    poly->points = {{-5, -5}, {-3, -5}, {-5, -3}};  // a right triangle

    struct Case {
        Engine::Collider2D* collider;
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {box, {11, 0}, true},       {box, {12, 1}, true},         {box, {9.9f, 0}, false},
        {box, {12.1f, 0}, false},   {circle, {0, 1.9f}, true},    {circle, {1, 0}, false},
        {circle, {0, 0.05f}, true}, {poly, {-4.5f, -4.5f}, true}, {poly, {-3.6f, -3.6f}, false},
        {poly, {-4, -4}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.collider->OverlapPoint(c.point), c.inside)
            << c.collider->Name() << " " << c.point.x << "," << c.point.y;

    box->SetEnabled(false);
    EXPECT_FALSE(box->OverlapPoint({11, 0})) << "a disabled collider is absent";
    box->SetEnabled(true);
    // An inactive object hides its collider just as disabling does, though the component itself is
    // enabled again.
    boxObject->SetActive(false);
    EXPECT_FALSE(box->OverlapPoint({11, 0}));
    EXPECT_EQ(box->Kind(), Engine::Collider2DKind::Box);
    // Asking for the base type finds the concrete collider.
    EXPECT_EQ(circleObject->GetComponent<Engine::Collider2D>()->Kind(), Engine::Collider2DKind::Circle);
}

TEST_F(Collider2DTest, OverlapPointAllKeepsCreationOrderAndFiltersLayers) {
    const int colliderLayer = Engine::LayerMask::NameToLayer("Collider");
    ASSERT_GE(colliderLayer, 0);
    EXPECT_GE(Engine::LayerMask::NameToLayer("NotBlur"), 0);
    EXPECT_EQ(Engine::LayerMask::NameToLayer("nope"), -1);
    EXPECT_EQ(Engine::LayerMask::GetMask({"Collider"}), 1 << colliderLayer);

    std::vector<Engine::Collider2D*> made;
    for (int i = 0; i < 4; ++i) {
        auto* go = Engine::GameObject::Create("c" + std::to_string(i));
        // The third object goes on layer 0, so the mask for "Collider" has to leave it out.
        go->SetLayer(i == 2 ? 0 : colliderLayer);
        made.push_back(go->AddComponent<Engine::BoxCollider2D>());
    }
    auto* parent = Engine::GameObject::Create("parent");
    // Reparenting one object and moving another behind its siblings changes the hierarchy order,
    // which must not change the order of the hits.
    made[3]->transform()->SetParent(parent->transform());
    made[0]->transform()->SetAsLastSibling();

    auto hits = Physics2D::OverlapPointAll({0, 0}, Engine::LayerMask::GetMask({"Collider"}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], made[0]);
    EXPECT_EQ(hits[1], made[1]);
    EXPECT_EQ(hits[2], made[3]);
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}).size(), 4u);
    EXPECT_TRUE(Physics2D::OverlapPointAll({3, 3}).empty());
    // The mask 1 is the bit of layer 0, where only the third object is.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, 1), made[2]);

    // The search starts at the object itself, so it finds its own transform before the parent's.
    EXPECT_EQ(made[3]->gameObject()->GetComponentInParent<Engine::Transform>(), made[3]->transform());
    Engine::Object::DestroyImmediate(made[1]->gameObject());
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}, Engine::LayerMask::GetMask({"Collider"})).size(), 2u);

    auto* copy = Engine::Object::Instantiate(made[0]->gameObject());
    auto after = Physics2D::OverlapPointAll({0, 0}, Engine::LayerMask::GetMask({"Collider"}));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after.back(), copy->GetComponent<Engine::Collider2D>()) << "a copy is created last";
}

}  // namespace
