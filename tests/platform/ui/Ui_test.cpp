// The UI core: rectangles, canvases, image geometry, mesh effects, raycasts,
// pointer events and what lands on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/archive/Asset.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/input/Input.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiFixture.h"
#include "support/Golden.h"

using namespace Engine;
using namespace Engine::UI;
using namespace Engine::EventSystems;

namespace {

// Checks the UI core through its public calls, in one fixture that gives each test its own engine.
// Geometry tests rebuild a graphic through Stream and read its triangle vertices, so they need no
// frame. Hit and pointer tests build a canvas and an event system, call Step before they query,
// and then compare hit objects or a text log of handler calls. Drawing tests shrink the screen,
// capture the next frame and compare pixels. Expected values are worked out by hand from the sizes
// set in the test, so changing a size means recomputing them.
class UiTest : public TesselTest::UiFixture {};

// Rebuilds the graphic at once and expands its mesh into a flat triangle list. A quad takes six
// entries there, which is why the tests below find quad n at index 6 * n.
std::vector<UIVertex> Stream(Graphic& g) {
    g.ForceRebuild();
    std::vector<UIVertex> stream;
    VertexHelper(g.canvasRenderer()->mesh()).GetUIVertexStream(stream);
    return stream;
}

// A texture of one colour with point filtering. The geometry tests need it for its pixel size,
// since borders, tile sizes and uvs derive from that.
std::shared_ptr<Texture2D> Solid(int w, int h, Color32 c) {
    auto t = Texture2D::Create(w, h, TextureFormat::RGBA32, false);
    t->SetPixels32(std::vector<Color32>(static_cast<size_t>(w * h), c));
    t->SetFilterMode(FilterMode::Point);
    return t;
}

TEST_F(UiTest, RectFromAnchorsOffsetsAndSizeDelta) {
    RectTransform* parent = RectTransform::CreateObject("Parent");
    // The child expectations below rest on this 200 by 100 size and on a centred pivot: the
    // parent's lower-left corner is at (-100, -50) in its own space.
    parent->SetSizeDelta({200, 100});
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        Rect rect;
        Vector2 offsetMin, offsetMax;
        Vector3 local;
    };
    // The size is the anchor span times the parent size plus the size delta. The rectangle is
    // relative to the child's own pivot, the offsets to the anchors, and the local position to the
    // parent's pivot. In the last case the width is 200 + 0 and the height 0 + 25. A pivot at the
    // top puts the rectangle's y at -25, the lower offset is -5 - 25 = -30, and the local y is 50
    // - 5 = 45.
    const Case cases[] = {
        // centred point anchors: the size is the size delta
        {{0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {40, 20},
         {10, 5},
         {-20, -10, 40, 20},
         {-10, -5},
         {30, 15},
         {10, 5, 0}},
        // stretched with insets of 10 on each side
        {{0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-20, -20},
         {0, 0},
         {-90, -40, 180, 80},
         {10, 10},
         {-10, -10},
         {0, 0, 0}},
        // anchored to the lower-left corner, pivot (0, 0)
        {{0, 0}, {0, 0}, {0, 0}, {30, 10}, {5, 6}, {0, 0, 30, 10}, {5, 6}, {35, 16}, {-95, -44, 0}},
        // stretched horizontally only, pivot at the top
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 25}, {0, -5}, {-100, -25, 200, 25}, {0, -30}, {0, -5}, {0, 45, 0}},
    };
    // A new child for each case, so nothing set by an earlier case can leak into the next.
    for (const Case& c : cases) {
        RectTransform* rt = RectTransform::CreateObject("Child", parent);
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchored);
        EXPECT_EQ(rt->rect(), c.rect);
        EXPECT_EQ(rt->offsetMin(), c.offsetMin);
        EXPECT_EQ(rt->offsetMax(), c.offsetMax);
        EXPECT_EQ(rt->LocalPosition(), c.local);
        // Offsets written back give the same rectangle.
        rt->SetOffsetMin(c.offsetMin);
        rt->SetOffsetMax(c.offsetMax);
        // The two offsets together carry size and position: in the stretched case -10 - 10 gives
        // back the size delta of -20.
        EXPECT_EQ(rt->rect(), c.rect);
    }
    // Height setter keeping the width, on a stretched child.
    RectTransform* stretched = RectTransform::CreateObject("Stretched", parent);
    stretched->Stretch();
    stretched->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 30);
    EXPECT_EQ(stretched->rect().width, 200);
    EXPECT_EQ(stretched->rect().height, 30);
    // With the anchors still stretched, the height is stored as a difference from the parent: 30 -
    // 100 = -70. The horizontal delta stays 0, so the width goes on following the parent.
    EXPECT_EQ(stretched->sizeDelta(), (Vector2{0, -70}));
    // The parent grows: the stretched child follows and keeps its anchored position.
    int notices = 0;
    stretched->AddDimensionsListener([&] { ++notices; });
    // Only the width changes, from 200 to 300. The child's own fields are untouched, yet its
    // computed size changes, and the listener must hear of that exactly once.
    parent->SetSizeDelta({300, 100});
    EXPECT_EQ(stretched->rect().width, 300);
    EXPECT_EQ(stretched->anchoredPosition(), (Vector2{0, 0}));
    EXPECT_EQ(notices, 1);
    // Edge placement.
    RectTransform* top = RectTransform::CreateObject("Top", parent);
    // The inset is measured inward from the top edge, so the upper offset is negative: -10. The
    // size of 20 then extends downward from there.
    top->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 20);
    EXPECT_EQ(top->offsetMax().y, -10);
    EXPECT_EQ(top->rect().height, 20);
    // Corners run lower-left, upper-left, upper-right, lower-right.
    Vector3 corners[4];
    // Fills an array of four that the caller provides. The checks compare corners with one
    // another, so they test the order and not the coordinates.
    top->GetLocalCorners(corners);
    EXPECT_EQ(corners[0].y, corners[3].y);
    EXPECT_LT(corners[0].y, corners[1].y);
    EXPECT_LT(corners[1].x, corners[2].x);
}

