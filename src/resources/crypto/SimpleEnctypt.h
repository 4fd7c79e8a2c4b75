// Byte-wise XOR scrambler for archive bytes; switched off in this build.
// Scrambling and descrambling are the same operation.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace TesselFrameWork {

class SimpleEnctypt {
  public:
    static constexpr bool OPEN_ENCTYPT = false;

    // The app's 9-byte scramble table (key store "SCRAMBLE_TABLE"); empty when
    // it cannot be read.
    static const std::vector<uint8_t>& keys();

    // XOR every byte with the table's first byte. False (nothing changed) when
    // the table is unavailable.
    static bool Enctypt(std::span<uint8_t> bytes);
    static bool Decrypt(std::span<uint8_t> bytes);

    // XOR byte i with keys[i mod keys.size()]; nothing happens for an empty key.
    static void Enctypt(std::span<uint8_t> bytes, std::span<const uint8_t> keys);
    static void Decrypt(std::span<uint8_t> bytes, std::span<const uint8_t> keys);
};

}  // namespace TesselFrameWork
