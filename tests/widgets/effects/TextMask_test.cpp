/*
 * Checks a mesh effect that replaces an image's rectangle with pieces covering a text's lines, so
 * that a stencil mask on the same object uncovers the text as a rate grows. Most tests skip
 * rendering: they overwrite the text's line records with chosen widths, pass a prepared mesh
 * through ModifyMesh and read the rectangles back from the vertex stream. Line records have to be
 * set after the text content, because a new layout would replace them. The last test uses the real
 * layout instead and looks for drawn pixels in captured frames.
 */
#include "widgets/effects/TextMask.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/device/DeviceFacts.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "support/PlayerFixture.h"

namespace {

using namespace Engine;

// The image, the stencil mask and the effect share one object, and the text is its child, so
// whatever shape the effect gives the image is what the text is cut to. The holder has no canvas
// here; only the drawing test adds one.
class TextMaskTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        holder = RectTransform::CreateObject("holder");
        holder->SetSizeDelta({400, 100});
        image = holder->gameObject()->AddComponent<UI::Image>();
        mask = holder->gameObject()->AddComponent<UI::Mask>();
        reveal = holder->gameObject()->AddComponent<TextMask>();
        RectTransform* rt = RectTransform::CreateObject("text", holder);
        rt->SetSizeDelta({400, 100});
        text = rt->gameObject()->AddComponent<UI::CanvasText>();
        text->SetText("abcdefghij");
        reveal->m_Target.Reset(text);
    }

    // Lines of the given widths, stacked downwards from y 90 in steps of 30.
    void SetLines(const std::vector<float>& widths, int lineCount) {
        TextInfo& info = text->textInfo();  // laid out now; stays until the text changes
        // The count is passed apart from the widths so that a test can claim more lines than there
        // are records.
        info.lineCount = lineCount;
        info.lineInfo.assign(widths.size(), LineInfo{});
        for (size_t i = 0; i < widths.size(); ++i) {
            const float top = 90 - 30.0f * static_cast<float>(i);
            info.lineInfo[i].lineExtents = {{0, top - 30}, {widths[i], top}};
        }
    }

    // The image's rectangle from (-10, -10) to (110, 100), its corners coloured apart.
    static VertexHelper ImageQuad() {
        UIVertex quad[4];
        // Bottom left, top left, top right, bottom right. The red values 10 to 40 and the uv0 x
        // values 0 to 3 tell afterwards which corner a vertex was copied from.
        const Vector3 at[4] = {{-10, -10, 0}, {-10, 100, 0}, {110, 100, 0}, {110, -10, 0}};
        for (int i = 0; i < 4; ++i) {
            quad[i].position = at[i];
            quad[i].color = Color32{static_cast<uint8_t>(10 * (i + 1)), 0, 0, 255};
            quad[i].uv0 = {static_cast<float>(i), 0};
        }
        VertexHelper vh;
        vh.AddUIVertexQuad(quad);
        return vh;
    }

    // Equality is exact on all four floats; the chosen widths and rates give whole numbers, so no
    // tolerance is needed.
    struct Quad {
        float x0, y0, x1, y1;
        friend bool operator==(const Quad&, const Quad&) = default;
    };
    // Calls ModifyMesh directly on a fresh image rectangle, so no canvas rebuild is involved and
    // earlier calls leave nothing behind in the mesh.
    std::vector<Quad> Reveal(float rate) {
        reveal->m_Rate = rate;
        VertexHelper vh = ImageQuad();
        reveal->ModifyMesh(vh);
        std::vector<UIVertex> stream;
        vh.GetUIVertexStream(stream);
        std::vector<Quad> quads;
        // A rectangle is six stream vertices. The first is its bottom left corner and the third
        // its top right, which is enough to describe it.
        for (size_t i = 0; i + 6 <= stream.size(); i += 6)
            quads.push_back({stream[i].position.x, stream[i].position.y, stream[i + 2].position.x,
                             stream[i + 2].position.y});
        return quads;
    }

    RectTransform* holder = nullptr;
    UI::Image* image = nullptr;
    UI::Mask* mask = nullptr;
    TextMask* reveal = nullptr;
    UI::CanvasText* text = nullptr;
};