// Ensure swaps a plain transform for a RectTransform on an object that already sits in a
// hierarchy. The parent, sibling index, children and local position must all carry over, or the
// swap would quietly rearrange the tree.
TEST_F(UiTest, EnsureKeepsPlaceChildrenAndCopiesWithInstantiate) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* kid = GameObject::Create("Kid");
    a->transform()->SetParent(root->transform());
    b->transform()->SetParent(root->transform());
    kid->transform()->SetParent(a->transform());
    a->transform()->SetLocalPosition({1, 2, 3});
    // A has a sibling after it and a child below it, so a swap that appended the new transform at
    // the end or dropped the child would show in the checks that follow.
    RectTransform* rt = RectTransform::Ensure(*a);
    EXPECT_EQ(a->transform(), rt);
    EXPECT_EQ(rt->GetSiblingIndex(), 0);
    EXPECT_EQ(rt->Parent(), root->transform());
    EXPECT_EQ(kid->transform()->Parent(), rt);
    EXPECT_EQ(rt->LocalPosition(), (Vector3{1, 2, 3}));
    // The path lookup starts at the root, which shows that the links downward were renewed as well
    // as the parent links checked above.
    EXPECT_EQ(root->transform()->Find("A/Kid"), kid->transform());
    rt->SetSizeDelta({7, 9});
    GameObject* copy = Object::Instantiate(a);
    // transform() gives the base type, so the cast is what proves that the copy has a
    // RectTransform too and not a plain transform with the same position.
    auto* copied = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->sizeDelta(), (Vector2{7, 9}));
}

TEST_F(UiTest, ScreenPointToLocalPointOnACameraCanvas) {
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    // Half the view height: 19.2 world units cover the 1920 pixels, or 0.01 unit per pixel. The
    // canvas must still report its size in pixels, as checked below.
    cam->SetOrthographicSize(9.6f);
    Canvas* canvas = MakeCanvas();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(5);
    // The canvas takes its size from the camera and screen during an update. No frame is stepped
    // here, so without this call the rectangle would not yet be fitted.
    Canvas::ForceUpdateCanvases();
    auto* rt = static_cast<RectTransform*>(canvas->transform());
    EXPECT_EQ(rt->rect().width, 1080);
    EXPECT_EQ(rt->rect().height, 1920);
    struct Case {
        Vector2 screen, local;
    };
    // The canvas pivot is at the screen centre, so the local point is the screen point minus (540,
    // 960): (810, 480) becomes (270, -480).
    for (const Case& c : {Case{{540, 960}, {0, 0}}, Case{{0, 0}, {-540, -960}},
                          Case{{1080, 1920}, {540, 960}}, Case{{810, 480}, {270, -480}}}) {
        Vector2 local;
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, c.screen, cam, local));
        // The point goes through the camera and back into canvas space in floats, so a hundredth
        // of a pixel is allowed for.
        EXPECT_NEAR(local.x, c.local.x, 1e-2f);
        EXPECT_NEAR(local.y, c.local.y, 1e-2f);
    }
    // The same camera has to be passed here, because the canvas lies in the world in front of it.
    // Ten pixels left of the screen edge is already outside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {10, 10}, cam));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {-10, 10}, cam));
}

TEST_F(UiTest, ScalerMatchesWidthOrHeight) {
    // ScaleFor gets the screen size as arguments and reads the scaler's fields, so a bare scaler
    // without a game object or canvas is enough.
    CanvasScaler scaler;
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080, 1920};
    // Both ratios are 0.5 here, so the result does not depend on the match value.
    EXPECT_FLOAT_EQ(scaler.ScaleFor(540, 960), 0.5f);
    scaler.matchWidthOrHeight = 1;
    // A match of 1 uses the height alone: 2340 / 1920 = 1.21875, although the width ratio is 1.
    EXPECT_FLOAT_EQ(scaler.ScaleFor(1080, 2340), 2340.0f / 1920.0f);
    scaler.matchWidthOrHeight = 0.5f;
    // Halfway between width and height the ratios are blended on a logarithmic scale. Ratios of 2
    // and 1 give the square root of 2, about 1.414, where a plain average would give 1.5.
    EXPECT_NEAR(scaler.ScaleFor(2160, 1920), std::sqrt(2.0f), 1e-5f);
}

