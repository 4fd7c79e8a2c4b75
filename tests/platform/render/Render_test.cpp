// Rendering with real pixels: cameras into targets, sprites and meshes sorted
// and drawn, property blocks, blits, the temporary pool, conversions,
// visibility without pixel work, masks, and a small scene against its golden
// picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/device/DeviceFacts.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/LogCount.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/Golden.h"
#include "support/PlayerFixture.h"

using namespace Engine;

namespace {

std::shared_ptr<Texture2D> Solid(int w, int h, Color32 c) {
    auto t = Texture2D::Create(w, h, TextureFormat::RGBA32, false);
    t->SetPixels32(std::vector<Color32>(static_cast<size_t>(w) * h, c));
    return t;
}

// An orthographic camera at z = -10 looking along +z, onto `target`.
Camera* OrthoCamera(float size, std::shared_ptr<RenderTexture> target, Color background = Color::Clear()) {
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition({0, 0, -10});
    Camera* cam = go->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(size);
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(background);
    // With a null target the camera belongs to the screen, which gets pixels only when something
    // captures it.
    cam->SetTargetTexture(std::move(target));
    return cam;
}

// The pivot is the middle and 100 pixels make a unit, so a 20 x 20 texture spans 0.2 units centred
// on `at`.
SpriteRenderer* AddSprite(const char* name, std::shared_ptr<Texture2D> tex, Vector3 at, int order = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSprite(
        Sprite::Create(tex, Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())),
                       {0.5f, 0.5f}, 100));
    r->SetSortingOrder(order);
    return r;
}

// Pixels are stored row by row; the coordinates are not checked, so they must lie inside the
// target.
Color32 PixelAt(const RenderTexture& t, int x, int y) {
    return t.Pixels()[static_cast<size_t>(y) * t.width() + x];
}

// Counts exact matches in all four channels, so a pixel with the right colour but another alpha
// does not count.
int CountPixels(const RenderTexture& t, Color32 c) {
    int n = 0;
    for (const Color32& p : t.Pixels())
        n += p == c;
    return n;
}

class RenderTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // A 64 x 64 screen keeps captures small and pixel positions easy to work out.
        Screen::SetResolution(64, 64);
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        // The resolution is global and would otherwise carry over to the next test, so it goes
        // back once the player has been torn down.
        Screen::SetResolution(1080, 1920);
    }
};

// Appends a mark for each notice, so one string shows both their number and their order.
struct VisibilityProbe : Component, IVisibilityListener {
    void OnBecameVisible() override { notices += "+"; }
    void OnBecameInvisible() override { notices += "-"; }
    std::string notices;
};

// Marks the hooks as brackets: a balanced string means each pre-render call had its post-render
// call.
struct HookProbe : Component, ICameraRenderHook {
    void OnPreRender() override { calls += "("; }
    void OnPostRender() override { calls += ")"; }
    std::string calls;
};

}  // namespace

// A character picture: orthographic size 5, near -1, far 1, cleared to
// (0.5, 0.5, 0.5, 0) into a 2048 x 2048 ARGB32 target with 24-bit depth, read
// back into an ARGB32 texture and PNG-encoded.
TEST_F(RenderTest, CapturedClearColourSurvivesReadBackAndPng) {
    auto target = RenderTexture::GetTemporary(2048, 2048, 24, TextureFormat::ARGB32);
    GameObject* go = GameObject::Create("TakeRolePicture");
    go->transform()->SetLocalPosition({0, 4.5f, 0});
    Camera* cam = go->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(5);
    cam->SetNearClipPlane(-1);
    cam->SetFarClipPlane(1);
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0.5f, 0.5f, 0.5f, 0});
    cam->SetTargetTexture(target);
    cam->Render();
    // The picture is already in the target, which lives on without the camera that drew it.
    Object::DestroyImmediate(go);

    RenderTexture* previous = RenderTexture::active();
    // ReadPixels takes its pixels from the active target, so this one is made active for the copy,
    // and the previous one is restored before the target goes back to the pool.
    RenderTexture::SetActive(target.get());
    auto picture = Texture2D::Create(2048, 2048, TextureFormat::ARGB32, false);
    picture->ReadPixels(Rect(0, 0, 2048, 2048), 0, 0);
    picture->Apply();
    RenderTexture::SetActive(previous);
    RenderTexture::ReleaseTemporary(target);

    const auto png = picture->EncodeToPNG();
    const DecodedPicture decoded = DecodePicture(png);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    ASSERT_EQ(decoded.pixels.size(), 2048u * 2048u);
    // 0.5 x 255 = 127.5 rounds up to 128. The colour bytes must survive although alpha is 0: any
    // step that multiplied by alpha would turn them to 0.
    EXPECT_EQ(std::count(decoded.pixels.begin(), decoded.pixels.end(), Color32{128, 128, 128, 0}),
              2048 * 2048);
}

