// The widgets on injected touches and typing: button clicks and drags, the
// toggle, the slider (whole numbers, limits, no-notify), the scrollbar's drag
// flag, the drop-down (notifies on a new value only; the popup), the input
// field (event order, validator, code points, code-set text, clamping), the
// registry's types, and a golden picture of a small form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/archive/ComponentRegistry.h"
#include "platform/render/Mesh.h"
#include "platform/render/PictureCodec.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiFixture.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

class WidgetsTest : public TesselTest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        canvas_ = MakeCanvas();
        events_ = MakeEventSystem();
    }

    // One frame so every graphic is drawn (raycasts see drawn graphics only).
    void Draw() { Step(); }
    void Tap(Vector2 at) {
        events_->PointerDown(0, at);
        events_->PointerUp(0, at);
        Step();
    }
    void Drag(Vector2 from, Vector2 to) {
        events_->PointerDown(0, from);
        events_->PointerMove(0, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        events_->PointerMove(0, to);
        events_->PointerUp(0, to);
        Step();
    }

    template <class T>
    T* Widget(const char* name, float x, float y, float w, float h, Color color = Color::White()) {
        Image* image = AddImage(name, canvas_->transform(), x, y, w, h, color);
        return image->gameObject()->AddComponent<T>();
    }
    // A child rect stretched over its parent.
    static RectTransform* Stretched(const char* name, Transform* parent) {
        RectTransform* rt = RectTransform::CreateObject(name, parent);
        rt->Stretch();
        return rt;
    }
    // A slider over (x, y, w, h): a fill area, a fill and a handle.
    Slider* MakeSlider(float x, float y, float w, float h) {
        auto* slider = Widget<Slider>("Slider", x, y, w, h, {0.25f, 0.25f, 0.3f, 1});
        RectTransform* fillArea = Stretched("Fill Area", slider->transform());
        RectTransform* fill = Stretched("Fill", fillArea);
        fill->gameObject()->AddComponent<Image>()->SetColor({0.2f, 0.6f, 1, 1});
        RectTransform* handleArea = Stretched("Handle Slide Area", slider->transform());
        RectTransform* handle = RectTransform::CreateObject("Handle", handleArea);
        handle->SetSizeDelta({h, h * 0.5f});
        handle->gameObject()->AddComponent<Image>()->SetColor({0.95f, 0.95f, 0.95f, 1});
        slider->SetFillRect(fill);
        slider->SetHandleRect(handle);
        return slider;
    }
    CanvasText* Label(Transform* parent, const std::string& text, float size, Color color) {
        RectTransform* rt = Stretched("Text", parent);
        rt->SetOffsetMin({8, 0});
        rt->SetOffsetMax({-8, 0});
        auto* label = rt->gameObject()->AddComponent<CanvasText>();
        label->SetFontSize(size);
        label->SetColor(color);
        label->SetAlignment(TextAnchor::MiddleLeft);
        label->SetEnableWordWrapping(false);
        label->SetRaycastTarget(false);
        label->SetText(text);
        return label;
    }
    InputField* MakeInputField(float x, float y, float w, float h, float fontSize = 40) {
        auto* field = Widget<InputField>("InputField", x, y, w, h);
        Graphic* placeholder = Label(field->transform(), "Your name", fontSize, {0.55f, 0.55f, 0.55f, 1});
        field->SetTextComponent(Label(field->transform(), "", fontSize, {0.1f, 0.1f, 0.1f, 1}));
        field->SetPlaceholder(placeholder);
        return field;
    }

    Canvas* canvas_ = nullptr;
    EventSystems::EventSystem* events_ = nullptr;
};

}  // namespace

