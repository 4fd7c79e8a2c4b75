// Screen adaptation and the rect hole: the fittings against the 1080 x 1920
// reference (scale with z 0, the camera's field of view, moves towards a
// corner), a click under a fitted object, the hole's strips as a table, and a
// dim overlay showing one button through its hole (golden picture).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ViewsFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "support/Golden.h"
#include "support/ScreenCapture.h"
#include "views/RectHole.h"
#include "views/ViewAdapter.h"

namespace {

using namespace TesselFrameWork;
using Engine::Vector3;

class ScreenFitTest : public TesselTest::ViewsFixture {
  public:
    void TearDown() override {
        // The resolution outlives a single test, so the reference size is put back for whatever
        // runs next.
        Engine::Screen::SetResolution(1080, 1920);
        ViewsFixture::TearDown();
    }
    // A fitted object under the window root, woken with `type`.
    ViewAdapter* Fitted(EumAdapterType type) {
        Engine::RectTransform* object = Engine::RectTransform::CreateObject("Fitted", views->upperRoot.Get());
        // The object is inactive while the component is added, so the adapter does not wake before
        // its type is set. Activating it afterwards wakes it, and that is when the fitting is
        // applied.
        object->gameObject()->SetActive(false);
        auto* adapter = object->gameObject()->AddComponent<ViewAdapter>();
        adapter->adapterType = type;
        object->gameObject()->SetActive(true);
        return adapter;
    }
    Engine::UI::Image* AddImage(const char* name, Engine::Transform* parent, Engine::Vector2 size,
                                Engine::Color color, bool stretch = false) {
        Engine::RectTransform* rect = Engine::RectTransform::CreateObject(name, parent);
        // With the anchors on the parent's corners the size delta is added to the parent's size,
        // so a stretched image with size (0, 0) covers its parent exactly.
        if (stretch) {
            rect->SetAnchorMin({0, 0});
            rect->SetAnchorMax({1, 1});
        }
        rect->SetSizeDelta(size);
        auto* image = rect->gameObject()->AddComponent<Engine::UI::Image>();
        image->SetColor(color);
        return image;
    }
};

TEST_F(ScreenFitTest, TheFittingsFollowTheScreenAgainstTheReference) {
    struct Case {
        int w, h;
        EumAdapterType type;
        float scale;  // 1 with z 1: untouched
    };
    // MatchHeight scales only on screens taller than 9:16: 2340 / 1920 = 1.21875, while 1440 x
    // 2560 and the wider 1536 x 2048 stay at 1. MatchWidthAndHeight takes the larger ratio: for
    // 1536 x 2048 that is 1536 / 1080 = 1.422 rather than 2048 / 1920 = 1.067.
    const std::vector<Case> cases = {
        {1080, 2340, EumAdapterType::MatchHeight, 1.21875f},
        {1440, 2560, EumAdapterType::MatchHeight, 1},
        {1536, 2048, EumAdapterType::MatchHeight, 1},
        {1536, 2048, EumAdapterType::MatchWidthAndHeight, 1536.0f / 1080},
        {1080, 2340, EumAdapterType::MatchWidthAndHeight, 2340.0f / 1920},
        {720, 1280, EumAdapterType::MatchWidth, 720.0f / 1080},
    };
    for (const Case& c : cases) {
        // The resolution has to be set before the object is made, because the fitting reads it on
        // waking.
        Engine::Screen::SetResolution(c.w, c.h);
        const Vector3 scale = Fitted(c.type)->transform()->LocalScale();
        // An expected scale of 1 under MatchHeight stands for no fitting at all, and then z keeps
        // its 1 as well.
        const bool untouched = c.scale == 1 && c.type == EumAdapterType::MatchHeight;
        EXPECT_NEAR(scale.x, c.scale, 1e-4) << c.w << " x " << c.h << " type " << static_cast<int>(c.type);
        EXPECT_NEAR(scale.y, c.scale, 1e-4);
        EXPECT_EQ(scale.z, untouched ? 1 : 0) << "the scale fittings set z to 0";
    }

    Engine::Screen::SetResolution(1080, 2340);
    Engine::Camera* camera = views->viewCamera.Get();
    ASSERT_NE(camera, nullptr);
    camera->SetFieldOfView(60);
    ViewAdapter* widening = Fitted(EumAdapterType::MatchPos);
    // The adapter woke before it had this camera, so the widening is called by hand once the
    // camera is assigned.
    widening->adapterCamera = camera;
    widening->AdapterCamera();
    // The angle grows by the reference's aspect over the screen's: 0.5625 / 0.4615 = 1.21875, so
    // 60 degrees become 73.125.
    EXPECT_NEAR(camera->fieldOfView(), 60 * 0.5625f / (1080.0f / 2340), 1e-3);
}

TEST_F(ScreenFitTest, AnchoredMovesGoTowardsTheirCorner) {
    struct Case {
        EumAnchorType anchor;
        float dx, dy;
    };
    // With offsets 1 and 2, left adds to x and right subtracts, top adds to y and bottom
    // subtracts, and a centred axis stays where it is. A value outside the enumeration moves
    // nothing.
    const std::vector<Case> cases = {
        {EumAnchorType::TopLeft, 1, 2},         {EumAnchorType::BottomRight, -1, -2},
        {EumAnchorType::TopCenter, 0, 2},       {EumAnchorType::CenterLeft, 1, 0},
        {EumAnchorType::Center, 0, 0},          {EumAnchorType::None, 0, 0},
        {static_cast<EumAnchorType>(42), 0, 0},
    };
    ASSERT_NE(Engine::Camera::main(), nullptr);
    for (const Case& c : cases) {
        ViewAdapter* adapter = Fitted(EumAdapterType::MatchCamera);
        adapter->adapterAnchorType = c.anchor;
        adapter->worldPosX = 1;
        adapter->worldPosY = 2;
        // The position is read after waking, so the difference measures this one AdapterPos call
        // and nothing the waking may have done.
        const Vector3 before = adapter->transform()->Position();
        adapter->AdapterPos();
        const Vector3 after = adapter->transform()->Position();
        EXPECT_NEAR(after.x - before.x, c.dx, 1e-3) << "anchor " << static_cast<int>(c.anchor);
        EXPECT_NEAR(after.y - before.y, c.dy, 1e-3) << "anchor " << static_cast<int>(c.anchor);
        EXPECT_EQ(after.z, before.z);
    }
}

TEST_F(ScreenFitTest, AClickUnderAFittedObjectStillHits) {
    Engine::Screen::SetResolution(1080, 2340);
    ViewAdapter* fitted = Fitted(EumAdapterType::MatchHeight);
    // A scale with z 0 has no inverse matrix, so a hit test that simply inverted the object's
    // transform would break down. This makes sure the case is really the one under test.
    ASSERT_EQ(fitted->transform()->LocalScale().z, 0);
    Engine::UI::Image* image = AddImage("Button", fitted->transform(), {200, 200}, {1, 1, 1, 1});
    int clicks = 0;
    image->gameObject()->AddComponent<Engine::UI::Button>()->onClick.AddListener([&clicks] { ++clicks; });
    Step(2);
    const Vector3 screen = views->viewCamera->WorldToScreenPoint(image->transform()->Position());
    // A division by the zero scale would show up here as infinity or NaN, before it could be
    // mistaken for a missed click.
    ASSERT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y));
    auto* events = Engine::EventSystems::EventSystem::current();
    ASSERT_NE(events, nullptr);
    events->PointerDown(0, {screen.x, screen.y});
    events->PointerUp(0, {screen.x, screen.y});
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST(RectHole, CutsStripsAroundTheClampedHole) {
    // The strips as (left, bottom, right, top), read from each six vertices.
    using Strips = std::vector<std::vector<float>>;
    struct Case {
        const char* what;
        Engine::Rect graphic;
        Engine::Rect hole;
        Strips strips;
    };
    const Engine::Rect centred(-50, -50, 100, 100);
    // The strips come in the order left, right, top, bottom. Left and right take the full height,
    // top and bottom only the hole's width. A hole from (30, 30) with size 100 is clamped to the
    // graphic's edge at 50, which leaves no right or top strip: left ends at 30, and the bottom
    // one runs from y -50 to 30. In the last case the graphic starts at 10, yet the strip starts
    // at 0.
    const std::vector<Case> cases = {
        {"a hole in the middle",
         centred,
         {-10, -10, 20, 20},
         {{-50, -50, -10, 50}, {10, -50, 50, 50}, {-10, 10, 10, 50}, {-10, -50, 10, -10}}},
        {"the whole graphic", centred, {-50, -50, 100, 100}, {}},
        {"width 0 at the left edge", centred, {-50, -50, 0, 100}, {{-50, -50, 50, 50}}},
        {"partly outside", centred, {30, 30, 100, 100}, {{-50, -50, 30, 50}, {30, -50, 50, 30}}},
        {"a negative size counts as 0",
         centred,
         {0, 0, -20, -20},
         {{-50, -50, 0, 50}, {0, -50, 50, 50}, {0, 0, 0, 50}, {0, -50, 0, 0}}},
        {"the bounds include the origin", {10, 10, 100, 100}, {0, 0, 0, 0}, {{0, 0, 110, 110}}},
    };
    for (const Case& c : cases) {
        std::vector<Engine::UIVertex> stream(6);
        const float l = c.graphic.xMin(), b = c.graphic.yMin(), r = c.graphic.xMax(), t = c.graphic.yMax();
        // Two triangles make the quad: vertex 0 is the lower left corner and vertex 2 the upper
        // right, which is why each strip is read back from those two.
        const float corners[6][2] = {{l, b}, {l, t}, {r, t}, {r, t}, {r, b}, {l, b}};
        for (int i = 0; i < 6; ++i) {
            stream[i].position = {corners[i][0], corners[i][1], 0.5f};
            // Red and uv0.x carry the vertex's index, so the check can tell which source vertex
            // each new one was copied from. The z of 0.5 must come back as 0.
            stream[i].color = {static_cast<uint8_t>(10 * i), 0, 0, 255};
            stream[i].uv0 = {static_cast<float>(i), 0};
        }
        RectHole::CutHole(stream, c.hole);
        // A negative size leaves empty strips skipped: drop the expected ones with no extent.
        Strips expected;
        for (const auto& s : c.strips)
            if (s[2] - s[0] > 0 && s[3] - s[1] > 0)
                expected.push_back(s);
        // The size is asserted first, since the loop below reads six vertices at a time.
        ASSERT_EQ(stream.size(), expected.size() * 6) << c.what;
        Strips got;
        for (std::size_t s = 0; s < stream.size(); s += 6) {
            got.push_back({stream[s].position.x, stream[s].position.y, stream[s + 2].position.x,
                           stream[s + 2].position.y});
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(stream[s + i].color.r, 10 * i) << c.what << ": attributes from vertex " << i;
                EXPECT_EQ(stream[s + i].uv0.x, i);
                EXPECT_EQ(stream[s + i].position.z, 0);
            }
        }
        EXPECT_EQ(got, expected) << c.what;
    }

    std::vector<Engine::UIVertex> shortStream(3);
    // A z of 1 would turn into 0 if the vertices were rewritten, so it shows that a short stream
    // is left alone.
    shortStream[1].position = {5, 5, 1};
    RectHole::CutHole(shortStream, {0, 0, 1, 1});
    ASSERT_EQ(shortStream.size(), 3u) << "fewer than six vertices: unchanged";
    EXPECT_EQ(shortStream[1].position.z, 1);
}

