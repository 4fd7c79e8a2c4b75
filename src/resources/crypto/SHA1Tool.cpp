/*
 * Turns text into a SHA-1 digest written as hex, in four steps that each can end the call with an
 * empty string. Encrypt picks the input bytes by encoding name, hashes them once with OpenSSL,
 * then has FormatByte write the 20 digest bytes one after another. ToAscii serves just the ASCII
 * path, while the UTF-8 path hashes the bytes as given, without checking them. No state is kept
 * between calls.
 */
#include "resources/crypto/SHA1Tool.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "platform/text/AsciiCase.h"

namespace TesselFrameWork {

namespace {

// UTF-8 to ASCII the way the platform's ASCII encoder does it: each character
// outside 0..127 becomes one "?". Nullopt on malformed UTF-8.
std::optional<std::string> ToAscii(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        size_t len = 1;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // The lead byte's high bits give the sequence length: 0xC3 matches the two-byte pattern,
        // so C3 A9 is consumed whole and yields one "?", not two.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text is malformed, and this test also keeps the
        // loop below from reading past the view.
        if (i + len > utf8.size()) {
            return std::nullopt;
        }
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                return std::nullopt;
            }
        }
        out.push_back('?');
        i += len;
    }
    return out;
}

// Formats one byte by a hex format text ("x2", "X2", "x", ...); nullopt when unsupported.
std::optional<std::string> FormatByte(uint8_t b, std::string_view format) {
    if (format.empty() || (format[0] != 'x' && format[0] != 'X') || format.size() > 2) {
        return std::nullopt;
    }
    size_t width = 0;
    if (format.size() == 2) {
        if (!std::isdigit(static_cast<unsigned char>(format[1]))) {
            return std::nullopt;
        }
        width = static_cast<size_t>(format[1] - '0');
    }
    const char* digits = format[0] == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The high digit is left out when zero, so width alone decides the padding: 0x0A gives "a" for
    // "x", "0a" for "x2" and "000a" for "x4". With "x" the whole digest can therefore be shorter
    // than 40 characters.
    if (b >= 16) {
        out.push_back(digits[b >> 4]);
    }
    out.push_back(digits[b & 0x0f]);
    if (out.size() < width) {
        out.insert(0, width - out.size(), '0');
    }
    return out;
}

}  // namespace

std::string SHA1Tool::Encrypt(std::string_view content, std::string_view encode,
                              std::string_view upperOrLower) {
    const std::string encoding = Engine::AsciiLower(encode);
    std::string bytes;
    if (encoding == "utf-8" || encoding == "utf8") {
        bytes.assign(content);
    } else if (encoding == "ascii" || encoding == "us-ascii") {
        auto ascii = ToAscii(content);
        if (!ascii) {
            return "";
        }
        bytes = std::move(*ascii);
    } else {
        return "";
    }
    std::array<uint8_t, 20> digest{};
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_sha1(), nullptr) != 1) {
        return "";
    }
    std::string out;
    // The format text is first checked here, on the first digest byte, so an unsupported one gives
    // "" and no partial digest.
    for (uint8_t b : digest) {
        auto piece = FormatByte(b, upperOrLower);
        if (!piece) {
            return "";
        }
        out += *piece;
    }
    return out;
}

std::string SHA1Tool::EncryptUTF8(std::string_view content, std::string_view upperOrLower) {
    return Encrypt(content, "utf-8", upperOrLower);
}

}  // namespace TesselFrameWork
