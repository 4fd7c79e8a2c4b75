// HMAC-SHA256 as lower-case hex (request signing, video keys) and the
// 16-byte prefix helper. Never fails outward where the callers expect "".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace TesselFrameWork {

class SHA256Tool {
  public:
    // HMAC-SHA256 keyed by the UTF-8 bytes of `secret` over those of `message`:
    // 64 lower-case hex digits, or "" on any failure. An absent secret is "".
    static std::string HmacSHA256(std::string_view message, std::string_view secret);

    // Each byte as two hex digits, lower case.
    static std::string ByteArrayToHexString(std::span<const uint8_t> data);

    // The first 16 UTF-8 bytes of the text (no hex decoding, despite the name);
    // nullopt when the text has fewer than 16 bytes.
    static std::optional<std::array<uint8_t, 16>> HexStringToFirst16ByteArray(std::string_view secret);
};

}  // namespace TesselFrameWork
