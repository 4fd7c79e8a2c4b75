// Texts on canvases: links under a screen point on a screen-space-camera
// canvas, markup colours in the canvas's pixels, and the plain text's names.
#include <gtest/gtest.h>

#include "platform/archive/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/UiFixture.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

class CanvasTextTest : public TesselTest::UiFixture {
  protected:
    // The size is set before the component is added, so the text has its final rectangle from the
    // start.
    template <class T>
    T* AddText(Transform* parent, Vector2 size) {
        RectTransform* rt = RectTransform::CreateObject("Text", parent);
        rt->SetSizeDelta(size);
        return rt->gameObject()->AddComponent<T>();
    }
};

}  // namespace

TEST_F(CanvasTextTest, LinksUnderAScreenPointOnACameraCanvas) {
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(9.6f);
    Canvas* canvas = MakeCanvas();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(5);
    CanvasText* text = AddText<CanvasText>(canvas->transform(), {800, 200});
    text->SetFontSize(60);
    text->SetText("<link=a>Go</link> and <link=b>Stop</link>");
    // Updates the canvases directly, without rendering a frame, before character positions are
    // turned into screen points.
    Canvas::ForceUpdateCanvases();
    const TextInfo& info = text->textInfo();
    // Character indices used below skip the tags: in "Go and Stop" the first link covers 0 and 1,
    // and the second covers 7 to 10.
    ASSERT_EQ(info.linkCount, 2);
    // Takes the centre of a character's box from the text's local space to the world and then
    // through the camera to the screen. FindIntersectingLink has to undo that path with the same
    // camera.
    auto screenOf = [&](int character) {
        const CharacterInfo& c = info.characterInfo[character];
        const Vector3 world = text->transform()->TransformPoint((c.bottomLeft + c.topRight) * 0.5f);
        const Vector3 s = cam->WorldToScreenPoint(world);
        return Vector2{s.x, s.y};
    };
    const int hit = text->FindIntersectingLink(screenOf(9), cam);  // "t" of "Stop"
    // The result is used as an index into linkInfo next, so a miss, reported as -1, must stop the
    // test here.
    ASSERT_EQ(hit, 1);
    EXPECT_EQ(info.linkInfo[hit].linkId, "b");
    EXPECT_EQ(info.linkInfo[hit].linkText, "Stop");
    EXPECT_EQ(text->FindIntersectingLink(screenOf(4), cam), -1);  // "n" of "and"
}

TEST_F(CanvasTextTest, MarkupColoursReachThePixels) {
    // The small screen keeps the captured image short, and the 380 by 100 text rectangle fits
    // inside it.
    Screen::SetResolution(400, 200);
    Canvas* canvas = MakeCanvas();
    CanvasText* text = AddText<CanvasText>(canvas->transform(), {380, 100});
    text->SetFontSize(48);
    text->SetText("<color=#ff0000>RED</color> <color=#0000ff>BLUE</color>");
    const auto pixels = CaptureNextFrame();
    int red = 0, blue = 0;
    for (const Color32& p : pixels) {
        // Each comparison adds 0 or 1. The limits accept nearly pure colours, so blended pixels at
        // glyph edges are left out of both counts.
        red += p.r > 200 && p.g < 60 && p.b < 60;
        blue += p.b > 200 && p.r < 60 && p.g < 60;
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);

    // Colour and alpha of the graphic multiply the markup's colours.
    text->SetAlpha(0);
    const auto hidden = CaptureNextFrame();
    int lit = 0;
    for (const Color32& p : hidden)
        lit += p.r > 40 || p.b > 40;
    // The limit of 40 used here is far lower than the one for visible text, so even a faint trace
    // of the letters would count.
    EXPECT_EQ(lit, 0);
}

TEST_F(CanvasTextTest, PlainTextNames) {
    Canvas* canvas = MakeCanvas();
    Text* text = AddText<Text>(canvas->transform(), {100, 40});
    EXPECT_TRUE(text->supportRichText());
    EXPECT_EQ(text->fontSize(), 14);
    text->SetText("one two three four five six seven eight nine ten");
    const float tall = text->preferredHeight();
    // At a width of 100 the ten words wrap, and their full height exceeds the rectangle's 40.
    // Truncation therefore has lines to remove.
    EXPECT_GT(tall, 40);
    text->SetVerticalOverflow(Text::VerticalWrapMode::Truncate);
    EXPECT_EQ(text->verticalOverflow(), Text::VerticalWrapMode::Truncate);
    EXPECT_LT(text->textInfo().lineCount, 5);
    EXPECT_EQ(text->preferredHeight(), tall) << "preferred sizes do not depend on the overflow mode";
    text->SetHorizontalOverflow(Text::HorizontalWrapMode::Overflow);
    // Horizontal overflow turns wrapping off, so the whole text fits on one line.
    EXPECT_EQ(text->textInfo().lineCount, 1);
    text->SetSupportRichText(false);
    text->SetText("<b>x</b>");
    // With rich text off the tags count as characters: 3 + 1 + 4 = 8.
    EXPECT_EQ(text->textInfo().characterCount, 8);
}

TEST_F(CanvasTextTest, TemplatesNameBothTexts) {
    // Registration has to come before the lookups by name below.
    ComponentRegistry::RegisterEngineComponents();
    for (const char* name : {"CanvasText", "Text"}) {
        const ComponentRegistry::Type* type = ComponentRegistry::Find(name);
        ASSERT_NE(type, nullptr) << name;
        RectTransform* rt = RectTransform::CreateObject(name);
        // The cast succeeds for both names because Text is also a CanvasText, so one set of checks
        // serves both.
        auto* text = dynamic_cast<CanvasText*>(type->factory(*rt->gameObject()));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(type->fields.at("text")(*text, FieldValue{std::string("abc")}));
        // The field receives a double, and the setter must turn it into the font size of 30 read
        // back below.
        EXPECT_TRUE(type->fields.at("fontSize")(*text, FieldValue{30.0}));
        EXPECT_EQ(text->textInfo().characterCount, 3);
        EXPECT_EQ(text->fontSize(), 30);
    }
}
