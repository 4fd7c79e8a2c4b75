// Text: font tables against FreeType itself, markup counting, layout records
// and their index guarantees, overflow, links, the pre-draw hook, and pixels
// (a golden picture of a label, a rich paragraph with a sprite and a CJK line).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/archive/ComponentRegistry.h"
#include "platform/device/DeviceFacts.h"
#include "platform/math/Matrix4x4.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/LogCount.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/TextGeometry.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/WorldText.h"
#include "support/Golden.h"
#include "support/PlayerFixture.h"

using namespace Engine;

namespace {

// FreeType's own unhinted metrics of one character, at `pixels` per em.
struct FtMetrics {
    // All three are in pixels, already converted from FreeType's fixed-point units.
    float advance, width, bearingX;
};
FtMetrics FreeTypeMetrics(const std::string& file, int pixels, char32_t c) {
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, pixels);
    // Hinting would snap widths to whole pixels and embedded bitmaps would bypass the outline;
    // without both, the numbers scale with the size.
    FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    FtMetrics m{face->glyph->linearHoriAdvance / 65536.0f, face->glyph->metrics.width / 64.0f,
                face->glyph->metrics.horiBearingX / 64.0f};
    // The glyph slot belongs to the face, so the metrics are copied out above before it is
    // released. The face goes before the library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return m;
}

// The default rectangle starts at the origin and is large enough that short test strings neither
// wrap nor overflow.
TextSettings Settings(float size = 40, Rect rect = {0, 0, 1000, 1000}) {
    TextSettings s;
    s.fontSize = size;
    s.rect = rect;
    return s;
}

// Lays out a string without a scene object or mesh, so the records can be checked on their own.
TextInfo Layout(std::string_view text, const TextSettings& s = Settings()) {
    TextInfo info;
    TextLayout::Generate(text, s, info);
    return info;
}

// Every index handed out lies inside the arrays handed out.
void ExpectIndicesInside(const TextInfo& info, const std::string& what) {
    SCOPED_TRACE(what);
    // The assertions stop this helper before a bad index is used further down. They return only
    // from the helper, so the calling test goes on.
    ASSERT_FALSE(info.meshInfo.empty());
    ASSERT_EQ(info.characterCount, static_cast<int>(info.characterInfo.size()));
    ASSERT_EQ(info.lineCount, static_cast<int>(info.lineInfo.size()));
    for (const CharacterInfo& c : info.characterInfo) {
        EXPECT_GE(c.lineNumber, 0);
        EXPECT_LT(c.lineNumber, info.lineCount);
        ASSERT_GE(c.materialReferenceIndex, 0);
        ASSERT_LT(c.materialReferenceIndex, static_cast<int>(info.meshInfo.size()));
        EXPECT_GE(c.vertexIndex, 0);
        // A quad takes four slots, so its end may equal the array size. The rule holds for undrawn
        // characters too: a text of spaces alone still needs four vertices for its records to
        // point at.
        EXPECT_LE(c.vertexIndex + 4,
                  static_cast<int>(info.meshInfo[c.materialReferenceIndex].vertices.size()));
    }
    for (const LineInfo& l : info.lineInfo) {
        EXPECT_GE(l.firstCharacterIndex, 0);
        // The last character of a line is inclusive and must stay below the count, whereas the end
        // of a link below is exclusive and may equal it.
        EXPECT_LT(l.lastCharacterIndex, info.characterCount);
    }
    for (const LinkInfo& l : info.linkInfo) {
        EXPECT_GE(l.linkTextfirstCharacterIndex, 0);
        EXPECT_LE(l.linkTextfirstCharacterIndex + l.linkTextLength, info.characterCount);
    }
    for (const MeshInfo& m : info.meshInfo) {
        // Positions, texture coordinates and colours are parallel arrays read with the same vertex
        // index, so their lengths must agree.
        EXPECT_EQ(m.vertices.size(), m.uvs0.size());
        EXPECT_EQ(m.vertices.size(), m.colors32.size());
        for (int t : m.triangles)
            EXPECT_LT(t, static_cast<int>(m.vertices.size()));
    }
}

// Counts drawn characters, which can be fewer than the records because spaces and line breaks have
// a record but no ink.
int Visible(const TextInfo& info) {
    int n = 0;
    for (const CharacterInfo& c : info.characterInfo)
        n += c.isVisible;
    return n;
}

class TextTest : public TesselTest::PlayerFixture {};

}  // namespace

