/*
 * Encodes code points and repairs byte text. ValidUtf8 makes one pass, copying well-formed
 * sequences and putting U+FFFD for the rest; IsValidUtf8 rests on that pass.
 */
#include "platform/text/Utf8.h"

#include <cstdint>

namespace Engine {

// The caller passes a real code point; the range is not checked. U+20AC takes three bytes: E2 82
// AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string ValidUtf8(std::string_view bytes) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        size_t need = 0;
        // Bounds of the second byte. They narrow after four lead bytes: E0 and F0 to refuse
        // overlong forms, ED to refuse surrogates, F4 to refuse values above U+10FFFF.
        uint8_t lo = 0x80;
        uint8_t hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) {
                lo = 0xA0;
            } else if (c == 0xED) {
                hi = 0x9F;
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) {
                lo = 0x90;
            } else if (c == 0xF4) {
                hi = 0x8F;
            }
        } else {
            // A stray continuation byte, or a lead that can never start a sequence (C0, C1, F5 and
            // up).
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        size_t got = 0;
        while (got < need && j < bytes.size()) {
            const auto b = static_cast<uint8_t>(bytes[j]);
            const uint8_t min = got == 0 ? lo : 0x80;
            const uint8_t max = got == 0 ? hi : 0xBF;
            if (b < min || b > max) {
                break;
            }
            ++j;
            ++got;
        }
        if (got == need) {
            out.append(bytes.data() + i, j - i);
        } else {
            out += kReplacement;
        }
        // The byte that broke the sequence is not consumed and is read again as a start: E2 82 41
        // gives one U+FFFD, then "A".
        i = j;
    }
    return out;
}

// A U+FFFD already in the input is well formed and passes unchanged, so a difference means
// something was replaced.
bool IsValidUtf8(std::string_view bytes) {
    return ValidUtf8(bytes) == bytes;
}

}  // namespace Engine
