// The colour picker on a small screen, driven by injected touches and typing:
// opening on a colour (no report), typing hex texts, bad numbers in a channel
// field, picking hues past the strip's ends, returning to the starting
// colour, OK and Cancel, two dialogs sharing the checkerboard and the repaint
// buffer, and a drawn picture of the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiFixture.h"
#include "support/Golden.h"
#include "widgets/effects/ColorImage.h"
#include "widgets/effects/ColorPanelHSV.h"
#include "widgets/effects/ColorPanelRGBA.h"
#include "widgets/effects/UIColorPick.h"

namespace {

using namespace Engine;
using namespace TesselFrameWork;

// Builds a colour dialog by hand from the fixture's widgets, drives it through the event system
// and the typing driver, and compares fields, markers, sliders and reported colours. MakeDialog
// creates the object tree and returns raw pointers into it; Listen then routes the change callback
// into the same Dialog's list. A test steps one frame after building, before it sets a colour or
// touches anything. Because the containers are stretched over the whole canvas, the coordinates
// given to MakeDialog are also the screen coordinates the touches use.
constexpr int W = 320, H = 240;

// Plain handles into the scene: the struct owns none of the objects, so a pointer is good only as
// long as its component lives. Index 0 to 3 in inputs and sliders stands for red, green, blue and
// alpha, the order in which MakeDialog builds the rows.
struct Dialog {
    UIColorPick* pick = nullptr;
    ColorPanelHSV* hsv = nullptr;
    ColorPanelRGBA* rgba = nullptr;
    UI::InputField* hex = nullptr;
    UI::InputField* inputs[4] = {};
    UI::Slider* sliders[4] = {};
    UI::RawImage* strip = nullptr;
    UI::RawImage* square = nullptr;
    // Colours passed to the change callback, oldest first. Check that the list is not empty before
    // reading back(), since back() of an empty vector is undefined.
    std::vector<Color> reported;
};

class ColorPickerTest : public TesselTest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        Screen::SetResolution(W, H);
        canvas = MakeCanvas();
        events = MakeEventSystem();
        // The backdrop covers the whole screen, so it must not take part in raycasts; touches are
        // meant for the dialog's widgets.
        AddImage("Back", canvas->transform(), 0, 0, W, H, {0.2f, 0.22f, 0.26f, 1})->SetRaycastTarget(false);
    }
    // Press and release go in at one point with no frame between them, and the step afterwards
    // lets the dialog react before the test looks at it. Drags are written out with PointerDown
    // and PointerMove instead.
    void Tap(Vector2 at) {
        events->PointerDown(0, at);
        events->PointerUp(0, at);
        Step();
    }
    // The child fills its parent exactly, so a chain of stretched containers adds no offset, and a
    // widget placed inside it keeps the numbers it would have directly under the canvas.
    static RectTransform* Stretched(const char* name, Transform* parent) {
        RectTransform* rt = RectTransform::CreateObject(name, parent);
        rt->Stretch();
        return rt;
    }
    // AddImage does the placing, then its Image is exchanged for a RawImage on the same object,
    // which keeps the rectangle. The object pointer has to be fetched first, because `placed` must
    // not be used once it is destroyed.
    UI::RawImage* Raw(const char* name, Transform* parent, float x, float y, float w, float h) {
        UI::Image* placed = AddImage(name, parent, x, y, w, h);
        GameObject* object = placed->gameObject();
        // Destroyed at once, not at the end of the frame, so that the old graphic is already gone
        // when the RawImage is added to the object.
        Object::DestroyImmediate(placed);
        return object->AddComponent<UI::RawImage>();
    }
    // The image is what a touch hits, and the text lies in a stretched child whose left edge is
    // moved in by 3. The text ignores raycasts so that it does not take the touch meant for the
    // field below it.
    UI::InputField* Field(const char* name, Transform* parent, float x, float y, float w, float h) {
        auto* field = AddImage(name, parent, x, y, w, h)->gameObject()->AddComponent<UI::InputField>();
        RectTransform* rt = Stretched("Text", field->transform());
        rt->SetOffsetMin({3, 0});
        auto* text = rt->gameObject()->AddComponent<UI::CanvasText>();
        text->SetFontSize(13);
        text->SetColor({0.1f, 0.1f, 0.1f, 1});
        text->SetAlignment(TextAnchor::MiddleLeft);
        text->SetEnableWordWrapping(false);
        text->SetRaycastTarget(false);
        field->SetTextComponent(text);
        return field;
    }
    // Both anchors sit in the parent's lower left corner, so a marker's position counts from
    // there. That is why the tests read y = 0 at the strip's bottom and y = 100 at its top.
    RectTransform* Marker(const char* name, Transform* parent, Vector2 size, Vector2 pivot, Color color) {
        RectTransform* rt = RectTransform::CreateObject(name, parent);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        auto* image = rt->gameObject()->AddComponent<UI::Image>();
        image->SetColor(color);
        image->SetRaycastTarget(false);
        return rt;
    }

    // The dialog's layout: hue strip (10, 120) 20 × 100, square (40, 120)
    // 100 × 100, swatches and hex field on the right, four channel rows below.
    Dialog MakeDialog() {
        Dialog d;
        RectTransform* root = Stretched("ColorPick", canvas->transform());
        RectTransform* hsvRt = Stretched("HSV", root);
        d.hsv = hsvRt->gameObject()->AddComponent<ColorPanelHSV>();
        d.strip = Raw("Hue", hsvRt, 10, 120, 20, 100);
        d.square = Raw("SV", hsvRt, 40, 120, 100, 100);
        d.hsv->HImage.Reset(d.strip);
        d.hsv->SVImage.Reset(d.square);
        // As wide as the strip and 3 high, with the pivot at the middle of its left side: x stays
        // 0 and the bar's centre line marks the hue. The square's marker has its pivot in its
        // centre, since it moves on both axes.
        d.hsv->HMark.Reset(Marker("HMark", d.strip->transform(), {20, 3}, {0, 0.5f}, Color::Black()));
        d.hsv->SVMark.Reset(Marker("SVMark", d.square->transform(), {6, 6}, {0.5f, 0.5f}, Color::Black()));

        RectTransform* rgbaRt = Stretched("RGBA", root);
        d.rgba = rgbaRt->gameObject()->AddComponent<ColorPanelRGBA>();
        // Only the hex field is assigned to this panel; the sliders and number fields reach it
        // just by their place in the tree. Keep the row names, the child names and the nesting as
        // they are. Tests also look up paths such as A/Slider/TransparencyBack.
        const char* rows[4] = {"R", "G", "B", "A"};
        for (int i = 0; i < 4; ++i) {
            RectTransform* row = Stretched(rows[i], rgbaRt);
            // Rows go downwards: red at 90, green at 65, blue at 40, alpha at 15. The blue row
            // therefore spans y 40 to 58, and touches at y = 49 hit its middle.
            const float y = 90.0f - 25 * i;
            UI::Image* track = AddImage("Slider", row, 10, y, 200, 18, Color::Clear());
            d.sliders[i] = track->gameObject()->AddComponent<UI::Slider>();
            // Made before Background so that it lies behind it. The alpha gradient starts fully
            // transparent, and the checkerboard has to show through there; the other rows are
            // opaque and need none.
            if (i == 3)
                Stretched("TransparencyBack", track->transform())->gameObject()->AddComponent<UI::Image>();
            RectTransform* back = Stretched("Background", track->transform());
            back->gameObject()->AddComponent<UI::Image>();
            back->gameObject()->AddComponent<ColorImage>();
            RectTransform* area = Stretched("Handle Slide Area", track->transform());
            RectTransform* handle = RectTransform::CreateObject("Handle", area);
            handle->SetSizeDelta({4, 4});
            handle->gameObject()->AddComponent<UI::Image>()->SetColor(Color::Black());
            d.sliders[i]->SetHandleRect(handle);
            d.inputs[i] = Field("Input", row, 220, y, 60, 18);
        }
        d.hex = Field("Hex", rgbaRt, 220, 195, 90, 25);
        d.rgba->m_HexInput.Reset(d.hex);

        // Added last, when both panels exist, and its references are filled in right after. Tests
        // therefore run a step before the first InitColor or touch.
        d.pick = root->gameObject()->AddComponent<UIColorPick>();
        // The checkerboard covers y 170 to 220, exactly the area of the two swatches together, and
        // is created first so that it lies behind them and shows through colours that are not
        // opaque.
        d.pick->ColorBackImage.Reset(AddImage("Checker", root, 150, 170, 60, 50));
        d.pick->CurColorImage.Reset(AddImage("Cur", root, 150, 195, 60, 25));
        d.pick->NewColorImage.Reset(AddImage("New", root, 150, 170, 60, 25));
        d.pick->PanelHSV.Reset(d.hsv);
        d.pick->PanelRGBA.Reset(d.rgba);
        return d;
    }
    // The lambda keeps a reference to the Dialog, so pass the test's own local variable, which
    // must stay in place while the dialog can still report. Listening starts before the first step
    // so that a report made during start-up would be caught too.
    static void Listen(Dialog& d) {
        d.pick->OnColorChangeCall = [&d](Color c) { d.reported.push_back(c); };
    }
    static std::string Text(UI::InputField* field) { return field->text(); }

    Canvas* canvas = nullptr;
    EventSystems::EventSystem* events = nullptr;
};

