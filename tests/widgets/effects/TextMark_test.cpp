// Word marks over canvas texts: occurrences found without regard to case and
// never overlapping, one rectangle per line piece in order, the mark image
// made only when a word is marked and reused after, input fields reached
// through their text, occurrences cut to the layout, and a drawn picture.
#include "widgets/effects/TextMark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CanvasText.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiFixture.h"
#include "support/Golden.h"

namespace {

using namespace Engine;
using TesselFrameWork::TextMark;

// Each test runs on its own canvas. The texts are its children, and a mark is found afterwards as
// a child of the marked text, so the tests see what the widget built and not only what it returns.
class TextMarkTest : public TesselTest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        canvas = MakeCanvas();
    }
    // The width decides where the text wraps, so tests choose it together with the font size of
    // 40: 800 keeps short samples on one line, while 80 forces a break after every two-letter
    // word.
    UI::CanvasText* MakeText(const std::string& content, float width, float height = 200) {
        RectTransform* rt = RectTransform::CreateObject("Text", canvas->transform());
        rt->SetSizeDelta({width, height});
        auto* text = rt->gameObject()->AddComponent<UI::CanvasText>();
        text->SetFontSize(40);
        text->SetText(content);
        return text;
    }
    // Looks for a child of the text named "_TextMark" and gives null when no mark was ever made. A
    // deactivated mark must still be held through an earlier pointer, as one test below does.
    static TextMark* MarkOf(UI::CanvasText* text) {
        Transform* node = text->transform()->Find("_TextMark");
        return node ? node->gameObject()->GetComponent<TextMark>() : nullptr;
    }
    Canvas* canvas = nullptr;
};

TEST_F(TextMarkTest, OccurrencesIgnoreCaseAndNeverOverlap) {
    struct Case {
        const char* text;
        const char* word;
        size_t rects;
    };
    // The search goes on after the end of a match, so "aaaa" gives matches at 0 and 2 but not at
    // 1, and "aaa" has room for one only. The accented letters take two bytes each and the emoji
    // four, so a byte offset used as a character index would miss the later occurrence.
    const Case cases[] = {
        {"An and AN", "an", 3}, {"aaa", "aa", 1},         {"aaaa", "AA", 2},
        {"abc", "x", 0},        {"Ärger ärger", "ÄR", 2}, {"\xF0\x9F\x98\x80x\xF0\x9F\x98\x80x", "x", 2},
    };
    for (const Case& c : cases) {
        UI::CanvasText* text = MakeText(c.text, 800);
        TextMark::SetTextMark(text->gameObject(), c.word, 1, 1, 0, 0.5f);
        // The rectangles come from the laid out text, so a frame must run before they are read.
        Step();
        TextMark* mark = MarkOf(text);
        ASSERT_TRUE(mark) << c.text;
        EXPECT_EQ(mark->MarkRects().size(), c.rects) << c.text << " / " << c.word;
        for (const Rect& r : mark->MarkRects()) {
            EXPECT_GT(r.width, 0) << c.text;
            EXPECT_GT(r.height, 0) << c.text;
        }
        Object::Destroy(text->gameObject());
    }
}