TEST_F(WidgetsTest, ATapClicksOnceAndADragNever) {
    auto* button = Widget<Button>("Button", 100, 100, 300, 120);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Draw();

    Tap({250, 160});
    EXPECT_EQ(clicks, 1);
    Drag({250, 160}, {250, 400});
    EXPECT_EQ(clicks, 1) << "a press that became a drag clicked";
    // Not interactable (itself, or through a canvas group): no click.
    button->SetInteractable(false);
    Tap({250, 160});
    button->SetInteractable(true);
    canvas_->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
    Tap({250, 160});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, ToggleFlipsOnClicksAndShowsItsCheckMark) {
    auto* toggle = Widget<Toggle>("Toggle", 100, 100, 80, 80);
    Image* check = AddImage("Checkmark", toggle->transform(), 10, 10, 60, 60, Color::Black());
    toggle->SetGraphic(check);
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    Draw();

    ASSERT_TRUE(toggle->isOn());
    Tap({140, 140});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(check->canvasRenderer()->GetAlpha(), 0.f);
    Tap({140, 140});
    EXPECT_EQ(check->canvasRenderer()->GetAlpha(), 1.f);
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetIsOn(false);  // no change: nothing
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(WidgetsTest, WholeNumberSliderLandsOnTheRoundedValue) {
    Slider* slider = MakeSlider(40, 300, 1000, 40);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Draw();

    Tap({40 + 370, 320});  // 3.7 of 10
    EXPECT_EQ(slider->value(), 4);
    EXPECT_FLOAT_EQ(slider->fillRect()->anchorMax().x, 0.4f);
    EXPECT_FLOAT_EQ(slider->handleRect()->anchorMin().x, 0.4f);
    // A drag follows the pointer at once (no threshold): from the handle, keeping its offset.
    Drag({40 + 400, 320}, {40 + 820, 320});
    EXPECT_EQ(slider->value(), 8);
    slider->SetValueWithoutNotify(2);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(seen, (std::vector<float>{4, 6, 8})) << "SetValueWithoutNotify notified";

    // Limits clamp (the loading screen's 0.01 with a minimum of 0.05), NaN is refused.
    Slider* plain = MakeSlider(40, 600, 1000, 40);
    plain->SetMinValue(0.05f);
    struct Case {
        float in, out;
    } cases[] = {{0.01f, 0.05f}, {0.2f, 0.2f}, {7, 1}, {-3, 0.05f}};
    for (const Case& c : cases) {
        plain->SetValue(c.in);
        EXPECT_FLOAT_EQ(plain->value(), c.out) << c.in;
    }
    plain->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(plain->value(), 0.05f);
    plain->SetMinValue(0);
    plain->SetValue(0);
    EXPECT_EQ(plain->value(), 0);
    plain->SetDirection(Slider::Direction::RightToLeft);
    plain->SetNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(plain->fillRect()->anchorMin().x, 0.75f);
}

TEST_F(WidgetsTest, ScrollbarDragMovesItsValueAndFlagsTheDrag) {
    auto* bar = Widget<Scrollbar>("Scrollbar", 100, 100, 40, 1000);
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    RectTransform* area = Stretched("Sliding Area", bar->transform());
    RectTransform* handle = Stretched("Handle", area);
    handle->gameObject()->AddComponent<Image>();
    bar->SetHandleRect(handle);
    bar->SetSize(0.2f);
    std::vector<bool> dragging;
    bar->onValueChanged.AddListener([&](float) { dragging.push_back(bar->isDragging()); });
    Draw();
    EXPECT_FLOAT_EQ(handle->anchorMax().y, 0.2f);

    // The handle covers 0..200 of 1000; drag its middle up by 400 of the 800 it can travel.
    Drag({120, 200}, {120, 600});
    EXPECT_NEAR(bar->value(), 0.5f, 1e-4);
    EXPECT_FALSE(bar->isDragging());
    ASSERT_FALSE(dragging.empty());
    EXPECT_TRUE(dragging.back()) << "the value changed outside a drag";
    // A press on the track above the handle pages by one size.
    Tap({120, 1050});
    EXPECT_NEAR(bar->value(), 0.7f, 1e-4);
    bar->SetValue(5);
    EXPECT_EQ(bar->value(), 1);
}

TEST_F(WidgetsTest, DropdownNotifiesForANewValueOnly) {
    auto* dropdown = Widget<Dropdown>("Dropdown", 100, 1000, 400, 80);
    CanvasText* caption = Label(dropdown->transform(), "", 36, Color::Black());
    dropdown->SetCaptionText(caption);
    dropdown->AddOptions(std::vector<std::string>{"Red", "Green", "Blue"});
    std::vector<int> seen;
    dropdown->onValueChanged.AddListener([&](int v) { seen.push_back(v); });
    EXPECT_EQ(caption->text(), "Red");

    dropdown->SetValue(1);
    dropdown->SetValue(1);
    dropdown->SetValue(7);  // clamped to 2: a change
    dropdown->SetValue(9);  // clamped to 2 again: none
    dropdown->SetValueWithoutNotify(0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(caption->text(), "Red");

    // The popup: a tap opens it, a tap on a row chooses and closes.
    Draw();
    Tap({300, 1040});
    ASSERT_TRUE(dropdown->IsExpanded());
    ASSERT_EQ(dropdown->ItemObjects().size(), 3u);
    Draw();
    Tap({300, 1000 - 80 - 40});  // the second row, under the control
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(caption->text(), "Green");
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1}));

    // Near the bottom of the screen the list opens above the control.
    auto* low = Widget<Dropdown>("Low", 100, 20, 400, 80);
    low->AddOptions(std::vector<std::string>{"One", "Two", "Three"});
    Draw();
    Tap({300, 60});
    ASSERT_TRUE(low->IsExpanded());
    Draw();
    Tap({300, 100 + 240 - 80 - 40});  // rows top-down above the control: the second
    EXPECT_EQ(low->value(), 1);

    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text(), "");
    dropdown->SetValue(3);  // no options: ignored
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WidgetsTest, InputFieldReportsSelectChangesEndEditDeselectInOrder) {
    InputField* field = MakeInputField(100, 100, 600, 80);
    std::vector<std::string> log;
    field->onSelect.AddListener([&](std::string t) { log.push_back("select:" + t); });
    field->onValueChanged.AddListener([&](std::string t) { log.push_back("change:" + t); });
    field->onEndEdit.AddListener([&](std::string t) { log.push_back("end:" + t); });
    field->onDeselect.AddListener([&](std::string t) { log.push_back("deselect:" + t); });
    Draw();
    EXPECT_TRUE(field->placeholder()->Enabled());

    Tap({300, 140});  // a tap selects and focuses the field
    ASSERT_TRUE(field->isFocused());
    ASSERT_TRUE(TypingDriver::Type("ab"));
    Step();
    EXPECT_EQ(field->textComponent()->text(), "ab");
    EXPECT_FALSE(field->placeholder()->Enabled());
    ASSERT_TRUE(TypingDriver::Submit());
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(TypingDriver::Type("c")) << "typed into a field that ended its edit";
    ASSERT_TRUE(TypingDriver::Deselect());
    EXPECT_EQ(log, (std::vector<std::string>{"select:", "change:a", "change:ab", "end:ab", "deselect:ab"}));

    // A field that is not interactable takes no focus and no selection.
    field->SetInteractable(false);
    EXPECT_FALSE(TypingDriver::Focus(*field));
    Tap({300, 140});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(log.size(), 5u);
    field->SetInteractable(true);

    // Focus again: the whole text is selected, so typing replaces it; Backspace edits.
    log.clear();
    ASSERT_TRUE(TypingDriver::Focus(*field));
    EXPECT_EQ(field->SelectedText(), "ab");
    TypingDriver::Type("xyz");
    TypingDriver::Backspace();
    Step();
    EXPECT_EQ(field->text(), "xy");
    TypingDriver::Deselect();  // ends the edit, then deselects
    EXPECT_EQ(log, (std::vector<std::string>{"select:ab", "change:x", "change:xy", "change:xyz", "change:xy",
                                             "end:xy", "deselect:xy"}));
}

