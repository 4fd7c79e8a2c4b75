// Base64 with the standard alphabet and padding, no line breaks. Decoding
// skips white space and refuses anything else outside the alphabet, a length
// that is not a whole number of groups, and padding anywhere but the end.
// Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TesselFrameWork::Base64 {

std::string Encode(std::span<const uint8_t> bytes);
inline std::string Encode(std::string_view text) {
    return Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The bytes, or nullopt with `error` (when given) saying why.
std::optional<std::vector<uint8_t>> Decode(std::string_view text, std::string* error = nullptr);

}  // namespace TesselFrameWork::Base64
