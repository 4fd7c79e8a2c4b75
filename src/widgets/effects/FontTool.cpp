/*
 * Adds up glyph widths over a string: GetStringWidth decodes the UTF-8, splits it into UTF-16
 * units and sums what GetCharWidth finds in the font for each.
 */
#include "widgets/effects/FontTool.h"

#include "platform/ui/FontAsset.h"
#include "platform/ui/RichText.h"
#include "widgets/effects/MeshEffectMath.h"

float FontTool::GetCharWidth(char16_t c, float font_size, Engine::FontAsset* font) {
    if (!font)
        return 0;
    const Engine::TextCharacter* entry = font->FindCharacter(c);
    if (!entry)
        entry = font->FindCharacter(Engine::FontAsset::kMissingGlyph);
    if (!entry || entry->elementType != Engine::TextElementType::Character)
        return 0;
    const Engine::GlyphMetrics& m = entry->metrics;
    // A glyph 30 wide with a bearing of 2, at size 20 in a face of point size 40, gives (30 + 4) ×
    // 20 ÷ 40 = 17.
    return TesselFrameWork::SafeFactor((m.width + 2 * m.horizontalBearingX) * font_size,
                                       static_cast<float>(font->faceInfo().pointSize));
}

float FontTool::GetStringWidth(std::string_view content, float font_size, Engine::FontAsset* font) {
    float width = 0;
    for (char32_t c : Engine::DecodeUtf8(content)) {
        if (c >= 0x10000) {
            // The 20 bits of v are split into two tens: U+1F600 gives v = 0xF600 and the halves
            // 0xD83D and 0xDE00.
            const char32_t v = c - 0x10000;
            width += GetCharWidth(static_cast<char16_t>(0xD800 + (v >> 10)), font_size, font);
            width += GetCharWidth(static_cast<char16_t>(0xDC00 + (v & 0x3FF)), font_size, font);
        } else {
            width += GetCharWidth(static_cast<char16_t>(c), font_size, font);
        }
    }
    return width;
}
