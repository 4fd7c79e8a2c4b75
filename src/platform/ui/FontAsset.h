// Font assets: a TrueType face read with FreeType at an integer point size,
// its table of characters, a glyph atlas filled on demand and fallback fonts.
//
// The table answers for every code point the face has, whether or not its
// glyph was drawn into the atlas yet: metrics are read on first request
// (unhinted, at the point size). Lookups in the table never consult the
// fallbacks; finding a glyph to draw does (the font itself first, then each
// fallback depth-first, each font once). Sprite assets map an index to a
// sprite for inline pictures in texts. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/scene/Object.h"

namespace Engine {

class Material;
class Sprite;
class Texture2D;

// The numbers are the engine's: a table entry is a plain character or a sprite.
enum class TextElementType { Character = 0, Sprite = 1 };

// In pixels at the face's point size; scaled by size / point size when used.
struct GlyphMetrics {
    float width = 0;
    float height = 0;
    float horizontalBearingX = 0;  // pen position to the glyph's left edge
    float horizontalBearingY = 0;  // baseline to the glyph's top edge
    float horizontalAdvance = 0;
};

struct FaceInfo {
    std::string familyName;
    std::string styleName;
    int pointSize = 0;
    float lineHeight = 0;   // baseline to baseline
    float ascentLine = 0;   // above the baseline, positive
    float descentLine = 0;  // below the baseline, negative
};

struct TextCharacter {
    uint32_t unicode = 0;
    uint32_t glyphIndex = 0;
    TextElementType elementType = TextElementType::Character;
    GlyphMetrics metrics;
};

// Where a glyph lies in the atlas: page and pixel rectangle (lower-left origin),
// padding included.
struct GlyphPlacement {
    int page = -1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The rendered bitmap's left edge from the pen and top edge above the
    // baseline, in whole pixels at the font's point size (padding excluded).
    int left = 0;
    int top = 0;
};

class FontAsset : public Object {
  public:
    static constexpr int kDefaultPointSize = 64;
    static constexpr int kAtlasSize = 1024;
    // Pixels of empty border around every glyph in the atlas (quads include it).
    static constexpr int kAtlasPadding = 2;
    // Pages per font at most. When the last one is full the font's atlas is
    // cleared and drawn again on demand (AtlasGeneration changes, so every text
    // lays itself out again): a bound for memory, and no character stays blank.
    static constexpr int kMaxAtlasPages = 16;
    static constexpr uint32_t kMissingGlyph = 0x25A1;  // white square

    // Null (and `error` set) when the file cannot be read as a font.
    static std::shared_ptr<FontAsset> CreateFromFile(const std::string& path,
                                                     int pointSize = kDefaultPointSize, int faceIndex = 0,
                                                     std::string* error = nullptr);
    // The font, or the default font with one warning when the file is missing or unreadable.
    static std::shared_ptr<FontAsset> LoadOrDefault(const std::string& path,
                                                    int pointSize = kDefaultPointSize);
    // DejaVu Sans with its bold face and WenQuanYi Micro Hei as CJK fallback
    // (made on first use; an asset with an empty table when the files are absent).
    static const std::shared_ptr<FontAsset>& Default();
    static std::string DefaultFontFile();
    static std::string DefaultBoldFontFile();
    static std::string DefaultCjkFontFile();

    // Fonts by name: registered ones, else the missing-font request (hashcode, name).
    static void Register(const std::string& name, std::shared_ptr<FontAsset> font);
    static std::shared_ptr<FontAsset> Find(const std::string& name);
    using Request = std::function<std::shared_ptr<FontAsset>(int hashCode, const std::string& name)>;
    static void SetMissingFontRequest(Request request);
    // Forgets the registry, the request and the default font (tests).
    static void ResetShared();

    explicit FontAsset(std::string name);
    ~FontAsset() override;

    const FaceInfo& faceInfo() const { return faceInfo_; }
    bool hasFace() const;

    // The table entry for `unicode`, or null when the face lacks it. Own table only.
    const TextCharacter* FindCharacter(uint32_t unicode);
    bool HasCharacter(uint32_t unicode) { return FindCharacter(unicode) != nullptr; }
    // Entries read so far (the table grows as characters are asked for).
    size_t characterTableSize() const { return table_.size(); }

    std::vector<std::shared_ptr<FontAsset>>& fallbackFontAssetTable() { return fallbacks_; }
    // The face used for bold text (null: bold is drawn with extra spacing from this face).
    const std::shared_ptr<FontAsset>& boldVariant() const { return bold_; }
    void SetBoldVariant(std::shared_ptr<FontAsset> bold) { bold_ = std::move(bold); }

    struct Found {
        FontAsset* font = nullptr;
        const TextCharacter* character = nullptr;
    };
    // The first font holding `unicode`: this one, then the fallbacks depth-first.
    Found FindForDrawing(uint32_t unicode);

    // Draws the glyph into the atlas on first request. Null when the face
    // lacks it or the glyph is too large for a page.
    const GlyphPlacement* Rasterize(uint32_t unicode);
    // Changes whenever any font's atlas is cleared: glyphs placed before are gone.
    static uint64_t AtlasGeneration();
    bool IsRasterized(uint32_t unicode) const { return placements_.count(unicode) != 0; }
    int atlasPageCount() const { return static_cast<int>(pages_.size()); }
    const std::shared_ptr<Texture2D>& atlasTexture(int page);
    // The text material of a page ("UI/Text" with the page as main texture).
    const std::shared_ptr<Material>& material(int page);

  protected:
    void OnAssetDestroyed() override;

  private:
    struct Face;
    struct Page;
    bool Open(const std::string& path, int pointSize, int faceIndex, std::string* error);
    int NewPage();
    void ClearAtlas();

    std::unique_ptr<Face> face_;
    FaceInfo faceInfo_;
    std::unordered_map<uint32_t, TextCharacter> table_;
    std::unordered_map<uint32_t, bool> missing_;
    std::unordered_map<uint32_t, GlyphPlacement> placements_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::vector<std::shared_ptr<FontAsset>> fallbacks_;
    std::shared_ptr<FontAsset> bold_;
    bool clearedOnce_ = false;
};

// Pictures placed in texts by index (`<sprite=N>`).
class TextSpriteAsset : public Object {
  public:
    explicit TextSpriteAsset(std::string name) : Object(std::move(name)) {}
    static std::shared_ptr<TextSpriteAsset> Create(std::string name,
                                                   std::vector<std::shared_ptr<Sprite>> sprites);

    int count() const { return static_cast<int>(sprites_.size()); }
    // Null outside 0..count-1.
    const std::shared_ptr<Sprite>& sprite(int index) const;
    // One material per texture the sprites use ("UI/Default").
    const std::shared_ptr<Material>& material(int index);

    static void Register(const std::string& name, std::shared_ptr<TextSpriteAsset> asset);
    static std::shared_ptr<TextSpriteAsset> Find(const std::string& name);
    using Request = std::function<std::shared_ptr<TextSpriteAsset>(int hashCode, const std::string& name)>;
    static void SetMissingSpriteAssetRequest(Request request);
    static void ResetShared();

  private:
    std::vector<std::shared_ptr<Sprite>> sprites_;
    std::vector<std::shared_ptr<Material>> materials_;
};

}  // namespace Engine
