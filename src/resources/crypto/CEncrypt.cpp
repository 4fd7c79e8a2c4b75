/*
 * Expands a key into a table of 32-bit words and uses it to encipher or decipher 8-byte blocks.
 * Keying comes first, through RC5_32_set_key or SetAppKey; until then each block method returns
 * false. The byte-buffer methods go through BlockLoop, which turns bytes into word pairs and back,
 * while the word-pair methods call Encrypt or Decrypt directly. Both routes exist with the key's
 * own rounds and with kReducedRounds, and data must be deciphered with the same round count that
 * enciphered it.
 */
#include "resources/crypto/CEncrypt.h"

#include <algorithm>
#include <vector>

#include "core/config/KeyStore.h"

namespace TesselFrameWork {

namespace {
constexpr int32_t kReducedRounds = 2;
}

// Masking both shift counts keeps them below 32, where a shift by 32 would be undefined. With w =
// 32 and y = 0 both counts are 0 and x comes back unchanged; RotL(0x80000001, 1, 32) gives 3.
uint32_t CEncrypt::RotL(uint32_t x, uint32_t y, uint32_t w) {
    return (x << (y & 31u)) | (x >> ((w - y) & 31u));
}

uint32_t CEncrypt::RotR(uint32_t x, uint32_t y, uint32_t w) {
    return (x >> (y & 31u)) | (x << ((w - y) & 31u));
}

// Assembled by shifts, so the result is the same on any host: bytes 78 56 34 12 give 0x12345678.
// The casts come before the shifts because a byte promoted to signed int could overflow at << 24.
uint32_t CEncrypt::Memcpy(std::span<const uint8_t> data, size_t index) {
    return static_cast<uint32_t>(data[index]) | (static_cast<uint32_t>(data[index + 1]) << 8) |
           (static_cast<uint32_t>(data[index + 2]) << 16) | (static_cast<uint32_t>(data[index + 3]) << 24);
}

void CEncrypt::Memcpy(std::span<uint8_t> data, uint32_t buffer, size_t index) {
    data[index] = static_cast<uint8_t>(buffer);
    data[index + 1] = static_cast<uint8_t>(buffer >> 8);
    data[index + 2] = static_cast<uint8_t>(buffer >> 16);
    data[index + 3] = static_cast<uint8_t>(buffer >> 24);
}

bool CEncrypt::RC5_32_set_key(int32_t len, std::span<const uint8_t> data, int32_t rounds) {
    if (key_) {
        return false;
    }
    // A key of no bytes would leave the word count c at 0 and the schedule's
    // "j mod c" undefined; such a key is refused.
    if (len <= 0 || len > kMaxKeyBytes || static_cast<size_t>(len) > data.size()) {
        return false;
    }
    // No more than 16 rounds can result, so the 2 * rounds + 2 words always fit the 34-word table.
    if (rounds != RC5_8_ROUNDS && rounds != RC5_12_ROUNDS) {
        rounds = RC5_16_ROUNDS;
    }
    // Rounds up to whole words: 16 bytes give 4 words, 5 bytes give 2, with the unused high bytes
    // of the last word left at 0.
    const int32_t c = (len + 3) / 4;
    std::vector<uint32_t> L(static_cast<size_t>(c), 0);
    for (int32_t i = 0; i < len; ++i) {
        L[static_cast<size_t>(i / 4)] |= static_cast<uint32_t>(data[static_cast<size_t>(i)]) << (8 * (i % 4));
    }
    RC5_32_KEY key;
    key.rounds = rounds;
    const int32_t t = 2 * rounds + 2;
    auto& S = key.data;
    S[0] = RC5_32_P;
    // Sums wrap modulo 2^32, so S[1] is 0x5618CB1C.
    for (int32_t i = 1; i < t; ++i) {
        S[static_cast<size_t>(i)] = S[static_cast<size_t>(i - 1)] + RC5_32_Q;
    }
    uint32_t A = 0;
    uint32_t B = 0;
    size_t i = 0;
    size_t j = 0;
    // Goes three times over the longer of the two tables. A 16-byte key with 8 rounds has t = 18
    // and c = 4, which makes 54 passes.
    const int32_t passes = 3 * std::max(t, c);
    for (int32_t k = 0; k < passes; ++k) {
        A = S[i] = RotL(S[i] + A + B, 3, 32);
        B = L[j] = RotL(L[j] + A + B, A + B, 32);
        i = (i + 1) % static_cast<size_t>(t);
        j = (j + 1) % static_cast<size_t>(c);
    }
    // Stored only once the table is complete, so a refused key leaves the object unkeyed.
    key_ = key;
    return true;
}

// Nullopt means success here, and a text means failure.
std::optional<std::string> CEncrypt::SetAppKey() {
    KeyBytes bytes = KeyStore::Instance().GetBytes(KeyNames::kRc5Key);
    if (!bytes.ok()) {
        return bytes.error;
    }
    if (bytes.value.size() != static_cast<size_t>(kAppKeyBytes)) {
        return std::string("key '") + KeyNames::kRc5Key + "' must be 16 bytes";
    }
    if (key_) {
        return std::string("cipher already keyed");
    }
    // The result needs no check: the length and the absence of an earlier key were tested above.
    RC5_32_set_key(kAppKeyBytes, bytes.value, RC5_8_ROUNDS);
    std::fill(bytes.value.begin(), bytes.value.end(), 0);
    return std::nullopt;
}

// Reads key_ without a test, so callers must have checked it. The highest word used is 2 * rounds
// + 1; with two rounds that is S[5].
void CEncrypt::Encrypt(std::array<uint32_t, 2>& d, int32_t rounds) const {
    const auto& S = key_->data;
    uint32_t A = d[0] + S[0];
    uint32_t B = d[1] + S[1];
    for (int32_t r = 1; r <= rounds; ++r) {
        A = RotL(A ^ B, B, 32) + S[static_cast<size_t>(2 * r)];
        B = RotL(B ^ A, A, 32) + S[static_cast<size_t>(2 * r + 1)];
    }
    d[0] = A;
    d[1] = B;
}

void CEncrypt::Decrypt(std::array<uint32_t, 2>& d, int32_t rounds) const {
    const auto& S = key_->data;
    uint32_t A = d[0];
    uint32_t B = d[1];
    // Undoes Encrypt from the last round back. B goes first because its rotation used the A that
    // is still at hand; the recovered B then serves to undo A.
    for (int32_t r = rounds; r >= 1; --r) {
        B = RotR(B - S[static_cast<size_t>(2 * r + 1)], A, 32) ^ A;
        A = RotR(A - S[static_cast<size_t>(2 * r)], B, 32) ^ B;
    }
    d[1] = B - S[1];
    d[0] = A - S[0];
}

bool CEncrypt::RC5_32_encrypt(std::array<uint32_t, 2>& d) const {
    if (!key_) {
        return false;
    }
    Encrypt(d, key_->rounds);
    return true;
}

bool CEncrypt::RC5_32_decrypt(std::array<uint32_t, 2>& d) const {
    if (!key_) {
        return false;
    }
    Decrypt(d, key_->rounds);
    return true;
}

bool CEncrypt::RC5_encrypt(std::array<uint32_t, 2>& d) const {
    if (!key_) {
        return false;
    }
    Encrypt(d, kReducedRounds);
    return true;
}

bool CEncrypt::RC5_decrypt(std::array<uint32_t, 2>& d) const {
    if (!key_) {
        return false;
    }
    Decrypt(d, kReducedRounds);
    return true;
}

bool CEncrypt::BlockLoop(std::span<uint8_t> buffer, int32_t len, bool enc, int32_t rounds) const {
    if (!key_ || len < 0 || static_cast<size_t>(len) > buffer.size()) {
        return false;
    }
    std::array<uint32_t, 2> d{};
    // With len = 20 the blocks at 0 and 8 are processed and bytes 16 to 19 stay as they were.
    for (size_t offset = 0; offset + 8 <= static_cast<size_t>(len); offset += 8) {
        d[0] = Memcpy(std::span<const uint8_t>(buffer), offset);
        d[1] = Memcpy(std::span<const uint8_t>(buffer), offset + 4);
        if (enc) {
            Encrypt(d, rounds);
        } else {
            Decrypt(d, rounds);
        }
        Memcpy(buffer, d[0], offset);
        Memcpy(buffer, d[1], offset + 4);
    }
    return true;
}

bool CEncrypt::encdec(std::span<uint8_t> plainText, int32_t len, bool enc) const {
    // key_ is tested before its rounds are read; BlockLoop's own test would come too late for
    // that.
    return key_ && BlockLoop(plainText, len, enc, key_->rounds);
}

bool CEncrypt::simple_encdec(std::span<uint8_t> plainText, int32_t len, bool enc) const {
    return BlockLoop(plainText, len, enc, kReducedRounds);
}

void CEncrypt::debugKey(std::span<const uint8_t> /*_debug*/) {}

}  // namespace TesselFrameWork