TEST_F(TextTest, WidthsAndTableMatchFreeType) {
    const auto font = FontAsset::Default();
    ASSERT_TRUE(font->hasFace());
    const int ps = font->faceInfo().pointSize;
    // The advances are taken at the font's point size and scaled by 40 / ps. Their plain sum is
    // the expected width, so the layout must add no kerning or letter spacing.
    float sum = 0;
    for (char c : std::string("Hello"))
        sum += FreeTypeMetrics(FontAsset::DefaultFontFile(), ps, c).advance;
    TextSettings s = Settings(40);
    // Without wrapping the preferred width is that of the whole line.
    s.wrap = false;
    EXPECT_NEAR(TextLayout::PreferredSize("Hello", s).x, sum * 40 / ps, 0.01);

    // What a width estimate reads of the table: width, bearing x, point size.
    const TextCharacter* h = font->FindCharacter('H');
    ASSERT_NE(h, nullptr);
    const FtMetrics ft = FreeTypeMetrics(FontAsset::DefaultFontFile(), ps, 'H');
    EXPECT_EQ(h->elementType, TextElementType::Character);
    EXPECT_FLOAT_EQ(h->metrics.width, ft.width);
    EXPECT_FLOAT_EQ(h->metrics.horizontalBearingX, ft.bearingX);
    EXPECT_EQ(ps, FontAsset::kDefaultPointSize);

    // The table answers for characters never drawn; it never answers from a fallback.
    EXPECT_FALSE(font->IsRasterized(0x25A1));
    ASSERT_NE(font->FindCharacter(0x25A1), nullptr);
    EXPECT_EQ(font->FindCharacter(U'中'), nullptr);
    const TextInfo cjk = Layout("中");
    ASSERT_EQ(cjk.characterCount, 1);
    EXPECT_TRUE(cjk.characterInfo[0].isVisible);
    ASSERT_FALSE(font->fallbackFontAssetTable().empty());
    // The mesh part has to carry the fallback font's own material, because the glyph lies in that
    // font's atlas and not in the default one's.
    EXPECT_EQ(cjk.meshInfo[0].material, font->fallbackFontAssetTable()[0]->material(0));
    EXPECT_EQ(font->FindCharacter(U'中'), nullptr) << "drawing through the fallback changed the table";
}

TEST_F(TextTest, CharactersInNoFontDrawTheSquareOrNothing) {
    const auto font = FontAsset::Default();
    const TextInfo info = Layout("\U0010FFFD");  // a private-use character no font has
    ASSERT_EQ(info.characterCount, 1);
    EXPECT_TRUE(info.characterInfo[0].isVisible);
    // Neither the font nor its fallbacks has the character, so the square comes from the default
    // font. Hence its material here, and its glyph 0x25A1 in the atlas afterwards.
    EXPECT_EQ(info.meshInfo[0].material, font->material(0));
    EXPECT_TRUE(font->IsRasterized(0x25A1));

    TextSettings bare = Settings();
    // An asset built from a name alone has no outlines. Its characters still get records, which
    // keeps counts right, but none is visible.
    bare.font = std::make_shared<FontAsset>("no face");
    const TextInfo none = Layout("ab", bare);
    EXPECT_EQ(none.characterCount, 2);
    EXPECT_EQ(Visible(none), 0);
    ExpectIndicesInside(none, "font without a face");
}

TEST_F(TextTest, MissingFontFileFallsBackWithOneWarning) {
    TesselTest::LogCount log;
    const auto font =
        FontAsset::LoadOrDefault((std::filesystem::path(dataDir().Path()) / "nothing.ttf").string());
    EXPECT_EQ(font, FontAsset::Default());
    EXPECT_EQ(log.warnings, 1);
    // The temporary stream closes at the end of this statement, so the contents are on disk before
    // the load. This file exists but can't be parsed, a different failure from the missing one
    // above, and it must add a warning of its own.
    std::ofstream(std::filesystem::path(dataDir().Path()) / "bad.ttf") << "not a font";
    EXPECT_EQ(FontAsset::LoadOrDefault((std::filesystem::path(dataDir().Path()) / "bad.ttf").string()),
              FontAsset::Default());
    EXPECT_EQ(log.warnings, 2);
}