// 100 x 50 pixels at 100 pixels per unit, seen at 100 pixels per unit (size 9.6
// on 1080 x 1920): exactly 5000 pixels at any sub-pixel offset. Half alpha
// shows a pixel drawn twice along the quad's shared diagonal.
TEST_F(RenderTest, SpriteCoversExactlyItsPixelsAtAnySubPixelOffset) {
    auto target = RenderTexture::Create(1080, 1920, 0);
    OrthoCamera(9.6f, target, Color::Black());
    SpriteRenderer* sprite = AddSprite("Sprite", Solid(100, 50, {255, 255, 255, 255}), {0, 0, 0});
    sprite->SetColor({1, 1, 1, 0.5f});
    // Half white over black is 128. A pixel drawn twice would come to about 192 and be missing
    // from both counts below.
    const Color32 once{128, 128, 128, 255};
    const Vector2 offsets[] = {{0, 0}, {0.5f, 0.5f}, {0.25f, 0.73f}, {0.37f, 0}, {0.999f, 0.125f}};
    for (const Vector2 o : offsets) {
        // Dividing by 100 turns an offset in pixels into units. The base position, 123.45 and -321
        // pixels from the middle, adds a fraction of its own in x.
        sprite->transform()->SetPosition({1.2345f + o.x / 100, -3.21f + o.y / 100, 0});
        Step();
        EXPECT_EQ(CountPixels(*target, once), 5000) << "offset " << o.x << ", " << o.y;
        // The rest has to be pure black: the two counts together fill the target, so there is no
        // partly covered edge pixel.
        EXPECT_EQ(CountPixels(*target, {0, 0, 0, 255}), 1080 * 1920 - 5000)
            << "offset " << o.x << ", " << o.y;
    }
}

TEST_F(RenderTest, OverlappingSpritesDrawBySortingOrder) {
    auto target = RenderTexture::Create(64, 64, 0);
    // A half height of 0.32 shows 0.64 units on 64 pixels, again 100 pixels a unit, with the
    // origin at pixel 32. Red covers 22 to 42 in x and green 27 to 47, so the pixel at 34 lies in
    // both.
    OrthoCamera(0.32f, target);
    SpriteRenderer* red = AddSprite("Red", Solid(20, 20, {255, 0, 0, 255}), {0, 0, 0}, 9);
    SpriteRenderer* green = AddSprite("Green", Solid(20, 20, {0, 255, 0, 255}), {0.05f, 0, 0}, 5);
    Step();
    // Green was created last, but red has the higher order and is drawn over it.
    EXPECT_EQ(PixelAt(*target, 34, 32), (Color32{255, 0, 0, 255}));
    red->SetSortingOrder(5);
    green->SetSortingOrder(9);
    Step();
    EXPECT_EQ(PixelAt(*target, 34, 32), (Color32{0, 255, 0, 255}));
    // A later sorting layer wins over a higher order.
    SortingLayer::Define({"Front"});
    // Red has order 5 against green's 9 at this point, so only the layer can bring it to the
    // front.
    red->SetSortingLayerName("Front");
    Step();
    EXPECT_EQ(PixelAt(*target, 34, 32), (Color32{255, 0, 0, 255}));
    // Layer definitions are global; clearing them keeps "Front" out of later tests.
    SortingLayer::Define({});
}

