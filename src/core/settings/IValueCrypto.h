// What the value encodings need of the digests and of the root's cipher. The
// resources layer supplies it (MakeValueCrypto over the root's keyed RC5
// object) once the root has keyed its cipher at start-up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TesselFrameWork {

class IValueCrypto {
  public:
    virtual ~IValueCrypto() = default;
    // Enciphers (`enc`) or deciphers every whole 8-byte block of the buffer in
    // place; a final part shorter than 8 bytes is left unchanged.
    virtual bool EncDec(std::span<uint8_t> buffer, bool enc) const = 0;
    // The 32-bit check word: the XOR of the MD5 digest's four little-endian words.
    virtual int32_t CheckWord(std::span<const uint8_t> bytes) const = 0;
    // MD5 of the bytes of the text, 32 lower-case hex digits.
    virtual std::string Md5Text(std::string_view text) const = 0;
};

}  // namespace TesselFrameWork