TEST_F(ColorPickerTest, OpeningShowsTheColourWithoutReporting) {
    Dialog d = MakeDialog();
    Listen(d);
    Step();
    d.pick->InitColor({1, 0, 0, 0.5f});
    Step();
    EXPECT_EQ(Text(d.hex), "FF000080");
    EXPECT_EQ(Text(d.inputs[0]), "255");
    EXPECT_EQ(Text(d.inputs[1]), "0");
    // Half alpha is 0.5 × 255 = 127.5. The number field truncates it to 127, while the hex text
    // rounds it to 128, written 80, so the two differ by one on purpose.
    EXPECT_EQ(Text(d.inputs[3]), "127");
    EXPECT_EQ(d.hsv->HMark->LocalPosition(), (Vector3{0, 0, 0})) << "hue 0: the bottom of the strip";
    // Pure red has saturation 1 and value 1, and on a square of 100 × 100 that is the point (100,
    // 100).
    EXPECT_EQ(d.hsv->SVMark->LocalPosition(), (Vector3{100, 100, 0})) << "top right of the square";
    EXPECT_TRUE(d.reported.empty());
    EXPECT_EQ(d.pick->CurColor(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(d.pick->NewColor(), (Color{1, 0, 0, 0.5f}));
    // The red row's gradient runs from (0, g, b) to (1, g, b); the alpha row's to opaque.
    auto* redBack = d.sliders[0]->transform()->Find("Background")->gameObject()->GetComponent<ColorImage>();
    // The row's ends are opaque although the colour's own alpha is 0.5; transparency is shown in
    // the alpha row alone.
    EXPECT_EQ(redBack->LeftBottom(), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(redBack->RightTop(), (Color32{255, 0, 0, 255}));
    auto* alphaBack = d.sliders[3]->transform()->Find("Background")->gameObject()->GetComponent<ColorImage>();
    EXPECT_EQ(alphaBack->LeftBottom(), (Color32{255, 0, 0, 0}));
    // Numbers from outside that are not finite are taken as 0.
    d.pick->InitColor({std::numeric_limits<float>::quiet_NaN(), 2, 0, 1});
    // Two rules at once: the red that is not a number becomes 0, and the green of 2 is limited to
    // 1.
    EXPECT_EQ(d.pick->CurColor(), (Color{0, 1, 0, 1}));
    EXPECT_TRUE(d.reported.empty());
}

TEST_F(ColorPickerTest, TypedHexTextsAndChannelNumbers) {
    Dialog d = MakeDialog();
    Listen(d);
    Step();
    // The hex field spans x 220 to 310 and y 195 to 220, so this touch lands inside it and gives
    // it the focus that typing needs.
    Tap({260, 207});
    ASSERT_TRUE(d.hex->isFocused());
    ASSERT_TRUE(UI::TypingDriver::Type("00FF00"));
    Step();
    ASSERT_FALSE(d.reported.empty());
    EXPECT_EQ(d.reported.back(), (Color{0, 1, 0, 1})) << "'#' put in front; no alpha is opaque";
    EXPECT_EQ(Text(d.hex), "00FF00") << "the text being typed stays";
    EXPECT_EQ(Text(d.inputs[1]), "255");
    ASSERT_TRUE(UI::TypingDriver::Submit());
    Step();
    // Only the end of editing rewrites the text in its full form of eight digits, with the alpha
    // added.
    EXPECT_EQ(Text(d.hex), "00FF00FF");

    // A text that is no colour: nothing while typing, the old hex and one report at the end.
    Tap({260, 207});
    // Counted after the touch, so that whatever focusing the field might report does not disturb
    // the comparison.
    const size_t before = d.reported.size();
    ASSERT_TRUE(UI::TypingDriver::Type("xyz"));
    Step();
    EXPECT_EQ(d.reported.size(), before);
    ASSERT_TRUE(UI::TypingDriver::Submit());
    Step();
    EXPECT_EQ(Text(d.hex), "00FF00FF");
    ASSERT_EQ(d.reported.size(), before + 1);
    EXPECT_EQ(d.reported.back(), (Color{0, 1, 0, 1}));

    // Move the blue slider to its middle, then type a bad number in its field.
    Tap({110, 49});
    // The track runs from x = 10 to 210, so a touch at 110 asks for one half. The value is read
    // back and the expected text derived from it, because the pick need not be exactly 0.5; for
    // 0.5 the text would be 127.
    const float blue = d.sliders[2]->value();
    EXPECT_NEAR(blue, 0.5f, 0.02f);
    const std::string number = std::to_string(static_cast<int>(blue * 255));
    EXPECT_EQ(Text(d.inputs[2]), number);
    EXPECT_NEAR(d.reported.back().b, blue, 1e-6);
    const size_t reports = d.reported.size();
    Tap({250, 49});
    ASSERT_TRUE(d.inputs[2]->isFocused());
    ASSERT_TRUE(UI::TypingDriver::Type("abc"));
    ASSERT_TRUE(UI::TypingDriver::Submit());
    Step();
    EXPECT_EQ(Text(d.inputs[2]), number) << "the slider's number comes back";
    // Unlike the hex field, which reports once when a bad text is submitted, a channel field stays
    // silent.
    EXPECT_EQ(d.reported.size(), reports) << "nothing reported";
    // A whole number moves the slider; one past the range is limited by it.
    Tap({250, 49});
    ASSERT_TRUE(UI::TypingDriver::Type("300"));
    ASSERT_TRUE(UI::TypingDriver::Submit());
    Step();
    // 300 is more than the 255 that stands for a full channel, so the slider stops at 1 and the
    // field is rewritten from it. Green is still 1 from the hex text typed earlier.
    EXPECT_EQ(d.sliders[2]->value(), 1);
    EXPECT_EQ(Text(d.inputs[2]), "255");
    EXPECT_EQ(d.reported.back(), (Color{0, 1, 1, 1}));
}

TEST_F(ColorPickerTest, HuePicksHoldToTheStripAndTheDialogReturnsToItsStart) {
    Dialog d = MakeDialog();
    Listen(d);
    Step();
    d.pick->InitColor({0, 0, 1, 1});
    events->PointerDown(0, {20, 170});
    // The strip begins at y = 120. The pointer is still down, so the drag goes on outside the
    // strip and the hue is held at 0.
    events->PointerMove(0, {20, 60});  // below the strip
    Step();
    EXPECT_EQ(d.hsv->m_Hue, 0);
    ASSERT_FALSE(d.reported.empty());
    // The dialog started on blue with full saturation and value. Changing the hue alone keeps
    // both, which makes hue 0 a pure red.
    EXPECT_EQ(d.reported.back(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(d.hsv->HMark->LocalPosition().y, 0);
    events->PointerMove(0, {20, 235});  // above it
    events->PointerUp(0, {20, 235});
    Step();
    // The hue stays 1 and is not wrapped to 0, although both give red; otherwise the marker would
    // jump from the top of the strip to its bottom.
    EXPECT_EQ(d.hsv->m_Hue, 1);
    EXPECT_EQ(d.reported.back(), (Color{1, 0, 0, 1})) << "hue 1 is red again";
    EXPECT_EQ(d.hsv->HMark->LocalPosition().y, 100);
    EXPECT_EQ(Text(d.hex), "FF0000FF") << "the channel panel follows";

    // A touch on the square picks saturation and value.
    Tap({90, 145});
    // The square starts at (40, 120) and is 100 wide and high, so the touch gives (90 - 40) / 100
    // = 0.5 and (145 - 120) / 100 = 0.25.
    EXPECT_NEAR(d.hsv->m_Saturation, 0.5f, 0.02f);
    EXPECT_NEAR(d.hsv->m_Value, 0.25f, 0.02f);

    const size_t reports = d.reported.size();
    // Clicking the old colour's swatch goes back to the colour given to InitColor. Both panels
    // follow within the call, since no step runs before they are read, and a single report goes
    // out.
    d.pick->OnCurColorClick();
    EXPECT_EQ(d.pick->NewColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(Text(d.hex), "0000FFFF");
    EXPECT_NEAR(d.hsv->m_Hue, 2.0f / 3, 1e-6);
    ASSERT_EQ(d.reported.size(), reports + 1);
    EXPECT_EQ(d.reported.back(), (Color{0, 0, 1, 1}));

    Color ok;
    int cancels = 0;
    d.pick->OnOKCall = [&](Color c) { ok = c; };
    d.pick->OnCancelCall = [&] { ++cancels; };
    // OK hands over the new colour and Cancel passes nothing. Neither counts as a change, so the
    // number of reports must stay the same afterwards.
    d.pick->OnOKClick();
    d.pick->OnCancelClick();
    EXPECT_EQ(ok, (Color{0, 0, 1, 1}));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(d.reported.size(), reports + 1);
}

TEST_F(ColorPickerTest, DialogsShareOneCheckerboardAndOneRepaintBuffer) {
    // The address is taken before any dialog exists, so a repaint that replaced or regrew the
    // shared buffer would show up as a different pointer.
    const Color32* buffer = ColorPanelHSV::CacheHVPixels.data();
    Dialog a = MakeDialog();
    Dialog b = MakeDialog();
    Step();
    a.pick->InitColor({0, 1, 0, 1});
    b.pick->InitColor({1, 0, 1, 1});
    EXPECT_EQ(ColorPanelHSV::CacheHVPixels.data(), buffer);
    EXPECT_EQ(a.pick->ColorBackImage->sprite(), b.pick->ColorBackImage->sprite());
    EXPECT_EQ(a.pick->ColorBackImage->sprite(), UIColorPick::TransparencyBack());
    const std::shared_ptr<Sprite>& checker = UIColorPick::TransparencyBack();
    EXPECT_EQ(checker->Name(), "TransparencyBack");
    auto* texture = dynamic_cast<Texture2D*>(checker->texture().get());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 16);
    EXPECT_EQ(texture->GetPixel(0, 0), Color::White());
    // Compared as bytes, because the texture stores 8 bits per channel and 0.78 does not come back
    // exactly as a float.
    EXPECT_EQ(Color32::From(texture->GetPixel(8, 0)), Color32::From({0.78f, 0.78f, 0.78f, 1}));
    auto* alphaBack =
        a.rgba->transform()->Find("A/Slider/TransparencyBack")->gameObject()->GetComponent<UI::Image>();
    EXPECT_EQ(alphaBack->sprite(), checker);
    // Each panel's square holds its own hue.
    const std::vector<Color32> pa = a.hsv->SaturationValueTexture()->GetPixels32();
    const std::vector<Color32> pb = b.hsv->SaturationValueTexture()->GetPixels32();
    // The last pixel is the square's top right one. It lies just short of full saturation and
    // value, hence 252 and 3 where 255 and 0 might be expected.
    EXPECT_EQ(pa.back(), (Color32{3, 252, 3, 255}));
    EXPECT_EQ(pb.back(), (Color32{252, 3, 252, 255}));
    EXPECT_EQ(a.hsv->HueTexture()->height(), 360);
    EXPECT_EQ(a.hsv->SaturationValueTexture()->filterMode(), FilterMode::Point);
    // Destroying a panel takes its textures out of its images.
    Object::DestroyImmediate(a.hsv);
    // Only the panel component was destroyed, so the strip's object can still be read; a.hsv
    // itself must not be used from here on.
    EXPECT_EQ(a.strip->texture(), nullptr);
}

TEST_F(ColorPickerTest, DrawnDialog) {
    Dialog d = MakeDialog();
    Step();
    // An alpha of 0.6 makes the checkerboard visible behind the swatches, so the picture covers
    // the layering as well.
    d.pick->InitColor({0.9f, 0.45f, 0.1f, 0.6f});
    const std::vector<Color32> pixels = CaptureNextFrame();
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, W, H, "tests/widgets/effects/golden/color_picker.png", 2));
}

}  // namespace