TEST_F(TextTest, CountingFollowsDisplayedCharacters) {
    // The two counts are kept apart because a space or line break is counted but not drawn: "a
    // b\nc" has five characters and three visible ones. Known tags vanish from both counts, while
    // an unknown one adds its four characters.
    struct Case {
        const char* text;
        bool rich;
        int characters;
        int visible;
    } cases[] = {
        {"a b\nc", true, 5, 3},
        {"<color=#ff0000>ab</color>", true, 2, 2},
        {"x\xF0\x9F\x98\x80y", true, 3, 3},  // x😀y: the emoji counts once
        {"a<zz>b", true, 6, 6},              // an unknown tag is text
        {"<b>a</b>", false, 8, 8},           // rich text off shows markup
        {"<size=20>a</size><i>b</i>", true, 2, 2},
        {"", true, 0, 0},
        {"   ", true, 3, 0},
    };
    for (const Case& c : cases) {
        TextSettings s = Settings();
        s.richText = c.rich;
        const TextInfo info = Layout(c.text, s);
        EXPECT_EQ(info.characterCount, c.characters) << c.text;
        EXPECT_EQ(Visible(info), c.visible) << c.text;
        ExpectIndicesInside(info, c.text);
    }
    // Tags take no records, so index 2 is the "c" after the closing tag, which must be back to
    // white.
    const TextInfo red = Layout("<color=#ff0000>ab</color>c");
    EXPECT_EQ(red.characterInfo[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(red.characterInfo[2].color, (Color32{255, 255, 255, 255}));
}

TEST_F(TextTest, QuadsAndLinesMatchTheCharacterRecords) {
    const TextInfo info = Layout("ab cd");
    int k = 0;
    for (const CharacterInfo& c : info.characterInfo) {
        // The space has a record but no quad, so k runs over drawn characters only: the "c" is
        // record 3 but starts at vertex 8.
        if (!c.isVisible)
            continue;
        EXPECT_EQ(c.materialReferenceIndex, 0);
        EXPECT_EQ(c.vertexIndex, 4 * k);
        const auto& v = info.meshInfo[0].vertices;
        // The order of corners in a quad is fixed: bottom left, top left, top right, bottom right.
        // The atlas test further down relies on it when it takes vertices 0 and 2 as opposite
        // corners.
        EXPECT_EQ(v[c.vertexIndex], c.bottomLeft);
        EXPECT_EQ(v[c.vertexIndex + 1], c.topLeft);
        EXPECT_EQ(v[c.vertexIndex + 2], c.topRight);
        EXPECT_EQ(v[c.vertexIndex + 3], c.bottomRight);
        ++k;
    }
    EXPECT_EQ(k, 4);
    EXPECT_EQ(info.meshInfo[0].vertices.size(), 16u) << "four slots per quad";

    const TextInfo para =
        Layout("The quick brown fox jumps over the lazy dog again and again", Settings(20, {0, 0, 200, 400}));
    // The narrow rectangle has to force several lines, or the comparison of baselines below would
    // check little.
    EXPECT_GT(para.lineCount, 2);
    ExpectIndicesInside(para, "paragraph");
    for (const CharacterInfo& c : para.characterInfo) {
        // A line's extents must enclose the quads of all its characters, including those that draw
        // nothing, so they can serve as a bounding box.
        const Extents& e = para.lineInfo[c.lineNumber].lineExtents;
        for (const Vector3& p : {c.bottomLeft, c.topLeft, c.topRight, c.bottomRight}) {
            EXPECT_GE(p.x, e.min.x);
            EXPECT_LE(p.x, e.max.x);
            EXPECT_GE(p.y, e.min.y);
            EXPECT_LE(p.y, e.max.y);
        }
    }
    // The extra 0.001 allows for rounding when many advances are summed.
    for (const LineInfo& l : para.lineInfo)
        EXPECT_LE(l.length, 200.001f);
    // The y axis points up, so a later line has a lower baseline.
    for (int i = 1; i < para.lineCount; ++i)
        EXPECT_LT(para.lineInfo[i].baseline, para.lineInfo[i - 1].baseline);
}

TEST_F(TextTest, OverflowModes) {
    const char* text = "one two three four five six seven eight nine ten eleven twelve";
    // At size 20 a box 120 wide and 50 high is too small for this text. The first layout keeps all
    // lines and serves as the reference for the other modes.
    TextSettings s = Settings(20, {0, 0, 120, 50});
    const TextInfo all = Layout(text, s);
    ASSERT_GT(all.lineCount, 2);

    s.overflowMode = TextOverflowMode::Truncate;
    const TextInfo truncated = Layout(text, s);
    EXPECT_LT(truncated.lineCount, all.lineCount);
    EXPECT_GE(truncated.lineCount, 1);
    ExpectIndicesInside(truncated, "truncate");
    // The rectangle's bottom is at y = 0, so a kept line must have its descender at or above that.
    for (const LineInfo& l : truncated.lineInfo)
        EXPECT_GE(l.descender, -0.001f) << "a kept line sticks out of the rectangle";
    // Cutting must not change the line breaks: the last kept line ends at the same character as in
    // the full layout.
    EXPECT_EQ(truncated.lineInfo.back().lastCharacterIndex,
              all.lineInfo[truncated.lineCount - 1].lastCharacterIndex)
        << "truncate keeps whole lines";

    s.overflowMode = TextOverflowMode::Ellipsis;
    const TextInfo dots = Layout(text, s);
    ExpectIndicesInside(dots, "ellipsis");
    EXPECT_EQ(dots.lineCount, truncated.lineCount);
    // The mark takes room at the end of the last kept line, and the line with it must still fit
    // the width of 120 without adding another line.
    EXPECT_EQ(dots.characterInfo.back().character, U'…');
    EXPECT_TRUE(dots.characterInfo.back().isVisible);
    EXPECT_LE(dots.lineInfo.back().length, 120.001f);

    s.overflowMode = TextOverflowMode::Masking;
    const TextInfo masked = Layout(text, s);
    // Masking drops no records; it only sets the clip flag, and the cutting happens when the mesh
    // is drawn.
    EXPECT_EQ(masked.lineCount, all.lineCount);
    EXPECT_TRUE(masked.clip);
}

TEST_F(TextTest, HostileMarkupStaysBounded) {
    std::string deep;
    // 5,000 rounds of three tags that are never closed nest 15,000 deep, which would overrun a
    // fixed stack or deep recursion.
    for (int i = 0; i < 5000; ++i)
        deep += "<b><color=#00ff00><size=50>";
    deep += "x";
    const std::string longTag = "<link=" + std::string(100000, 'a') + ">x</link>";
    // Sizes out of range or not numeric, sprite indices outside the asset, a tag without an end,
    // broken UTF-8, stray brackets, an empty link and closing tags with nothing open.
    const char* cases[] = {
        "<size=99999>a</size>", "<size=nan>a",
        "<size=-99999>a",       "<sprite=99>",
        "<sprite=-1>",          "<color=#ff0000",
        "\xff\xfe<b>\xc3",      "<<<<>>>>",
        "<link=>x</link>",      "</b></i></color></size></link>",
    };
    std::vector<std::string> texts(std::begin(cases), std::end(cases));
    texts.push_back(deep);
    texts.push_back(longTag);
    for (const std::string& text : texts) {
        const TextInfo info = Layout(text);
        // Only the first 40 bytes label the trace, since one of the texts is over 100,000 long.
        ExpectIndicesInside(info, text.substr(0, 40));
        for (const CharacterInfo& c : info.characterInfo) {
            EXPECT_LE(c.pointSize, kMaxSize);
            EXPECT_GE(c.pointSize, 0);
        }
    }
    // A size that is too large is brought down to the limit; the tag is still accepted, so the "a"
    // is the first record.
    EXPECT_EQ(Layout("<size=99999>a</size>").characterInfo[0].pointSize, kMaxSize);
    EXPECT_EQ(Layout("<sprite=99>").characterCount, 0) << "a sprite the asset lacks draws nothing";
    // The ten characters of the rejected tag plus the "a" make eleven.
    EXPECT_EQ(Layout("<size=nan>a").characterCount, 11) << "a size that is no number is text";
    // The literal is split because a hex escape takes in all following hex digits, and "a" is one
    // of them.
    const TextInfo bad = Layout(
        "\xff"
        "a");
    ASSERT_EQ(bad.characterCount, 2);
    // A byte that starts no valid sequence becomes one replacement character, and reading goes on
    // with the next byte.
    EXPECT_EQ(bad.characterInfo[0].character, U'\uFFFD');
    // Beyond the nesting bound tags show as text, so the count is finite and known.
    EXPECT_GT(Layout(deep).characterCount, 1);
}

TEST_F(TextTest, MaxVisibleCharactersAndThePreDrawHook) {
    // An orthographic size of 50 shows 100 units on 100 pixels, so one unit is one pixel and the
    // world origin lies at pixel (100, 50). The pixel limits at the end are built on this.
    Screen::SetResolution(200, 100);
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(50);
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    // On black, bright pixels can only be text, which lets the ink search below use a plain
    // threshold.
    cam->SetBackgroundColor({0, 0, 0, 1});
    auto target = RenderTexture::Create(200, 100, 24);
    cam->SetTargetTexture(target);

    GameObject* go = GameObject::Create("Label");
    WorldText* text = go->AddComponent<WorldText>();
    text->SetSize({200, 40});
    text->SetFontSize(20);
    text->SetText("abcdefghij");
    // 10 × 0.35 is about 3.5 and is cut to 3, as a text revealed over time would compute it.
    const int cut = static_cast<int>(std::floor(0 + (10 - 0) * 0.35f));
    EXPECT_EQ(cut, 3);
    text->SetMaxVisibleCharacters(cut);
    std::vector<float> seen;
    // The hook notes where the first vertex stood and then lifts the vertices by 10, so a second
    // call that started from lifted geometry would note a value 10 higher.
    text->AddPreDrawHandler([&](TextInfo& info) {
        seen.push_back(info.meshInfo[0].vertices[0].y);
        for (MeshInfo& m : info.meshInfo)
            for (Vector3& v : m.vertices)
                v.y += 10;
    });
    Step();
    ASSERT_EQ(seen.size(), 1u);
    // The limit reduces the quads that are drawn, while the character records of the whole text
    // remain.
    EXPECT_EQ(text->textInfo().meshInfo[0].quadCount, 3);
    text->ForceMeshUpdate();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]) << "the hook saw geometry it had already moved";

    cam->Render();
    // Ink lies only over the first three characters, lifted by 10 units.
    const TextInfo& info = text->textInfo();
    // The hook changes mesh vertices only, so the record gives the height before the lift and the
    // 10 is added by hand below.
    const float unlifted = info.characterInfo[0].bottomLeft.y;  // records keep the laid-out places
    // Starting values outside the picture; if the maximum is still -1 after the scan, no pixel was
    // bright enough.
    int inkRowsMin = 1000, inkColsMax = -1;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (target->Pixels()[y * 200 + x].r > 128) {
                inkRowsMin = std::min(inkRowsMin, y);
                inkColsMax = std::max(inkColsMax, x);
            }
        }
    }
    ASSERT_NE(inkColsMax, -1) << "nothing was drawn";
    // The third character's right edge, moved by 100 to the picture's centre, bounds the ink, with
    // one pixel for smoothed edges. Ink of a fourth character would lie beyond it.
    EXPECT_LE(inkColsMax, 100 + info.characterInfo[2].topRight.x + 1);
    // Rows count from the bottom: centre 50, plus the laid-out bottom edge, plus the lift of 10,
    // less one pixel for smoothing.
    EXPECT_GE(inkRowsMin, 50 + unlifted + 10 - 1);
    // The resolution is shared by the whole process, so it goes back to the size the other tests
    // work with.
    Screen::SetResolution(1080, 1920);
}

