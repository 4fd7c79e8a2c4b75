/*
 * Loads outline fonts through FreeType, caches their character metrics and draws glyphs on demand
 * into atlas pages that texts are drawn from. A font must pass Open before it can find characters;
 * FindCharacter then supplies metrics and Rasterize uses its glyph index to place the bitmap on
 * the newest page. When the pages run out the font's atlas starts over and a global generation
 * number changes, so earlier placements no longer hold. Default, named and requested fonts live in
 * one shared state, next to the sprite assets, which hand out one material per texture.
 */
#include "platform/ui/FontAsset.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <unordered_set>

#include "platform/log/Logger.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace Engine {

namespace {

// Started on first use and kept for the process. A failed start is kept too, as null, which Open
// reports on each call instead of trying again.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            Logger::Instance().Error("FreeType could not start");
        return l;
    }();
    return library;
}

// FreeType's 26.6 fixed point to pixels: 96 becomes 1.5.
float F26(FT_Pos v) {
    return static_cast<float>(v) / 64.0f;
}

struct Shared {
    std::shared_ptr<FontAsset> defaultFont;
    bool defaultMade = false;
    std::map<std::string, std::shared_ptr<FontAsset>> fonts;
    FontAsset::Request fontRequest;
    std::map<std::string, std::shared_ptr<TextSpriteAsset>> spriteAssets;
    TextSpriteAsset::Request spriteRequest;
};

// A function-local static, so it is built on first use, whatever order other files' static objects
// start in.
Shared& State() {
    static Shared s;
    return s;
}

int HashName(const std::string& name) {
    // A stable 32-bit hash of the name, as the lookup requests receive it.
    uint32_t h = 5381;
    // Unsigned arithmetic wraps on overflow, and reading bytes as unsigned adds the same amount
    // for non-ASCII names on every platform. "A" gives 5381 * 33 + 65 = 177638.
    for (unsigned char c : name)
        h = h * 33 + c;
    // Hashes with the top bit set come out negative.
    return static_cast<int>(h);
}

}  // namespace

// Owns one FreeType face, so the early returns in Open free it without further code.
struct FontAsset::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face)
            FT_Done_Face(face);
    }
};

// A shelf-packed atlas page.
struct FontAsset::Page {
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Material> material;
    int shelfX = 0;
    // Distance from the top of the texture down to the current shelf; Rasterize turns it into a
    // bottom-up y. shelfX is the next free column, and shelfHeight the tallest cell on this shelf
    // so far.
    int shelfY = 0;
    int shelfHeight = 0;
};

namespace {
// One counter for all fonts: a clear in one font changes it for users of the others as well.
uint64_t atlasGeneration = 0;
}

uint64_t FontAsset::AtlasGeneration() {
    return atlasGeneration;
}

// Rasterize calls this when the last allowed page is full. Pointers to placements, references to
// page textures and page numbers taken earlier are void afterwards. The warning is given once per
// font, however often the atlas fills.
void FontAsset::ClearAtlas() {
    if (!clearedOnce_) {
        clearedOnce_ = true;
        Logger::Instance().Warning("Font " + Name() + ": the glyph atlas is full (" +
                                   std::to_string(kMaxAtlasPages) +
                                   " pages); it was cleared and texts are drawn again");
    }
    // The old pages live on in meshes not rebuilt yet; this font starts over.
    pages_.clear();
    // Placements hold page numbers, so they must go together with the pages; glyphs are drawn
    // again when next asked for. The character table stays, since metrics do not depend on the
    // atlas.
    placements_.clear();
    ++atlasGeneration;
    // Rasterize takes the last page right after this call, so the list must not be left empty.
    NewPage();
}

FontAsset::FontAsset(std::string name) : Object(std::move(name)) {}
FontAsset::~FontAsset() = default;

bool FontAsset::hasFace() const {
    return face_ && face_->face;
}