// Two quads, one per submesh, sharing one material: a block on slot 1 recolours
// only the second; the renderer-wide block yields to it.
TEST_F(RenderTest, PropertyBlockOnOneSlotRecoloursOnlyThatSubmesh) {
    auto target = RenderTexture::Create(64, 64, 0);
    OrthoCamera(0.32f, target, Color::Black());
    auto mesh = Mesh::Create();
    // The first four vertices are the left quad, pixels 2 to 22 in x, the last four the right one,
    // 42 to 62. The pixels read below, at 12 and 52, are their middles.
    mesh->SetVertices({{-0.3f, -0.1f, 0},
                       {-0.3f, 0.1f, 0},
                       {-0.1f, 0.1f, 0},
                       {-0.1f, -0.1f, 0},
                       {0.1f, -0.1f, 0},
                       {0.1f, 0.1f, 0},
                       {0.3f, 0.1f, 0},
                       {0.3f, -0.1f, 0}});
    mesh->SetTriangles({0, 1, 2, 2, 3, 0}, 0);
    mesh->SetTriangles({4, 5, 6, 6, 7, 4}, 1);
    mesh->RecalculateBounds();
    GameObject* go = GameObject::Create("Mesh");
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    auto material = Material::Create(Shader::Find(Shaders::kUnlitColor));
    material->SetColor(Color::White());
    // With the same material in both slots, a difference in colour can come only from the property
    // blocks.
    r->SetSharedMaterials({material, material});
    Step();
    EXPECT_EQ(PixelAt(*target, 12, 32), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(*target, 52, 32), (Color32{255, 255, 255, 255}));

    MaterialPropertyBlock red;
    red.SetColor("_Color", {1, 0, 0, 1});
    // The second argument is the material slot; without it the block applies to the whole
    // renderer.
    r->SetPropertyBlock(&red, 1);
    Step();
    EXPECT_EQ(PixelAt(*target, 12, 32), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(*target, 52, 32), (Color32{255, 0, 0, 255}));

    MaterialPropertyBlock green;
    green.SetColor("_Color", {0, 1, 0, 1});
    // Slot 1 still has a block of its own, so the green reaches only slot 0.
    r->SetPropertyBlock(&green);
    Step();
    EXPECT_EQ(PixelAt(*target, 12, 32), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(*target, 52, 32), (Color32{255, 0, 0, 255}));

    // Null takes the slot's block away, and the renderer-wide green shows there at last.
    r->SetPropertyBlock(nullptr, 1);
    Step();
    EXPECT_EQ(PixelAt(*target, 52, 32), (Color32{0, 255, 0, 255}));
    // Blocks override the colour at drawing time and must not write into the material other
    // renderers may share.
    EXPECT_EQ(material->color(), Color::White());  // the shared material is untouched
}

TEST_F(RenderTest, BlitThroughTheFadeShaderBlendsByFade) {
    auto source = Solid(8, 8, {255, 0, 0, 255});
    auto dest = RenderTexture::Create(8, 8, 0);
    // Opaque blue underneath makes the share of old and new colour readable from the channels.
    dest->Clear(false, true, {0, 0, 1, 1});
    auto fade = Material::Create(Shader::Find(Shaders::kFade));
    fade->SetFloat("_fade", 0.25f);
    Graphics::Blit(source.get(), dest.get(), fade.get());
    // Blit leaves its destination as the active target; code that needs the previous one has to
    // restore it.
    EXPECT_EQ(RenderTexture::active(), dest.get());
    // Red is 255 x 0.25 = 63.75, so 64, and blue 255 x 0.75 = 191.25, so 191. The last 64 is the
    // number of pixels, 8 x 8.
    EXPECT_EQ(CountPixels(*dest, {64, 0, 191, 255}), 64);

    // The copy shader replaces, scaled to fit.
    auto small = RenderTexture::Create(2, 2, 0);
    Graphics::Blit(source.get(), small.get());
    EXPECT_EQ(CountPixels(*small, {255, 0, 0, 255}), 4);
}

TEST_F(RenderTest, TemporaryPoolReusesOnlyReleasedTargets) {
    auto a = RenderTexture::GetTemporary(32, 32, 24);
    auto b = RenderTexture::GetTemporary(32, 32, 24);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderTexture::TemporaryOutCount(), 2);
    RenderTexture::ReleaseTemporary(a);
    auto c = RenderTexture::GetTemporary(32, 32, 24);
    // The pool gives back the same object when size and depth match.
    EXPECT_EQ(c, a);
    // The result is dropped without a release, so the pool goes on counting this target as out.
    EXPECT_NE(RenderTexture::GetTemporary(32, 32, 0), a);  // another depth is another target

    RenderTexture::ReleaseTemporary(b);
    // Created after the proper releases, so it counts only the warnings of the two bad ones.
    TesselTest::LogCount log;
    RenderTexture::ReleaseTemporary(b);  // already given back
    EXPECT_EQ(log.warnings, 1);
    // Still out are c and the target without depth. The refused release must not lower the count
    // again.
    EXPECT_EQ(RenderTexture::TemporaryOutCount(), 2);
    auto d = RenderTexture::GetTemporary(32, 32, 24);
    auto e = RenderTexture::GetTemporary(32, 32, 24);
    EXPECT_EQ(d, b);
    // Had the second release put b on the free list twice, both d and e would be b.
    EXPECT_NE(e, b);  // the stale release did not hand b out twice

    auto foreign = RenderTexture::Create(32, 32, 24);
    RenderTexture::ReleaseTemporary(foreign);  // never handed out
    EXPECT_EQ(log.warnings, 2);
    // c, the target without depth, d and e. The foreign target neither joins the pool nor changes
    // the count.
    EXPECT_EQ(RenderTexture::TemporaryOutCount(), 4);
}

