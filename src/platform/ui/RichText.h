// The markup of texts: a text (UTF-8, from anywhere) becomes the list of
// characters to lay out, each with its style, plus the links.
//
// Known tags: <color=#rgb|#rgba|#rrggbb|#rrggbbaa|name> </color>, <b> </b>,
// <i> </i>, <size=N|N%|+N|-N> </size>, <link=id> </link> (the id may be
// quoted) and <sprite=N>. Every character counts once (a code point; spaces and
// line breaks too); markup does not. Anything else that starts with "<" is
// text: unknown or unterminated tags, tags longer than kMaxTagLength, and
// tags opened beyond kMaxDepth levels. Sizes are clamped to 0..kMaxSize, a
// sprite index the sprite asset lacks draws nothing and counts nothing, and
// ill-formed UTF-8 shows U+FFFD. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/text/Utf8.h"

namespace Engine {

// The numbers bind the scripts (plain text's font style; bits for rich text).
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct MarkupElement {
    char32_t unicode = 0;
    bool isSprite = false;
    int spriteIndex = -1;
    Color32 color;
    bool bold = false;
    bool italic = false;
    float size = 0;            // in the text's units
    int linkIndex = -1;        // into MarkupResult::links
    uint32_t sourceIndex = 0;  // byte offset in the (repaired) source text
};

struct MarkupLink {
    std::string id;
    int firstCharacterIndex = 0;
    int length = 0;
};

struct MarkupResult {
    std::vector<MarkupElement> elements;
    std::vector<MarkupLink> links;
};

struct MarkupOptions {
    bool richText = true;
    float fontSize = 36;
    Color32 color{255, 255, 255, 255};
    FontStyle fontStyle = FontStyle::Normal;
    int spriteCount = 0;  // sprites the text's sprite asset holds
};

inline constexpr size_t kMaxTagLength = 128;
inline constexpr int kMaxDepth = 32;
inline constexpr float kMaxSize = 1000;
// The character a sprite stands for in the character records.
inline constexpr char32_t kSpriteCharacter = 0xFFFC;

MarkupResult ParseMarkup(std::string_view text, const MarkupOptions& options);

// Code points of UTF-8 text (ill-formed parts as U+FFFD); back with
// AppendUtf8 (platform/text/Utf8.h).
std::u32string DecodeUtf8(std::string_view text);

}  // namespace Engine