std::shared_ptr<FontAsset> FontAsset::CreateFromFile(const std::string& path, int pointSize, int faceIndex,
                                                     std::string* error) {
    auto font = std::make_shared<FontAsset>(path);
    if (!font->Open(path, pointSize, faceIndex, error))
        return nullptr;
    return font;
}

// The face info, name and face are set only after every check has passed, so a failed call leaves
// the font as it was.
bool FontAsset::Open(const std::string& path, int pointSize, int faceIndex, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!Library())
        return fail("FreeType is not available");
    // A size of 2 opens at 4, and 1000 at 512; faceInfo_ reports the clamped size.
    pointSize = std::clamp(pointSize, 4, 512);
    auto face = std::make_unique<Face>();
    if (FT_New_Face(Library(), path.c_str(), faceIndex, &face->face) != 0) {
        // Keeps the Face destructor from releasing a face that was not opened.
        face->face = nullptr;
        return fail("not a readable font file");
    }
    if (!FT_IS_SCALABLE(face->face))
        return fail("the font has no outlines");
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pointSize)) != 0)
        return fail("the font cannot be set to size " + std::to_string(pointSize));
    // FindCharacter passes Unicode code points straight to FreeType, which is right only with this
    // map selected.
    if (FT_Select_Charmap(face->face, FT_ENCODING_UNICODE) != 0)
        return fail("the font has no Unicode character map");
    FT_Face f = face->face;
    const FT_Fixed yScale = f->size->metrics.y_scale;
    faceInfo_.familyName = f->family_name ? f->family_name : "";
    faceInfo_.styleName = f->style_name ? f->style_name : "";
    faceInfo_.pointSize = pointSize;
    // Font units times the 16.16 scale give 26.6 pixels. With 2048 units per em at 32 pixels the
    // scale is 1.0, so 1536 units become 1536 / 64 = 24 pixels. Scaling here keeps fractions that
    // FreeType's own size metrics round away.
    faceInfo_.ascentLine = F26(FT_MulFix(f->ascender, yScale));
    faceInfo_.descentLine = F26(FT_MulFix(f->descender, yScale));
    faceInfo_.lineHeight = F26(FT_MulFix(f->height, yScale));
    SetName(faceInfo_.familyName.empty() ? path : faceInfo_.familyName + " " + faceInfo_.styleName);
    face_ = std::move(face);
    return true;
}

