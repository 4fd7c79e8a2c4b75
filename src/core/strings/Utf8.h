// UTF-8 repair: bytes read as UTF-8 text, each ill-formed sequence replaced
// by U+FFFD the way the platform's UTF-8 decoder does (one replacement per
// maximal ill-formed part). Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TesselFrameWork::Utf8 {

std::string Decode(std::span<const uint8_t> bytes);
inline std::string Decode(std::string_view text) {
    return Decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace TesselFrameWork::Utf8
