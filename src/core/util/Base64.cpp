/*
 * Converts between bytes and Base64 text by moving bits through a 32-bit integer: Encode splits
 * three bytes into four 6-bit indexes into kAlphabet, and Decode maps characters back with Value
 * and collects four of them into three bytes. Both treat the incomplete last group separately, and
 * Decode reports bad input through Fail.
 */
#include "core/util/Base64.h"

namespace TesselFrameWork::Base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<std::vector<uint8_t>> Fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return std::nullopt;
}

}  // namespace

std::string Encode(std::span<const uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The first byte takes the highest bits: "Man" is 0x4D616E, which splits into 19, 22, 5
        // and 46, giving "TWFu".
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left. The absent ones count as zero bits and "=" fills the group: "M"
    // gives "TQ==".
    if (const size_t rest = bytes.size() - i) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2)
            v |= uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Decode(std::string_view text, std::string* error) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (!IsSpace(c))
            clean += c;
    }
    // Checked after white space is removed, so line breaks do not affect the length. Empty text
    // passes and gives no bytes.
    if (clean.size() % 4 != 0)
        return Fail(error, "The input is not a valid Base64 text: its length is not a multiple of 4.");
    size_t padding = 0;
    // Stops at two; a third "=" stays in the loop below, where Value rejects it.
    while (padding < clean.size() && padding < 2 && clean[clean.size() - 1 - padding] == '=')
        ++padding;
    std::vector<uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    uint32_t group = 0;
    int filled = 0;
    for (size_t i = 0; i < clean.size() - padding; ++i) {
        const int v = Value(clean[i]);
        if (v < 0)
            return Fail(error,
                        "The input is not a valid Base64 text: it holds a character outside the alphabet.");
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++filled == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            filled = 0;
        }
    }
    // Three characters hold 18 bits, of which the lowest 2 are dropped; two hold 12, of which 4
    // are dropped. One left over cannot occur, since the length is a multiple of 4 and at most two
    // characters are padding.
    if (filled == 3) {
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    } else if (filled == 2) {
        out.push_back(static_cast<uint8_t>(group >> 4));
    }
    return out;
}

}  // namespace TesselFrameWork::Base64