std::string FontAsset::DefaultFontFile() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}
std::string FontAsset::DefaultBoldFontFile() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}
std::string FontAsset::DefaultCjkFontFile() {
    return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

// Returns a reference to the shared slot, which ResetShared empties; copy the pointer to keep the
// font.
const std::shared_ptr<FontAsset>& FontAsset::Default() {
    Shared& s = State();
    if (!s.defaultMade) {
        // Set before loading, so a missing file is tried and logged once, not at every call.
        s.defaultMade = true;
        std::string error;
        s.defaultFont = CreateFromFile(DefaultFontFile(), kDefaultPointSize, 0, &error);
        if (!s.defaultFont) {
            Logger::Instance().Error("The default font " + DefaultFontFile() + " could not be read (" +
                                     error + "): texts draw nothing");
            // A font without a face: callers still get an object, and its lookups find no
            // character.
            s.defaultFont = std::make_shared<FontAsset>("Missing font");
            return s.defaultFont;
        }
        if (auto bold = CreateFromFile(DefaultBoldFontFile(), kDefaultPointSize))
            s.defaultFont->SetBoldVariant(bold);
        // The same fallback object serves the regular and the bold font, so its glyphs are
        // rasterized into one atlas. Missing bold or CJK files are skipped without a message.
        if (auto cjk = CreateFromFile(DefaultCjkFontFile(), kDefaultPointSize)) {
            s.defaultFont->fallbackFontAssetTable().push_back(cjk);
            if (s.defaultFont->bold_)
                s.defaultFont->bold_->fallbackFontAssetTable().push_back(cjk);
        }
    }
    return s.defaultFont;
}

// The default font comes at kDefaultPointSize; pointSize applies only when the named file opens.
std::shared_ptr<FontAsset> FontAsset::LoadOrDefault(const std::string& path, int pointSize) {
    std::string error;
    if (auto font = CreateFromFile(path, pointSize, 0, &error))
        return font;
    Logger::Instance().Warning("Font '" + path + "' could not be read (" + error +
                               "); using the default font");
    return Default();
}

void FontAsset::Register(const std::string& name, std::shared_ptr<FontAsset> font) {
    State().fonts[name] = std::move(font);
}

// Registered fonts come first, then the request, whose answer is stored so it is asked once per
// found name. A null answer is not stored, and the next Find asks again.
std::shared_ptr<FontAsset> FontAsset::Find(const std::string& name) {
    Shared& s = State();
    if (auto it = s.fonts.find(name); it != s.fonts.end())
        return it->second;
    if (s.fontRequest) {
        if (auto font = s.fontRequest(HashName(name), name)) {
            s.fonts[name] = font;
            return font;
        }
    }
    return nullptr;
}

void FontAsset::SetMissingFontRequest(Request request) {
    State().fontRequest = std::move(request);
}

void FontAsset::ResetShared() {
    Shared& s = State();
    s.fonts.clear();
    s.fontRequest = nullptr;
    s.spriteAssets.clear();
    s.spriteRequest = nullptr;
    s.defaultFont.reset();
    s.defaultMade = false;
}

// Others may still hold this object. Without a face, FindCharacter returns null from here on, and
// pointers it gave out earlier are void.
void FontAsset::OnAssetDestroyed() {
    face_.reset();
    table_.clear();
    missing_.clear();
    placements_.clear();
    pages_.clear();
    fallbacks_.clear();
    bold_.reset();
}

// Results are cached both ways: found characters in table_, failures in missing_. Only this font
// is searched; FindForDrawing adds the fallbacks.
const TextCharacter* FontAsset::FindCharacter(uint32_t unicode) {
    if (auto it = table_.find(unicode); it != table_.end())
        return &it->second;
    if (!hasFace() || missing_.count(unicode))
        return nullptr;
    FT_Face f = face_->face;
    const FT_UInt index = FT_Get_Char_Index(f, unicode);
    // Index 0 is the font's "missing glyph" box, treated as not found so that a fallback font can
    // supply the character.
    if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        // Bounds the memory spent on unknown characters; past the limit they are simply looked up
        // again each time.
        if (missing_.size() < 65536)
            missing_[unicode] = true;
        return nullptr;
    }
    TextCharacter entry;
    entry.unicode = unicode;
    entry.glyphIndex = index;
    const FT_Glyph_Metrics& m = f->glyph->metrics;
    entry.metrics.width = F26(m.width);
    entry.metrics.height = F26(m.height);
    entry.metrics.horizontalBearingX = F26(m.horiBearingX);
    entry.metrics.horizontalBearingY = F26(m.horiBearingY);
    // The linear advance is 16.16 fixed point, unlike the 26.6 metrics above: 622592 / 65536 = 9.5
    // pixels.
    entry.metrics.horizontalAdvance = static_cast<float>(f->glyph->linearHoriAdvance) / 65536.0f;
    return &table_.emplace(unicode, entry).first->second;
}

// Returns the font that owns the character along with it, since the glyph must be rasterized in
// that font's atlas. An empty result means that no font in the chain has it.
FontAsset::Found FontAsset::FindForDrawing(uint32_t unicode) {
    if (const TextCharacter* own = FindCharacter(unicode))
        return {this, own};
    std::vector<FontAsset*> stack{this};
    // Fallback tables may name each other or share a font; each font is searched once, so cycles
    // end.
    std::unordered_set<FontAsset*> seen;
    while (!stack.empty()) {
        FontAsset* font = stack.back();
        stack.pop_back();
        if (!font || !seen.insert(font).second)
            continue;
        if (const TextCharacter* c = font->FindCharacter(unicode))
            return {font, c};
        // Pushed in reverse so the first fallback is popped first. If A falls back to B and C, and
        // B to D, the order is A, B, D, C.
        for (auto it = font->fallbacks_.rbegin(); it != font->fallbacks_.rend(); ++it)
            stack.push_back(it->get());
    }
    return {};
}