TEST_F(WidgetsTest, ValidatorSeesTextIndexAndOneCallPerCodePoint) {
    InputField* field = MakeInputField(100, 100, 600, 80);
    struct Call {
        std::string text;
        int index;
        char32_t character;
    };
    std::vector<Call> calls;
    field->onValidateInput = [&](const std::string& text, int index, char32_t c) -> char32_t {
        calls.push_back({text, index, c});
        if (c == U'a')
            return U'A';
        return c == U'#' ? 0 : c;  // 0 drops the character
    };
    Draw();
    ASSERT_TRUE(TypingDriver::Focus(*field));
    TypingDriver::Type("ab#");
    Step();
    EXPECT_EQ(field->text(), "Ab");

    calls.clear();
    TypingDriver::Type("😀c");
    Step();
    ASSERT_EQ(calls.size(), 2u) << "one call per code point";
    EXPECT_EQ(calls[0].text, "Ab");
    EXPECT_EQ(calls[0].index, 2);
    EXPECT_EQ(calls[0].character, U'\U0001F600');
    EXPECT_EQ(calls[1].index, 3) << "the emoji is one position";
    EXPECT_EQ(field->text(), "Ab😀c");
    EXPECT_EQ(field->length(), 4);
    EXPECT_EQ(field->caretPosition(), 4);
    EXPECT_EQ(static_cast<int>(field->textComponent()->textInfo().characterCount), field->length());
    // Backspace takes the whole code point.
    field->SetCaretPosition(3);
    TypingDriver::Backspace();
    Step();
    EXPECT_EQ(field->text(), "Abc");
    EXPECT_EQ(field->caretPosition(), 2);
}

