// The text tools: the arch of a curved text (positions on the circle, the
// hook on a real text, a drawn arch), font widths from glyph metrics, the
// custom placeholder on injected touches and typing, and the empty-image check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/log/Logger.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/FontAsset.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiFixture.h"
#include "support/Golden.h"
#include "widgets/effects/CurvedTMPText.h"
#include "widgets/effects/CustomPlaceholder.h"
#include "widgets/effects/DebugEmptyImg.h"
#include "widgets/effects/FontTool.h"

namespace {

using namespace Engine;

// Canvas and event system are both made before each test; the placeholder test needs the second
// one to turn taps into focus changes.
class TextToolsTest : public TesselTest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        canvas = MakeCanvas();
        events = MakeEventSystem();
    }
    // Presses and releases pointer 0 at one point, then runs a frame so that the resulting focus
    // change has happened when the caller looks.
    void Tap(Vector2 at) {
        events->PointerDown(0, at);
        events->PointerUp(0, at);
        Step();
    }
    Canvas* canvas = nullptr;
    EventSystems::EventSystem* events = nullptr;
};

TEST_F(TextToolsTest, CurvedTextTurnsArcLengthsOnTheCircle) {
    // The object has no text component. RingText is called directly on a hand-made TextInfo, so
    // the sums can be checked without a font or a layout.
    auto* curve = GameObject::Create("curve")->AddComponent<CurvedTMPText>();
    EXPECT_EQ(curve->radius, 1000);
    // A quarter of the circumference, about 1570.8, so a vertex at this x is turned by exactly 90
    // degrees.
    const float quarter = 1000 * std::numbers::pi_v<float> / 2;
    // Slots: x 0 and a quarter of the circumference, and two spare slots at the origin.
    const std::vector<Vector3> slots{{0, 30, 0}, {quarter, 50, 0}, {0, 0, 0}, {0, 0, 0}};
    // The mean of all four slots, the spare ones included: x is a quarter of 1570.8, about 392.7,
    // and y is (30 + 50) / 4 = 20.
    const Vector3 c0{quarter / 4, 20, 0};
    TextInfo info;
    info.meshInfo.resize(1);
    info.meshInfo[0].vertices = slots;
    curve->RingText(info);
    // The circle's centre lies one radius below that mean, at y = 20 - 1000 = -980.
    const Vector3 centre{c0.x, c0.y - 1000, 0};
    const std::vector<Vector3>& out = info.meshInfo[0].vertices;
    // A vertex keeps its height above the centre as its distance from it: 30 + 980 = 1010 at angle
    // 0 comes back to y 30, moved sideways to the mean x.
    EXPECT_NEAR(out[0].x, c0.x, 1e-3) << "x = 0 lands above the centre";
    EXPECT_NEAR(out[0].y, 30, 1e-3) << "and keeps its height";
    // The distance here is 50 + 980 = 1030, and after a quarter turn all of it points sideways,
    // giving x about 1422.7.
    EXPECT_NEAR(out[1].x, centre.x + (50 - centre.y), 1e-2) << "a quarter turn ends level with the centre";
    EXPECT_NEAR(out[1].y, centre.y, 1e-2);

    // A radius of 0 or not finite turns nothing: every slot at the middle's x.
    for (float radius :
         {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        curve->radius = radius;
        // RingText writes in place, so the slots are put back for each radius; otherwise the
        // second round would start from bent positions.
        info.meshInfo[0].vertices = slots;
        curve->RingText(info);
        for (size_t i = 0; i < slots.size(); ++i) {
            // The angle is x divided by the radius, which has no usable value for these three. It
            // counts as 0, so x falls on the middle and y is kept.
            EXPECT_EQ(info.meshInfo[0].vertices[i].x, c0.x) << radius;
            EXPECT_EQ(info.meshInfo[0].vertices[i].y, slots[i].y) << radius;
        }
    }
    TextInfo empty;
    curve->RingText(empty);  // no slots: nothing to do
}

// An arch over a word: the middle characters stand higher than the ends.
TEST_F(TextToolsTest, DrawnArch) {
    constexpr int W = 300, H = 120;
    Screen::SetResolution(W, H);
    AddImage("Back", canvas->transform(), 0, 0, W, H, {0.1f, 0.12f, 0.2f, 1});
    RectTransform* rt = RectTransform::CreateObject("Title", canvas->transform());
    rt->SetSizeDelta({280, 60});
    auto* text = rt->gameObject()->AddComponent<UI::CanvasText>();
    text->SetFontSize(36);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetText("ONCE UPON");
    auto* curve = rt->gameObject()->AddComponent<CurvedTMPText>();
    // Much tighter than the default of 1000, under which a word this short would hardly bend.
    curve->radius = 150;
    const std::vector<Color32> pixels = CaptureNextFrame();
    const TextInfo& info = text->textInfo();
    // Reads the first vertex of the character's quad. The character names its mesh by material
    // index, so the lookup goes through that and does not assume mesh 0.
    const auto lowest = [&](int character) {
        const CharacterInfo& c = info.characterInfo[character];
        return info.meshInfo[c.materialReferenceIndex].vertices[c.vertexIndex].y;
    };
    // In "ONCE UPON" the ends are characters 0 and 8, and 3 and 5 stand on either side of the
    // space.
    EXPECT_GT(lowest(3), lowest(0) + 5) << "the middle (E, U) stands above the ends";
    EXPECT_GT(lowest(5), lowest(8) + 5);
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, W, H, "tests/widgets/effects/golden/curved_text.png", 2));
}