TEST_F(TextTest, FindIntersectingLinkThroughACamera) {
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(50);
    // Screen points depend on the size of the camera's target, so it is set before a point is
    // converted.
    cam->SetTargetTexture(RenderTexture::Create(400, 100, 0));
    GameObject* go = GameObject::Create("Links");
    // The object stands away from the origin, so a hit test that left out its transform would look
    // in the wrong place.
    go->transform()->SetPosition({-100, 0, 0});
    WorldText* text = go->AddComponent<WorldText>();
    text->SetSize({300, 40});
    text->SetFontSize(20);
    text->SetText("<link=a>Go</link> and <link=b>Stop</link>");
    const TextInfo& info = text->textInfo();
    ASSERT_EQ(info.linkCount, 2);
    EXPECT_EQ(info.linkInfo[1].linkId, "b");
    EXPECT_EQ(info.linkInfo[1].linkText, "Stop");
    // Takes the middle of a character's quad from the text's local space through world space to
    // the screen. The hit test has to go the other way.
    auto screenOf = [&](int character) {
        const CharacterInfo& c = info.characterInfo[character];
        const Vector3 local = (c.bottomLeft + c.topRight) * 0.5f;
        return cam->WorldToScreenPoint(go->transform()->TransformPoint(local));
    };
    EXPECT_EQ(text->FindIntersectingLink(screenOf(8), *cam), 1);  // "o" of "Stop"
    EXPECT_EQ(text->FindIntersectingLink(screenOf(0), *cam), 0);
    // Indices count displayed characters, not tags: G, o, space and a come before this one. -1
    // means no link, while other results are positions in linkInfo.
    EXPECT_EQ(text->FindIntersectingLink(screenOf(4), *cam), -1);  // "n" of "and"
}