TEST_F(UiTest, SimpleImageStreamIsSixVerticesWithFullUvs) {
    Canvas* canvas = MakeCanvas();
    Image* image = AddImage("Simple", canvas->transform(), 0, 0, 100, 50);
    const auto s = Stream(*image);
    ASSERT_EQ(s.size(), 6u);
    const Vector3 bl{0, 0, 0}, tl{0, 50, 0}, tr{100, 50, 0}, br{100, 0, 0};
    // Two triangles that share the diagonal from lower left to upper right. The other geometry
    // tests lean on this order: index 0 of a quad is its lower-left corner and index 2 its
    // upper-right one.
    const Vector3 expected[6] = {bl, tl, tr, tr, br, bl};
    const Vector2 uvs[6] = {{0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s[i].position, expected[i]) << i;
        EXPECT_EQ(s[i].uv0, uvs[i]) << i;
    }
}

TEST_F(UiTest, SlicedImageGeometry) {
    Canvas* canvas = MakeCanvas();
    // Equals the sprite's pixels per unit, so a border of 20 pixels is 20 local units wide.
    canvas->SetReferencePixelsPerUnit(100);
    auto sprite = Sprite::Create(Solid(64, 64, {255, 255, 255, 255}), Rect(0, 0, 64, 64), {0.5f, 0.5f}, 100,
                                 0, SpriteMeshType::FullRect, {20, 20, 20, 20});
    Image* image = AddImage("Sliced", canvas->transform(), 0, 0, 200, 60);
    image->SetSprite(sprite);
    image->SetType(Image::Type::Sliced);
    auto s = Stream(*image);
    // Nine pieces of six vertices. The first is the lower-left corner piece and the last, from
    // index 48, the upper-right one, which starts at 200 - 20 = 180.
    ASSERT_EQ(s.size(), 54u);
    EXPECT_EQ(s[0].position.x, 0);
    EXPECT_EQ(s[2].position.x, 20);
    EXPECT_EQ(s[48].position.x, 180);
    EXPECT_EQ(s[50].position.x, 200);
    EXPECT_EQ(s[0].position.y, 0);
    EXPECT_EQ(s[2].position.y, 20);
    EXPECT_EQ(s[50].position.y, 60);
    // Inner uvs sit at the border: 20 of 64 pixels.
    EXPECT_FLOAT_EQ(s[2].uv0.x, 20.0f / 64.0f);
    image->SetFillCenter(false);
    // Without the centre piece eight pieces remain: 8 * 6 = 48.
    EXPECT_EQ(Stream(*image).size(), 48u);
    // Borders longer than the rectangle shrink in proportion; the count stays.
    image->SetFillCenter(true);
    // The multiplier divides the border: 20 / 0.25 = 80.
    image->SetPixelsPerUnitMultiplier(0.25f);  // 80 local units a side
    s = Stream(*image);
    ASSERT_EQ(s.size(), 54u);
    EXPECT_FLOAT_EQ(s[2].position.y, 30);  // 60 high: both borders halve to 30
    // Shrinking is done per axis. Vertically 80 + 80 exceeds 60, so each border becomes 80 * 60 /
    // 160 = 30. Horizontally 160 fits into 200 and the border stays 80.
    EXPECT_FLOAT_EQ(s[2].position.x, 80);
}

