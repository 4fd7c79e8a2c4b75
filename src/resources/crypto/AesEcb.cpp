/*
 * Runs a whole buffer through OpenSSL's AES-ECB in one call. Encrypt and Decrypt differ only in
 * the direction flag they hand to Run, which picks the cipher by key length and returns either the
 * complete result or nullopt. No state is kept between calls.
 */
#include "resources/crypto/AesEcb.h"

#include <openssl/evp.h>

#include <climits>

namespace TesselFrameWork {

namespace {

const EVP_CIPHER* CipherFor(size_t keyLength) {
    switch (keyLength) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

std::optional<std::vector<uint8_t>> Run(std::span<const uint8_t> input, std::span<const uint8_t> key,
                                        bool enc) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    // EVP takes lengths as int, so the input must stay far enough below INT_MAX for the added
    // padding to fit as well.
    if (cipher == nullptr || input.size() > static_cast<size_t>(INT_MAX - 32)) {
        return std::nullopt;
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) {
        return std::nullopt;
    }
    // Padding adds 1 to 16 bytes when enciphering: 5 bytes become 16, and 16 become 32. One spare
    // block is therefore enough.
    std::vector<uint8_t> out(input.size() + 16);
    int written = 0;
    int last = 0;
    static const uint8_t kNone = 0;
    // An empty span may hold a null pointer, so a valid address is passed with length 0.
    // Enciphering nothing gives one block of padding; deciphering nothing fails in the final step.
    const uint8_t* in = input.empty() ? &kNone : input.data();
    // The steps stop at the first failure, and the context is freed below on either outcome.
    const bool fine = EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), nullptr, enc ? 1 : 0) == 1 &&
                      EVP_CIPHER_CTX_set_padding(ctx, 1) == 1 &&
                      EVP_CipherUpdate(ctx, out.data(), &written, in, static_cast<int>(input.size())) == 1 &&
                      EVP_CipherFinal_ex(ctx, out.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!fine) {
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> AesEcb::Encrypt(std::span<const uint8_t> plain,
                                                    std::span<const uint8_t> key) {
    return Run(plain, key, true);
}

std::optional<std::vector<uint8_t>> AesEcb::Decrypt(std::span<const uint8_t> cipher,
                                                    std::span<const uint8_t> key) {
    return Run(cipher, key, false);
}

}  // namespace TesselFrameWork