TEST_F(TextMarkTest, AWrappedOccurrenceGivesOneRectanglePerLineInOrder) {
    UI::CanvasText* text = MakeText("aa bb cc dd ee", 80, 400);
    TextMark::SetTextMark(text->gameObject(), "bb cc dd", 0, 1, 0, 1);
    Step();
    const TextInfo& info = text->textInfo();
    ASSERT_GE(info.lineCount, 5) << "one word per line";
    // "aa " takes characters 0 to 2, so "bb cc dd" covers 3 to 10. Its ends lie two lines apart,
    // with one whole line between them.
    const CharacterInfo& first = info.characterInfo[3];
    const CharacterInfo& last = info.characterInfo[10];
    ASSERT_EQ(first.lineNumber + 2, last.lineNumber);
    const auto height = [](const Extents& e) { return e.max.y - e.min.y; };
    const Extents a = info.lineInfo[first.lineNumber].lineExtents;
    const Extents b = info.lineInfo[first.lineNumber + 1].lineExtents;
    const Extents c = info.lineInfo[last.lineNumber].lineExtents;
    // The first piece runs from the word's first character to the end of its line, the middle
    // piece takes the whole line, and the last runs from the line start to the word's last
    // character. Heights come from the line and not from the characters, so pieces on one line are
    // equally high.
    const std::vector<Rect> expected{
        {first.bottomLeft.x, a.min.y, a.max.x - first.bottomLeft.x, height(a)},
        {b.min.x, b.min.y, b.max.x - b.min.x, height(b)},
        {c.min.x, c.min.y, last.bottomRight.x - c.min.x, height(c)},
    };
    const std::vector<Rect>& rects = MarkOf(text)->MarkRects();
    ASSERT_EQ(rects.size(), 3u);
    // The comparison is exact, so the expected widths must be built by the same subtractions as
    // the widget's.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rects[i].x, expected[i].x) << i;
        EXPECT_EQ(rects[i].y, expected[i].y) << i;
        EXPECT_EQ(rects[i].width, expected[i].width) << i;
        EXPECT_EQ(rects[i].height, expected[i].height) << i;
    }
    // The mark image draws them: six vertices each, from its own corners.
    const std::vector<Rect> none;
    std::vector<Rect> clipped;
    // Starts on the last character and asks for 50. Only one character is left, so the one
    // rectangle must end at its right edge instead of reading past the records.
    TextMark::AddRect(info, info.characterCount - 1, 50, clipped);
    ASSERT_EQ(clipped.size(), 1u) << "cut at the last character laid out";
    EXPECT_EQ(clipped[0].xMax(), info.characterInfo[info.characterCount - 1].bottomRight.x);
    // A start equal to the character count is already outside, just as one further on or a
    // negative one is; none of them may touch the output list.
    for (int32_t index : {info.characterCount, info.characterCount + 7, -1}) {
        std::vector<Rect> out;
        TextMark::AddRect(info, index, 2, out);
        EXPECT_TRUE(out.empty()) << index;
    }
    std::vector<Rect> out;
    // A length of zero is an empty occurrence and adds no rectangle, even at a valid start.
    TextMark::AddRect(info, 0, 0, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(TextMarkTest, TheMarkImageIsMadeOnceAndOnlyForAWord) {
    UI::CanvasText* text = MakeText("hello world", 800);
    // Three calls that must leave the hierarchy alone: an empty word, a clear on a text without a
    // mark, and a null object.
    TextMark::SetTextMark(text->gameObject(), "", 1, 0, 0, 1);
    TextMark::ClearTextMark(text->gameObject(), {1, 0, 0, 1});
    TextMark::SetTextMark(nullptr, "x", 1, 0, 0, 1);
    EXPECT_EQ(text->transform()->ChildCount(), 0) << "an empty word on an unmarked text makes nothing";

    // "o" stands at characters 4 and 7 of "hello world", hence the two rectangles below.
    TextMark::SetTextMark(text->gameObject(), "o", 1, 0, 0, 0.5f);
    Step();
    TextMark* mark = MarkOf(text);
    ASSERT_TRUE(mark);
    auto* image = mark->gameObject()->GetComponent<UI::Image>();
    // The mark covers the whole text, so as a raycast target it would take touches meant for what
    // lies below it.
    EXPECT_FALSE(image->raycastTarget());
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(mark->MarkRects().size(), 2u);
    // Anchors at 0 and 1 tie the mark to the text's own rectangle, so it follows when the text is
    // resized.
    auto* rt = static_cast<RectTransform*>(mark->transform());
    EXPECT_EQ(rt->anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(rt->anchorMax(), (Vector2{1, 1}));

    // The object is switched off and not destroyed, which is why the mark and image pointers taken
    // above stay usable here and after the next word.
    TextMark::SetTextMark(text->gameObject(), "", 0, 0, 1, 1);  // clears and recolours
    EXPECT_FALSE(mark->gameObject()->ActiveSelf());
    EXPECT_EQ(image->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(mark->MarkText(), "");
    TextMark::SetTextMark(text->gameObject(), "wor", 0, 1, 0, 1);
    Step();
    EXPECT_TRUE(mark->gameObject()->ActiveSelf());
    EXPECT_EQ(text->transform()->ChildCount(), 1) << "reused";
    EXPECT_EQ(mark->MarkRects().size(), 1u);

    // Stream short of a rectangle: nothing is added.
    std::vector<UIVertex> output;
    // This overload copies from a source vertex stream. A rectangle takes six stream vertices, so
    // four are too few.
    TextMark::AddRect(std::vector<UIVertex>(4), output, {0, 0, 5, 5});
    EXPECT_TRUE(output.empty());
}

TEST_F(TextMarkTest, AnInputFieldsObjectMarksItsTextComponent) {
    // The field's object carries no text of its own, only an image and the field. The label is a
    // child, reached through the link set by SetTextComponent.
    RectTransform* fieldRt = RectTransform::CreateObject("Field", canvas->transform());
    fieldRt->SetSizeDelta({600, 80});
    fieldRt->gameObject()->AddComponent<UI::Image>();
    auto* field = fieldRt->gameObject()->AddComponent<UI::InputField>();
    RectTransform* labelRt = RectTransform::CreateObject("Label", fieldRt);
    labelRt->SetSizeDelta({600, 80});
    auto* label = labelRt->gameObject()->AddComponent<UI::CanvasText>();
    field->SetTextComponent(label);
    field->SetText("find me, me");
    EXPECT_EQ(TextMark::GetMarkTarget(fieldRt->gameObject()), label);
    TextMark::SetTextMark(fieldRt->gameObject(), "me", 1, 1, 0, 0.5f);
    Step();
    // The mark hangs under the label, not under the field that was passed in.
    ASSERT_TRUE(MarkOf(label));
    EXPECT_EQ(MarkOf(label)->MarkRects().size(), 2u);
    // An object with neither a text nor a field has nothing to mark.
    EXPECT_EQ(TextMark::GetMarkTarget(GameObject::Create("plain")), nullptr);
}

// Yellow highlights over every "mark" of a two-line text, the text drawn
// under them.
TEST_F(TextMarkTest, DrawnMarks) {
    constexpr int W = 320, H = 120;
    // The capture has the size of the screen, so the resolution must match the golden picture
    // before anything is laid out.
    Screen::SetResolution(W, H);
    AddImage("Back", canvas->transform(), 0, 0, W, H, {0.15f, 0.15f, 0.2f, 1});
    UI::CanvasText* text = MakeText("Mark the word mark, then MARK again.", 300, 110);
    text->SetFontSize(30);
    TextMark::SetTextMark(text->gameObject(), "mark", 1, 0.85f, 0, 0.45f);
    const std::vector<Color32> pixels = CaptureNextFrame();
    // "Mark", "mark" and "MARK" each count once. The capture has already run the frame that fills
    // the rectangles.
    ASSERT_EQ(MarkOf(text)->MarkRects().size(), 3u);
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, W, H, "tests/widgets/effects/golden/text_marks.png", 2));
}

}  // namespace