// The golden picture: a label, a wrapped paragraph with colour, bold and a
// sprite, and a CJK line, drawn as overlay batches. TESSEL_UPDATE_GOLDEN=1
// rewrites it (look at it afterwards).
TEST_F(TextTest, ScreenshotMatchesGolden) {
    constexpr int W = 320, H = 200;
    FontAsset::ResetShared();  // a fresh atlas: glyph places in it do not depend on earlier tests
    Screen::SetResolution(W, H);
    // A global switch that stays on after the test unless it is turned off again, as happens at
    // the end.
    Graphics::SetScreenAlwaysDrawn(true);

    auto heart = Texture2D::Create(16, 16, TextureFormat::RGBA32, false);
    // Sixteen by sixteen pixels, filled with a disc around the centre 7.5 with a radius just above
    // 7 and clear corners, so the picture also shows whether transparency is respected.
    std::vector<Color32> px(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = x - 7.5f, dy = y - 7.5f;
            px[y * 16 + x] = dx * dx + dy * dy < 50 ? Color32{255, 190, 0, 255} : Color32{0, 0, 0, 0};
        }
    heart->SetPixels32(px);
    // The list has an empty slot at index 0, so the drawn sprite is number 1, the number used in
    // the markup below.
    auto sprites =
        TextSpriteAsset::Create("icons", {nullptr, Sprite::Create(heart, {0, 0, 16, 16}, {0.5f, 0.5f})});

    // Batches hold raw pointers to meshes and materials, so the geometries must live until the
    // frame has been rendered. That is why they are kept here and not inside the loop.
    std::vector<std::unique_ptr<TextGeometry>> texts;
    auto add = [&](std::string text, float size, Rect rect, TextAnchor anchor) {
        auto g = std::make_unique<TextGeometry>();
        g->SetText(std::move(text));
        g->Change([&](TextSettings& s) {
            s.fontSize = size;
            s.rect = rect;
            s.alignment = anchor;
            s.spriteAsset = sprites;
        });
        texts.push_back(std::move(g));
    };
    add("Tessel label", 28, {10, 150, 300, 40}, TextAnchor::MiddleCenter);
    add("A <color=#ff6040>wrapped</color> paragraph with <b>bold</b> words, <i>slant</i> and a sprite "
        "<sprite=1> inside.",
        18, {10, 55, 300, 90}, TextAnchor::UpperLeft);
    add("中文提示 CJK tip", 22, {10, 5, 300, 40}, TextAnchor::MiddleLeft);
    // Each text is laid out before its mesh is taken, and becomes one batch. Its materials follow
    // the order of the mesh parts, which is what pairs a fallback font or a sprite with the right
    // triangles.
    for (auto& g : texts) {
        g->ForceMeshUpdate();
        CanvasBatch batch;
        batch.mesh = g->mesh().get();
        for (const MeshInfo& m : g->textInfo().meshInfo)
            batch.materials.push_back(m.material.get());
        Graphics::SubmitCanvasBatch(batch);
    }
    RenderPipeline::RenderFrame();
    const RenderTexture& screen = Graphics::ScreenBuffer();
    EXPECT_TRUE(TesselTest::MatchesGolden(screen.Pixels(), W, H, "tests/platform/ui/golden/text_scene.png"));
    Graphics::SetScreenAlwaysDrawn(false);
    Screen::SetResolution(1080, 1920);
}

