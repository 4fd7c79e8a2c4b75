/*
 * Adapts a keyed cipher and the MD5 helpers to the interface the core's value encodings call. The
 * factory hands out a shared, read-only object only when the cipher has a key.
 */
#include "resources/crypto/ValueCrypto.h"

#include <cstdint>

#include "resources/crypto/MD5Tool.h"

namespace TesselFrameWork {

namespace {

class CEncryptValueCrypto final : public IValueCrypto {
  public:
    explicit CEncryptValueCrypto(const CEncrypt& cipher) : cipher_(cipher) {}

    bool EncDec(std::span<uint8_t> buffer, bool enc) const override {
        // The cipher takes a 32-bit length, so a larger buffer returns false before the cast and
        // stays unchanged.
        return buffer.size() <= static_cast<size_t>(INT32_MAX) &&
               cipher_.encdec(buffer, static_cast<int32_t>(buffer.size()), enc);
    }
    int32_t CheckWord(std::span<const uint8_t> bytes) const override { return MD5Tool::GetRC5MD5(bytes); }
    std::string Md5Text(std::string_view text) const override { return MD5Tool::md5(text); }

  private:
    CEncrypt cipher_;
};

}  // namespace

std::shared_ptr<const IValueCrypto> MakeValueCrypto(const CEncrypt& keyedCipher) {
    if (!keyedCipher.HasKey()) {
        return nullptr;
    }
    return std::make_shared<CEncryptValueCrypto>(keyedCipher);
}

}  // namespace TesselFrameWork