TEST_F(RenderTest, ViewCornersConvertBothWays) {
    // The aspect 1080 / 1920 turns the half height of 9.6 into a half width of 5.4, which gives
    // the world corners below.
    Screen::SetResolution(1080, 1920);
    Camera* ortho = OrthoCamera(9.6f, nullptr);
    // From z = -10 a depth of 10 reaches the plane z = 0. The shift by (1, 2) shows that the
    // camera's position enters the conversion.
    ortho->transform()->SetPosition({1, 2, -10});
    struct Case {
        Vector3 viewport;
        Vector3 world;
        Vector3 screen;
    };
    const Case cases[] = {{{0, 0, 10}, {1 - 5.4f, 2 - 9.6f, 0}, {0, 0, 10}},
                          {{1, 1, 10}, {1 + 5.4f, 2 + 9.6f, 0}, {1080, 1920, 10}},
                          {{0.5f, 0.5f, 10}, {1, 2, 0}, {540, 960, 10}}};
    for (const Case& c : cases) {
        const Vector3 w = ortho->ViewportToWorldPoint(c.viewport);
        EXPECT_NEAR(w.x, c.world.x, 1e-4f);
        EXPECT_NEAR(w.y, c.world.y, 1e-4f);
        EXPECT_NEAR(w.z, c.world.z, 1e-4f);
        const Vector3 v = ortho->WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-5f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-5f);
        EXPECT_NEAR(v.z, 10, 1e-4f);
        const Vector3 s = ortho->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f);
    }
    // Perspective: a point maps to the screen and back at its depth.
    Camera* persp = GameObject::Create("Persp")->AddComponent<Camera>();
    persp->transform()->SetPosition({0, 0, -5});
    const Vector3 world{1.5f, -0.75f, 3};
    const Vector3 screen = persp->WorldToScreenPoint(world);
    // The z of a screen point is its distance along the view, 3 - (-5) = 8. The way back needs it
    // to choose a point on the ray.
    EXPECT_NEAR(screen.z, 8, 1e-4f);
    const Vector3 back = persp->ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, world.x, 1e-3f);
    EXPECT_NEAR(back.y, world.y, 1e-3f);
    EXPECT_NEAR(back.z, world.z, 1e-3f);
    // Half the viewport height is the view axis, so y stays 0 at the right edge too.
    EXPECT_NEAR(persp->ViewportToWorldPoint({1, 0.5f, 1}).y, 0, 1e-5f);
    // At distance 1 the top edge is the tangent of half the field of view: 30 degrees, from a
    // default of 60, gives about 0.577.
    EXPECT_NEAR(persp->ViewportToWorldPoint({0.5f, 1, 1}).y, std::tan(30.0f * 3.14159265f / 180), 1e-4f);
}