TEST_F(TextTest, MaskingClipsInPixels) {
    constexpr int W = 200, H = 100;
    Screen::SetResolution(W, H);
    Graphics::SetScreenAlwaysDrawn(true);
    TextGeometry g;
    g.SetText("Clipped words that run on and on and on past the box");
    g.Change([](TextSettings& s) {
        s.fontSize = 24;
        s.rect = {20, 40, 100, 30};
        s.overflowMode = TextOverflowMode::Masking;
    });
    g.ForceMeshUpdate();
    const TextInfo& info = g.textInfo();
    ASSERT_TRUE(info.clip);
    CanvasBatch batch;
    batch.mesh = g.mesh().get();
    for (const MeshInfo& m : info.meshInfo)
        batch.materials.push_back(m.material.get());
    // The layout only reports that it wants clipping; whoever submits the batch has to pass on the
    // flag and the rectangle, or the words would run past the box.
    batch.clip = true;
    batch.clipRect = info.clipRect;
    Graphics::SubmitCanvasBatch(batch);
    RenderPipeline::RenderFrame();
    const auto& px = Graphics::ScreenBuffer().Pixels();
    // Both sides are counted: no ink outside would also hold for an empty picture, so a minimum
    // inside is required too.
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Darker pixels are taken as background.
            if (px[y * W + x].r < 40)
                continue;
            (x >= 20 && x < 120 && y >= 40 && y < 70 ? inside : outside)++;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    Graphics::SetScreenAlwaysDrawn(false);
    Screen::SetResolution(1080, 1920);
}

