/*
 * Runs tweens from Lua scripts, advances the engine by whole frames and then checks both the C++
 * objects and the script's own variables. The fixture publishes one game object as go and its
 * transform as tf, and the tests add cameras, images and texts as further globals. Each tween
 * needs Step calls before its values move or its callback fires, and the frame counts are chosen
 * either to stop in mid-flight or to run well past the end. The current tween and the speed are
 * static in MavrelTool, so they are shared by successive calls and are reset around each test.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "BindingFixture.h"
#include "core/root/GameCenter.h"
#include "platform/binding/Convert.h"
#include "platform/device/DeviceFacts.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WorldText.h"
#include "views/tween/MavrelTool.h"
#include "widgets/effects/TextMask.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

class TweenBindingTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        // The reset comes before any object or script exists, so a test starts without the speed
        // or current tween of the one before it.
        MavrelTool::Reset();
        Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        target = Engine::GameObject::Create("target");
        Engine::Binding::Push(host.Lua()->L(), target->transform());
        // lua_setglobal pops the value that Push left, so the stack is level again after each
        // pair.
        lua_setglobal(host.Lua()->L(), "tf");
        Engine::Binding::Push(host.Lua()->L(), target);
        lua_setglobal(host.Lua()->L(), "go");
        Run("T = TesselFrameWork.TweenAnim\nTool = TesselFrameWork.DoTweenTool\nTw = Engine.Tweening");
    }
    void TearDown() override {
        MavrelTool::Reset();
        BindingFixture::TearDown();
    }
    Engine::GameObject* target = nullptr;
};

TEST_F(TweenBindingTest, ConstructorsFactoriesAndCounts) {
    EXPECT_EQ(Eval("T.New().id"), "");
    EXPECT_EQ(Eval("T.New('x').id"), "x");
    EXPECT_NE(
        ErrorOf("T.New('a', 'b')").find("invalid arguments to ctor method: TesselFrameWork.TweenAnim.New"),
        std::string::npos);
    EXPECT_NE(
        ErrorOf("Tool.New(1)").find("invalid arguments to ctor method: TesselFrameWork.DoTweenTool.New"),
        std::string::npos);
    // Only autoKill is passed in the first call and nothing but the id in the second. The rest are
    // defaults: autoPlay is true for both, and the global variant has autoKill false by default.
    Run("a = Tool.GetTweenAnim('id', false)\ng = Tool.GetGlobalTweenAnim('gid')");
    EXPECT_EQ(Eval("tostring(a.autoKill) .. tostring(a.autoPlay) .. tostring(a.isGlobal)"), "falsetruefalse");
    EXPECT_EQ(Eval("tostring(g.autoKill) .. tostring(g.autoPlay) .. tostring(g.isGlobal)"), "falsetruetrue");
    EXPECT_NE(ErrorOf("Tool.GetTweenAnim('a', true, true, 1)")
                  .find("invalid arguments to method: TesselFrameWork.DoTweenTool.GetTweenAnim"),
              std::string::npos);
    Run("Tool.InitDT()");
    EXPECT_TRUE(Engine::Tweening::Tweens::RecycleByDefault());
    EXPECT_EQ(Engine::Tweening::Tweens::TweensCapacity(), 100);
    // The settings take either no arguments or all four here; three are refused below, since there
    // is no overload that fills in just the last one.
    Run("Tool.InitDT(false, true, 10, 20)");
    EXPECT_EQ(Engine::Tweening::Tweens::SequencesCapacity(), 20);
    // Both values are the largest 32-bit integer. The capacity stops at 1 << 20, or 1048576, so a
    // script cannot ask for an enormous allocation.
    Run("Tool.InitDT(false, true, 2147483647, 2147483647)");  // hints, clamped
    EXPECT_EQ(Engine::Tweening::Tweens::TweensCapacity(), 1 << 20);
    EXPECT_NE(ErrorOf("Tool.InitDT(true, true, 3)")
                  .find("invalid arguments to method: TesselFrameWork.DoTweenTool.InitDT"),
              std::string::npos);
    EXPECT_EQ(Eval("Tool.BUTTON_ID"), "button_id");
    EXPECT_NE(ErrorOf("Tool.BUTTON_ID = 'x'"), "");
    // The eased fraction comes back to the script.
    EXPECT_EQ(Eval("Tool.Evaluate(Tw.Ease.Linear, 0.5, 1, 0, 0)"), "0.5");
    // OutQuad is 1 - (1 - t)^2, so halfway through it gives 1 - 0.25 = 0.75, which tells it apart
    // from the linear result above.
    EXPECT_EQ(Eval("Tool.Evaluate(Tw.Ease.OutQuad, 0.5, 1, 0, 0)"), "0.75");
    // select('#') counts the returned values, so this shows that exactly one comes back when the
    // two trailing numbers are omitted.
    EXPECT_EQ(Eval("select('#', Tool.Evaluate(Tw.Ease.OutQuad, 0.5, 1))"), "1");
    EXPECT_EQ(Eval("Tw.Ease.INTERNAL_Custom ~= nil and Tw.LoopType.Yoyo ~= nil and "
                   "Tw.RotateMode.LocalAxisAdd ~= nil"),
              "true");
    EXPECT_EQ(Eval("type(Tw.TweenCallback) .. type(Tw.EaseFunction)"), "functionfunction");
}

TEST_F(TweenBindingTest, ScriptsAnimateTransformsWithTheDefaults) {
    Run(R"(
        done = 0
        a = T.New()
        a:DOMove(tf, Engine.Vector3.New(0, 0, 0), Engine.Vector3.New(4, 0, 0), 1, false, function() done = done + 1 end)
    )");
    Step(20);
    EXPECT_EQ(Eval("done"), "1");
    EXPECT_EQ(target->transform()->Position().x, 4.0f);

    // A position shake with the object, the transform and the duration only: 100, 10, 90, fading out.
    // The widest swing tells the strength apart: within 100 but beyond 1 for the
    // position, within 1 for the scale.
    const auto widest = [&](auto read, Engine::Vector3 rest) {
        float most = 0;
        for (int i = 0; i < 12; ++i) {
            Step();
            const Engine::Vector3 d = read() - rest;
            most = std::max({most, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        }
        return most;
    };
    // A fixed seed makes the swings the same on each run, so the bounds below cannot pass or fail
    // by chance.
    Engine::Tweening::Tweens::SetRandomSeed(7);
    Run("s = T.New()\ns:DOShakePosition(tf, 0.5)");
    // The rest position is where the DOMove above left the target, not the origin.
    const float moved = widest([&] { return target->transform()->LocalPosition(); }, {4, 0, 0});
    EXPECT_GT(moved, 1.0f);
    EXPECT_LE(moved, 100.0f);
    EXPECT_EQ(target->transform()->LocalPosition(), (Engine::Vector3{4, 0, 0}));
    Run("s:DOShakeScale(tf, 0.5)");
    const float scaled = widest([&] { return target->transform()->LocalScale(); }, Engine::Vector3::One());
    EXPECT_GT(scaled, 0.01f);
    // The small margin absorbs float rounding at the full strength of 1.
    EXPECT_LE(scaled, 1.0f + 1e-4f);
    EXPECT_EQ(target->transform()->LocalScale(), Engine::Vector3::One());

    // The punch-scale function takes 5 to 8 arguments counting the object.
    Run("p = T.New()\nv = Engine.Vector3.New(1, 1, 1)\np:DOPunchScale(tf, v, v, 0.2)\np:DOPunchScale(tf, v, "
        "v, 0.2, 5, 0.5, nil)");
    EXPECT_NE(ErrorOf("p:DOPunchScale(tf, v, v, 0.2, 5, 0.5, nil, 1)")
                  .find("invalid arguments to method: TesselFrameWork.TweenAnim.DOPunchScale"),
              std::string::npos);
    // The position variant accepts 9 arguments, because it has one more boolean before the last.
    Run("p:DOPunchPosition(tf, v, v, 0.2, 5, 0.5, false, nil)");

    // Restart alone passes true and -1; Complete with the object alone keeps the tween.
    Run("r = T.New()\nr.autoKill = false\nr:DOMoveX(tf, 0, 1, 1)\nr:Restart()\nr:Complete()");
    EXPECT_EQ(Eval("r.tweener ~= nil"), "true");
    Run("r:Complete(false)");
    EXPECT_EQ(Eval("r.tweener == nil"), "true");
    // With no tweener left the query answers false instead of raising.
    EXPECT_EQ(Eval("r:TweenIsPlaying()"), "false");
}

TEST_F(TweenBindingTest, SpeedSequencesValuesAndTheRegistry) {
    // Assigning Tool.speed stores the number without touching the running tween. ChangeSpeed does
    // both, so after it the stored speed and the tween's time scale are both 2.
    Run(R"(
        a = T.New()
        a:DoTo(function(v) last = v end, 0, 10, 1)
        Tool.speed = 0.5
    )");
    EXPECT_EQ(Eval("a.tweener ~= nil"), "true");
    EXPECT_EQ(MavrelTool::currentTweener->timeScale, 1.0f) << "assigning speed leaves the current tween";
    Run("Tool.ChangeSpeed(2)");
    EXPECT_EQ(MavrelTool::currentTweener->timeScale, 2.0f);
    // A speed that would freeze every tween as playing is refused, the old one kept.
    for (const char* bad : {"0/0", "1/0", "-1/0", "-1"}) {
        Run(std::string("Tool.speed = ") + bad + "\nTool.ChangeSpeed(" + bad + ")\na:SetSpeed(" + bad + ")");
        EXPECT_EQ(MavrelTool::speed, 2.0f) << bad;
        EXPECT_EQ(MavrelTool::currentTweener->timeScale, 2.0f) << bad;
    }
    // Zero is the lower end of the accepted range, while anything negative is refused.
    Run("Tool.speed = 0");
    EXPECT_EQ(Eval("Tool.speed"), "0");
    // The speed goes back to 1 first, so the zero above does not carry into the rest of the test.
    // The new values replace the running 0 to 10, and the setter therefore ends on 6.
    Run("Tool.speed = 1\na:ChangeValues(5, 6, 0.5)");
    Step(10);
    EXPECT_EQ(Eval("last"), "6");

    EXPECT_EQ(Eval("Tool.CreateSequence(nil)"), "nil");
    Run(R"(
        s = Tool.CreateSequence(go)
        same = Tool.CreateSequence(go, false) == s
        s:Init()
        order = {}
        m = T.New()
        m:DOMoveY(tf, 0, 1, 0.5, false, function() order[#order + 1] = "move" end)
        s:AppendAnimation(m)
        s:AppendInterval(0.2)
        s:AppendCallback(function() order[#order + 1] = "call" end)
        s:SetCallback(function() order[#order + 1] = "sequence" end)
    )");
    EXPECT_EQ(Eval("same"), "true");
    // The sequence lasts 0.5 seconds of movement plus 0.2 of interval. The appended callback sits
    // at its very end, yet still runs before the sequence's own callback.
    Step(20);
    EXPECT_EQ(Eval("table.concat(order, ',')"), "move,call,sequence");
    // Starting twice under one id leaves one entry: the second start takes the place of the first.
    // The total of 1 also shows that the earlier tweens of this test hold no entry.
    Run("id = Tool.GetTweenAnim('k')\nid:DoTo(nil, 0, 1, 1)\nid:DoTo(nil, 0, 1, 1)");
    EXPECT_EQ(Eval("Tool.allActiveTweens.Length"), "1");
}

TEST_F(TweenBindingTest, AScriptFadesARealSpriteAndTheFrameShowsTheBlend) {
    using namespace Engine;
    auto screen = RenderTexture::Create(100, 100, 0);
    GameObject* eye = GameObject::Create("Camera");
    eye->transform()->SetPosition({0, 0, -10});
    Camera* camera = eye->AddComponent<Camera>();
    camera->SetOrthographic(true);
    // The size is half the visible height, so the view is 1 unit high. The sprite is 100 pixels at
    // 100 pixels per unit, also 1 unit, and thus covers the whole target.
    camera->SetOrthographicSize(0.5f);
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    // Over black the blend reduces to colour times alpha: at alpha 0.5 a red of 0.2 shows as 0.1.
    // Another background would add its own share to the expected bytes.
    camera->SetBackgroundColor(Color::Black());
    camera->SetTargetTexture(screen);
    auto texture = Texture2D::Create(100, 100, TextureFormat::RGBA32, false);
    texture->SetPixels32(std::vector<Color32>(100 * 100, Color32{255, 255, 255, 255}));
    SpriteRenderer* sprite = target->AddComponent<SpriteRenderer>();
    sprite->SetSprite(Sprite::Create(texture, Rect(0, 0, 100, 100), {0.5f, 0.5f}, 100));
    sprite->SetColor({0.2f, 0.4f, 0.6f, 1});
    Engine::Binding::Push(host.Lua()->L(), sprite);
    lua_setglobal(host.Lua()->L(), "sprite");
    Run("f = T.New()\nf:DOFadeSpriteRenderer(sprite, 1, 0, 1, function() faded = true end)");
    // The alpha is read from the sprite after these frames and not computed from the time, so the
    // pixel check holds whatever the ease. The bounds only make sure the fade is neither untouched
    // nor finished.
    Step(5);
    const float alpha = sprite->color().a;
    EXPECT_GT(alpha, 0.05f);
    EXPECT_LT(alpha, 0.95f);
    EXPECT_EQ(sprite->color().r, 0.2f) << "the colour channels stay";
    // Pixels are stored row by row, so this is row 50, column 50, the middle of the sprite.
    const Color32 pixel = screen->Pixels()[50 * 100 + 50];
    EXPECT_EQ(pixel.r, ChannelToByte(0.2f * alpha));
    EXPECT_EQ(pixel.b, ChannelToByte(0.6f * alpha));
    Step(10);
    EXPECT_EQ(Eval("faded"), "true");
    // At alpha 0 nothing of the sprite is left and the black background shows through.
    EXPECT_EQ(screen->Pixels()[50 * 100 + 50].g, 0);
}

TEST_F(TweenBindingTest, AScriptFadesARealImageAndAMidFadeScreenshotHoldsTheBlend) {
    using namespace Engine;
    Screen::SetResolution(64, 64);
    RectTransform* canvas = RectTransform::CreateObject("Canvas");
    canvas->gameObject()->AddComponent<Canvas>();
    RectTransform* rt = RectTransform::CreateObject("Image", canvas);
    // The image has to fill its canvas, since the pixel compared below is taken from the middle of
    // the 64 by 64 screen.
    rt->Stretch();
    auto* image = rt->gameObject()->AddComponent<UI::Image>();
    image->SetColor({0.2f, 0.4f, 0.6f, 1});
    Engine::Binding::Push(host.Lua()->L(), image);
    lua_setglobal(host.Lua()->L(), "image");
    Run("f = T.New()\nf:DOFadeGraphic(image, 1, 0, 1, function() faded = true end)");
    Step(4);
    std::vector<Color32> pixels;
    // The capture is booked for the next frame and the single Step after it draws that frame. The
    // alpha read afterwards therefore belongs to the same frame as the pixels. The handler writes
    // to a local by reference, so that Step must happen while the local is alive.
    Graphics::CaptureScreenAtFrame(Time::FrameCount() + 1,
                                   [&](const RenderTexture& s) { pixels = s.Pixels(); });
    Step();
    const float alpha = image->color().a;
    EXPECT_GT(alpha, 0.05f);
    EXPECT_LT(alpha, 0.95f);
    EXPECT_EQ(image->color().r, 0.2f) << "the colour channels stay";
    // If the capture had not run, the vector would be empty and the index below out of range, so
    // this check has to stop the test.
    ASSERT_EQ(pixels.size(), 64u * 64u);
    const Color32 pixel = pixels[32 * 64 + 32];
    EXPECT_EQ(pixel.r, ChannelToByte(0.2f * alpha));
    EXPECT_EQ(pixel.g, ChannelToByte(0.4f * alpha));
    EXPECT_EQ(pixel.b, ChannelToByte(0.6f * alpha));
    Step(10);
    EXPECT_EQ(Eval("faded"), "true");
    EXPECT_EQ(image->color().a, 0.0f);

    // The anchored shake takes the defaults and comes back.
    rt->SetAnchoredPosition({5, 6});
    Engine::Binding::Push(host.Lua()->L(), rt);
    lua_setglobal(host.Lua()->L(), "rt");
    // For the fill the end value, 0.75, is the last number, whereas the fade above has its
    // duration there.
    Run("s = T.New()\ns:DOShakeAnchorPos(rt, 0.5)\nn = 0\nfill = T.New()\n"
        "fill:DOFillAmount(image, 0.5, 0, 0.75, function() n = n + 1 end)");
    // One run of frames covers both tweens: the shake must return exactly to its anchor, and the
    // fill must end and report once.
    Step(8);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{5, 6}));
    EXPECT_EQ(image->fillAmount(), 0.75f);
    EXPECT_EQ(Eval("n"), "1");
    // The resolution is set through a static call, so the small size is replaced before the test
    // ends.
    Screen::SetResolution(1080, 1920);
}

TEST_F(TweenBindingTest, ScriptsAnimateTextsAndTheTypewriterWithItsMask) {
    using namespace Engine;
    lua_State* L = host.Lua()->L();
    auto* plain = RectTransform::CreateObject("plain")->gameObject()->AddComponent<UI::Text>();
    RectTransform* holder = RectTransform::CreateObject("holder");
    holder->gameObject()->AddComponent<UI::Image>();
    holder->gameObject()->AddComponent<UI::Mask>();
    // The mask component sits on the parent and the text it reveals is the child, linked through
    // m_Target.
    auto* reveal = holder->gameObject()->AddComponent<TextMask>();
    auto* masked =
        RectTransform::CreateObject("masked", holder)->gameObject()->AddComponent<UI::CanvasText>();
    auto* rich = RectTransform::CreateObject("rich")->gameObject()->AddComponent<UI::CanvasText>();
    auto* world = GameObject::Create("world")->AddComponent<WorldText>();
    rich->SetText("abcdefghij");
    masked->SetText("abcdefghij");
    reveal->m_Target.Reset(masked);
    // The mask starts disabled so that the later check proves the typewriter itself switched it
    // on.
    reveal->SetMaskEnable(false);
    // The parameter is deduced for each call, so Push sees the concrete component type and not a
    // common base.
    const auto global = [L](const char* name, auto* object) {
        Binding::Push(L, object);
        lua_setglobal(L, name);
    };
    global("plain", plain);
    global("rich", rich);
    global("masked", masked);
    global("world", world);
    // The colours and n are Lua globals because later code reads n from another chunk, while count
    // is local and reaches the tweens as a captured function. Three text classes share the one
    // counter, so 3 means each finished once.
    Run(R"(
        red, blue = Engine.Color(1, 0, 0, 1), Engine.Color(0, 0, 1, 1)
        n = 0
        local function count() n = n + 1 end
        T.New():DoClorText(plain, red, blue, 0.5, count)
        T.New():DoClorLettrane(rich, red, blue, 0.5, count)
        T.New():DoClorLettrix(world, red, blue, 0.5, count)
    )");
    Step(6);
    EXPECT_EQ(Eval("n"), "3");
    EXPECT_EQ(plain->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(rich->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(world->color(), (Color{0, 0, 1, 1}));
    Run("T.New():DOFadeText(plain, 1, 0.5, 0.5)\nT.New():DOFadeLettrane(rich, 1, 0, 0.5)\n"
        "T.New():DOFadeLettrix(world, 0, 0.25, 0.5)");
    Step(6);
    // The fades write alpha alone, so the blue left by the colour tweens must still be there.
    EXPECT_EQ(plain->color(), (Color{0, 0, 1, 0.5f}));
    EXPECT_EQ(rich->color(), (Color{0, 0, 1, 0}));
    EXPECT_EQ(world->color(), (Color{0, 0, 1, 0.25f}));

    // DOText with its defaults (rich text, no scrambling), then a custom scramble by number.
    Run("T.New():DOText(plain, '', 'Hello', 0.5)");
    Step(6);
    EXPECT_EQ(plain->text(), "Hello");
    // Mode 5 takes its scramble characters from the next argument, here '#'. A number outside the
    // known modes, such as 9 below, raises an error that names the scramble mode.
    Run("T.New():DOText(plain, 'Hello', 'World', 0.5, false, 5, '#', function() typed = true end)");
    Step(6);
    EXPECT_EQ(plain->text(), "World");
    EXPECT_EQ(Eval("typed"), "true");
    EXPECT_NE(ErrorOf("T.New():DOText(plain, '', 'x', 1, true, 9)").find("scramble mode"), std::string::npos);

    // The typewriter: the completion callback comes before the update callback.
    Run(R"(
        values = {}
        w = T.New()
        w:DOTypewriteText(rich, 0, 1, 0.5, function() done = true end, function(v) values[#values + 1] = v end)
        w:SetTweenerEase(Tw.Ease.Linear)
        m = T.New()
        m:DOTypewriteText(masked, 0, 1, 0.5)
    )");
    // A masked text is revealed by the mask's rate, so all ten characters are made visible at
    // once. The text without a mask is revealed by raising its character count instead.
    EXPECT_TRUE(reveal->Enabled());
    EXPECT_EQ(masked->maxVisibleCharacters(), 10);
    // Two frames fall inside the half second, so both kinds are caught part way; the linear ease
    // keeps the first one proportional to time.
    Step(2);
    EXPECT_GT(rich->maxVisibleCharacters(), 0);
    EXPECT_LT(rich->maxVisibleCharacters(), 10);
    EXPECT_GT(reveal->m_Rate, 0.0f);
    Step(4);
    EXPECT_EQ(Eval("done"), "true");
    // The last update must deliver exactly the end value, or a script that follows it would stop
    // short.
    EXPECT_EQ(Eval("values[#values]"), "1");
    EXPECT_EQ(rich->maxVisibleCharacters(), 10);
    EXPECT_EQ(reveal->m_Rate, 1.0f);
    // Once the whole text is shown the mask is switched off again.
    EXPECT_FALSE(reveal->Enabled());
}

TEST_F(TweenBindingTest, ScriptsTweenCameraRectanglesAndChangeValuesOfEveryKind) {
    using namespace Engine;
    auto* camera = GameObject::Create("eye")->AddComponent<Camera>();
    auto* pixels = GameObject::Create("pixels")->AddComponent<Camera>();
    Binding::Push(host.Lua()->L(), camera);
    lua_setglobal(host.Lua()->L(), "cam");
    Binding::Push(host.Lua()->L(), pixels);
    lua_setglobal(host.Lua()->L(), "pixels");
    EXPECT_EQ(Eval("tostring(Engine.Rect(1, 2, 3, 4))"), "(1.00000, 2.00000, 3.00000, 4.00000)");
    // A width and height left out become 0.
    EXPECT_EQ(Eval("Engine.Rect.New(1, 2).height"), "0");
    Run(R"(
        p = T.New()
        p:DOPixelRect(pixels, Engine.Rect(0, 0, 10, 10), Engine.Rect(10, 20, 100, 50), 0.5, function() rect = true end)
        T.New():DORect(cam, Engine.Rect(0, 0, 1, 1), Engine.Rect(0.5, 0, 0.5, 1), 0.5)
    )");
    Step(6);
    const Rect px = pixels->pixelRect();  // kept as a viewport fraction of the screen
    // The rectangle goes from pixels to a fraction of the screen and back, which costs some
    // precision, hence the tolerance. The camera rectangle below is stored as given and can be
    // compared exactly.
    EXPECT_NEAR(px.x, 10, 1e-3);
    EXPECT_NEAR(px.y, 20, 1e-3);
    EXPECT_NEAR(px.width, 100, 1e-3);
    EXPECT_NEAR(px.height, 50, 1e-3);
    EXPECT_EQ(camera->rect(), Rect(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(Eval("rect"), "true");

    // ChangeValues reads each value by its kind: a 3-vector is not taken for a colour.
    Run(R"(
        mv = T.New()
        mv:DOMove(tf, Engine.Vector3(0, 0, 0), Engine.Vector3(1, 1, 1), 1)
        mv:ChangeValues(Engine.Vector3(0, 0, 0), Engine.Vector3(7, 8, 9), 0.5)
        rc = T.New()
        rc.autoKill = false
        rc:DORect(cam, Engine.Rect(0, 0, 1, 1), Engine.Rect(0, 0, 1, 1), 0.1)
        rc:ChangeValues(Engine.Rect(0, 0, 1, 1), {x = 0.25, y = 0, width = 0.75, height = 1}, 0.5)
        tint = T.New()
        tint:DoClorCamera(cam, Engine.Color(0, 0, 0, 1), Engine.Color(0, 0, 0, 1), 0.1)
        tint:ChangeValues(Engine.Color(0, 0, 0, 1), {r = 1, g = 1, b = 1, a = 1}, 0.5)
    )");
    // These frames cover the 0.5 seconds given to ChangeValues, which replaces the durations of 1
    // and 0.1 passed at the start.
    Step(8);
    EXPECT_EQ(target->transform()->Position(), (Vector3{7, 8, 9}));
    EXPECT_EQ(camera->rect(), Rect(0.25f, 0, 0.75f, 1));
    EXPECT_EQ(camera->backgroundColor(), Color::White());
}

TEST_F(TweenBindingTest, RestartAloneIncludesTheDelayAndKeepsIt) {
    Engine::Transform* tf = target->transform();
    Run("r = T.New()\nr.autoKill = false\nr:DOMoveX(tf, 0, 1, 0.5)");
    // DOMoveX has just made this tween the current one, so the delay lands on it. No other tween
    // may be started in between.
    MavrelTool::currentTweener->SetDelay(0.3f);
    // The frames must cover 0.3 seconds of delay and 0.5 of movement, 0.8 in all, so that the
    // restart begins from a finished tween.
    Step(10);
    ASSERT_EQ(tf->Position().x, 1.0f);
    Run("r:Restart()");  // true, -1
    // Two frames are shorter than the 0.3-second delay, so the target has been put back to 0 and
    // is still waiting there.
    Step(2);
    EXPECT_EQ(tf->Position().x, 0.0f) << "the delay is waited again";
    // The default of -1 means that the delay is not replaced; it is not used as a delay itself.
    EXPECT_FLOAT_EQ(MavrelTool::currentTweener->Delay(), 0.3f) << "and left as it was";
    Step(10);
    EXPECT_EQ(tf->Position().x, 1.0f);
    Run("r:Restart(false)");
    Step(2);
    EXPECT_GT(tf->Position().x, 0.0f) << "without the delay it moves at once";
}

}  // namespace
}  // namespace TesselTest
