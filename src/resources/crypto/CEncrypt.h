// The RC5-32 block cipher (32-bit words, 8/12/16 rounds, variable key length)
// with this program's framing: whole 8-byte blocks enciphered in place, a
// trailing partial block left as it is, no padding, chaining or IV.
//
// An object is keyed once and then read-only, so it may be used from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace TesselFrameWork {

class CEncrypt {
  public:
    static constexpr int32_t RC5_8_ROUNDS = 8;
    static constexpr int32_t RC5_12_ROUNDS = 12;
    static constexpr int32_t RC5_16_ROUNDS = 16;
    static constexpr uint32_t RC5_32_P = 0xB7E15163u;
    static constexpr uint32_t RC5_32_Q = 0x9E3779B9u;
    static constexpr uint32_t RC5_32_MASK = 0xFFFFFFFFu;
    static constexpr int32_t kMaxKeyBytes = 256;
    // Length of the app's own key.
    static constexpr int32_t kAppKeyBytes = 16;

    struct RC5_32_KEY {
        int32_t rounds = 0;
        std::array<uint32_t, 34> data{};  // the expanded table S; its first 2r+2 words are used
    };

    CEncrypt() = default;

    // Builds the key from the first `len` bytes of `data`. Rounds 8 or 12 are
    // used as given, any other value gives 16. Ignored (false) when the object
    // already has a key. Refused (false, no key set) when `len` is 0 or below,
    // above 256 or beyond `data`.
    bool RC5_32_set_key(int32_t len, std::span<const uint8_t> data, int32_t rounds);

    // Keys the object with the app's 16-byte key (key store "RC5_KEY") for 8
    // rounds. The error text names the problem, never the key.
    std::optional<std::string> SetAppKey();

    bool HasKey() const { return key_.has_value(); }
    const std::optional<RC5_32_KEY>& key() const { return key_; }

    // Enciphers (`enc`) or deciphers the first `len` bytes in place, whole
    // 8-byte blocks only, with the key's full rounds. False, with nothing
    // changed, when there is no key or `len` is negative or beyond the buffer.
    bool encdec(std::span<uint8_t> plainText, int32_t len, bool enc) const;
    // The same block loop with the reduced two-round form (first six key words).
    bool simple_encdec(std::span<uint8_t> plainText, int32_t len, bool enc) const;

    // One block of two words, changed in place. False without a key.
    bool RC5_32_encrypt(std::array<uint32_t, 2>& d) const;
    bool RC5_32_decrypt(std::array<uint32_t, 2>& d) const;
    bool RC5_encrypt(std::array<uint32_t, 2>& d) const;
    bool RC5_decrypt(std::array<uint32_t, 2>& d) const;

    // Little-endian 32-bit read and write at `index`; the caller keeps
    // `index + 4` within the buffer.
    static uint32_t Memcpy(std::span<const uint8_t> data, size_t index);
    static void Memcpy(std::span<uint8_t> data, uint32_t buffer, size_t index);

    // x shifted by y mod 32, combined with x shifted the other way by (w - y) mod 32.
    static uint32_t RotL(uint32_t x, uint32_t y, uint32_t w);
    static uint32_t RotR(uint32_t x, uint32_t y, uint32_t w);

    // Once wrote the given bytes to the log; key bytes must never reach a log,
    // so it writes nothing.
    static void debugKey(std::span<const uint8_t> _debug);

  private:
    bool BlockLoop(std::span<uint8_t> buffer, int32_t len, bool enc, int32_t rounds) const;
    void Encrypt(std::array<uint32_t, 2>& d, int32_t rounds) const;
    void Decrypt(std::array<uint32_t, 2>& d, int32_t rounds) const;

    std::optional<RC5_32_KEY> key_;
};

}  // namespace TesselFrameWork