TEST_F(UiTest, TiledAndFilledOrders) {
    Canvas* canvas = MakeCanvas();
    auto sprite = Sprite::Create(Solid(10, 10, {255, 255, 255, 255}), Rect(0, 0, 10, 10), {0.5f, 0.5f}, 100);
    Image* image = AddImage("Tiled", canvas->transform(), 0, 0, 25, 12);
    image->SetSprite(sprite);
    image->SetType(Image::Type::Tiled);
    // 10×10 tiles over 25×12: 3 columns × 2 rows, bottom row first, the last ones cut.
    auto s = Stream(*image);
    ASSERT_EQ(s.size(), 36u);
    EXPECT_EQ(s[6 * 1].position.x, 10);                      // second tile of the bottom row
    EXPECT_EQ(s[6 * 2 + 2].position, (Vector3{25, 10, 0}));  // the cut third tile's upper right
    // The cut tile shows 5 of its 10 units, so its uv stops at 0.5 and the picture is cropped, not
    // squeezed. The top row keeps 2 of 10, hence 0.2 below.
    EXPECT_FLOAT_EQ(s[6 * 2 + 2].uv0.x, 0.5f);
    EXPECT_EQ(s[6 * 3].position.y, 10);  // the second row starts at the left
    EXPECT_FLOAT_EQ(s[6 * 5 + 2].uv0.y, 0.2f);

    // With borders: the centre tiles first, then the sliced frame without its centre.
    auto framed = Sprite::Create(Solid(10, 10, {255, 255, 255, 255}), Rect(0, 0, 10, 10), {0.5f, 0.5f}, 100,
                                 0, SpriteMeshType::FullRect, {2, 2, 2, 2});
    Image* tiledFrame = AddImage("TiledFrame", canvas->transform(), 0, 0, 16, 16);
    tiledFrame->SetSprite(framed);
    tiledFrame->SetType(Image::Type::Tiled);
    s = Stream(*tiledFrame);
    // The borders take 2 on each side: 16 - 4 = 12 for the centre, and 10 - 4 = 6 for a tile,
    // which makes 2 by 2 tiles. Their 24 vertices come first, so the frame begins at index 24.
    ASSERT_EQ(s.size(), 4u * 6u + 48u);  // a 12×12 centre in 6×6 tiles, then 8 frame pieces
    EXPECT_EQ(s[0].position, (Vector3{2, 2, 0}));
    EXPECT_EQ(s[24].position, (Vector3{0, 0, 0}));

    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Horizontal);
    // The fill cuts position and uv alike: 0.4 of a width of 25 is 10, and u ends at 0.4.
    image->SetFillAmount(0.4f);
    s = Stream(*image);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_FLOAT_EQ(s[2].position.x, 10);
    EXPECT_FLOAT_EQ(s[2].uv0.x, 0.4f);
    image->SetFillOrigin(1);
    s = Stream(*image);
    // Origin 1 fills from the right edge, so the visible part starts at 25 - 10 = 15.
    EXPECT_FLOAT_EQ(s[0].position.x, 15);
    // Radial 360 from the bottom, clockwise, a quarter: centre, bottom middle,
    // the lower-left corner, the left middle.
    image->SetFillMethod(Image::FillMethod::Radial360);
    image->SetFillAmount(0.25f);
    s = Stream(*image);
    // A quarter turn covers exactly one quadrant of the rectangle, which is a single quad. Its
    // first vertex is the centre of 25 by 12, at (12.5, 6).
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].position, (Vector3{12.5f, 6, 0}));
    EXPECT_NEAR(s[1].position.x, 12.5f, 1e-4f);
    EXPECT_NEAR(s[1].position.y, 0, 1e-4f);
    EXPECT_EQ(s[2].position, (Vector3{0, 0, 0}));
    EXPECT_NEAR(s[5].position.x, 0, 1e-4f);
    EXPECT_NEAR(s[5].position.y, 6, 1e-4f);
    image->SetFillAmount(0);
    // Nothing filled means no vertices at all, not a quad of zero size.
    EXPECT_TRUE(Stream(*image).empty());
}

// A mesh effect that paints every vertex red. With testsActive set it leaves the mesh alone while
// inactive, so one type covers both an effect that checks its own state and one that does not.
struct Recolour : BaseMeshEffect {
    bool testsActive = false;
    int calls = 0;
    void ModifyMesh(VertexHelper& vh) override {
        // Counted before the early return, so the count shows that the effect was called even when
        // it changes nothing.
        ++calls;
        if (testsActive && !IsActive())
            return;
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            UIVertex v;
            // The vertex is a copy. Changing it has no effect on the mesh until SetUIVertex writes
            // it back.
            vh.PopulateUIVertex(v, i);
            v.color = {255, 0, 0, 255};
            vh.SetUIVertex(v, i);
        }
    }
};

TEST_F(UiTest, MeshEffectsRunEnabledOrNotAndTestActiveThemselves) {
    Canvas* canvas = MakeCanvas();
    Image* gradientImage = AddImage("Gradient", canvas->transform(), 0, 0, 10, 10);
    Image* colorImage = AddImage("ColorImage", canvas->transform(), 20, 0, 10, 10);
    auto* gradient = gradientImage->gameObject()->AddComponent<Recolour>();
    gradient->testsActive = true;
    auto* recolour = colorImage->gameObject()->AddComponent<Recolour>();
    Step();
    EXPECT_EQ(gradient->calls, 1);
    // The first Step has already built both meshes. Disabling has to mark the graphics dirty,
    // otherwise the next Step would not rebuild them and the red vertices would remain.
    gradient->SetEnabled(false);
    recolour->SetEnabled(false);
    EXPECT_TRUE(gradientImage->verticesDirty());  // disabling an effect marks its graphic
    Step();
    EXPECT_EQ(gradient->calls, 2);
    // Both effects are called again although they are disabled. Skipping the work is up to the
    // effect itself, which is why the two colours below differ.
    EXPECT_EQ(recolour->calls, 2);
    EXPECT_EQ(gradientImage->canvasRenderer()->mesh().colors32()[0], (Color32{255, 255, 255, 255}));
    EXPECT_EQ(colorImage->canvasRenderer()->mesh().colors32()[0], (Color32{255, 0, 0, 255}));
}

