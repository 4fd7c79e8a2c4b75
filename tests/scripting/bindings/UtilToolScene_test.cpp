/*
 * Exercises the UtilTool script calls and PropMono against live scene objects. Each test builds
 * its objects in C++, hands them to Lua as globals, runs script text, and then checks either the
 * C++ objects or the text of a Lua expression. Lua globals last for the rest of a test, so the
 * chunk that assigns a shorthand such as U has to run before the chunks that use it. Where a
 * result depends on layout, on the camera or on elapsed time, the test calls Step() first, since
 * that state moves on with the frames.
 */
#include <algorithm>
#include <filesystem>
#include <string>

#include "BindingFixture.h"
#include "characters/components/CharactersRoot.h"
#include "characters/components/PropMono.h"
#include "characters/components/SpineMono.h"
#include "core/util/UtilTool.h"
#include "platform/binding/Convert.h"
#include "platform/device/DeviceFacts.h"
#include "platform/file/ReadFile.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "support/RecordingViews.h"
#include "widgets/effects/ColliderGraphic.h"
#include "widgets/effects/StackBlur.h"
#include "widgets/effects/TextWordEffect.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

class UtilToolSceneTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        InstallCharacterPicking();
    }
    // T is deduced from the argument, so the same helper takes component pointers, shared textures
    // and strings. lua_setglobal pops the pushed value, which leaves the Lua stack as it was.
    template <class T>
    void SetGlobal(const char* name, T value) {
        Engine::Binding::Push(host.Lua()->L(), value);
        lua_setglobal(host.Lua()->L(), name);
    }
    // Reads a script result back into C++. The conversion comes before the pop because the stack
    // slot is what it reads, and the returned shared_ptr keeps its own hold on the object whatever
    // the script does with the global later.
    template <class T>
    std::shared_ptr<T> Global(const char* name) {
        lua_State* L = host.Lua()->L();
        lua_getglobal(L, name);
        auto value = Engine::Binding::ConvertOf<std::shared_ptr<T>>::Check(L, -1);
        lua_pop(L, 1);
        return value;
    }
    // A character (or prop) with a collider on the "Collider" layer and a renderer of `order`.
    Engine::GameObject* Pickable(const std::string& name, int order) {
        auto* root = Engine::GameObject::Create(name);
        // The collider and renderer sit on a child, while the tests add SpineMono or PropMono to
        // the returned root. A hit on the body therefore has to be traced up to its parent to find
        // out what was picked.
        auto* body = Engine::GameObject::Create(name + "-body");
        body->transform()->SetParent(root->transform(), false);
        body->SetLayer(Engine::LayerMask::NameToLayer("Collider"));
        // A box of 2 x 2 reaches one unit to each side of its object, so two pickables left at the
        // origin overlap at (0, 0) and neither reaches (50, 50).
        body->AddComponent<Engine::BoxCollider2D>()->size = {2, 2};
        body->AddComponent<Engine::SpriteRenderer>()->SetSortingOrder(order);
        return root;
    }
};

TEST_F(UtilToolSceneTest, ParticleSystemsPlayAndReportTheirRunTime) {
    auto* parent = Engine::GameObject::Create("fx");
    auto* a = Engine::GameObject::Create("a");
    a->transform()->SetParent(parent->transform());
    auto* first = a->AddComponent<Engine::ParticleSystem>();
    first->duration = 1;
    first->startLifetimeMultiplier = 2;
    // This system sits on the root itself and the first on a child, so the calls have to cover
    // both levels.
    auto* second = parent->AddComponent<Engine::ParticleSystem>();
    second->duration = 1;
    second->startLifetimeMultiplier = 1;
    SetGlobal("fx", parent->transform());
    SetGlobal("empty", Engine::GameObject::Create("empty")->transform());
    // A system runs for its duration plus its lifetime: 1 + 2 = 3 for the first, 1 + 1 = 2 for the
    // second, and the longest counts. A speed of 0 does not divide the result; a speed of 2 gives
    // 3 / 2 = 1.5 and is also written to the systems.
    EXPECT_EQ(Eval("TesselFrameWork.UtilTool.PlayParticleSystem(fx, 0)"), "3");
    EXPECT_EQ(Eval("TesselFrameWork.UtilTool.PlayParticleSystem(fx, 2)"), "1.5");
    EXPECT_FLOAT_EQ(first->simulationSpeed, 2);
    EXPECT_TRUE(first->isPlaying());
    // A tree with no particle system reports 0 instead of raising.
    EXPECT_EQ(Eval("TesselFrameWork.UtilTool.PlayParticleSystem(empty, 1)"), "0");

    SetGlobal("fxObject", parent);
    Run("TesselFrameWork.UtilTool.SetParticleMaxCount(fxObject, 12)");
    EXPECT_EQ(first->maxParticles, 12);
    Run("TesselFrameWork.UtilTool.SetParticleState(fxObject, false)");
    EXPECT_FALSE(parent->ActiveSelf());
    // The second call passes nil, so this chunk covers an absent object as well as an inactive
    // one.
    Run("TesselFrameWork.UtilTool.SetParticleState(fxObject, true) "
        "TesselFrameWork.UtilTool.SetParticleState(nil, true)");
    EXPECT_FALSE(parent->ActiveSelf()) << "systems of inactive objects are not found";
    // The object is still inactive here, yet its shape scale can be written and read back, unlike
    // the state change above. Without a system the getter gives a zero vector.
    Run("TesselFrameWork.UtilTool.SetParticleSystemShapeScale(fx, 1, 2, 3)");
    EXPECT_EQ(Eval("TesselFrameWork.UtilTool.GetParticleSystemShapeScale(fx).y"), "2");
    EXPECT_EQ(Eval("TesselFrameWork.UtilTool.GetParticleSystemShapeScale(empty).x"), "0");
}

