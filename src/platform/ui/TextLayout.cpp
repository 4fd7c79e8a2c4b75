/*
 * Turns marked-up text and its settings into positioned characters, lines, links and per-material
 * quads, and packs those quads into one mesh. Generate parses the markup, has a short-lived
 * Builder resolve each element to a glyph or sprite and break the list into lines, then cuts
 * overflow, aligns, and emits corners, UVs and triangles. One index runs through it all: an
 * element's place in `placed` is also its place in characterInfo and the unit in which link ranges
 * are counted. Y grows upward, so text runs down from the rectangle's yMax. FillMesh works from
 * the finished TextInfo alone, which is why vertices changed after Generate reach the mesh.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/text/Utf8.h"

namespace Engine {

namespace {

constexpr char32_t kEllipsis = 0x2026;
constexpr float kItalicShear = 0.2f;            // x shift per unit of height above the baseline
constexpr float kSyntheticBoldSpacing = 0.05f;  // of the size, when no bold face exists

// Whitespace gets no quad, may run past the wrap width, and is left out of a line's length when it
// ends the line. '\n' is not listed because Resolve handles it earlier through lineBreak.
bool IsWhitespace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

// Characters after which a line may break without a space (CJK scripts).
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Settings and markup numbers pass through here because a single NaN or infinity would spread
// through the pen position into every later corner.
float Finite(float v, float fallback = 0) {
    return std::isfinite(v) ? v : fallback;
}

// One markup element with its glyph or sprite looked up and its size worked out. The defaults
// describe an element that takes no width and draws nothing, which is what remains when no glyph
// is found.
struct Placed {
    MarkupElement e;
    FontAsset* font = nullptr;  // the font the glyph is drawn from
    const TextCharacter* ch = nullptr;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Material> spriteMaterial;
    float scale = 0;  // glyph pixels to units
    float advance = 0;
    float ascender = 0, descender = 0, lineHeight = 0;  // of the text's font at this size
    bool hasQuad = false;
    bool lineBreak = false;
    bool whitespace = false;
};

// A run of `placed`, both ends inclusive, so the default 0..-1 is empty. Ascender and descender
// are relative to the baseline, the descender being negative below it. Measure fills the metrics
// and PlaceBaselines the baseline.
struct Line {
    int first = 0;  // into placed
    int last = -1;  // inclusive
    float length = 0;
    float ascender = 0, descender = 0, lineHeight = 0;
    float baseline = 0;
};

// Keeps a reference to the settings and a raw pointer to their font, so it must not outlive the
// settings it was built from.
class Builder {
  public:
    Builder(const TextSettings& s) : s_(s) {
        primary_ = s.font ? s.font.get() : FontAsset::Default().get();
        const FaceInfo& fi = primary_->faceInfo();
        // Zero stands for an unusable point size; Resolve then uses a scale of 0 instead of
        // dividing by it.
        pointSize_ = fi.pointSize > 0 ? static_cast<float>(fi.pointSize) : 0;
    }

    // Works in a fixed order: line metrics first, since every kind of element needs them, then
    // hard break, sprite and glyph, each returning as soon as it is settled.
    Placed Resolve(const MarkupElement& e) {
        Placed p;
        p.e = e;
        const float size = Finite(e.size);
        const float lineScale = pointSize_ > 0 ? size / pointSize_ : 0;
        // Line metrics come from the primary font even if the glyph is later found in another one,
        // so a fallback glyph does not change the line's height. At size 36 with a point size of
        // 72 the scale is 0.5, and an ascent line of 60 gives 30.
        const FaceInfo& fi = primary_->faceInfo();
        p.ascender = fi.ascentLine * lineScale;
        p.descender = fi.descentLine * lineScale;
        p.lineHeight = fi.lineHeight * lineScale;
        if (e.unicode == '\n') {
            p.lineBreak = true;
            return p;
        }
        if (e.isSprite) {
            p.sprite = s_.spriteAsset ? s_.spriteAsset->sprite(e.spriteIndex) : nullptr;
            if (p.sprite && p.sprite->rect().height > 0) {
                // A sprite is as tall as the text from descender to ascender and keeps its aspect
                // ratio. With ascender 30 and descender -10, a 64x32 sprite is 40 high and
                // advances 80.
                const float h = p.ascender - p.descender;
                p.advance = h * p.sprite->rect().width / p.sprite->rect().height;
                p.spriteMaterial = s_.spriteAsset->material(e.spriteIndex);
                p.hasQuad = h > 0 && p.advance > 0;
            }
            return p;
        }
        FontAsset* base = primary_;
        bool boldFace = false;
        if (e.bold && primary_->boldVariant()) {
            base = primary_->boldVariant().get();
            boldFace = true;
        }
        // The search goes from the bold face, if there is one, to the primary font, then to the
        // missing-glyph character, or to the primary font's plain space for whitespace. Falling
        // back from the bold face clears boldFace, so the glyph gets the synthetic bold spacing
        // below.
        FontAsset::Found found = base->FindForDrawing(e.unicode);
        if (!found.character && boldFace)
            found = primary_->FindForDrawing(e.unicode), boldFace = false;
        p.whitespace = IsWhitespace(e.unicode);
        if (!found.character && !p.whitespace)
            found = base->FindForDrawing(FontAsset::kMissingGlyph);
        if (!found.character && p.whitespace)
            found = primary_->FindForDrawing(' ');
        if (!found.character)
            return p;
        p.font = found.font;
        p.ch = found.character;
        // The scale uses the point size of the font that supplied the glyph. At size 36, a font
        // made at 72 scales by 0.5 and one made at 90 by 0.4, so both come out at the same text
        // size.
        const float ps = static_cast<float>(found.font->faceInfo().pointSize);
        p.scale = ps > 0 ? size / ps : 0;
        p.advance = p.ch->metrics.horizontalAdvance * p.scale;
        if (e.unicode == '\t')
            p.advance *= 4;
        if (e.bold && !boldFace)
            p.advance += size * kSyntheticBoldSpacing;
        p.hasQuad = !p.whitespace && p.ch->metrics.width > 0 && p.ch->metrics.height > 0;
        return p;
    }

    // Breaks `placed` into lines (wrapping at `width` when positive and finite).
    std::vector<Line> BreakLines(const std::vector<Placed>& placed, bool wrap, float width) const {
        std::vector<Line> lines;
        // A zero, negative or non-finite width turns wrapping off altogether; only hard breaks
        // then end a line.
        const bool canWrap = wrap && std::isfinite(width) && width > 0;
        int start = 0;
        const int n = static_cast<int>(placed.size());
        int i = 0;
        float pen = 0;
        int breakAfter = -1;
        // Ends the current line at `last` and starts the next right after it. The callers set i
        // back to `start`, so elements after the break point are measured again with the pen at 0.
        auto close = [&](int last) {
            Line line;
            line.first = start;
            line.last = last;
            lines.push_back(line);
            start = last + 1;
            pen = 0;
            breakAfter = -1;
        };
        while (i < n) {
            const Placed& p = placed[i];
            // The break element belongs to the line it ends. Two breaks in a row therefore give a
            // line holding only a break, while a break at the very end of the text adds no empty
            // line after it.
            if (p.lineBreak) {
                close(i);
                i = start;
                continue;
            }
            // With width 100 and advances 40, 40, 20 (a space) and 40, the fourth element would
            // reach 140, so the line closes after the space and the fourth opens the next. Without
            // a break point the line closes just before the element that overflows. `i > start`
            // gives each line at least one element; without it an element wider than the line
            // would loop forever.
            if (canWrap && !p.whitespace && i > start && pen + p.advance > width + 1e-3f) {
                close(breakAfter >= start ? breakAfter : i - 1);
                i = start;
                continue;
            }
            if (IsCjk(p.e.unicode) && i > start)
                breakAfter = std::max(breakAfter, i - 1);
            pen += p.advance;
            if (p.whitespace || IsCjk(p.e.unicode))
                breakAfter = i;
            ++i;
        }
        if (start < n)
            close(n - 1);
        for (Line& line : lines)
            Measure(placed, line);
        return lines;
    }

    // Must run again whenever a line's range or elements change, because alignment reads the
    // length and PlaceBaselines reads the metrics stored here.
    void Measure(const std::vector<Placed>& placed, Line& line) const {
        // Starts one before the line, so a line of nothing but whitespace and breaks gets length
        // 0. Spaces between visible elements still count.
        int lastInk = line.first - 1;
        for (int k = line.first; k <= line.last; ++k) {
            if (!placed[k].whitespace && !placed[k].lineBreak)
                lastInk = k;
        }
        line.length = 0;
        for (int k = line.first; k <= lastInk; ++k)
            line.length += placed[k].advance;
        line.ascender = line.descender = line.lineHeight = 0;
        // The first element sets ascender and descender outright, so the zeros above never take
        // part in the comparison.
        bool any = false;
        for (int k = line.first; k <= line.last; ++k) {
            const Placed& p = placed[k];
            if (!any || p.ascender > line.ascender)
                line.ascender = p.ascender;
            if (!any || p.descender < line.descender)
                line.descender = p.descender;
            line.lineHeight = std::max(line.lineHeight, p.lineHeight);
            any = true;
        }
    }

    // Baselines from `top` down; returns the total height.
    float PlaceBaselines(std::vector<Line>& lines, float top) const {
        if (lines.empty())
            return 0;
        // Line spacing is a factor on the step between baselines: non-finite values become 1 and
        // negative ones 0, so lines never climb upward through it.
        const float spacing = std::max(0.0f, Finite(s_.lineSpacing, 1));
        float baseline = top - lines[0].ascender;
        lines[0].baseline = baseline;
        for (size_t k = 1; k < lines.size(); ++k) {
            const Line& prev = lines[k - 1];
            // The gap is what the previous line's height has beyond its ascender and descender.
            // With ascender 30, descender -10 and line height 48 the gap is 8 and the step 30 + 10
            // + 8 = 48; from top 0 two such lines have baselines -30 and -78 and a total height of
            // 88.
            const float gap = std::max(0.0f, prev.lineHeight - (prev.ascender - prev.descender));
            baseline -= (lines[k].ascender - prev.descender + gap) * spacing;
            lines[k].baseline = baseline;
        }
        return top - (lines.back().baseline + lines.back().descender);
    }

    FontAsset* primary() const { return primary_; }

  private:
    const TextSettings& s_;
    FontAsset* primary_ = nullptr;
    float pointSize_ = 0;
};

// Works channel by channel, alpha included, so half-transparent markup under a half-transparent
// component ends at a quarter.
Color32 Tinted(Color32 c, const Color& tint) {
    // The component's colour multiplies what the markup chose (white by default).
    const Color f = c.ToColor();
    return Color32::From({f.r * tint.r, f.g * tint.g, f.b * tint.b, f.a * tint.a});
}

}  // namespace

void TextLayout::Generate(std::string_view text, const TextSettings& settings, TextInfo& out) {
    // Starts from an empty result because everything below appends or counts up, and callers such
    // as TextGeometry pass the same TextInfo again.
    out = TextInfo{};
    Builder builder(settings);
    MarkupOptions mo;
    mo.richText = settings.richText;
    mo.fontSize = Finite(settings.fontSize);
    // White is the neutral value for Tinted, so text without colour markup ends up in exactly the
    // component's colour.
    mo.color = Color32{255, 255, 255, 255};
    mo.fontStyle = settings.fontStyle;
    mo.spriteCount = settings.spriteAsset ? settings.spriteAsset->count() : 0;
    MarkupResult markup = ParseMarkup(text, mo);

    std::vector<Placed> placed;
    placed.reserve(markup.elements.size() + 1);
    for (const MarkupElement& e : markup.elements)
        placed.push_back(builder.Resolve(e));

    const Rect rect{Finite(settings.rect.x), Finite(settings.rect.y),
                    std::max(0.0f, Finite(settings.rect.width)),
                    std::max(0.0f, Finite(settings.rect.height))};

    // Preferred width: the longest line between hard breaks, unwrapped.
    {
        std::vector<Line> unwrapped = builder.BreakLines(placed, false, 0);
        for (const Line& l : unwrapped)
            out.preferredWidth = std::max(out.preferredWidth, l.length);
    }
    std::vector<Line> lines = builder.BreakLines(placed, settings.wrap, rect.width);
    // Taken before any overflow cut, so it covers all the text. Unlike the preferred width, it
    // depends on the rectangle's width when wrapping is on.
    out.preferredHeight = builder.PlaceBaselines(lines, 0);

    // Overflow: the modes that cut keep whole lines that fit (at least the first).
    const TextOverflowMode mode = settings.overflowMode;
    const bool cuts = mode == TextOverflowMode::Ellipsis || mode == TextOverflowMode::Truncate ||
                      mode == TextOverflowMode::Page || mode == TextOverflowMode::Linked;
    size_t keptLines = lines.size();
    if (cuts) {
        keptLines = 0;
        // Baselines were laid from top 0, so the negated sum is how far the line's bottom lies
        // below the top. With line bottoms at 40 and 88 and a rectangle 60 high, one line is kept.
        for (const Line& l : lines) {
            if (keptLines > 0 && -(l.baseline + l.descender) > rect.height + 1e-3f)
                break;
            ++keptLines;
        }
    }
    int keptElements = keptLines > 0 ? lines[keptLines - 1].last + 1 : 0;
    bool cut = keptLines < lines.size();
    if (mode == TextOverflowMode::Ellipsis && !lines.empty()) {
        // The index is valid because the loop above keeps the first line whether it fits or not.
        Line& last = lines[keptLines - 1];
        const bool tooWide = last.length > rect.width + 1e-3f;
        if (cut || tooWide) {
            // The ellipsis copies the last kept element, and so takes on its size, colour and
            // style.
            MarkupElement dots = placed[std::max(last.first, std::min(last.last, keptElements - 1))].e;
            dots.unicode = kEllipsis;
            dots.isSprite = false;
            dots.spriteIndex = -1;
            Placed ellipsis = builder.Resolve(dots);
            // Drop characters from the end until the line and "…" fit.
            int end = keptElements;  // exclusive
            float length = 0;
            for (int k = last.first; k < end; ++k)
                length += placed[k].advance;
            // Trailing spaces and breaks go first, even when there is room. With width 100, four
            // advances of 30 and an ellipsis of 20, the totals 140 and 110 are too wide and 80
            // fits, so two characters stay. If nothing fits, the ellipsis stands alone on the
            // line.
            while (end > last.first && (placed[end - 1].lineBreak || placed[end - 1].whitespace ||
                                        length + ellipsis.advance > rect.width + 1e-3f)) {
                --end;
                length -= placed[end].advance;
            }
            // Read before the resize below, while the first dropped element still exists. The
            // ellipsis points at that element's place in the source, or at the end of the text if
            // none was dropped.
            ellipsis.e.sourceIndex = end < static_cast<int>(placed.size())
                                         ? placed[end].e.sourceIndex
                                         : static_cast<uint32_t>(text.size());
            ellipsis.e.linkIndex = -1;
            placed.resize(end);
            placed.push_back(ellipsis);
            keptElements = end + 1;
            last.last = end;
            builder.Measure(placed, last);
            cut = true;
        }
    }
    lines.resize(keptLines);
    if (static_cast<int>(placed.size()) > keptElements)
        placed.resize(keptElements);
    // Placed anew because dropped lines reduce the height that vertical alignment needs, and the
    // ellipsis may have changed the last line's metrics.
    const float height = builder.PlaceBaselines(lines, 0);

    // Vertical alignment inside the rectangle.
    const int anchor = static_cast<int>(settings.alignment);
    // The alignment value is read as a 3x3 grid: 5 gives row 1 and column 2, which is the middle
    // row, right-aligned. Text taller than the rectangle in the middle row sticks out equally
    // above and below.
    const int row = std::clamp(anchor / 3, 0, 2), column = std::clamp(anchor % 3, 0, 2);
    float top = rect.yMax();
    if (row == 1)
        top = rect.yMax() - (rect.height - height) / 2;
    else if (row == 2)
        top = rect.yMin() + height;
    for (Line& l : lines)
        l.baseline += top;

    // Characters.
    const int maxVisible = settings.maxVisibleCharacters;
    out.characterInfo.resize(placed.size());
    // Maps each material to its entry in meshInfo, in order of first use. The raw pointer works as
    // a key because the MeshInfo made with it holds a reference to the material.
    std::map<const Material*, int> meshOf;
    struct Quad {
        int character;
        int mesh;
        Vector2 uvMin, uvMax;
    };
    std::vector<Quad> quads;
    for (size_t li = 0; li < lines.size(); ++li) {
        // Each line is aligned by its own length, which leaves out trailing whitespace, so a space
        // at the end does not push centred or right-aligned text to the left.
        const Line& line = lines[li];
        float pen = rect.xMin();
        if (column == 1)
            pen = rect.center().x - line.length / 2;
        else if (column == 2)
            pen = rect.xMax() - line.length;
        for (int k = line.first; k <= line.last && k < static_cast<int>(placed.size()); ++k) {
            const Placed& p = placed[k];
            CharacterInfo& c = out.characterInfo[k];
            c.character = p.e.unicode;
            c.index = static_cast<int>(p.e.sourceIndex);
            c.elementType = p.e.isSprite ? TextElementType::Sprite : TextElementType::Character;
            c.lineNumber = static_cast<int>(li);
            c.origin = {pen, line.baseline, 0};
            c.xAdvance = pen + p.advance;
            c.baseLine = line.baseline;
            c.ascender = line.baseline + p.ascender;
            c.descender = line.baseline + p.descender;
            c.pointSize = p.e.size;
            c.color = Tinted(p.e.color, settings.color);
            c.style = static_cast<FontStyle>((p.e.bold ? 1 : 0) | (p.e.italic ? 2 : 0));
            c.linkIndex = p.e.linkIndex;
            // Corners: the glyph's quad with its atlas padding, else the advance box.
            float x0 = pen, x1 = pen + p.advance, y0 = c.descender, y1 = c.ascender;
            Vector2 uvMin, uvMax;
            std::shared_ptr<Material> material;
            bool quad = p.hasQuad;
            if (quad && p.sprite) {
                const Rect r = p.sprite->rect();
                const auto& tex = p.sprite->texture();
                uvMin = {r.x / tex->width(), r.y / tex->height()};
                uvMax = {r.xMax() / tex->width(), r.yMax() / tex->height()};
                material = p.spriteMaterial;
            } else if (quad) {
                // The UVs taken here hold only for the atlas as it is now; TextGeometry::Rebuild
                // compares the atlas generation before and after, and generates again if it
                // changed. A null placement leaves the character with its advance box and no quad.
                const GlyphPlacement* g = p.font->Rasterize(p.ch->unicode);
                if (!g) {
                    quad = false;
                } else {
                    // From the bitmap's own pixel-aligned edges, which the atlas holds.
                    const float pad = FontAsset::kAtlasPadding * p.scale;
                    // The quad moves out by the padding at the left and top, then takes the
                    // placement's full width and height, the same extent the UVs below cover. Quad
                    // and atlas area therefore match and the glyph is not stretched.
                    x0 = pen + static_cast<float>(g->left) * p.scale - pad;
                    y1 = line.baseline + static_cast<float>(g->top) * p.scale + pad;
                    x1 = x0 + g->width * p.scale;
                    y0 = y1 - g->height * p.scale;
                    const float size = FontAsset::kAtlasSize;
                    uvMin = {g->x / size, g->y / size};
                    uvMax = {(g->x + g->width) / size, (g->y + g->height) / size};
                    material = p.font->material(g->page);
                }
            }
            float shearBottom = 0, shearTop = 0;
            // The shear pivots on the baseline: a top edge 30 above it moves 6 to the right, a
            // bottom edge 10 below it moves 2 to the left. Sprites stay upright.
            if (p.e.italic && !p.e.isSprite) {
                shearBottom = (y0 - line.baseline) * kItalicShear;
                shearTop = (y1 - line.baseline) * kItalicShear;
            }
            c.bottomLeft = {x0 + shearBottom, y0, 0};
            c.topLeft = {x0 + shearTop, y1, 0};
            c.topRight = {x1 + shearTop, y1, 0};
            c.bottomRight = {x1 + shearBottom, y0, 0};
            // The limit counts elements, including spaces and line breaks, and affects drawing
            // only. Positions are the same at any limit, so text revealed step by step does not
            // shift.
            c.isVisible = quad && material && k < maxVisible;
            if (c.isVisible) {
                // The map's size is read before the insertion, so a new material gets the index
                // its MeshInfo is about to take in meshInfo.
                auto [it, added] = meshOf.emplace(material.get(), static_cast<int>(meshOf.size()));
                if (added) {
                    MeshInfo mi;
                    mi.material = material;
                    mi.texture = material->mainTexture();
                    out.meshInfo.push_back(std::move(mi));
                }
                quads.push_back({k, it->second, uvMin, uvMax});
            }
            pen += p.advance;
        }
    }

    // Meshes: exactly four slots per quad.
    if (out.meshInfo.empty()) {
        // With nothing to draw there is still one entry with four zeroed vertices and no
        // triangles, so code that reads meshInfo[0] finds an element there.
        MeshInfo mi;
        mi.material = builder.primary()->material(0);
        if (mi.material)
            mi.texture = mi.material->mainTexture();
        mi.vertices.assign(4, Vector3{});
        mi.uvs0.assign(4, Vector2{});
        mi.colors32.assign(4, Color32{});
        out.meshInfo.push_back(std::move(mi));
    }
    for (const Quad& q : quads) {
        MeshInfo& mi = out.meshInfo[q.mesh];
        CharacterInfo& c = out.characterInfo[q.character];
        c.materialReferenceIndex = q.mesh;
        c.vertexIndex = static_cast<int>(mi.vertices.size());
        // Indices are local to this mesh and grow by four per quad: the third quad has v = 8 and
        // triangles 8, 9, 10 and 10, 11, 8. Vertices, UVs and colours must be appended in the same
        // corner order, since one index addresses all three.
        const int v = c.vertexIndex;
        mi.vertices.insert(mi.vertices.end(), {c.bottomLeft, c.topLeft, c.topRight, c.bottomRight});
        mi.uvs0.insert(mi.uvs0.end(), {q.uvMin, {q.uvMin.x, q.uvMax.y}, q.uvMax, {q.uvMax.x, q.uvMin.y}});
        mi.colors32.insert(mi.colors32.end(), 4, c.color);
        mi.triangles.insert(mi.triangles.end(), {v, v + 1, v + 2, v + 2, v + 3, v});
        ++mi.quadCount;
    }

    // Lines.
    out.lineInfo.resize(lines.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        LineInfo& l = out.lineInfo[li];
        l.firstCharacterIndex = line.first;
        l.lastCharacterIndex = std::min(line.last, static_cast<int>(placed.size()) - 1);
        l.characterCount = l.lastCharacterIndex - l.firstCharacterIndex + 1;
        l.ascender = line.baseline + line.ascender;
        l.descender = line.baseline + line.descender;
        l.baseline = line.baseline;
        l.lineHeight = line.lineHeight;
        l.length = line.length;
        // The first corner sets both ends of the extents; starting from zero would stretch the box
        // to the origin. Spaces and undrawn characters count too, through their advance boxes.
        bool any = false;
        for (int k = l.firstCharacterIndex; k <= l.lastCharacterIndex; ++k) {
            const CharacterInfo& c = out.characterInfo[k];
            l.visibleCharacterCount += c.isVisible ? 1 : 0;
            for (const Vector3& p : {c.bottomLeft, c.topLeft, c.topRight, c.bottomRight}) {
                if (!any) {
                    l.lineExtents.min = l.lineExtents.max = {p.x, p.y};
                    any = true;
                }
                l.lineExtents.min = {std::min(l.lineExtents.min.x, p.x), std::min(l.lineExtents.min.y, p.y)};
                l.lineExtents.max = {std::max(l.lineExtents.max.x, p.x), std::max(l.lineExtents.max.y, p.y)};
            }
        }
    }

    // Links, cut to the characters kept.
    const int kept = static_cast<int>(placed.size());
    for (const MarkupLink& link : markup.links) {
        const int first = link.firstCharacterIndex;
        // A link that runs past the cut is shortened: with 8 characters kept, one starting at 6
        // with length 5 keeps 2. A link that starts beyond the cut, or is empty, gets no record.
        const int length = std::min(link.length, kept - first);
        if (first >= kept || length <= 0)
            continue;
        LinkInfo li;
        li.linkId = link.id;
        li.linkTextfirstCharacterIndex = first;
        li.linkTextLength = length;
        for (int k = first; k < first + length; ++k)
            AppendUtf8(li.linkText, out.characterInfo[k].character);
        out.linkInfo.push_back(std::move(li));
    }
    // Characters name the link records they belong to.
    for (CharacterInfo& c : out.characterInfo)
        c.linkIndex = -1;
    // Numbers the characters by position in out.linkInfo, not by the markup's own numbering,
    // because skipped links shift the later ones: if the first link is empty, the second becomes
    // record 0.
    for (size_t li = 0; li < out.linkInfo.size(); ++li) {
        const LinkInfo& link = out.linkInfo[li];
        for (int k = link.linkTextfirstCharacterIndex;
             k < link.linkTextfirstCharacterIndex + link.linkTextLength; ++k)
            out.characterInfo[k].linkIndex = static_cast<int>(li);
    }

    out.characterCount = static_cast<int>(out.characterInfo.size());
    out.lineCount = static_cast<int>(out.lineInfo.size());
    out.linkCount = static_cast<int>(out.linkInfo.size());
    for (const CharacterInfo& c : out.characterInfo)
        out.spriteCount += c.elementType == TextElementType::Sprite ? 1 : 0;
    // Masking drops no lines; it only hands the clip flag and the rectangle on to whoever draws
    // the text.
    out.clip = mode == TextOverflowMode::Masking;
    out.clipRect = rect;
    (void)cut;
}

// Does a complete Generate on a copy of the settings, glyph rasterizing included. The width
// ignores wrapping, while the height follows settings.wrap at rect.width, so set that width first
// when a wrapped height is wanted.
Vector2 TextLayout::PreferredSize(std::string_view text, const TextSettings& settings) {
    TextSettings s = settings;
    s.overflowMode = TextOverflowMode::Overflow;
    TextInfo info;
    Generate(text, s, info);
    return {info.preferredWidth, info.preferredHeight};
}

// The point must be in the same space as settings.rect. Edges count as hits, the first matching
// link wins, and the result is an index into info.linkInfo, or -1.
int TextLayout::FindIntersectingLink(const TextInfo& info, Vector2 point) {
    for (size_t li = 0; li < info.linkInfo.size(); ++li) {
        const LinkInfo& link = info.linkInfo[li];
        for (int k = link.linkTextfirstCharacterIndex;
             k < link.linkTextfirstCharacterIndex + link.linkTextLength; ++k) {
            const CharacterInfo& c = info.characterInfo[k];
            // An italic character's top and bottom edges are shifted differently, so the outermost
            // x of the two is taken on each side.
            const float x0 = std::min(c.bottomLeft.x, c.topLeft.x),
                        x1 = std::max(c.bottomRight.x, c.topRight.x);
            // The box of a character spans its line's ascender and descender.
            const float y0 = c.descender, y1 = c.ascender;
            if (point.x >= x0 && point.x <= x1 && point.y >= y0 && point.y <= y1)
                return static_cast<int>(li);
        }
    }
    return -1;
}

// Joins all entries of meshInfo into shared vertex arrays, with one submesh per entry in the same
// order, so submesh i is drawn with meshInfo[i].material. Each entry needs as many UVs and colours
// as vertices, or the entries after it fall out of step.
void TextLayout::FillMesh(const TextInfo& info, Mesh& mesh) {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<Color32> colors;
    std::vector<std::vector<int>> submeshes;
    for (const MeshInfo& mi : info.meshInfo) {
        // Triangle indices count from their own entry's first vertex, so they are moved by the
        // vertices already added: after an entry of 8 vertices, 0, 1, 2 becomes 8, 9, 10.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), mi.vertices.begin(), mi.vertices.end());
        uvs.insert(uvs.end(), mi.uvs0.begin(), mi.uvs0.end());
        colors.insert(colors.end(), mi.colors32.begin(), mi.colors32.end());
        std::vector<int> tris;
        tris.reserve(mi.triangles.size());
        for (int t : mi.triangles)
            tris.push_back(t + base);
        submeshes.push_back(std::move(tris));
    }
    // The order matters: vertices go in before the triangles that index them, the submesh count
    // before each submesh is filled, and the bounds come last, from the final positions.
    mesh.Clear();
    mesh.SetVertices(std::move(vertices));
    mesh.SetUVs(0, std::move(uvs));
    mesh.SetColors32(colors);
    mesh.SetSubMeshCount(static_cast<int>(submeshes.size()));
    for (size_t i = 0; i < submeshes.size(); ++i)
        mesh.SetTriangles(submeshes[i], static_cast<int>(i));
    mesh.RecalculateBounds();
}

}  // namespace Engine
