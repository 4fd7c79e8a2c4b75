/*
 * Computes keyed SHA-256 digests through OpenSSL and writes them with the hex helper shared with
 * the MD5 code. A separate helper takes a fixed 16-byte prefix of a text, and nothing is kept
 * between calls.
 */
#include "resources/crypto/SHA256Tool.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdint>

#include "resources/crypto/MD5Tool.h"

namespace TesselFrameWork {

std::string SHA256Tool::HmacSHA256(std::string_view message, std::string_view secret) {
    std::array<uint8_t, EVP_MAX_MD_SIZE> mac{};
    unsigned int len = 0;
    // OpenSSL takes the key length as an int, so a longer secret is refused before the cast below
    // could change its value.
    if (secret.size() > static_cast<size_t>(INT32_MAX)) {
        return "";
    }
    // A zero-length key still needs a valid pointer.
    static const uint8_t kEmpty = 0;
    const void* key = secret.empty() ? static_cast<const void*>(&kEmpty) : secret.data();
    const auto* data = reinterpret_cast<const uint8_t*>(message.empty() ? "" : message.data());
    if (HMAC(EVP_sha256(), key, static_cast<int>(secret.size()), data, message.size(), mac.data(), &len) ==
            nullptr ||
        len != 32) {
        return "";
    }
    return ByteArrayToHexString(std::span<const uint8_t>(mac.data(), len));
}

std::string SHA256Tool::ByteArrayToHexString(std::span<const uint8_t> data) {
    return ToHex(data, false);
}

std::optional<std::array<uint8_t, 16>> SHA256Tool::HexStringToFirst16ByteArray(std::string_view secret) {
    if (secret.size() < 16) {
        return std::nullopt;
    }
    std::array<uint8_t, 16> out{};
    // Characters are copied as they are: a text starting with "00" gives the bytes 0x30 0x30, not
    // one zero byte. Anything after the sixteenth byte is ignored.
    std::copy_n(reinterpret_cast<const uint8_t*>(secret.data()), 16, out.begin());
    return out;
}

}  // namespace TesselFrameWork