TEST_F(UtilToolSceneTest, PickObjectStepsThroughOverlapsByDrawingOrder) {
    // Both characters stay at the origin and overlap; only their sorting orders, 5 and 9, tell
    // them apart.
    Pickable("low", 5)->AddComponent<SpineMono>()->ModelID = 11;
    Pickable("high", 9)->AddComponent<SpineMono>()->ModelID = 22;
    auto* prop = Pickable("prop", 1);
    // Moved away so that its collider takes no part in the picks at the origin.
    prop->transform()->SetPosition({10, 0, 0});
    prop->AddComponent<PropMono>()->Init(37, nullptr, nullptr);
    // PickObject returns two values, but Eval takes one expression. The inline function joins them
    // as "kind,id", where kind 1 is a character and 2 a prop.
    auto pick = [&](const std::string& args) {
        return Eval("(function() local t, i = TesselFrameWork.UtilTool.PickObject(" + args +
                    ", 0, 0) return t .. ',' .. i end)()");
    };
    // Index 0 is the hit with the highest sorting order, 22 at order 9, and index 1 the next one
    // down. Index 2 wraps round the two hits, 2 % 2 = 0, and gives 22 again, so repeated picks can
    // cycle through a pile.
    EXPECT_EQ(pick("0, 0, 0"), "1,22");
    EXPECT_EQ(pick("0, 0, 1"), "1,11");
    EXPECT_EQ(pick("0, 0, 2"), "1,22");
    EXPECT_EQ(pick("0, 0, -1"), "0,0") << "a negative index picks nothing";
    EXPECT_EQ(pick("50, 50, 0"), "0,0");
    EXPECT_EQ(pick("10, 0, 0"), "2,37");
    prop->AddComponent<SpineMono>()->ModelID = 4;  // a character and a prop on one object: two keys
    // The single collider now yields two entries at the same sorting order. The character comes
    // first at index 0 and the prop follows at index 1.
    EXPECT_EQ(pick("10, 0, 1"), "2,37");
    EXPECT_EQ(pick("10, 0, 0"), "1,4");
    // Four arguments are one short of the accepted form, and the call raises instead of filling in
    // a default.
    EXPECT_NE(ErrorOf("TesselFrameWork.UtilTool.PickObject(0, 0, 0, 0)"), "");
}