TEST_F(TextTest, WorldTextComesFromTemplatesWithFontsByName) {
    // The types must be registered before the lookup below can find one by name.
    ComponentRegistry::RegisterEngineComponents();
    const ComponentRegistry::Type* type = ComponentRegistry::Find("WorldText");
    ASSERT_NE(type, nullptr);
    GameObject* go = GameObject::Create("FromTemplate");
    Component* added = type->factory(*go);
    auto* text = dynamic_cast<WorldText*>(added);
    ASSERT_NE(text, nullptr);
    // Field setters take the component and a generic value, and return whether they accepted it.
    // Markup is parsed on this path too, so "<b>hi</b>" ends up as two characters.
    EXPECT_TRUE(type->fields.at("text")(*text, FieldValue{std::string("<b>hi</b>")}));
    EXPECT_TRUE(type->fields.at("fontSize")(*text, FieldValue{12.0}));
    // No frame has passed since the fields were set, so asking for the records has to bring the
    // layout up to date.
    EXPECT_EQ(text->textInfo().characterCount, 2);
    EXPECT_EQ(text->textInfo().characterInfo[0].pointSize, 12);

    auto named = FontAsset::CreateFromFile(FontAsset::DefaultBoldFontFile());
    ASSERT_NE(named, nullptr);
    FontAsset::Register("Bold", named);
    // Counting starts only now, so warnings from the set-up above don't enter the total.
    TesselTest::LogCount log;
    EXPECT_TRUE(type->fields.at("font")(*text, FieldValue{std::string("Bold")}));
    EXPECT_EQ(text->font(), named);
    // An unknown name still counts as accepted, but the text keeps the font it had and one warning
    // is logged.
    EXPECT_TRUE(type->fields.at("font")(*text, FieldValue{std::string("Nowhere")}));
    EXPECT_EQ(text->font(), named);
    EXPECT_EQ(log.warnings, 1);
    int asked = 0;
    // Called for names that are not registered. It captures locals by reference, so it may only
    // run while this test does.
    FontAsset::SetMissingFontRequest([&](int, const std::string& name) {
        ++asked;
        return name == "Late" ? named : nullptr;
    });
    EXPECT_EQ(FontAsset::Find("Late"), named);
    EXPECT_EQ(FontAsset::Find("Late"), named);
    EXPECT_EQ(asked, 1) << "a font found on request is kept";
    FontAsset::ResetShared();
}

namespace {

struct Centroid {
    double x = 0, y = 0;
};

// FreeType's own rendering of one glyph at `pixels` per em: its ink centroid
// from the pen, y up.
Centroid FreeTypeCentroid(const std::string& file, int pixels, char32_t c) {
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, pixels);
    FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    // A reference into the face's glyph slot, so all reading has to be done before the face is
    // released.
    const FT_Bitmap& bm = face->glyph->bitmap;
    double sum = 0, sx = 0, sy = 0;
    for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col) {
            const double v = bm.buffer[row * bm.pitch + col];
            sum += v;
            // The half moves from a pixel's edge to its centre. The left offset counts from the
            // pen to the right. The top offset counts upward from the baseline while bitmap rows
            // run downward, hence the minus for the row.
            sx += v * (face->glyph->bitmap_left + static_cast<double>(col) + 0.5);
            sy += v * (face->glyph->bitmap_top - static_cast<double>(row) - 0.5);
        }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return {sx / sum, sy / sum};
}

}  // namespace

// Glyph quads stand where the rendered bitmap stands: the drawn ink's centre
// matches FreeType's rendering of the glyph.
TEST_F(TextTest, GlyphsAreDrawnWhereTheirOutlinesStand) {
    constexpr int W = 400, H = 400;
    Screen::SetResolution(W, H);
    Graphics::SetScreenAlwaysDrawn(true);
    // Two sizes reveal an error that grows with the scale as well as one that is a fixed offset.
    for (int size : {64, 128}) {
        for (char32_t c : {U'H', U'x', U'O', U'l', U'A'}) {
            SCOPED_TRACE(testing::Message() << size << " " << static_cast<char>(c));
            TextGeometry g;
            g.SetText(std::string(1, static_cast<char>(c)));
            g.Change([size](TextSettings& s) {
                s.fontSize = static_cast<float>(size);
                // The fractions put the pen between pixels, so a quad rounded to whole pixels
                // would shift the centre by more than the tolerance.
                s.rect = {100.25f, 100.5f, 250, 250};
                s.wrap = false;
            });
            g.ForceMeshUpdate();
            const TextInfo& info = g.textInfo();
            ASSERT_EQ(info.characterCount, 1);
            // Subtracting the pen makes the drawn centre relative to the glyph's origin, the same
            // reference point that the FreeType helper uses.
            const Vector3 pen = info.characterInfo[0].origin;
            CanvasBatch batch;
            batch.mesh = g.mesh().get();
            for (const MeshInfo& m : info.meshInfo)
                batch.materials.push_back(m.material.get());
            // Submitted and rendered within one round, while the geometry that owns the mesh is
            // still alive.
            Graphics::SubmitCanvasBatch(batch);
            RenderPipeline::RenderFrame();
            const auto& px = Graphics::ScreenBuffer().Pixels();
            double sum = 0, sx = 0, sy = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // The red channel serves as coverage, since the text is white; the pixel
                    // centres get the same half as in the helper.
                    const double v = px[y * W + x].r;
                    sum += v;
                    sx += v * (x + 0.5);
                    sy += v * (y + 0.5);
                }
            // Checked before the divisions below.
            ASSERT_GT(sum, 0);
            const Centroid want = FreeTypeCentroid(FontAsset::DefaultFontFile(), size, c);
            // A twentieth of a pixel is far below the half pixel that a wrong centre convention
            // would cause.
            EXPECT_NEAR(sx / sum - pen.x, want.x, 0.05);
            EXPECT_NEAR(sy / sum - pen.y, want.y, 0.05);
        }
    }
    Graphics::SetScreenAlwaysDrawn(false);
    Screen::SetResolution(1080, 1920);
}

