// The collider-shaped touch area: which collider a copy enables, how its
// rectangle covers the shape, and that a touch inside the rectangle but
// outside the shape misses.
#include <gtest/gtest.h>

#include "platform/physics2d/Collider2D.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiFixture.h"
#include "widgets/effects/ColliderGraphic.h"

namespace {

using namespace Engine;
using TesselFrameWork::ColliderGraphic;

// Checks a touch area that takes its shape from another object's collider. SetCollider copies a
// shape into one of the area's own box, circle and polygon colliders, switches the other two off
// and sizes the rectangle to cover the shape. The first test walks through the possible sources,
// and the second raycasts through a canvas to show that the shape, not the rectangle, decides a
// hit.
class ColliderGraphicTest : public TesselTest::UiFixture {
  protected:
    ColliderGraphic* MakeArea(Transform* parent) {
        RectTransform* rt = RectTransform::CreateObject("Area", parent);
        return rt->gameObject()->AddComponent<ColliderGraphic>();
    }
};

TEST_F(ColliderGraphicTest, CopiesTheFirstEnabledColliderAndCoversIt) {
    ColliderGraphic* area = MakeArea(nullptr);
    ASSERT_TRUE(area->box() && area->circle() && area->polygon()) << "the three colliders are there";
    auto source = [](const char* name) { return GameObject::Create(name); };

    GameObject* boxed = source("boxed");
    auto* box = boxed->AddComponent<BoxCollider2D>();
    box->size = {4, 2};
    box->offset = {1, -3};
    boxed->AddComponent<CircleCollider2D>();  // a box is preferred
    GameObject* round = source("round");
    round->AddComponent<BoxCollider2D>()->SetEnabled(false);  // disabled: absent
    auto* circle = round->AddComponent<CircleCollider2D>();
    circle->radius = 1.5f;
    circle->offset = {-2, 0};
    GameObject* shaped = source("shaped");
    shaped->AddComponent<PolygonCollider2D>()->points = {{-1, 0}, {3, 0}, {0, 2}};
    shaped->GetComponent<PolygonCollider2D>()->offset = {0, 1};
    GameObject* sprited = source("sprited");
    auto tex = Texture2D::Create(64, 64, TextureFormat::RGBA32, false);
    // The sprite uses 50 × 30 pixels of the texture. At 100 pixels per unit that is the 0.5 × 0.3
    // box expected below.
    sprited->AddComponent<SpriteRenderer>()->SetSprite(Sprite::Create(tex, Rect(0, 0, 50, 30), {0.5f, 0.5f}));
    GameObject* bare = source("bare");

    // Holds a source, the one collider of the area that must end up enabled, and the expected size
    // of the rectangle.
    struct Case {
        GameObject* from;
        Collider2D* enabled;
        Vector2 size;
    };
    // The rectangle is centred on the area, so each side is twice the farthest reach from the
    // centre, not the width of the shape. The circle spans x from -3.5 to -0.5, which gives 2 ×
    // 3.5 = 7 where its diameter is 3. A source with neither collider nor sprite, or a null one,
    // gets a 2 × 2 box.
    const Case cases[] = {
        {boxed, area->box(), {2 * 3, 2 * 4}},  // |1 ± 2| → 3, |−3 ± 1| → 4
        {round, area->circle(), {2 * 3.5f, 2 * 1.5f}},
        {shaped, area->polygon(), {2 * 3, 2 * 3}},  // x −1..3, y 1..3
        {sprited, area->box(), {0.5f, 0.3f}},
        {bare, area->box(), {2, 2}},
        {nullptr, area->box(), {2, 2}},
    };
    // One area serves all cases in turn, so each case also shows that the collider and size left
    // by the one before are replaced.
    for (const Case& c : cases) {
        const char* name = c.from ? c.from->Name().c_str() : "null";
        area->SetCollider(c.from);
        for (Collider2D* collider :
             {static_cast<Collider2D*>(area->box()), static_cast<Collider2D*>(area->circle()),
              static_cast<Collider2D*>(area->polygon())})
            EXPECT_EQ(collider->Enabled(), collider == c.enabled) << name;
        EXPECT_NEAR(area->rectTransform()->sizeDelta().x, c.size.x, 1e-5) << name;
        EXPECT_NEAR(area->rectTransform()->sizeDelta().y, c.size.y, 1e-5) << name;
    }
    area->SetCollider(boxed);
    // The offset and size are copied unchanged; only the rectangle is widened to reach them from
    // the centre.
    EXPECT_EQ(area->box()->offset, (Vector2{1, -3}));
    EXPECT_EQ(area->box()->size, (Vector2{4, 2}));

    // An empty outline keeps the rectangle as it was.
    shaped->GetComponent<PolygonCollider2D>()->points.clear();
    // The polygon is enabled even with no points. With nothing to measure, the width stays at the
    // 6 that the boxed source left.
    area->SetCollider(shaped);
    EXPECT_TRUE(area->polygon()->Enabled());
    EXPECT_NEAR(area->rectTransform()->sizeDelta().x, 6, 1e-5);
}

TEST_F(ColliderGraphicTest, TouchesHitTheShapeNotTheRectangle) {
    EventSystems::EventSystem* es = MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    ColliderGraphic* area = MakeArea(canvas->transform());
    RectTransform* rt = area->rectTransform();
    // Both anchors sit in the canvas's corner, so the anchored position can be read as a distance
    // from there and compared with the touch points.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetAnchoredPosition({300, 300});
    GameObject* round = GameObject::Create("round");
    round->AddComponent<CircleCollider2D>()->radius = 100;
    area->SetCollider(round);  // a 200 × 200 rectangle around a circle of radius 100
    // A frame runs before the mesh and the raycasts are read.
    Step();
    EXPECT_EQ(area->canvasRenderer()->mesh().vertexCount(), 0) << "nothing is drawn";

    // Returns the front object hit at a point, or null when the raycast finds nothing.
    auto top = [&](Vector2 at) -> GameObject* {
        EventSystems::PointerEventData data(es);
        data.position = at;
        std::vector<EventSystems::RaycastResult> results;
        es->RaycastAll(data, results);
        return results.empty() ? nullptr : results.front().gameObject.Get();
    };
    EXPECT_EQ(top({300, 300}), area->gameObject());
    EXPECT_EQ(top({380, 300}), area->gameObject());
    // The rectangle reaches 400 on both axes and so holds this point. It lies 90 from the centre
    // on each axis, about 127 in a straight line, which is beyond the radius of 100. The point at
    // (380, 300) is 80 away and hits.
    EXPECT_EQ(top({390, 390}), nullptr) << "inside the rectangle, outside the circle";
    EXPECT_EQ(top({500, 300}), nullptr);
}

}  // namespace
