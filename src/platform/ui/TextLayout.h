// Text layout: characters placed on lines inside a rectangle, and their
// geometry, one quad per visible character (bottom-left, top-left, top-right,
// bottom-right), one mesh per material (a font atlas page or a sprite texture).
//
// Indices handed out always lie inside the arrays handed out: every
// character's line number is below lineCount, its mesh index below the mesh
// count and its first vertex + 3 inside that mesh's vertex array. Characters
// without a quad (spaces, line breaks, cut by maxVisibleCharacters, glyphs no
// font has) name vertex 0 of mesh 0, and mesh 0 always exists.
//
// Vertex capacity: each mesh's arrays hold exactly four slots per quad; a
// text without any quad keeps one spare quad of four slots at the origin in
// mesh 0 (no triangles). Handlers of the pre-draw hook may move the vertices
// in place. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"
#include "platform/ui/FontAsset.h"
#include "platform/ui/RichText.h"

namespace Engine {

class Material;
class Mesh;
class Texture;

// The numbers bind the scripts.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class TextOverflowMode {
    Overflow = 0,
    Ellipsis = 1,
    Masking = 2,
    Truncate = 3,
    ScrollRect = 4,
    Page = 5,
    Linked = 6
};

struct TextSettings {
    std::shared_ptr<FontAsset> font;  // null: the default font
    std::shared_ptr<TextSpriteAsset> spriteAsset;
    float fontSize = 36;
    FontStyle fontStyle = FontStyle::Normal;
    Color color = Color::White();
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;  // multiplies the distance between baselines
    bool wrap = true;
    TextOverflowMode overflowMode = TextOverflowMode::Overflow;
    int maxVisibleCharacters = 99999;
    Rect rect{0, 0, 100, 100};  // the local rectangle the text fills
};

struct CharacterInfo {
    char32_t character = 0;
    int index = 0;  // byte offset in the text as set
    TextElementType elementType = TextElementType::Character;
    bool isVisible = false;
    int lineNumber = 0;
    int materialReferenceIndex = 0;
    int vertexIndex = 0;
    Vector3 bottomLeft, topLeft, topRight, bottomRight;
    Vector3 origin;  // pen position on the baseline
    float xAdvance = 0;
    float baseLine = 0;
    float ascender = 0;
    float descender = 0;
    float pointSize = 0;  // the size the character is set in
    Color32 color;
    FontStyle style = FontStyle::Normal;
    int linkIndex = -1;
};

struct Extents {
    Vector2 min;
    Vector2 max;
};

struct LineInfo {
    int characterCount = 0;
    int visibleCharacterCount = 0;
    int firstCharacterIndex = 0;
    int lastCharacterIndex = 0;
    Extents lineExtents;  // encloses every character's corners
    float ascender = 0;
    float descender = 0;
    float baseline = 0;
    float lineHeight = 0;
    float length = 0;  // advance width without trailing spaces
};

struct MeshInfo {
    std::shared_ptr<Material> material;
    std::shared_ptr<Texture> texture;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs0;
    std::vector<Color32> colors32;
    std::vector<int> triangles;
    int quadCount = 0;
};

struct LinkInfo {
    std::string linkId;
    std::string linkText;
    int linkTextfirstCharacterIndex = 0;
    int linkTextLength = 0;
};

struct TextInfo {
    int characterCount = 0;
    int spriteCount = 0;
    int lineCount = 0;
    int linkCount = 0;
    std::vector<CharacterInfo> characterInfo;
    std::vector<LineInfo> lineInfo;
    std::vector<MeshInfo> meshInfo;
    std::vector<LinkInfo> linkInfo;
    // Masking: draws are clipped to this local rectangle.
    bool clip = false;
    Rect clipRect;
    float preferredWidth = 0;
    float preferredHeight = 0;
};

class TextLayout {
  public:
    // Lays `text` out under `settings` into `out` (emptied first). Glyphs are
    // drawn into their font's atlas as needed.
    static void Generate(std::string_view text, const TextSettings& settings, TextInfo& out);
    // Width of the longest line and height of all lines, unwrapped for the
    // width; the height wraps at `settings.rect.width` when wrapping.
    static Vector2 PreferredSize(std::string_view text, const TextSettings& settings);
    // The link whose characters' boxes hold `localPoint`, else -1.
    static int FindIntersectingLink(const TextInfo& info, Vector2 localPoint);
    // Writes the mesh arrays into `mesh` (submesh i for mesh i).
    static void FillMesh(const TextInfo& info, Mesh& mesh);
};

}  // namespace Engine
