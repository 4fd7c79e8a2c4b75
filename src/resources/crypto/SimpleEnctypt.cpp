/*
 * Scrambles bytes in place by XOR, either with one byte of a table from the key store or with a
 * repeating key the caller passes. Applying the same call twice restores the data.
 */
#include "resources/crypto/SimpleEnctypt.h"

#include "core/config/KeyStore.h"

namespace TesselFrameWork {

const std::vector<uint8_t>& SimpleEnctypt::keys() {
    // The key store is asked once, at first use. A failed read is kept as an empty table for the
    // rest of the run, so it must be readable before the first call.
    static const std::vector<uint8_t> table = [] {
        KeyBytes bytes = KeyStore::Instance().GetBytes(KeyNames::kScrambleTable);
        return bytes.ok() ? bytes.value : std::vector<uint8_t>{};
    }();
    return table;
}

bool SimpleEnctypt::Enctypt(std::span<uint8_t> bytes) {
    const auto& table = keys();
    if (table.empty()) {
        return false;
    }
    const uint8_t k = table[0];
    for (uint8_t& b : bytes) {
        b ^= k;
    }
    return true;
}

bool SimpleEnctypt::Decrypt(std::span<uint8_t> bytes) {
    return Enctypt(bytes);
}

void SimpleEnctypt::Enctypt(std::span<uint8_t> bytes, std::span<const uint8_t> keys) {
    if (keys.empty()) {
        return;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The key repeats from its start: with three key bytes, byte 4 is combined with key byte
        // 1.
        bytes[i] ^= keys[i % keys.size()];
    }
}

void SimpleEnctypt::Decrypt(std::span<uint8_t> bytes, std::span<const uint8_t> keys) {
    Enctypt(bytes, keys);
}

}  // namespace TesselFrameWork
