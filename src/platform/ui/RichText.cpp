/*
 * Turns a marked-up string into a flat list of elements, each with its resolved colour, style,
 * size, link and source offset. ParseMarkup makes the bytes valid UTF-8, decodes them together
 * with their byte offsets, then walks the characters once: a recognised tag changes the current
 * state, and other characters, carriage returns aside, become elements stamped with that state. A
 * tag that does not parse, or would nest too deep, stays in the output as literal text. Links
 * record ranges of elements while open, and a last pass drops the empty ones and renumbers
 * references to the rest.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <optional>

#include "platform/text/HexDigit.h"
#include "platform/text/Utf8.h"

namespace Engine {

namespace {

struct Decoded {
    char32_t c;
    // Byte position of the character's first byte in the decoded string, which lets tags be cut
    // out of the text as views.
    uint32_t offset;
};

// Expects input that went through ValidUtf8: the lead byte alone decides the length, and
// continuation bytes are not checked. The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
std::vector<Decoded> Decode(const std::string& s) {
    std::vector<Decoded> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // A sequence cut off by the end of the string is taken as one byte, which keeps the reads
        // below in bounds.
        if (i + n > s.size())
            n = 1;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back({c, static_cast<uint32_t>(i)});
        i += n;
    }
    return out;
}

// Accepts an optionally quoted value, either "#" with 3, 4, 6 or 8 hex digits or one of the
// lower-case names below. No result makes the caller show the tag as text.
std::optional<Color32> ParseColor(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        int d[8];
        // Checked before the loop, so that at most eight digits are written to the array.
        if (v.size() != 3 && v.size() != 4 && v.size() != 6 && v.size() != 8)
            return std::nullopt;
        for (size_t i = 0; i < v.size(); ++i) {
            d[i] = HexDigitValue(v[i]);
            if (d[i] < 0)
                return std::nullopt;
        }
        auto channel = [&](int i) -> uint8_t {
            // A single digit is doubled, since 17 × 15 = 255: "8" becomes 0x88 = 136, while the
            // pair "80" becomes 128.
            return v.size() <= 4 ? static_cast<uint8_t>(d[i] * 17)
                                 : static_cast<uint8_t>(d[2 * i] * 16 + d[2 * i + 1]);
        };
        const bool alpha = v.size() == 4 || v.size() == 8;
        return Color32{channel(0), channel(1), channel(2), alpha ? channel(3) : uint8_t{255}};
    }
    static const std::pair<std::string_view, Color32> names[] = {
        {"black", {0, 0, 0, 255}},       {"blue", {0, 0, 255, 255}},      {"green", {0, 255, 0, 255}},
        {"orange", {255, 128, 0, 255}},  {"purple", {160, 32, 240, 255}}, {"red", {255, 0, 0, 255}},
        {"white", {255, 255, 255, 255}}, {"yellow", {255, 255, 0, 255}},
    };
    for (const auto& [name, color] : names) {
        if (v == name)
            return color;
    }
    return std::nullopt;
}

// A plain decimal number (digits with at most one point), no exponent, no NaN.
std::optional<float> ParseNumber(std::string_view v) {
    if (v.empty() || v.size() > 12)
        return std::nullopt;
    // Scale is zero until the point is seen and then holds the weight of the last decimal place.
    // "1.25" runs 1, then 1 + 2 × 0.1, then 1.2 + 5 × 0.01.
    double value = 0, scale = 0;
    bool digits = false;
    for (char c : v) {
        if (c == '.') {
            if (scale != 0)
                return std::nullopt;
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale != 0) {
                scale /= 10;
                value += (c - '0') * scale;
            } else {
                value = value * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    // Rejects a lone point, which passes the loop without a digit.
    if (!digits)
        return std::nullopt;
    return static_cast<float>(value);
}

std::optional<int> ParseIndex(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (v.empty() || v.size() > 9)
        return std::nullopt;
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    for (const Decoded& d : Decode(ValidUtf8(text)))
        out += d.c;
    return out;
}

MarkupResult ParseMarkup(std::string_view raw, const MarkupOptions& options) {
    const std::string text = ValidUtf8(raw);
    const std::vector<Decoded> chars = Decode(text);
    MarkupResult result;
    result.elements.reserve(chars.size());

    // The finite test comes first because clamp would hand a NaN through unchanged.
    const float baseSize =
        std::clamp(std::isfinite(options.fontSize) ? options.fontSize : 0.0f, 0.0f, kMaxSize);
    // The last entry is the one in force, and an empty stack means the option's value. Colour,
    // size, bold and italic are tracked apart, so tags of different kinds may overlap without
    // nesting properly.
    std::vector<Color32> colors;
    std::vector<float> sizes;
    int boldDepth = 0, italicDepth = 0;
    // Index into result.links of the link being filled, or -1 when none is open.
    int openLink = -1;
    const bool baseBold = (static_cast<int>(options.fontStyle) & 1) != 0;
    const bool baseItalic = (static_cast<int>(options.fontStyle) & 2) != 0;

    // Stamps one element with the state in force now. A sprite index of 0 or more makes it a
    // sprite and the character passed in is ignored.
    auto emit = [&](char32_t c, uint32_t offset, int sprite) {
        MarkupElement e;
        e.unicode = sprite >= 0 ? kSpriteCharacter : c;
        e.isSprite = sprite >= 0;
        e.spriteIndex = sprite;
        e.color = colors.empty() ? options.color : colors.back();
        if (e.isSprite)
            e.color = Color32{255, 255, 255, e.color.a};
        e.bold = baseBold || boldDepth > 0;
        e.italic = baseItalic || italicDepth > 0;
        e.size = sizes.empty() ? baseSize : sizes.back();
        e.linkIndex = openLink;
        e.sourceIndex = offset;
        result.elements.push_back(e);
    };
    // Fixes the length as the number of elements emitted since the link opened; does nothing when
    // no link is open.
    auto closeLink = [&] {
        if (openLink >= 0) {
            MarkupLink& link = result.links[openLink];
            link.length = static_cast<int>(result.elements.size()) - link.firstCharacterIndex;
            openLink = -1;
        }
    };

    // Applies the tag (the text between "<" and ">"); false when it is not markup.
    auto applyTag = [&](std::string_view tag) -> bool {
        std::string_view name = tag, value;
        const size_t eq = tag.find('=');
        if (eq != std::string_view::npos) {
            name = tag.substr(0, eq);
            value = tag.substr(eq + 1);
        }
        if (name == "b" && value.empty() && eq == std::string_view::npos) {
            if (boldDepth >= kMaxDepth)
                return false;
            ++boldDepth;
            return true;
        }
        if (name == "/b" && eq == std::string_view::npos) {
            // A closing tag without its opening one is still swallowed as markup, and the depth
            // stays at zero.
            boldDepth = std::max(0, boldDepth - 1);
            return true;
        }
        if (name == "i" && eq == std::string_view::npos) {
            if (italicDepth >= kMaxDepth)
                return false;
            ++italicDepth;
            return true;
        }
        if (name == "/i" && eq == std::string_view::npos) {
            italicDepth = std::max(0, italicDepth - 1);
            return true;
        }
        if (name == "color" && eq != std::string_view::npos) {
            const auto c = ParseColor(value);
            // At the depth limit the tag turns into visible text, which bounds the stack for
            // hostile or broken input.
            if (!c || colors.size() >= static_cast<size_t>(kMaxDepth))
                return false;
            colors.push_back(*c);
            return true;
        }
        if (name == "/color" && eq == std::string_view::npos) {
            if (!colors.empty())
                colors.pop_back();
            return true;
        }
        if (name == "size" && eq != std::string_view::npos) {
            if (sizes.size() >= static_cast<size_t>(kMaxDepth) || value.empty())
                return false;
            const float current = sizes.empty() ? baseSize : sizes.back();
            float size;
            if (value.back() == '%') {
                const auto n = ParseNumber(value.substr(0, value.size() - 1));
                if (!n)
                    return false;
                // Percentages and signed steps start from the base size, not from an enclosing
                // size tag. With a base of 20, "150%" gives 30, "+5" gives 25 and "-5" gives 15,
                // while a bare "12" is absolute.
                size = baseSize * *n / 100;
            } else if (value[0] == '+' || value[0] == '-') {
                const auto n = ParseNumber(value.substr(1));
                if (!n)
                    return false;
                size = baseSize + (value[0] == '+' ? *n : -*n);
            } else {
                const auto n = ParseNumber(value);
                if (!n)
                    return false;
                size = *n;
            }
            (void)current;
            // A step below zero, such as "-30" on a base of 20, ends at size 0.
            sizes.push_back(std::clamp(size, 0.0f, kMaxSize));
            return true;
        }
        if (name == "/size" && eq == std::string_view::npos) {
            if (!sizes.empty())
                sizes.pop_back();
            return true;
        }
        if (name == "link" && eq != std::string_view::npos) {
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // Links do not nest: opening a second one ends the first at this element.
            closeLink();
            openLink = static_cast<int>(result.links.size());
            // The length stays 0 until closeLink sets it.
            result.links.push_back({std::string(value), static_cast<int>(result.elements.size()), 0});
            return true;
        }
        if (name == "/link" && eq == std::string_view::npos) {
            closeLink();
            return true;
        }
        if (name == "sprite" && eq != std::string_view::npos) {
            const auto n = ParseIndex(value);
            if (!n)
                return false;
            return true;  // the caller emits it (or nothing when out of range)
        }
        return false;
    };

    for (size_t i = 0; i < chars.size(); ++i) {
        const Decoded d = chars[i];
        if (d.c == '\r') {
            continue;  // "\r\n" and a lone "\r" lay out as their line break (or nothing)
        }
        if (options.richText && d.c == '<') {
            // Find the closing ">" within the tag length limit.
            size_t j = i + 1;
            // Stopping at another "<" lets "<<b>" show the first bracket and still read the tag
            // after it. The length limit also bounds the search when brackets are never closed.
            while (j < chars.size() && chars[j].c != '>' && chars[j].c != '<' && j - i <= kMaxTagLength)
                ++j;
            if (j < chars.size() && chars[j].c == '>') {
                // The bracket is one byte long, so the tag starts one byte after it. The view
                // points into text, which outlives it.
                const size_t begin = d.offset + 1;
                const std::string_view tag(text.data() + begin, chars[j].offset - begin);
                if (applyTag(tag)) {
                    if (tag.substr(0, 7) == "sprite=") {
                        // Dereferenced without a test because applyTag has just accepted the same
                        // value through ParseIndex.
                        const int n = *ParseIndex(tag.substr(7));
                        if (n < options.spriteCount)
                            emit(0, d.offset, n);
                    }
                    // Moves to the closing bracket, and the loop's own increment then steps past
                    // it.
                    i = j;
                    continue;
                }
            }
        }
        // A "<" that opened no valid tag comes here too; only the bracket is emitted, and the
        // characters after it are read in the normal way.
        emit(d.c, d.offset, -1);
    }
    // A link left open runs to the end of the text. It must be closed before the pass below, which
    // would drop it for its zero length.
    closeLink();
    // Links that hold no character are dropped.
    std::vector<MarkupLink> links;
    // Maps old link numbers to new ones: lengths 0 and 3 give -1 and 0. No element refers to a
    // dropped link, since an element would have made its length positive.
    std::vector<int> remap(result.links.size(), -1);
    for (size_t k = 0; k < result.links.size(); ++k) {
        if (result.links[k].length > 0) {
            remap[k] = static_cast<int>(links.size());
            links.push_back(std::move(result.links[k]));
        }
    }
    for (MarkupElement& e : result.elements) {
        if (e.linkIndex >= 0)
            e.linkIndex = remap[e.linkIndex];
    }
    result.links = std::move(links);
    return result;
}

}  // namespace Engine
