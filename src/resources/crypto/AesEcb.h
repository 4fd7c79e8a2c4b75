// AES in ECB mode with PKCS#7 padding (key of 16, 24 or 32 bytes), as the
// statistics client's local archive and text cipher use it. Nullopt on any
// failure (bad key length, bad padding on deciphering).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TesselFrameWork {

class AesEcb {
  public:
    static std::optional<std::vector<uint8_t>> Encrypt(std::span<const uint8_t> plain,
                                                       std::span<const uint8_t> key);
    static std::optional<std::vector<uint8_t>> Decrypt(std::span<const uint8_t> cipher,
                                                       std::span<const uint8_t> key);
};

}  // namespace TesselFrameWork