// Casts at a screen point through the event system and returns the first result, which is the
// topmost hit, or null when nothing is hit. No pointer events are sent.
GameObject* TopHit(EventSystem& es, Vector2 at) {
    PointerEventData data(&es);
    data.position = at;
    std::vector<RaycastResult> results;
    es.RaycastAll(data, results);
    return results.empty() ? nullptr : results.front().gameObject.Get();
}

TEST_F(UiTest, RaycastHitOrder) {
    EventSystem* es = MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    Image* below = AddImage("Below", canvas->transform(), 0, 0, 100, 100);
    Image* above = AddImage("Above", canvas->transform(), 50, 50, 100, 100);
    // Lets the new graphics be laid out before the first cast. The switches changed further down
    // take effect in the next cast without another frame.
    Step();
    EXPECT_EQ(TopHit(*es, {75, 75}), above->gameObject());  // later sibling wins
    EXPECT_EQ(TopHit(*es, {25, 25}), below->gameObject());
    EXPECT_EQ(TopHit(*es, {500, 500}), nullptr);
    above->SetRaycastTarget(false);
    EXPECT_EQ(TopHit(*es, {75, 75}), below->gameObject());
    // Turned back on first, so that the group added next is the sole reason for the hit to pass
    // through.
    above->SetRaycastTarget(true);
    above->gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    EXPECT_EQ(TopHit(*es, {75, 75}), below->gameObject());
    canvas->GetComponent<GraphicRaycaster>()->SetEnabled(false);  // the input lock
    EXPECT_EQ(TopHit(*es, {25, 25}), nullptr);
    // A mask limits hits below it to its rectangle.
    canvas->GetComponent<GraphicRaycaster>()->SetEnabled(true);
    Image* maskImage = AddImage("Mask", canvas->transform(), 200, 200, 50, 50);
    maskImage->gameObject()->AddComponent<Mask>();
    // Covers 200 to 400 on both axes, while the mask ends at 250. The point (300, 300) is
    // therefore inside this image but outside the mask.
    Image* inside = AddImage("Inside", maskImage->transform(), 0, 0, 200, 200);
    Step();
    EXPECT_EQ(TopHit(*es, {210, 210}), inside->gameObject());
    EXPECT_EQ(TopHit(*es, {300, 300}), nullptr);
    // A group that ignores its parent groups under a non-blocking group: the
    // outer group no longer counts, the mask above both still clips.
    auto* outer = maskImage->gameObject()->AddComponent<CanvasGroup>();
    outer->SetBlocksRaycasts(false);
    // Leaves the inner image as the only possible target, so a hit at (210, 210) cannot come from
    // the mask's own graphic.
    maskImage->SetRaycastTarget(false);
    inside->gameObject()->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    EXPECT_EQ(TopHit(*es, {210, 210}), inside->gameObject());
    EXPECT_EQ(TopHit(*es, {300, 300}), nullptr);
}

// Writes each pointer and drag event it receives as "Name.event " to a log. Several recorders
// share one string, so the order of events across objects can be compared as well.
struct Recorder : Component,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler {
    // Not owned. It must be set before the first event arrives, because Add dereferences it
    // unchecked, and the string has to outlive the events.
    std::string* log = nullptr;
    void Add(const char* what) { *log += Name() + "." + what + " "; }
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    void OnDrag(PointerEventData&) override { Add("drag"); }
    void OnEndDrag(PointerEventData&) override { Add("end"); }
};