TEST_F(WidgetsTest, CodeSetTextFiresOneChangeAndClampsTheCaret) {
    InputField* field = MakeInputField(100, 100, 600, 80);
    int changes = 0;
    field->onValueChanged.AddListener([&](std::string) { ++changes; });
    Draw();
    field->SetText("hello world");
    EXPECT_EQ(changes, 1);
    field->SetText("hello world");  // the same text: no change
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(!field->placeholder()->Enabled());

    ASSERT_TRUE(TypingDriver::Focus(*field));
    field->SetSelectionAnchorPosition(6);
    field->SetSelectionFocusPosition(11);
    field->SetText("hi");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(field->selectionAnchorPosition(), 2);
    EXPECT_EQ(field->selectionFocusPosition(), 2);
    TypingDriver::Type("!");
    Step();
    EXPECT_EQ(field->text(), "hi!");
    // Ill-formed bytes become U+FFFD; the field's positions stay inside.
    field->SetTextWithoutNotify(std::string("a\xff", 2));
    EXPECT_EQ(field->text(), "a\xEF\xBF\xBD");
    EXPECT_EQ(field->caretPosition(), 2);
    EXPECT_EQ(changes, 3);

    // A listener that cuts the text to 3 characters while typing: the caret stays inside.
    field->SetText("");
    const int cut = field->onValueChanged.AddListener([&](std::string t) {
        if (t.size() > 3)
            field->SetText(t.substr(0, 3));
    });
    TypingDriver::Type("abcd\r\n");
    Step();
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->caretPosition(), 3);
    EXPECT_FALSE(field->isFocused());
    field->onValueChanged.RemoveListener(cut);

    // A detached placeholder is left to whoever detached it.
    Graphic* placeholder = field->placeholder();
    field->SetPlaceholder(nullptr);
    field->SetText("");
    EXPECT_FALSE(placeholder->Enabled());
}

TEST_F(WidgetsTest, CaretFollowsTapsAndShowsTheSelection) {
    InputField* field = MakeInputField(100, 100, 600, 80);
    field->SetText("abcdef");
    Draw();
    Tap({300, 140});  // the first tap focuses and selects everything
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(field->SelectedText(), "abcdef");
    Graphic* caret = field->caretGraphic();
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->canvasRenderer()->mesh().vertexCount(), 4) << "one line selected: one quad";

    // A later tap on the right half of "c" puts the caret after it.
    const TextInfo& info = field->textComponent()->textInfo();
    const CharacterInfo& c = info.characterInfo[2];
    const Vector3 local{c.origin.x + (c.xAdvance - c.origin.x) * 0.75f, (c.ascender + c.descender) / 2, 0};
    const Vector3 screen = field->textComponent()->transform()->TransformPoint(local);
    Tap({screen.x, screen.y});
    EXPECT_EQ(field->caretPosition(), 3);
    EXPECT_EQ(field->SelectedText(), "");
    const Mesh& mesh = caret->canvasRenderer()->mesh();
    ASSERT_EQ(mesh.vertexCount(), 4);
    EXPECT_NEAR(mesh.vertices()[0].x, info.characterInfo[3].origin.x - 1, 1e-3);

    // Not focused: nothing drawn.
    TypingDriver::Deselect();
    Step();
    EXPECT_EQ(caret->canvasRenderer()->mesh().vertexCount(), 0);
}

TEST_F(WidgetsTest, LineTypesDecideWhatReturnDoes) {
    InputField* field = MakeInputField(100, 100, 600, 200);
    int ends = 0;
    field->onEndEdit.AddListener([&](std::string) { ++ends; });
    Draw();
    struct Case {
        InputField::LineType type;
        const char* typed;
        const char* text;
        bool focused;
    } cases[] = {
        {InputField::LineType::SingleLine, "a\nb", "a", false},
        {InputField::LineType::MultiLineSubmit, "a\nb", "a", false},
        {InputField::LineType::MultiLineNewline, "a\r\nb", "a\nb", true},  // "\r\n" is one Return
    };
    int expectedEnds = 0;
    for (const Case& c : cases) {
        field->SetText("");
        field->SetLineType(c.type);
        ASSERT_TRUE(TypingDriver::Focus(*field));
        TypingDriver::Type(c.typed);
        Step();
        EXPECT_EQ(field->text(), c.text) << static_cast<int>(c.type);
        EXPECT_EQ(field->isFocused(), c.focused) << static_cast<int>(c.type);
        expectedEnds += c.focused ? 0 : 1;
        EXPECT_EQ(ends, expectedEnds);
        field->DeactivateInputField();
        expectedEnds += c.focused ? 1 : 0;
    }
    // Pasting a line break into a single-line field by code is kept (code sets what it sets).
    field->SetLineType(InputField::LineType::SingleLine);
    field->SetText("x\ny");
    EXPECT_EQ(field->text(), "x\ny");
}