TEST_F(UtilToolSceneTest, BlurMaskAveragesNeighboursWithinTheTexture) {
    auto tex = Engine::Texture2D::Create(3, 3, Engine::TextureFormat::RGBA32, false);
    std::vector<Engine::Color32> px(9, Engine::Color32{0, 0, 0, 255});
    // Index 4 is the centre of the 3 x 3 picture: row 1 * 3 + column 1.
    px[4] = {255, 255, 255, 255};
    tex->SetPixels32(px);
    tex->Apply();
    SetGlobal("tex", tex);
    Run("mask = TesselFrameWork.UtilTool.CreateBlurMask(tex, 3, 3, 1)");
    auto mask = Global<Engine::Texture2D>("mask");
    ASSERT_TRUE(mask);
    ASSERT_EQ(mask->width(), 3);
    const auto out = mask->GetPixels32();
    // Each result is the pixel and its four direct neighbours divided by five: 255 / 5 = 51 in the
    // centre and the edge middles. An edge pixel still divides by five although one neighbour lies
    // outside; dividing by the four inside would give 63. Corners do not touch the centre directly
    // and stay 0.
    for (int i = 0; i < 9; ++i) {
        const bool corner = i == 0 || i == 2 || i == 6 || i == 8;
        EXPECT_EQ(out[i].r, corner ? 0 : 51) << i;
        EXPECT_EQ(out[i].b, corner ? 0 : 51) << i;
        EXPECT_EQ(out[i].a, 255) << i;
    }
    EXPECT_EQ(mask->wrapMode(), Engine::TextureWrapMode::Clamp);

    // The mask takes the requested size, not that of its source: 5 wide from a texture 3 wide.
    // With the sizes left out, the height becomes 8.
    Run("wide = TesselFrameWork.UtilTool.CreateBlurMask(tex, 5, 2, 2)");
    EXPECT_EQ(Global<Engine::Texture2D>("wide")->width(), 5);
    Run("small = TesselFrameWork.UtilTool.CreateBlurMask(tex)");
    EXPECT_EQ(Global<Engine::Texture2D>("small")->height(), 8);
    // A last argument of 0 is accepted, unlike a width or height of 0.
    Run("sprite = TesselFrameWork.UtilTool.CreateBlurSprite(tex, 4, 9, 0)");
    EXPECT_NE(Global<Engine::Sprite>("sprite"), nullptr);

    // Zero and negative sizes raise for either dimension, and the sprite call checks its width
    // even when that is the only size given.
    for (const char* bad :
         {"CreateBlurMask(tex, 0, 3, 1)", "CreateBlurMask(tex, 3, -2, 1)", "CreateBlurSprite(tex, -1)"})
        EXPECT_NE(ErrorOf(std::string("TesselFrameWork.UtilTool.") + bad).find("above 0"), std::string::npos)
            << bad;
    // Five arguments exceed the longest form, so the call fails on its argument count before any
    // blurring.
    EXPECT_NE(ErrorOf("TesselFrameWork.UtilTool.CreateBlurMask(tex, 1, 2, 3, 4)")
                  .find("invalid arguments to method: TesselFrameWork.UtilTool.CreateBlurMask"),
              std::string::npos);
    EXPECT_NE(ErrorOf("TesselFrameWork.UtilTool.TextureToTextTure2D(nil)").find("texture"),
              std::string::npos);
    Run("copy = TesselFrameWork.UtilTool.TextureToTextTure2D(tex)");
    EXPECT_EQ(Global<Engine::Texture2D>("copy")->GetPixels32()[4].g, 255);
}

TEST_F(UtilToolSceneTest, PinchFaceNamesAndColours) {
    // The name comes from the folder that holds the file, not from the file: a_b_c_d is split at
    // the underscores and its first three parts are joined, which drops d.
    EXPECT_EQ(Eval("TesselFrameWork.UtilTool.GetPinchFaceResourceName('x/a_b_c_d/f.png')"), "abc");
    EXPECT_EQ(
        Eval("(function() local n, g = TesselFrameWork.UtilTool.GetPinchFaceResourceHuZiName('x/a_b_c_d/f', "
             "'') return n .. '|' .. g end)()"),
        "ab|c");
    // The function returns a name made of the first two parts and, separately, the third. With the
    // single part "a", the name is just that part and the second result is blank; short folder
    // names do not raise.
    EXPECT_EQ(Eval("(function() local n, g = TesselFrameWork.UtilTool.GetPinchFaceResourceHuZiName('x/a/f', "
                   "'') return n .. '|' .. g end)()"),
              "a|");
    // The fourth part decides the type: y gives 1, while another letter or a missing fourth part
    // gives 0.
    EXPECT_EQ(Eval("TesselFrameWork.UtilTool.GetPinchFaceResourceColorType('p/a_b_c_y/f')"), "1");
    EXPECT_EQ(Eval("TesselFrameWork.UtilTool.GetPinchFaceResourceColorType('p/a_b_c_x/f')"), "0");
    EXPECT_EQ(Eval("TesselFrameWork.UtilTool.GetPinchFaceResourceColorType('p/a_b_c/f')"), "0");
    // The last two hex digits are the alpha: 0x80 is 128, so 128 / 255, about 0.502. It is
    // compared with a tolerance because that fraction has no exact binary form.
    EXPECT_EQ(Eval("(function() local c = TesselFrameWork.UtilTool.ColorFromString('#FF000080') "
                   "return c.r == 1 and c.g == 0 and math.abs(c.a - 128 / 255) < 1e-6 end)()"),
              "true");
    // Text that cannot be parsed gives zero in all four channels, so the colour is fully
    // transparent and not opaque black.
    EXPECT_EQ(Eval("(function() local c = TesselFrameWork.UtilTool.ColorFromString('nope') return c.r + c.g "
                   "+ c.b + c.a end)()"),
              "0");
}