TEST_F(UiTest, PointerEvents) {
    EventSystem* es = MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    Image* button = AddImage("Button", canvas->transform(), 0, 0, 100, 100);
    Image* panel = AddImage("Panel", canvas->transform(), 200, 0, 100, 100);
    AddImage("Child", panel->transform(), 10, 10, 20, 20);  // no handler of its own
    std::string log;
    button->gameObject()->AddComponent<Recorder>()->log = &log;
    panel->gameObject()->AddComponent<Recorder>()->log = &log;
    Step();
    struct Case {
        const char* name;
        std::vector<std::pair<char, Vector2>> input;  // d(own) m(ove) u(p)
        std::string expected;
    };
    // The cases run in order against one event system, so the pointer's hover state carries over.
    // The drag case has no enter because the click left the pointer on the button, and the last
    // case needs the pointer still on the panel. Reordering them changes the expected logs. A drag
    // replaces the click, its begin and first drag come from the same move, and the release is
    // reported before the end.
    const Case cases[] = {
        {"click", {{'d', {50, 50}}, {'u', {52, 50}}}, "Button.enter Button.down Button.up Button.click "},
        {"drag",
         {{'d', {50, 50}}, {'m', {80, 50}}, {'m', {90, 50}}, {'u', {90, 50}}},
         "Button.down Button.begin Button.drag Button.drag Button.up Button.end "},
        {"press then leave",
         {{'d', {50, 50}}, {'m', {55, 150}}, {'u', {55, 150}}},
         "Button.down Button.exit Button.begin Button.drag Button.up Button.end "},
        {"child reaches parent",
         {{'d', {215, 15}}, {'u', {215, 15}}},
         "Panel.enter Panel.down Panel.up Panel.click "},
        {"hover away", {{'m', {500, 500}}}, "Panel.exit "},
    };
    for (const Case& c : cases) {
        // Clears the log but not the event system, whose hover state the next case builds on.
        log.clear();
        for (const auto& [kind, at] : c.input) {
            if (kind == 'd')
                es->PointerDown(0, at);
            else if (kind == 'm')
                es->PointerMove(0, at);
            else
                es->PointerUp(0, at);
        }
        // The log is compared after a frame, once the input queued for this case has been handled.
        Step();
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(UiTest, EventTriggerSelectionAndKeys) {
    EventSystem* es = MakeEventSystem();
    Canvas* canvas = MakeCanvas();
    Image* item = AddImage("Item", canvas->transform(), 0, 0, 100, 100);
    auto* trigger = item->gameObject()->AddComponent<EventTrigger>();
    std::string log;
    // One entry for each kind. The callback captures the kind by value, since the loop variable
    // changes with every round, while the log is shared by reference.
    for (auto kind : {EventTriggerType::PointerClick, EventTriggerType::Select, EventTriggerType::Deselect,
                      EventTriggerType::Submit, EventTriggerType::Cancel}) {
        EventTrigger::Entry entry;
        entry.eventID = kind;
        entry.callback.AddListener(
            [&log, kind](BaseEventData*) { log += std::string(EventKindName(kind)) + " "; });
        trigger->triggers.push_back(std::move(entry));
    }
    Step();
    // Any pointer id will do, not just 0, as long as press and release use the same one. Press and
    // release within a single frame still make a click.
    es->PointerDown(3, {10, 10});
    es->PointerUp(3, {10, 10});
    Step();
    // Submit and cancel keys go to the selected object, so the selection has to come first. The
    // log holds a single Select, which comes from this call and not from the click.
    es->SetSelectedGameObject(item->gameObject());
    Input::SetKeyDown(KeyCode::Return);
    Step();
    Input::SetKeyDown(KeyCode::Escape);
    Step();
    Step();  // keys are down for one frame only
    es->SetSelectedGameObject(nullptr);
    // No Step follows the last selection change, so Deselect must be sent from within the call
    // itself.
    EXPECT_EQ(log, "PointerClick Select Submit Cancel Deselect ");
    // There is no entry for Drag, yet the object counts as a handler for it: having the trigger
    // component is enough.
    EXPECT_EQ(ExecuteEvents::GetEventHandler(EventTriggerType::Drag, item->gameObject()), item->gameObject());
    EXPECT_EQ(std::string(EventKindName(EventTriggerType::Cancel)), "Cancel");
    // Pins the numeric value, so inserting or reordering kinds before it fails here.
    EXPECT_EQ(static_cast<int>(EventTriggerType::InitializePotentialDrag), 12);
}

TEST_F(UiTest, MaskClipsChildAndGroupAlphaBlends) {
    Screen::SetResolution(64, 64);
    Canvas* canvas = MakeCanvas();
    Image* mask = AddImage("Mask", canvas->transform(), 0, 0, 32, 64, {1, 0, 0, 1});
    // The mask still cuts its children to its rectangle when its own red graphic is hidden.
    mask->gameObject()->AddComponent<Mask>()->SetShowMaskGraphic(false);
    AddImage("Masked", mask->transform(), 0, 0, 64, 48, {0, 0, 1, 1});
    Image* faded = AddImage("Faded", canvas->transform(), 0, 56, 64, 8);
    faded->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Image* after = AddImage("After", canvas->transform(), 40, 0, 8, 8, {0, 1, 0, 1});  // drawn after the mask
    (void)after;
    // Layout and drawing happen in the captured frame, so no Step is needed before it. Pixel
    // coordinates count from the lower-left corner, like the image positions.
    const auto px = CaptureNextFrame();
    ASSERT_EQ(px.size(), 64u * 64u);
    EXPECT_EQ(At(px, 10, 10), (Color32{0, 0, 255, 255}));  // inside the mask
    EXPECT_EQ(At(px, 40, 20), (Color32{0, 0, 0, 255}));    // the child outside the mask
    EXPECT_EQ(At(px, 10, 50), (Color32{0, 0, 0, 255}));    // the mask graphic itself shows no colour
    // Lies to the right of the mask's 32 units. If the clipping outlasted the mask's children,
    // this pixel would be black.
    EXPECT_EQ(At(px, 44, 4), (Color32{0, 255, 0, 255}));   // a sibling after the mask is not masked
    const Color32 half = At(px, 20, 60);
    // White at alpha 0.5 over black: 255 * 0.5 = 127.5, rounded up to 128.
    EXPECT_EQ(half.r, 128);
    EXPECT_EQ(half.g, 128);
    EXPECT_EQ(half.b, 128);
}

TEST_F(UiTest, SmallCanvasMatchesGolden) {
    Screen::SetResolution(96, 64);
    Canvas* canvas = MakeCanvas();
    AddImage("Background", canvas->transform(), 0, 0, 96, 64, {0.12f, 0.14f, 0.22f, 1});
    // A checkered picture.
    auto checker = Texture2D::Create(8, 8, TextureFormat::RGBA32, false);
    std::vector<Color32> px(64);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            px[y * 8 + x] = ((x + y) % 2) ? Color32{240, 240, 240, 255} : Color32{40, 90, 200, 255};
    }
    checker->SetPixels32(px);
    checker->SetFilterMode(FilterMode::Point);
    // 8 pixels over 32 units make squares of 4 screen pixels, and point filtering keeps their
    // edges sharp.
    Image* picture = AddImage("Picture", canvas->transform(), 4, 28, 32, 32);
    picture->SetSprite(Sprite::Create(checker, Rect(0, 0, 8, 8), {0.5f, 0.5f}, 100));
    // A frame: a 12×12 sprite with a 4-pixel orange border and a pale centre, sliced.
    auto frame = Texture2D::Create(12, 12, TextureFormat::RGBA32, false);
    std::vector<Color32> f(144);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Pixels 0 to 3 and 8 to 11 are the edge, which matches the sprite border of 4. The
            // pale centre is then a piece of its own and does not bleed into the corners when
            // stretched.
            const bool edge = x < 4 || y < 4 || x >= 8 || y >= 8;
            f[y * 12 + x] = edge ? Color32{230, 120, 30, 255} : Color32{250, 240, 200, 255};
        }
    }
    frame->SetPixels32(f);
    frame->SetFilterMode(FilterMode::Point);
    Image* sliced = AddImage("Frame", canvas->transform(), 42, 4, 50, 30);
    sliced->SetSprite(Sprite::Create(frame, Rect(0, 0, 12, 12), {0.5f, 0.5f}, 100, 0,
                                     SpriteMeshType::FullRect, {4, 4, 4, 4}));
    sliced->SetType(Image::Type::Sliced);
    // A mask window with a larger green child that it clips, half transparent.
    Image* window = AddImage("Window", canvas->transform(), 48, 38, 40, 22, {1, 1, 1, 1});
    window->gameObject()->AddComponent<Mask>()->SetShowMaskGraphic(true);
    Image* child = AddImage("Child", window->transform(), 20, -10, 40, 40, {0.1f, 0.8f, 0.3f, 1});
    // Turns around the lower-left pivot, at (68, 28) on the canvas. The slanted child sticks out
    // of the window, so the mask has real edges to cut.
    child->transform()->SetLocalEulerAngles({0, 0, 30});
    // Set on the window, so the alpha fades the mask graphic and the child inside it together.
    window->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.8f);

    const auto pixels = CaptureNextFrame();
    ASSERT_EQ(pixels.size(), 96u * 64u);
    // Compares the whole picture, so any change to a position, colour or drawing order above also
    // calls for a new golden image.
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, 96, 64, "tests/platform/ui/golden/small_canvas.png"));
}

}  // namespace