// A run of characters longer than the atlas holds clears it: a later text
// still draws every character, and earlier texts lay themselves out again.
TEST_F(TextTest, AFullGlyphAtlasStartsOverAndNoCharacterStaysBlank) {
    const auto font = FontAsset::Default();
    ASSERT_FALSE(font->fallbackFontAssetTable().empty());
    const auto& cjk = font->fallbackFontAssetTable()[0];
    TextGeometry first;
    // This text puts a glyph into the fallback font's atlas before it fills up, so its texture
    // coordinates belong to the old contents.
    first.SetText("\xE4\xB8\xAD");  // 中
    first.Change([](TextSettings& s) { s.fontSize = 30; });
    first.ForceMeshUpdate();
    // Taken after the first layout, so that a later difference can only come from the long run.
    const uint64_t generation = FontAsset::AtlasGeneration();
    EXPECT_FALSE(first.dirty());

    std::string many;
    // 5,000 characters in a row from 0x4E00 to 0x6187, all of which take three bytes in UTF-8. The
    // bits are split 4, 6 and 6: 0x4E00 becomes E4 B8 80.
    for (char32_t c = 0x4E00; c < 0x4E00 + 5000; ++c) {
        many += static_cast<char>(0xE0 | (c >> 12));
        many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        many += static_cast<char>(0x80 | (c & 0x3F));
    }
    TextSettings s = Settings(30);
    TextInfo info;
    TextLayout::Generate(many, s, info);
    EXPECT_NE(FontAsset::AtlasGeneration(), generation) << "5,000 glyphs fill 16 pages";
    // Starting over keeps the number of pages within the limit instead of letting memory grow with
    // the text.
    EXPECT_LE(cjk->atlasPageCount(), FontAsset::kMaxAtlasPages);
    EXPECT_TRUE(first.dirty()) << "a text laid out on the old atlas lays itself out again";

    // Both characters lie beyond the run above, so their glyphs have to be drawn into the atlas
    // after it was cleared.
    const TextInfo later = Layout("\xE9\xBE\x8D\xE9\xBE\x8E");  // 龍龎
    ASSERT_EQ(later.characterCount, 2);
    EXPECT_EQ(Visible(later), 2);
    EXPECT_TRUE(cjk->IsRasterized(0x9F8D));
    // The atlas page under the quad holds ink.
    const CharacterInfo& ch = later.characterInfo[0];
    // The material index selects the mesh part, and with it the atlas page that this quad samples.
    const MeshInfo& mesh = later.meshInfo[static_cast<size_t>(ch.materialReferenceIndex)];
    const auto& texture = mesh.material->mainTexture();
    ASSERT_TRUE(texture);
    // Vertices 0 and 2 are the bottom left and top right corners, so these two coordinates span
    // the glyph's whole rectangle on the page.
    const Vector2 uv0 = mesh.uvs0[static_cast<size_t>(ch.vertexIndex)];
    const Vector2 uv2 = mesh.uvs0[static_cast<size_t>(ch.vertexIndex + 2)];
    auto* atlas = dynamic_cast<Texture2D*>(texture.get());
    ASSERT_TRUE(atlas);
    // A visible record alone could still point at an empty patch of the atlas, so opaque pixels
    // under the quad are counted.
    int ink = 0;
    for (int y = static_cast<int>(uv0.y * atlas->height()); y < static_cast<int>(uv2.y * atlas->height());
         ++y)
        for (int x = static_cast<int>(uv0.x * atlas->width()); x < static_cast<int>(uv2.x * atlas->width());
             ++x)
            ink += atlas->Pixels()[static_cast<size_t>(y * atlas->width() + x)].a > 128;
    EXPECT_GT(ink, 20);
    // The rebuild gives the early text coordinates in the new atlas, after which it counts as up
    // to date again.
    first.RebuildIfDirty();
    EXPECT_FALSE(first.dirty());
}