TEST_F(TextToolsTest, FontWidthsComeFromGlyphMetrics) {
    const std::shared_ptr<FontAsset>& font = FontAsset::Default();
    ASSERT_TRUE(font->hasFace());
    const float point = static_cast<float>(font->faceInfo().pointSize);
    const auto expected = [&](uint32_t c, float size) {
        const GlyphMetrics& m = font->FindCharacter(c)->metrics;
        // The width is the glyph's own width with the left bearing counted on both sides, scaled
        // from the face's point size. The glyph's advance plays no part.
        return (m.width + 2 * m.horizontalBearingX) * size / point;
    };
    // The fallback glyph must exist in the default font, or the expected values for missing
    // characters would read a null record.
    ASSERT_TRUE(font->HasCharacter(FontAsset::kMissingGlyph));
    const float square = expected(FontAsset::kMissingGlyph, 30);
    EXPECT_GT(square, 0);
    EXPECT_FLOAT_EQ(FontTool::GetCharWidth(u'a', 30, font.get()), expected('a', 30));
    // 0xD83D is half of a surrogate pair and no character by itself, so it can only be measured as
    // missing.
    EXPECT_FLOAT_EQ(FontTool::GetCharWidth(0xD83D, 30, font.get()), square) << "missing: the white square";
    struct Case {
        const char* text;
        float width;
    };
    // Strings are measured by UTF-16 unit. The emoji is a pair of two such units, neither found in
    // the font, so it counts as two squares and not one.
    const Case cases[] = {
        {"", 0},
        {"ab", expected('a', 30) + expected('b', 30)},
        {"\xF0\x9F\x98\x80", 2 * square},  // an emoji: its two halves
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FontTool::GetStringWidth(c.text, 30, font.get()), c.width) << c.text;
    FontAsset faceless("faceless");
    EXPECT_EQ(FontTool::GetCharWidth(u'a', 30, &faceless), 0) << "neither the character nor the square";
    // A null font gives 0 for the whole string instead of being read.
    EXPECT_EQ(FontTool::GetStringWidth("ab", 30, nullptr), 0);
}