namespace {

TEST_F(UiTest, TemplatesHoldUiTreesWithTheirFields) {
    // Templates name their components by string, so the types must be registered before
    // Instantiate looks them up.
    ComponentRegistry::RegisterEngineComponents();
    TemplateNode root;
    root.name = "View";
    // Fields are loosely typed: numbers are doubles and vectors are lists of doubles.
    // Instantiating has to convert them, so 3.0 becomes the sorting order 3 and the type 1.0
    // becomes Sliced.
    root.components = {{"RectTransform", {{"sizeDelta", std::vector<double>{200, 100}}}},
                       {"Canvas", {{"sortingOrder", 3.0}}},
                       {"GraphicRaycaster", {}}};
    TemplateNode panel;
    panel.name = "Panel";
    panel.components = {{"RectTransform",
                         {{"anchorMin", std::vector<double>{0, 0}},
                          {"anchorMax", std::vector<double>{1, 1}},
                          {"sizeDelta", std::vector<double>{-20, -20}}}},
                        {"Image",
                         {{"color", std::vector<double>{1, 0, 0, 1}},
                          {"type", 1.0},
                          {"fillAmount", 0.5},
                          {"raycastTarget", false}}},
                        {"Mask", {{"showMaskGraphic", false}}},
                        {"CanvasGroup", {{"alpha", 0.25}}}};
    // Stores a copy, so the panel has to be complete by now. Later changes to it would not reach
    // the tree.
    root.children.push_back(panel);
    auto asset = std::make_shared<GameObjectTemplate>("View", root);
    GameObject* view = asset->Instantiate();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetComponent<Canvas>()->sortingOrder(), 3);
    auto* rt = dynamic_cast<RectTransform*>(view->transform()->Find("Panel"));
    ASSERT_NE(rt, nullptr);
    // Stretched over the 200 by 100 view with a delta of -20: 180 by 80. The template gives no
    // pivot, so the default centre puts the corner at (-90, -40). No frame has run, so the view
    // still has the template's size.
    EXPECT_EQ(rt->rect(), (Rect{-90, -40, 180, 80}));
    auto* image = rt->gameObject()->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type(), Image::Type::Sliced);
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
    EXPECT_FALSE(image->raycastTarget());
    EXPECT_FALSE(rt->gameObject()->GetComponent<Mask>()->showMaskGraphic());
    EXPECT_FLOAT_EQ(rt->gameObject()->GetComponent<CanvasGroup>()->alpha(), 0.25f);
}

}  // namespace