TEST_F(WidgetsTest, TemplatesNameTheWidgetsWithTheirFields) {
    ComponentRegistry::RegisterEngineComponents();
    for (const char* name :
         {"Selectable", "Button", "Toggle", "Slider", "Scrollbar", "Dropdown", "InputField"})
        EXPECT_NE(ComponentRegistry::Find(name), nullptr) << name;
    GameObject* go = GameObject::Create("Slider");
    const ComponentRegistry::Type* type = ComponentRegistry::Find("Slider");
    ASSERT_NE(type, nullptr);
    auto* slider = dynamic_cast<Slider*>(type->factory(*go));
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(type->fields.at("maxValue")(*slider, FieldValue(10.0)));
    EXPECT_TRUE(type->fields.at("wholeNumbers")(*slider, FieldValue(true)));
    EXPECT_TRUE(type->fields.at("value")(*slider, FieldValue(6.6)));
    EXPECT_EQ(slider->value(), 7);
}

// The golden picture of a small form: an input field with text, a slider at
// 0.6, a toggle that is on and a drop-down showing its choice, on a dark
// panel. TESSEL_UPDATE_GOLDEN=1 rewrites it.
TEST_F(WidgetsTest, SmallFormMatchesGolden) {
    Screen::SetResolution(480, 360);
    AddImage("Panel", canvas_->transform(), 0, 0, 480, 360, {0.16f, 0.18f, 0.22f, 1});

    InputField* field = MakeInputField(40, 270, 400, 56, 28);
    field->SetText("Ada Lovelace");

    Slider* slider = MakeSlider(40, 205, 400, 24);
    slider->SetValue(0.6f);

    auto* toggle = Widget<Toggle>("Toggle", 40, 130, 44, 44);
    Image* check = AddImage("Checkmark", toggle->transform(), 8, 8, 28, 28, {0.2f, 0.6f, 1, 1});
    toggle->SetGraphic(check);
    toggle->SetIsOn(true);
    RectTransform* toggleLabel = RectTransform::CreateObject("Label", canvas_->transform());
    toggleLabel->SetAnchorMin({0, 0});
    toggleLabel->SetAnchorMax({0, 0});
    toggleLabel->SetPivot({0, 0});
    toggleLabel->SetSizeDelta({340, 44});
    toggleLabel->SetAnchoredPosition({96, 130});
    Label(toggleLabel, "Remember me", 26, {0.92f, 0.92f, 0.92f, 1});

    auto* dropdown = Widget<Dropdown>("Dropdown", 40, 50, 400, 56);
    dropdown->SetCaptionText(Label(dropdown->transform(), "", 28, {0.1f, 0.1f, 0.1f, 1}));
    Image* arrow = AddImage("Arrow", dropdown->transform(), 360, 18, 20, 20, {0.3f, 0.3f, 0.35f, 1});
    arrow->SetRaycastTarget(false);
    dropdown->AddOptions(std::vector<std::string>{"Chapter one", "Chapter two", "Chapter three"});
    dropdown->SetValue(1);

    const auto pixels = CaptureNextFrame();
    ASSERT_EQ(pixels.size(), 480u * 360u);
    const auto png = EncodePng(pixels, 480, 360);
    const std::filesystem::path golden =
        std::filesystem::path(std::getenv("TESSEL_SOURCE_DIR") ? std::getenv("TESSEL_SOURCE_DIR") : ".") /
        "tests/platform/ui/golden/small_form.png";
    if (std::getenv("TESSEL_UPDATE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << golden;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const DecodedPicture expected = DecodePicture(bytes);
    ASSERT_TRUE(expected.ok) << expected.error;
    int different = 0;
    int worst = 0;
    for (size_t i = 0; i < expected.pixels.size() && i < pixels.size(); ++i) {
        const Color32 a = expected.pixels[i], b = pixels[i];
        const int d =
            std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        different += d > 2;  // glyphs sampled from a shared atlas may land a level apart
        worst = std::max(worst, d);
    }
    EXPECT_EQ(different, 0) << "pixels differ from " << golden << ", by up to " << worst;
}