int FontAsset::NewPage() {
    auto page = std::make_unique<Page>();
    page->texture = Texture2D::Create(kAtlasSize, kAtlasSize, TextureFormat::Alpha8, false);
    page->texture->SetName(Name() + " Atlas " + std::to_string(pages_.size()));
    page->texture->SetWrapMode(TextureWrapMode::Clamp);
    // White with zero alpha: Rasterize writes only the alpha, so the colour must already be in
    // place.
    for (Color32& p : page->texture->MutablePixels())
        p = {255, 255, 255, 0};
    page->material = Material::Create(Shader::Find(Shaders::kText));
    page->material->SetName(Name() + " Material " + std::to_string(pages_.size()));
    page->material->SetMainTexture(page->texture);
    pages_.push_back(std::move(page));
    return static_cast<int>(pages_.size()) - 1;
}

// Makes the first page on demand, but only for a font with a face; an unknown page number gives an
// empty pointer.
const std::shared_ptr<Texture2D>& FontAsset::atlasTexture(int page) {
    static const std::shared_ptr<Texture2D> none;
    if (pages_.empty() && hasFace())
        NewPage();
    return page >= 0 && page < atlasPageCount() ? pages_[page]->texture : none;
}

const std::shared_ptr<Material>& FontAsset::material(int page) {
    static const std::shared_ptr<Material> none;
    if (pages_.empty())
        NewPage();
    return page >= 0 && page < atlasPageCount() ? pages_[page]->material : none;
}