// The camera's 2D raycaster hits colliders where the pointer's ray meets
// their plane: nearest first, within the clip range and the masks, sorted
// against each other by their renderers; a click reaches the collider's object.
TEST_F(UiTest, Physics2DRaycasterHitsColliders) {
    EventSystem* es = MakeEventSystem();
    GameObject* cameraObject = GameObject::Create("WorldCamera");
    cameraObject->transform()->SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5);  // 1080 x 1920 screen: 10 units high, the centre at (540, 960)
    camera->SetNearClipPlane(0.3f);
    // Seen from z = -10, Near is 10 away, Far 15 and Beyond 40, so the last one falls outside the
    // range of 0.3 to 20.
    camera->SetFarClipPlane(20);
    auto* raycaster = cameraObject->AddComponent<Physics2DRaycaster>();

    // Makes a 2 by 2 box centred on the given point. Near therefore spans x from -0.5 to 1.5, Far
    // from -1 to 1 and Other from 2 to 4.
    auto box = [](const char* name, Vector3 at, int layer) {
        GameObject* object = GameObject::Create(name);
        object->transform()->SetPosition(at);
        object->SetLayer(layer);
        object->AddComponent<BoxCollider2D>()->size = {2, 2};
        return object;
    };
    // The name has to be a defined layer, because the result serves as a shift count for the masks
    // below.
    const int colliderLayer = LayerMask::NameToLayer("Collider");
    GameObject* far = box("Far", {0, 0, 5}, colliderLayer);
    GameObject* near = box("Near", {0.5f, 0, 0}, colliderLayer);
    box("Beyond", {0, 0, 30}, colliderLayer);  // past the far plane
    box("Other", {3, 0, 0}, 0);
    std::string log;
    far->AddComponent<Recorder>()->log = &log;
    near->AddComponent<Recorder>()->log = &log;
    Step();

    const Vector2 centre{540, 960};
    const float unit = 1920.0f / 10;  // pixels per world unit
    // Lists the names of all hits in sorted order, so one comparison covers both which objects are
    // hit and which comes first.
    auto hits = [&](Vector2 at) {
        PointerEventData data(es);
        data.position = at;
        std::vector<RaycastResult> results;
        es->RaycastAll(data, results);
        std::string names;
        for (const RaycastResult& r : results)
            names += r.gameObject->Name() + " ";
        return names;
    };
    EXPECT_EQ(hits(centre), "Near Far ");
    // At x = -0.8 the ray is inside Far but misses Near, which begins at -0.5.
    EXPECT_EQ(hits({centre.x - 0.8f * unit, centre.y}), "Far ");  // left of Near only
    EXPECT_EQ(hits({centre.x + 3 * unit, centre.y}), "Other ");
    EXPECT_EQ(hits({centre.x, centre.y + 4 * unit}), "");
    // Leaves Other, on layer 0, out of the hits although its collider is still under the ray.
    raycaster->eventMask = 1 << colliderLayer;
    EXPECT_EQ(hits({centre.x + 3 * unit, centre.y}), "");
    camera->SetCullingMask(~(1 << colliderLayer));
    EXPECT_EQ(hits(centre), "") << "the camera's culling mask applies too";
    // Sets all bits, so the order check that follows is not affected by the culling mask.
    camera->SetCullingMask(-1);

    // A renderer's sorting order puts the far collider first.
    far->AddComponent<SpriteRenderer>()->SetSortingOrder(3);
    // Sorting order outranks distance: Far is 5 units further away but still comes first, ahead of
    // Near, which has no renderer.
    EXPECT_EQ(hits(centre), "Far Near ");
    near->GetComponent<BoxCollider2D>()->SetEnabled(false);
    far->SetActive(false);
    // A disabled collider and an inactive object both drop out at once, without a Step in between.
    EXPECT_EQ(hits(centre), "");
    far->SetActive(true);
    near->GetComponent<BoxCollider2D>()->SetEnabled(true);

    es->PointerDown(0, centre);
    es->PointerUp(0, centre);
    Step();
    // Far is still first because of its sorting order, so Near gets nothing. The log starts empty
    // here, since the casts above do not call any handlers.
    EXPECT_EQ(log, "Far.enter Far.down Far.up Far.click ");
}