TEST_F(UtilToolSceneTest, TakeRolePictureWritesAPngAndPutsTheCharacterBack) {
    auto* spine = Engine::GameObject::Create("role");
    // A position off the origin on all axes, so that a role left where it was photographed would
    // show in the check after the call.
    spine->transform()->SetLocalPosition({3, 4, 5});
    SetGlobal("spine", spine->transform());
    // The test never creates this folder itself; writing the picture has to bring it into being.
    const std::string folder = (std::filesystem::path(dataDir().Path()) / "pics").string();
    Run("TesselFrameWork.UtilTool.TakeRolePicture('" + folder + "', 'me', spine)");
    // The role must end up at its old local position, and nothing used for the picture may remain
    // as its child.
    EXPECT_EQ(spine->transform()->LocalPosition(), (Engine::Vector3{3, 4, 5}));
    EXPECT_EQ(spine->transform()->ChildCount(), 0);
    std::string bytes;
    ASSERT_EQ(Engine::ReadWholeFile(std::filesystem::path(folder) / "me.png", bytes), Engine::ReadStatus::Ok);
    const auto decoded = Engine::DecodePicture(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.width, 2048);
    EXPECT_EQ(decoded.height, 2048);
    // The role has no renderer, so every one of the 2048 x 2048 pixels must hold the background:
    // mid grey with zero alpha.
    EXPECT_EQ(std::count(decoded.pixels.begin(), decoded.pixels.end(), Engine::Color32{128, 128, 128, 0}),
              2048 * 2048);

    // None of these works as a plain file name: they hold a separator or point to a parent folder.
    // The doubled escapes shrink twice, once in C++ and once in the Lua string, so the call
    // receives c\d with one backslash.
    for (const char* bad : {"../evil", "a/b", "..", "c\\\\d", ""}) {
        Run("TesselFrameWork.UtilTool.TakeRolePicture('" + folder + "/inner', '" + bad + "', spine)");
        Run("TesselFrameWork.UtilTool.SaveSceneImage('" + folder + "', '" + bad + "', {'" + folder +
            "/me.png'})");
    }
    // A rejected name has to stop the call before it creates its target folder, not just before it
    // writes the file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "inner"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dataDir().Path()) / "evil.png"));
    // From pics/inner, the name ../evil would resolve to a file in pics, so counting the entries
    // of pics catches that case too. The empty braces stand for the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "only me.png";

    // Each listed file is copied into a folder named after the scene. The second path does not
    // exist, and it must not keep the first one from being copied.
    Run("TesselFrameWork.UtilTool.SaveSceneImage('" + folder + "', 'scene', {'" + folder + "/me.png', '" +
        folder + "/missing.png'})");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "scene" / "me.png"));
}

}  // namespace
}  // namespace TesselTest