TEST_F(ScreenFitTest, ADimOverlayShowsOneButtonThroughItsHole) {
    // This is a fifth of the reference in each direction, so the shape stays 9:16 and the golden
    // picture stays small.
    Engine::Screen::SetResolution(216, 384);
    Engine::Transform* root = views->upperRoot.Get();
    AddImage("Backdrop", root, {0, 0}, {0.2f, 0.45f, 0.8f, 1}, true);
    Engine::UI::Image* button = AddImage("Button", root, {360, 160}, {1, 0.85f, 0.3f, 1});
    button->rectTransform()->SetAnchoredPosition({0, -300});
    Engine::UI::Image* overlay = AddImage("Overlay", root, {0, 0}, {0, 0, 0, 0.75f}, true);
    overlay->SetRaycastTarget(false);
    auto* hole = overlay->gameObject()->AddComponent<RectHole>();
    // The hole spans -200 to 200 by -400 to -200, which leaves 20 units around the button's -180
    // to 180 by -380 to -220. A rim of undimmed backdrop therefore belongs in the picture.
    hole->SetHole({-200, -400, 400, 200});
    const auto pixels = TesselTest::CaptureNextFrame([this] { Step(); });
    ASSERT_EQ(pixels.size(), 216u * 384u);
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, 216, 384, "tests/views/golden/rect_hole_overlay.png", 2));
}

}  // namespace