// Nothing asks for pixels (no target, no capture): culling still runs every
// frame, notices arrive, and the camera's render hooks do not run.
TEST_F(RenderTest, VisibilityWithoutPixelWork) {
    // A half height of 1 on the square screen shows -1 to 1 both ways, so the sprite at x = 5 is
    // well outside.
    Camera* cam = OrthoCamera(1, nullptr);
    auto* hooks = cam->gameObject()->AddComponent<HookProbe>();
    SpriteRenderer* inView = AddSprite("In", Solid(10, 10, {255, 0, 0, 255}), {0, 0, 0});
    SpriteRenderer* outOfView = AddSprite("Out", Solid(10, 10, {255, 0, 0, 255}), {5, 0, 0});
    auto* inProbe = inView->gameObject()->AddComponent<VisibilityProbe>();
    auto* outProbe = outOfView->gameObject()->AddComponent<VisibilityProbe>();
    Step();
    EXPECT_TRUE(inView->isVisible());
    EXPECT_FALSE(outOfView->isVisible());
    EXPECT_EQ(inProbe->notices, "+");
    EXPECT_EQ(outProbe->notices, "");
    EXPECT_EQ(hooks->calls, "");

    outOfView->transform()->SetPosition({0.5f, 0, 0});
    inView->gameObject()->SetLayer(3);
    // Clears the bit of layer 3. Being masked out counts as becoming invisible, although the
    // sprite has not moved out of view.
    cam->SetCullingMask(~(1 << 3));
    // The second frame changes nothing and must bring no further notice: listeners hear of
    // changes, not of states.
    Step(2);
    EXPECT_EQ(inProbe->notices, "+-");
    EXPECT_EQ(outProbe->notices, "+");

    // A screen capture makes the camera render, hooks in pairs.
    bool captured = false;
    // Asks for the next frame only. The flag proves that the callback ran; otherwise the check
    // inside it could be skipped unnoticed.
    Graphics::CaptureScreenAtFrame(Time::FrameCount() + 1, [&](const RenderTexture& screen) {
        captured = true;
        EXPECT_EQ(screen.width(), 64);
    });
    Step(2);
    EXPECT_TRUE(captured);
    // Two frames ran but one pair of calls came, so the frame without a capture did no pixel work.
    EXPECT_EQ(hooks->calls, "()");
}