TEST_F(TextToolsTest, PlaceholderHidesOnFocusAndReturnsOnlyWhenEmpty) {
    // The field covers x 100 to 700 and y 100 to 180, so the taps at (300, 140) hit it and those
    // at (900, 1500) miss it and take the focus away.
    UI::Image* box = AddImage("Field", canvas->transform(), 100, 100, 600, 80);
    auto* field = box->gameObject()->AddComponent<UI::InputField>();
    RectTransform* labelRt = RectTransform::CreateObject("Text", box->transform());
    labelRt->Stretch();
    auto* label = labelRt->gameObject()->AddComponent<UI::CanvasText>();
    // The label and the hint lie over the field; as raycast targets they could receive the tap in
    // its place.
    label->SetRaycastTarget(false);
    RectTransform* hintRt = RectTransform::CreateObject("Placeholder", box->transform());
    hintRt->Stretch();
    auto* hint = hintRt->gameObject()->AddComponent<UI::CanvasText>();
    hint->SetText("Your name");
    hint->SetRaycastTarget(false);
    field->SetTextComponent(label);
    // The field must own the placeholder before the custom component arrives, because that is
    // where the component takes it from.
    field->SetPlaceholder(hint);
    auto* custom = box->gameObject()->AddComponent<TesselFrameWork::CustomPlaceholder>();
    Step();
    EXPECT_EQ(field->placeholder(), nullptr) << "taken over from the field";
    EXPECT_EQ(custom->m_placeholder.Get(), hint);
    EXPECT_TRUE(hint->Enabled()) << "left as the screen has it";

    Tap({300, 140});
    ASSERT_TRUE(field->isFocused());
    EXPECT_FALSE(hint->Enabled()) << "focus hides it, even while empty";
    Tap({900, 1500});
    ASSERT_FALSE(field->isFocused());
    EXPECT_TRUE(hint->Enabled()) << "left empty: back";
    Tap({300, 140});
    // Typing goes to the focused field, so the tap before it is required. Type reports whether
    // anything took the text.
    ASSERT_TRUE(UI::TypingDriver::Type("Ann"));
    Step();
    Tap({900, 1500});
    EXPECT_FALSE(hint->Enabled()) << "left with text: stays hidden";
    // No tap and no step here: the placeholder follows the field's text change at once.
    field->SetText("");
    EXPECT_TRUE(hint->Enabled()) << "cleared by code while unfocused: back";
    field->SetText("Bo");
    EXPECT_FALSE(hint->Enabled());

    // A configured placeholder without a field: nothing to take over or listen to.
    auto* lone = GameObject::Create("lone")->AddComponent<TesselFrameWork::CustomPlaceholder>();
    UI::Graphic* other = AddImage("Hint", canvas->transform(), 0, 0, 10, 10);
    // Set before the step, so the component finds a placeholder already configured when its first
    // frame runs.
    lone->m_placeholder.Reset(other);
    Step();
    EXPECT_TRUE(other->Enabled());
    // Called directly, as there is no field to send the event. Hiding needs only the placeholder,
    // while showing it again depends on a field's text.
    lone->OnSelect("");
    EXPECT_FALSE(other->Enabled());
    lone->OnDeselect("");  // no field to read: left as it is
    EXPECT_FALSE(other->Enabled());
}

TEST_F(TextToolsTest, EmptyImagesAreReportedOnEnable) {
    std::vector<std::string> errors;
    // The handler writes into a local list by reference, so it has to be unsubscribed before the
    // test ends.
    const int id =
        Logger::Instance().Subscribe([&](const std::string& message, const std::string&, LogType type) {
            if (type == LogType::Error)
                errors.push_back(message);
        });
    RectTransform* screen = RectTransform::CreateObject("Screen", canvas->transform());
    screen->gameObject()->AddComponent<UI::Image>();
    AddImage("Icon", screen, 0, 0, 10, 10);
    // This one has a sprite and the next is inactive, so neither may appear among the errors.
    AddImage("Drawn", screen, 0, 0, 10, 10)
        ->SetSprite(Sprite::Create(Texture2D::Create(4, 4, TextureFormat::RGBA32, false), {0, 0, 4, 4},
                                   {0.5f, 0.5f}));
    UI::Image* hidden = AddImage("Hidden", screen, 0, 0, 10, 10);
    hidden->gameObject()->SetActive(false);
    RectTransform* rawRt = RectTransform::CreateObject("Raw", screen);
    rawRt->gameObject()->AddComponent<UI::RawImage>();
    // Added last, because the check runs as the component is enabled and sees only the children
    // present at that moment.
    auto* check = screen->gameObject()->AddComponent<DebugEmptyImg>();
    const std::vector<std::string> expected{
        "存在空图片:Screen, prefab名称: Screen",
        "存在空图片:Icon, prefab名称: Screen",
        "存在空图片:Raw, prefab名称: Screen",
    };
    // The order is the object itself and then its children in sibling order. A raw image without a
    // texture counts as well, and every message also names the object that holds the check.
    EXPECT_EQ(errors, expected);
    check->SetEnabled(false);
    check->SetEnabled(true);
    // The second pass adds the same three messages again; nothing remembers what was already
    // reported.
    EXPECT_EQ(errors.size(), 6u) << "again on every enable";
    Logger::Instance().Unsubscribe(id);
}

}  // namespace