// Returns null when the character is not in this font, cannot be rendered or is larger than a
// page. The pointer lasts no longer than the next ClearAtlas.
const GlyphPlacement* FontAsset::Rasterize(uint32_t unicode) {
    if (auto it = placements_.find(unicode); it != placements_.end())
        return &it->second;
    const TextCharacter* c = FindCharacter(unicode);
    if (!c)
        return nullptr;
    FT_Face f = face_->face;
    // The face has a single glyph slot that every load overwrites, so the glyph is loaded again
    // even when its metrics were cached. The flags match FindCharacter's, so bitmap and metrics
    // agree.
    if (FT_Load_Glyph(f, c->glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    const FT_Bitmap& bm = f->glyph->bitmap;
    // The cell has padding on both sides. A space has an empty bitmap but still takes a cell of
    // padding alone.
    const int w = static_cast<int>(bm.width) + 2 * kAtlasPadding;
    const int h = static_cast<int>(bm.rows) + 2 * kAtlasPadding;
    // Rejecting oversized glyphs first guarantees that the cell fits on a fresh shelf of a fresh
    // page below.
    if (w > kAtlasSize || h > kAtlasSize)
        return nullptr;
    if (pages_.empty())
        NewPage();
    Page* page = pages_.back().get();
    // The row is full: the next shelf starts below the tallest cell of this one.
    if (page->shelfX + w > kAtlasSize) {
        page->shelfY += page->shelfHeight;
        page->shelfX = 0;
        page->shelfHeight = 0;
    }
    if (page->shelfY + h > kAtlasSize) {
        if (atlasPageCount() >= kMaxAtlasPages)
            ClearAtlas();
        else
            NewPage();
        // The old pointer may refer to a page just destroyed, and a new page starts with its shelf
        // at 0, 0.
        page = pages_.back().get();
    }
    GlyphPlacement placement;
    placement.page = atlasPageCount() - 1;
    placement.x = page->shelfX;
    placement.width = w;
    placement.height = h;
    // left and top refer to the bare bitmap, while x, y, width and height describe the padded
    // cell.
    placement.left = f->glyph->bitmap_left;
    placement.top = f->glyph->bitmap_top;
    // Shelves fill from the top of the texture down; rows are stored bottom-up.
    placement.y = kAtlasSize - page->shelfY - h;
    std::vector<Color32>& pixels = page->texture->MutablePixels();
    for (unsigned row = 0; row < bm.rows; ++row) {
        // Rows are pitch bytes apart, which can differ from the width; the signed cast keeps the
        // offset right for a negative pitch too.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        // Flips the bitmap, whose first row is the top one. With h = 20 on the first shelf, y is
        // kAtlasSize - 20 and row 0 lands at kAtlasSize - 1 - kAtlasPadding.
        const int ty = placement.y + h - 1 - kAtlasPadding - static_cast<int>(row);
        for (unsigned col = 0; col < bm.width; ++col)
            pixels[static_cast<size_t>(ty) * kAtlasSize + placement.x + kAtlasPadding + col].a = src[col];
    }
    page->shelfX += w;
    // A taller cell can still raise the current shelf, because nothing has been placed below it
    // yet.
    page->shelfHeight = std::max(page->shelfHeight, h);
    return &placements_.emplace(unicode, placement).first->second;
}

std::shared_ptr<TextSpriteAsset> TextSpriteAsset::Create(std::string name,
                                                         std::vector<std::shared_ptr<Sprite>> sprites) {
    auto asset = std::make_shared<TextSpriteAsset>(std::move(name));
    asset->sprites_ = std::move(sprites);
    // One empty slot per sprite, filled by material() on first request; both lists share the
    // index.
    asset->materials_.resize(asset->sprites_.size());
    return asset;
}

const std::shared_ptr<Sprite>& TextSpriteAsset::sprite(int index) const {
    static const std::shared_ptr<Sprite> none;
    return index >= 0 && index < count() ? sprites_[index] : none;
}

// An index out of range or a null sprite gives an empty pointer.
const std::shared_ptr<Material>& TextSpriteAsset::material(int index) {
    static const std::shared_ptr<Material> none;
    if (index < 0 || index >= count() || !sprites_[index])
        return none;
    // Sprites on one texture share its material.
    for (int i = 0; i < count(); ++i) {
        // The loop also meets the index itself, which returns a material made earlier. With
        // sprites 0 and 2 on one texture and 1 on another, asking for all three creates two
        // materials.
        if (materials_[i] && sprites_[i] && sprites_[i]->texture() == sprites_[index]->texture()) {
            materials_[index] = materials_[i];
            return materials_[index];
        }
    }
    materials_[index] = Material::Create(Shader::Find(Shaders::kUIDefault));
    materials_[index]->SetMainTexture(sprites_[index]->texture());
    return materials_[index];
}

void TextSpriteAsset::Register(const std::string& name, std::shared_ptr<TextSpriteAsset> asset) {
    State().spriteAssets[name] = std::move(asset);
}

// Works as FontAsset::Find does: a found answer is stored, a null one is asked for again.
std::shared_ptr<TextSpriteAsset> TextSpriteAsset::Find(const std::string& name) {
    Shared& s = State();
    if (auto it = s.spriteAssets.find(name); it != s.spriteAssets.end())
        return it->second;
    if (s.spriteRequest) {
        if (auto asset = s.spriteRequest(HashName(name), name)) {
            s.spriteAssets[name] = asset;
            return asset;
        }
    }
    return nullptr;
}

void TextSpriteAsset::SetMissingSpriteAssetRequest(Request request) {
    State().spriteRequest = std::move(request);
}

// Clears only the sprite half of the shared state; registered fonts and the default font stay.
void TextSpriteAsset::ResetShared() {
    State().spriteAssets.clear();
    State().spriteRequest = nullptr;
}

}  // namespace Engine