// A mask writes the stencil without colour; a batch tested against it shows
// only inside; a clip rectangle cuts in local space.
TEST_F(RenderTest, StencilMaskAndClipRectOnCanvasBatches) {
    auto quad = [](float x0, float y0, float x1, float y1) {
        auto m = Mesh::Create();
        m->SetVertices({{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
        m->SetTriangles({0, 1, 2, 2, 3, 0});
        return m;
    };
    // The mask covers the left half of the 64 x 64 screen, the fill all of it. What is missing
    // from the fill was cut by the stencil or the clip.
    auto maskMesh = quad(0, 0, 32, 64);
    auto fill = quad(0, 0, 64, 64);
    bool captured = false;
    // The first step is frame 1, so the request must be in place before it.
    Graphics::CaptureScreenAtFrame(1, [&](const RenderTexture& screen) {
        captured = true;
        EXPECT_EQ(PixelAt(screen, 10, 10), (Color32{0, 0, 255, 255}));  // inside the mask
        EXPECT_EQ(PixelAt(screen, 40, 10), (Color32{0, 0, 0, 255}));    // masked out
        EXPECT_EQ(PixelAt(screen, 10, 50), (Color32{0, 0, 0, 255}));    // clipped
        // What remains is the mask's width by the clip's height, 32 x 40 = 1280 pixels.
        EXPECT_EQ(CountPixels(screen, {0, 0, 255, 255}), 32 * 40);
    });
    Graphics::SetCanvasUpdate([&] {
        CanvasBatch mask;
        mask.mesh = maskMesh.get();
        // Writes the reference 1 wherever the mask is drawn, whatever the stencil held before.
        mask.stencil = StencilState{1, CompareFunction::Always, StencilOp::Replace, 255, 255};
        mask.color = {1, 1, 1, 1};
        CanvasBatch masked;
        masked.mesh = fill.get();
        masked.color = {0, 0, 1, 1};
        // Draws only where the stencil equals 1 and leaves it unchanged.
        masked.stencil = StencilState{1, CompareFunction::Equal, StencilOp::Keep, 255, 0};
        masked.clip = true;
        masked.clipRect = Rect(0, 0, 64, 40);
        auto noColour = Material::Create(Shader::Find(Shaders::kUIDefault));
        // The batch takes a raw pointer, so this static owner keeps the material alive after the
        // callback has returned.
        static std::shared_ptr<Material> keep;
        keep = noColour;
        // No channel is written: the white mask stays unseen and leaves only its stencil values.
        noColour->SetFloat("_ColorMask", 0);
        mask.materials = {noColour.get()};
        // The mask goes first, as the second batch tests the values it writes.
        Graphics::SubmitCanvasBatch(mask);
        Graphics::SubmitCanvasBatch(masked);
    });
    Step();
    EXPECT_TRUE(captured);
}

// A small scene: a perspective camera over sprites with alpha, a
// vertex-coloured mesh and a tilted textured quad. Set TESSEL_UPDATE_GOLDEN=1
// to rewrite the golden picture after an intended change (and look at it).
TEST_F(RenderTest, SmallSceneMatchesGolden) {
    auto target = RenderTexture::Create(96, 64, 24);
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -4});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->SetFieldOfView(40);
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0.1f, 0.12f, 0.2f, 1});
    cam->SetTargetTexture(target);

    auto checker = Texture2D::Create(8, 8, TextureFormat::RGBA32, false);
    std::vector<Color32> px(64);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            px[y * 8 + x] = ((x + y) % 2) ? Color32{240, 240, 240, 255} : Color32{40, 90, 200, 255};
    }
    checker->SetPixels32(px);
    // Point filtering keeps the checker's edges sharp instead of blending neighbouring texels.
    checker->SetFilterMode(FilterMode::Point);
    auto floor = Mesh::Create();
    // A level floor at y = -1, from 3.5 to 7 units in front of the camera, so the checker shrinks
    // with distance and shows whether perspective reaches the texture coordinates.
    floor->SetVertices({{-1.5f, -1, -0.5f}, {-1.5f, -1, 3}, {1.5f, -1, 3}, {1.5f, -1, -0.5f}});
    floor->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    floor->SetTriangles({0, 1, 2, 2, 3, 0});
    floor->RecalculateBounds();
    GameObject* floorGo = GameObject::Create("Floor");
    floorGo->AddComponent<MeshFilter>()->SetSharedMesh(floor);
    auto* floorRenderer = floorGo->AddComponent<MeshRenderer>();
    auto floorMaterial = Material::Create(Shader::Find(Shaders::kUnlitTexture));
    floorMaterial->SetMainTexture(checker);
    floorRenderer->SetSharedMaterial(floorMaterial);
    // Below the default order of 0, so the floor is drawn before the triangle and the sun blends
    // over what is already there.
    floorRenderer->SetSortingOrder(-1);

    auto tri = Mesh::Create();
    tri->SetVertices({{-0.2f, -0.5f, 0}, {0.4f, 0.7f, 0}, {1.0f, -0.5f, 0}});
    // Colour and alpha both vary across the triangle, with alpha falling to 0.6 at the blue
    // corner.
    tri->SetColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.6f}});
    tri->SetTriangles({0, 1, 2});
    tri->RecalculateBounds();
    GameObject* triGo = GameObject::Create("Triangle");
    triGo->AddComponent<MeshFilter>()->SetSharedMesh(tri);
    triGo->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(Shader::Find(Shaders::kSprite)));

    auto disc = Texture2D::Create(16, 16, TextureFormat::RGBA32, false);
    std::vector<Color32> d(256);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // 7.5 is the middle of texels 0 to 15. On the rim the nearest texel gives 7.5 x 7.5 +
            // 0.5 x 0.5 = 56.5, not below 56, so the outermost ring stays clear.
            const float dx = x - 7.5f, dy = y - 7.5f;
            d[y * 16 + x] = dx * dx + dy * dy < 56 ? Color32{255, 200, 0, 200} : Color32{0, 0, 0, 0};
        }
    }
    disc->SetPixels32(d);
    SpriteRenderer* sun = AddSprite("Sun", disc, {-0.8f, 0.4f, 0}, 2);
    // 16 pixels are 0.16 units; the scale makes the disc 0.64 wide, and the turn puts its texels
    // off the pixel grid.
    sun->transform()->SetLocalScale({4, 4, 1});
    sun->transform()->SetLocalEulerAngles({0, 0, 20});

    // Rendered by hand, without a player step, so no frame timing enters the picture.
    cam->Render();
    EXPECT_TRUE(TesselTest::MatchesGolden(target->Pixels(), target->width(), target->height(),
                                          "tests/platform/render/golden/small_scene.png"));
}

