// Text widths estimated from a font's glyph metrics, without laying the text
// out: per UTF-16 code unit (a surrogate pair gives its two halves, each
// looked up on its own) the glyph's width plus twice its left bearing, scaled
// by size ÷ the face's point size. A character the font lacks counts as the
// white square U+25A1, or 0 when the font lacks that too; sprites count 0.
// Kerning, spacing and markup are not considered. Main thread only.
#pragma once

#include <memory>
#include <string_view>

namespace Engine {
class FontAsset;
}

class FontTool {
  public:
    // `content` is UTF-8 (ill-formed parts count as U+FFFD). Without a font: 0.
    static float GetStringWidth(std::string_view content, float font_size, Engine::FontAsset* font);
    static float GetCharWidth(char16_t c, float font_size, Engine::FontAsset* font);
};