TEST_F(TextMaskTest, ARateRevealsLineByLine) {
    SetLines({100, 80, 50}, 3);
    struct Case {
        float rate;
        std::vector<Quad> quads;
    };
    const Case cases[] = {
        {0, {{0, 60, 1, 90}}},                           // a sliver of line 0
        {0.5f, {{-10, 60, 110, 100}, {0, 30, 16, 60}}},  // f = 116: line 0 whole, 16 of line 1
        {1, {{-10, 0, 110, 100}}},                       // f = 231: every line
        {2, {{-10, 0, 110, 100}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reveal(c.rate), c.quads) << "rate " << c.rate;
}

TEST_F(TextMaskTest, QuadsCopyTheImageCornersAndOddTextsAreHandled) {
    SetLines({100, 80, 50}, 3);
    reveal->m_Rate = 0.5f;
    VertexHelper vh = ImageQuad();
    std::vector<UIVertex> source;
    // The source stream is read first, since ModifyMesh replaces the mesh in place.
    vh.GetUIVertexStream(source);
    reveal->ModifyMesh(vh);
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    // Six vertices for the finished lines and six for the line in progress.
    ASSERT_EQ(stream.size(), 12u);
    // The stream holds two triangles, so entries 2 and 3 are the same corner, as are 0 and 5, and
    // the fourth corner is at 4. Both pieces take the image's corner colours and uv0 unchanged,
    // not values cut down to their part of it.
    const int from[6] = {0, 1, 2, 2, 4, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(stream[i].color, source[from[i % 6]].color) << i;
        EXPECT_EQ(stream[i].uv0, source[from[i % 6]].uv0) << i;
        EXPECT_EQ(stream[i].position.z, 0.0f);
    }

    SetLines({}, 0);
    EXPECT_TRUE(Reveal(0.5f).empty()) << "a text without lines hides everything";

    // Line records short of the line count, a missing text or a disabled
    // effect leave the image's geometry as it was built.
    const std::vector<Quad> whole{{-10, -10, 110, 100}};
    // Three lines are claimed but only two have records, so walking by the count would run past
    // the end.
    SetLines({100, 80}, 3);
    EXPECT_EQ(Reveal(0.5f), whole);
    SetLines({100, 80, 50}, 3);
    reveal->SetEnabled(false);
    EXPECT_EQ(Reveal(0.5f), whole);
    reveal->SetEnabled(true);
    reveal->m_Target.Reset(nullptr);
    EXPECT_EQ(Reveal(0.5f), whole);
    // An image stream shorter than one rectangle is left alone.
    reveal->m_Target.Reset(text);
    // No vertices at all: there are no corners to copy from, and the mesh must stay empty.
    VertexHelper empty;
    reveal->ModifyMesh(empty);
    EXPECT_EQ(empty.currentVertCount(), 0);
}

TEST_F(TextMaskTest, EnablingSwitchesTheImageAndTheStencilMaskWithIt) {
    // One call switches three components. A mask left on beside a disabled image, or the other way
    // round, would show up here.
    reveal->SetMaskEnable(false);
    EXPECT_FALSE(image->Enabled());
    EXPECT_FALSE(mask->Enabled());
    EXPECT_FALSE(reveal->Enabled());
    reveal->SetMaskEnable(true);
    EXPECT_TRUE(image->Enabled() && mask->Enabled() && reveal->Enabled());
    // Without an image or a mask beside it only the effect itself switches.
    auto* lone = RectTransform::CreateObject("lone")->gameObject()->AddComponent<TextMask>();
    lone->SetMaskEnable(false);
    EXPECT_FALSE(lone->Enabled());
    lone->SetMaskRate(0.25f);
    EXPECT_EQ(lone->m_Rate, 0.25f);
}

TEST_F(TextMaskTest, TheDrawnTextShowsOnlyWhereTheMaskReveals) {
    // The screen has the size of the holder, so one unit is one pixel and the centred holder puts
    // local x 0 at column 200.
    Screen::SetResolution(400, 100);
    RectTransform* canvas = RectTransform::CreateObject("Canvas");
    canvas->gameObject()->AddComponent<Canvas>();
    holder->SetParent(canvas, false);
    // Keeps the image itself out of the picture, so every bright pixel belongs to the text.
    mask->SetShowMaskGraphic(false);
    text->SetFontSize(40);
    std::vector<Color32> pixels;
    // The rate is set and the capture asked for before the step, because the request names the
    // next frame. A failed assertion in here leaves only the lambda, not the test.
    const auto capture = [&](float rate) {
        reveal->SetMaskRate(rate);
        Graphics::CaptureScreenAtFrame(Time::FrameCount() + 1,
                                       [&](const RenderTexture& s) { pixels = s.Pixels(); });
        Step();
        ASSERT_EQ(pixels.size(), 400u * 100u);
    };
    // Columns with ink (screen x = local x + 200).
    const auto inkColumns = [&] {
        // Without any ink, last stays at -1. That fails the check after the full reveal but
        // satisfies the upper bound at rate 0.
        int first = 1000, last = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 400; ++x)
                if (pixels[y * 400 + x].r > 128)
                    first = std::min(first, x), last = std::max(last, x);
        return std::pair{first, last};
    };
    capture(1);
    const auto [allFirst, allLast] = inkColumns();
    ASSERT_NE(allLast, -1) << "nothing was drawn";
    const Extents line = text->textInfo().lineInfo[0].lineExtents;
    // The cut below is worked out from a single line; with a second one the revealed width would
    // be shared between lines.
    ASSERT_EQ(text->textInfo().lineCount, 1);

    capture(0.5f);
    const auto [halfFirst, halfLast] = inkColumns();
    // Half of the line's width, plus the 1 that is part of f, plus the shift from local x to
    // screen columns.
    const float cut = line.min.x + (line.max.x - line.min.x) * 0.5f + 1 + 200;
    EXPECT_EQ(halfFirst, allFirst);
    EXPECT_LE(halfLast, cut) << "no ink beyond the revealed width";
    EXPECT_LT(halfLast, allLast);

    capture(0);
    EXPECT_LE(inkColumns().second, line.min.x + 1 + 200);
    // The resolution is set by a static call and does not belong to the fixture, so it is changed
    // again before leaving.
    Screen::SetResolution(1080, 1920);
}

}  // namespace