// A pre-render hook that destroys its camera still gets its post-render call;
// the static render callbacks frame the camera's own hooks.
TEST_F(RenderTest, RenderHooksComeInPairsEvenWhenTheCameraGoes) {
    Camera* cam = OrthoCamera(1, RenderTexture::Create(8, 8, 0));
    struct Destroyer : Component, ICameraRenderHook {
        std::string* calls = nullptr;
        void OnPreRender() override {
            *calls += "(";
            // Destroys only the camera component. The object and this hook stay, so the
            // post-render call still has a live receiver.
            Object::DestroyImmediate(GetComponent<Camera>());
        }
        void OnPostRender() override { *calls += ")"; }
    };
    std::string calls;
    cam->gameObject()->AddComponent<Destroyer>()->calls = &calls;
    const int pre = Camera::AddRenderCallback(Camera::RenderEvent::PreCull, [&](Camera&) { calls += "c"; });
    const int post =
        Camera::AddRenderCallback(Camera::RenderEvent::PostRender, [&](Camera&) { calls += "p"; });
    // The second frame would add another "c" if the destroyed camera were still drawn.
    Step(2);
    EXPECT_EQ(calls,
              "c()");  // the camera is gone after the pre-render hook: no post-render event, no second frame
    // The callbacks are static and hold the local string by reference, so they must go before the
    // test returns.
    Camera::RemoveRenderCallback(pre);
    Camera::RemoveRenderCallback(post);
}

// Camera-space canvas batches sort with the camera's renderers by order; a
// batch for another camera is not drawn.
TEST_F(RenderTest, CameraCanvasBatchesSortWithRenderers) {
    auto target = RenderTexture::Create(64, 64, 0);
    Camera* cam = OrthoCamera(0.32f, target);
    // 64 pixels at this scale fill the whole view, so red shows wherever the quad does not cover
    // it.
    AddSprite("Red", Solid(64, 64, {255, 0, 0, 255}), {0, 0, 0}, 5);
    auto quad = Mesh::Create();
    // The quad covers pixels 22 to 42 both ways: the middle lies in it, the pixel at (2, 2)
    // outside.
    quad->SetVertices({{-0.1f, -0.1f, 0}, {-0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}, {0.1f, -0.1f, 0}});
    quad->SetTriangles({0, 1, 2, 2, 3, 0});
    Camera* other = OrthoCamera(0.32f, RenderTexture::Create(8, 8, 0));
    // Captured by reference: the callback reads it again in each frame, so changing it is enough
    // to reorder the batch.
    int order = 10;
    Graphics::SetCanvasUpdate([&] {
        CanvasBatch mine;
        mine.mesh = quad.get();
        mine.space = CanvasBatch::Space::Camera;
        mine.camera = cam;
        mine.color = {0, 1, 0, 1};
        mine.sortingOrder = order;
        // The copy has the same mesh and order and is submitted later, so blue in the middle would
        // mean that the other camera's batch had leaked in.
        CanvasBatch theirs = mine;
        theirs.camera = other;
        theirs.color = {0, 0, 1, 1};
        Graphics::SubmitCanvasBatch(mine);
        Graphics::SubmitCanvasBatch(theirs);
    });
    Step();
    EXPECT_EQ(PixelAt(*target, 32, 32), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(*target, 2, 2), (Color32{255, 0, 0, 255}));
    order = 1;  // below the sprite now
    Step();
    EXPECT_EQ(PixelAt(*target, 32, 32), (Color32{255, 0, 0, 255}));
}

TEST_F(RenderTest, MaterialReadInstancesOnceAndLeavesTheSharedOne) {
    SpriteRenderer* r = AddSprite("S", Solid(4, 4, {255, 255, 255, 255}), {0, 0, 0});
    // Has to be read first: once material() has made a copy, sharedMaterial() returns that copy.
    Material* shared = r->sharedMaterial();
    Material* own = r->material();
    EXPECT_NE(own, shared);
    // The second read must not copy again, or a colour set through the first pointer would be
    // lost.
    EXPECT_EQ(r->material(), own);
    EXPECT_EQ(own->Name(), "Sprites-Default (Instance)");
    own->SetColor({1, 0, 0, 1});
    // The change stays in the copy; the default material behind other sprites keeps its white.
    EXPECT_EQ(SpriteRenderer::DefaultMaterial()->color(), Color::White());
    EXPECT_EQ(r->sharedMaterial(), own);
}

// The block runs in a child process without the fixture, so no teardown clears the scene first.
// std::exit runs the destructors of static objects with these components still alive; a crash
// there would spoil the exit code of 0.
TEST(RenderExitDeathTest, RenderersAndCamerasTheSceneStillOwnsAtExitLeaveCleanly) {
    // A program that ends with scene objects alive: the scene store, made on
    // first use before any renderer, destroys them during the exit.
    EXPECT_EXIT(
        {
            GameObject* go = GameObject::Create("Alive at exit");
            go->AddComponent<MeshFilter>();
            go->AddComponent<MeshRenderer>();
            go->AddComponent<Camera>();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