namespace TesselTest {
namespace {

// The UI rows: colours of images, the canvas scaler's resolution, line
// counts and overflow modes of texts, word effects and collider copies, the
// stack blur; missing objects raise where the operation uses them.
TEST_F(UtilToolSceneTest, WidgetAndTextRowsThroughScripts) {
    // Deliberately different from the scaler's reference of 750 x 1334, so that the resolution
    // check below can tell the two sources apart.
    Engine::Screen::SetResolution(1080, 1920);
    Engine::RectTransform* canvasRt = Engine::RectTransform::CreateObject("Canvas");
    auto* canvas = canvasRt->gameObject()->AddComponent<Engine::Canvas>();
    canvasRt->gameObject()->AddComponent<Engine::UI::CanvasScaler>()->referenceResolution = {750, 1334};
    auto* image = Engine::RectTransform::CreateObject("Image", canvasRt)
                      ->gameObject()
                      ->AddComponent<Engine::UI::Image>();
    auto* raw = Engine::RectTransform::CreateObject("Raw", canvasRt)
                    ->gameObject()
                    ->AddComponent<Engine::UI::RawImage>();
    Engine::RectTransform* textRt = Engine::RectTransform::CreateObject("Text", canvasRt);
    // At font size 30 the sentence does not fit in a width of 200, so it has to wrap. The line
    // count test needs that.
    textRt->SetSizeDelta({200, 400});
    auto* text = textRt->gameObject()->AddComponent<Engine::UI::CanvasText>();
    text->SetFontSize(30);
    text->SetText("one two three four five six seven");
    SetGlobal("canvas", canvas);
    SetGlobal("image", image);
    SetGlobal("raw", raw);
    SetGlobal("text", text);

    Run("U = TesselFrameWork.UtilTool "
        "U.SetImageColor(image, Engine.Color(1, 0, 0, 0.5)) "
        "U.SetRawImageColor(raw, U.ColorFromString('#00FF00'))");
    EXPECT_EQ(image->color(), (Engine::Color{1, 0, 0, 0.5f}));
    // A colour written with six digits has no alpha part and comes out opaque.
    EXPECT_EQ(raw->color(), (Engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(Eval("U.GetCanvasResolution(canvas).x .. ',' .. U.GetCanvasResolution(canvas).y"), "750,1334");
    // The expected count is taken from the text itself, which keeps the test free of font metrics.
    // The check for more than one line makes sure that wrapping took place at all.
    const int lines = text->textInfo().lineCount;
    EXPECT_GT(lines, 1);
    EXPECT_EQ(Eval("U.GetTextLineCount(text)"), std::to_string(lines));
    // The script's numbers 0 to 6 are the enum's own values, so reordering the enum would change
    // what scripts get.
    for (int mode = 0; mode <= 6; ++mode) {
        Run("U.SetTextOverflowModes(text, " + std::to_string(mode) + ")");
        EXPECT_EQ(static_cast<int>(text->overflowMode()), mode);
    }
    // The loop ended on mode 6, so 6 is what an ignored number must leave behind.
    Run("U.SetTextOverflowModes(text, 9)");
    EXPECT_EQ(static_cast<int>(text->overflowMode()), 6) << "an unknown number changes nothing";
    for (const char* missing : {"U.SetImageColor(nil, Engine.Color(1, 1, 1, 1))", "U.GetTextLineCount(nil)",
                                "U.SetTextOverflowModes(nil, 1)", "U.GetCanvasResolution(nil)",
                                "U.ShowWordEffect(nil, 1, 0, 1, 1, 1, 1)", "U.TextureAddBlur(nil, 3)"})
        EXPECT_NE(ErrorOf(missing), "") << missing;

    // Word effects: any type adds the component, types 1..5 start one.
    Run("U.ShowWordEffect(text, 9, 0, 3, 1, 1, 0.5)");
    auto* effect = text->gameObject()->GetComponent<TextWordEffect>();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->EffectCount(), 0u);
    // The five effects cover the same characters and still add up to five: a new one does not
    // replace those already running.
    Run("for t = 1, 5 do U.ShowWordEffect(text, t, 0, 3, 1, 2, 0.5) end");
    EXPECT_EQ(effect->EffectCount(), 5u);
    // Clearing accepts nil quietly, whereas ShowWordEffect raises on it.
    Run("U.ClearWordEffect(text) U.ClearWordEffect(nil)");
    EXPECT_EQ(effect->EffectCount(), 0u);

    // Collider copies reach the touch area of dst; nothing without one.
    auto* area =
        Engine::RectTransform::CreateObject("Area", canvasRt)->gameObject()->AddComponent<ColliderGraphic>();
    auto* src = Engine::GameObject::Create("src");
    src->AddComponent<Engine::CircleCollider2D>()->radius = 3;
    SetGlobal("area", area->gameObject());
    SetGlobal("src", src);
    SetGlobal("plain", Engine::GameObject::Create("plain"));
    // The three calls run in one chunk: a nil target and a target without a touch area are passed
    // over, and only the first call changes anything.
    Run("U.CopyCollider(area, src) U.CopyCollider(nil, src) U.CopyCollider(plain, src)");
    EXPECT_TRUE(area->circle()->Enabled());
    EXPECT_FLOAT_EQ(area->circle()->radius, 3);
    // Without a source the touch area falls back to its box.
    Run("U.CopyCollider(area, nil)");
    EXPECT_TRUE(area->box()->Enabled());

    // The stack blur: an opaque blurred copy.
    auto tex = Engine::Texture2D::Create(3, 3, Engine::TextureFormat::RGBA32, false);
    std::vector<Engine::Color32> px(9, Engine::Color32{0, 0, 0, 255});
    px[4] = {255, 255, 255, 255};
    px[0] = {0, 0, 0, 0};  // transparent: blurs as white
    tex->SetPixels32(px);
    tex->Apply();
    SetGlobal("tex", tex);
    Run("blurred = U.TextureAddBlur(tex, 1)");
    auto blurred = Global<Engine::Texture2D>("blurred");
    ASSERT_TRUE(blurred);
    // The expected bytes come from the same StackBlur routine, so this checks the preparation
    // around it: a pixel with zero alpha turns white, and every alpha becomes 255 before the blur.
    // For example, px[0] goes in as four bytes of 255.
    std::vector<uint8_t> expected;
    for (Engine::Color32 c : px)
        expected.insert(expected.end(), {c.a == 0 ? uint8_t{255} : c.r, c.a == 0 ? uint8_t{255} : c.g,
                                         c.a == 0 ? uint8_t{255} : c.b, uint8_t{255}});
    StackBlur::stackBlurRGBA(expected, 3, 3, 1);
    EXPECT_EQ(blurred->GetRawTextureData(), expected);
    // A radius of 255 is refused with an error that names the radius.
    EXPECT_NE(ErrorOf("U.TextureAddBlur(tex, 255)").find("radius"), std::string::npos);
}

}  // namespace
}  // namespace TesselTest

namespace TesselTest {
namespace {

// Listeners of toggles, input fields and drop-downs added by scripts; removing
// them keeps the template's own.
// A jump started from a script with the real font: "b" and "c" rise by half the
// font size at mid-cycle, and the frame that ends the second cycle draws them in
// place; the component then switches off and leaves the text without its hook.
TEST_F(UtilToolSceneTest, WordEffectFromAScriptLiftsItsRangeAndEndsItself) {
    clock().SetStep(0.125);  // exact in binary: the cycle ends on a known frame
    Engine::RectTransform* canvasRt = Engine::RectTransform::CreateObject("Canvas");
    canvasRt->gameObject()->AddComponent<Engine::Canvas>();
    Engine::RectTransform* textRt = Engine::RectTransform::CreateObject("Text", canvasRt);
    textRt->SetSizeDelta({400, 100});
    auto* text = textRt->gameObject()->AddComponent<Engine::UI::CanvasText>();
    text->SetFontSize(40);
    text->SetText("abcd");
    // One frame lets the text lay itself out before its vertices are read.
    Step();
    // Takes one vertex of each character, found through the mesh of the character's material and
    // its index there. The positions are copied out, so an earlier snapshot stays valid while the
    // effect moves the live mesh.
    const auto firstVertices = [&] {
        const Engine::TextInfo& info = text->textInfo();
        std::vector<Engine::Vector3> out;
        for (int i = 0; i < info.characterCount; ++i) {
            const Engine::CharacterInfo& c = info.characterInfo[i];
            out.push_back(info.meshInfo[c.materialReferenceIndex].vertices[c.vertexIndex]);
        }
        return out;
    };
    const std::vector<Engine::Vector3> plain = firstVertices();
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_TRUE(text->textInfo().characterInfo[1].isVisible);
    // The count before the effect starts; the last check compares against it instead of against
    // zero, so hooks from elsewhere do not matter.
    const int handlers = text->preDrawHandlerCount();
    SetGlobal("text", text);

    // Type 1 on characters 1 to 2, with a cycle of 0.5 s, two cycles and a height of 0.5 of the
    // font size. That makes 1 s in total, or eight steps of 0.125 s.
    Run("TesselFrameWork.UtilTool.ShowWordEffect(text, 1, 1, 2, 0.5, 2, 0.5)");
    Step(2);  // 0.25 s: mid-cycle
    std::vector<Engine::Vector3> now = firstVertices();
    // The lift is 0.5 * 40 = 20 at the middle of the cycle. Characters 0 and 3 must not move at
    // all.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(now[i].y - plain[i].y, (i == 1 || i == 2) ? 20.0f : 0.0f) << i;
    auto* effect = text->gameObject()->GetComponent<TextWordEffect>();
    ASSERT_TRUE(effect);
    Step(5);
    EXPECT_EQ(effect->EffectCount(), 1u) << "0.875 s: the second cycle still runs";
    Step();  // 1 s: the second cycle ends in this frame
    EXPECT_EQ(effect->EffectCount(), 0u);
    // Exact equality: the offsets are taken from the plain layout each time and must not build up
    // over the cycles.
    EXPECT_EQ(firstVertices(), plain);
    // The effect list empties in one frame and the component switches off in the next, so this
    // extra step is needed before the checks.
    Step();
    EXPECT_FALSE(effect->Enabled());
    EXPECT_EQ(text->preDrawHandlerCount(), handlers) << "the idle text holds no handler of it";
}

TEST_F(UtilToolSceneTest, WidgetListenersThroughScripts) {
    Engine::RectTransform* canvasRt = Engine::RectTransform::CreateObject("Canvas");
    canvasRt->gameObject()->AddComponent<Engine::Canvas>();
    auto* toggle = Engine::RectTransform::CreateObject("Toggle", canvasRt)
                       ->gameObject()
                       ->AddComponent<Engine::UI::Toggle>();
    auto* input = Engine::RectTransform::CreateObject("Input", canvasRt)
                      ->gameObject()
                      ->AddComponent<Engine::UI::InputField>();
    auto* drop = Engine::RectTransform::CreateObject("Drop", canvasRt)
                     ->gameObject()
                     ->AddComponent<Engine::UI::Dropdown>();
    int persistent = 0;
    // Stands for a listener that belongs to the template. Unlike those added at run time, it has
    // to survive the removal below.
    toggle->onValueChanged.AddPersistentListener([&](bool) { ++persistent; });
    // An option that InitDropDown must replace: three options are expected afterwards, not four.
    drop->AddOptions(std::vector<std::string>{"old"});
    int earlier = -1;
    drop->onValueChanged.AddListener([&](int v) { earlier = v; });
    SetGlobal("toggle", toggle);
    SetGlobal("input", input);
    SetGlobal("drop", drop);
    Run(R"(
        U = TesselFrameWork.UtilTool
        seen = {}
        U.ValueChangedAddListener(toggle, function(on) seen[#seen + 1] = 'toggle ' .. tostring(on) end)
        U.EndEditAddListener(input, function(text) seen[#seen + 1] = 'edit ' .. text end)
        U.InitDropDown(drop, {'red', 'green', 'blue'}, function(i) seen[#seen + 1] = 'drop ' .. i end)
    )");
    ASSERT_EQ(drop->options().size(), 3u);
    EXPECT_EQ(drop->options()[2].text, "blue");
    // Flipping the current state guarantees a change, and so an event, whatever state the toggle
    // starts in.
    toggle->SetIsOn(!toggle->isOn());
    input->onEndEdit.Invoke("done");
    drop->SetValue(2);
    EXPECT_EQ(Eval("table.concat(seen, ', ')"),
              std::string("toggle ") + (toggle->isOn() ? "true" : "false") + ", edit done, drop 2");
    EXPECT_EQ(earlier, 2) << "earlier listeners stay";
    EXPECT_EQ(persistent, 1);

    // The closures write to the global seen, so a listener that was still attached would fill the
    // new table and make its length non-zero.
    Run("U.ValueChangedRemoveAllListener(toggle) U.EndEditRemoveAllListener(input) seen = {}");
    toggle->SetIsOn(!toggle->isOn());
    input->onEndEdit.Invoke("again");
    EXPECT_EQ(Eval("#seen"), "0");
    EXPECT_EQ(persistent, 2) << "the template's listener stays";
    for (const char* missing :
         {"U.ValueChangedAddListener(nil, function() end)", "U.EndEditRemoveAllListener(nil)",
          "U.InitDropDown(nil, {'a'}, function() end)"})
        EXPECT_NE(ErrorOf(missing), "") << missing;
}

}  // namespace
}  // namespace TesselTest

namespace TesselTest {
namespace {

// Positions in the upper view canvas: through its camera (100 px a unit,
// the canvas's centre at the screen's), as the overlay's screen pixels, and
// (0, 0) without an upper canvas.
TEST_F(UtilToolSceneTest, CanvasPositionsThroughTheUpperViewCanvas) {
    RecordingViews& views = RecordingViews::InstallOn(
        Engine::GameObject::Create("GameCenter")->AddComponent<TesselFrameWork::GameCenter>());
    Engine::Screen::SetResolution(1080, 1920);
    auto* cameraObject = Engine::GameObject::Create("ViewCamera");
    cameraObject->transform()->SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    // Half the visible height in units: 2 * 9.6 = 19.2 units over 1920 pixels gives 100 pixels a
    // unit. The thing at (1, 2) thus lands at (100, 200) from the centre.
    camera->SetOrthographicSize(9.6f);
    Engine::RectTransform* canvasRt = Engine::RectTransform::CreateObject("UpperCanvas");
    auto* canvas = canvasRt->gameObject()->AddComponent<Engine::Canvas>();
    canvas->SetRenderMode(Engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(5);
    auto* thing = Engine::GameObject::Create("thing");
    thing->transform()->SetPosition({1, 2, 0});
    SetGlobal("thing", thing->transform());
    Step();
    const std::string pos =
        "(function(p) return string.format('%.2f,%.2f', p.x, p.y) end)"
        "(TesselFrameWork.UtilTool.GetCanvasPos(thing))";
    EXPECT_EQ(Eval(pos), "0.00,0.00") << "no upper canvas yet";
    views.viewCanvasUpper = Engine::Ref<Engine::Canvas>(canvas);
    EXPECT_EQ(Eval(pos), "100.00,200.00");
    canvas->SetRenderMode(Engine::RenderMode::ScreenSpaceOverlay);
    Step();
    // In overlay mode world positions are pixels already, and only the screen's centre (540, 960)
    // is taken off: 640 - 540 = 100 and 1000 - 960 = 40.
    thing->transform()->SetPosition({640, 1000, 0});
    EXPECT_EQ(Eval(pos), "100.00,40.00");
    EXPECT_NE(ErrorOf("TesselFrameWork.UtilTool.GetCanvasPos(nil)"), "");
    // The recording views are shared between tests, so the canvas set here is cleared before the
    // next one runs.
    RecordingViews::Shared().Reset();
}

TEST_F(UtilToolSceneTest, PropMonoFromScriptsInitsPicksAndRaisesOnABadRecord) {
    auto* prop = Engine::GameObject::Create("scriptProp");
    auto* colliders = Engine::GameObject::Create("colliders");
    colliders->transform()->SetParent(prop->transform(), false);
    colliders->SetLayer(Engine::LayerMask::NameToLayer("Collider"));
    colliders->AddComponent<Engine::BoxCollider2D>();
    colliders->AddComponent<Engine::CircleCollider2D>();
    colliders->AddComponent<Engine::PolygonCollider2D>();
    auto* mono = prop->AddComponent<PropMono>();
    // Init works on the colliders of this object, so it has to be set before the script calls
    // Init.
    mono->ColliderObj = colliders;
    prop->transform()->SetPosition({20, 0, 0});
    SetGlobal("prop", mono);
    SetGlobal("res", Engine::GameObject::Create("res"));
    // 200 x 100 with its four corners, in the binary prop form.
    DataWriter writer(PropProperty::BUFFER_SIZE);
    PropProperty::Make({200, 100}, {{0, 0}, {200, 0}, {200, 100}, {0, 100}}).Serialize(writer);
    // Only the written part of the buffer is handed over. The string carries its length, so zero
    // bytes inside the record do not cut it short.
    SetGlobal("record", std::string(writer.Data().begin(), writer.Data().begin() + writer.Length()));
    Run("prop:Init(7, record, res)");
    EXPECT_EQ(Eval("prop.InsID"), "7");
    // The prop stands at x = 20, so this point is 0.5 to the right of it and 0.25 above, inside
    // the shape built from the record.
    EXPECT_EQ(Eval("(function() local t, i = TesselFrameWork.UtilTool.PickObject(20.5, 0.25, 0, 0, 0) "
                   "return t .. ',' .. i end)()"),
              "2,7");
    Run("prop.Pivot = Engine.Vector2.New(1, 0)");
    EXPECT_FLOAT_EQ(mono->Polygon()->offset.x, 1);
    // Thirty bytes are not a whole record, and reading it raises. By then the new id 9 has already
    // been taken, but the polygon still has its four points.
    EXPECT_NE(ErrorOf("prop:Init(9, string.sub(record, 1, 30), nil)"), "");
    EXPECT_EQ(Eval("prop.InsID"), "9");
    EXPECT_EQ(mono->Polygon()->points.size(), 4u);
    EXPECT_NE(ErrorOf("prop.InsID = 3"), "") << "read-only";
    // Without a record or a resource Init runs through, and the sprite collider set afterwards
    // relies on the box, which must then be enabled.
    Run("prop:Init(10, nil, nil) prop:SetSpriteCollider(Engine.Vector2.New(0, 0), Engine.Vector2.New(2, 2)) "
        "prop:SetBrightness(0.5, 0.5, 0, 0) prop:RefreshBrightnessColor() "
        "TesselFrameWork.PropMono.SetMaterial(nil)");
    EXPECT_TRUE(mono->Box()->Enabled());
}

}  // namespace
}  // namespace TesselTest
