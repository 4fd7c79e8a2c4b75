// SHA-1 digests of text as hex, for scripts. Never fails outward: any error gives "".
#pragma once

#include <string>
#include <string_view>

namespace TesselFrameWork {

class SHA1Tool {
  public:
    // `encode`: "utf-8" (also "utf8") or "ascii" / "us-ascii" (characters above 127 become "?"),
    // case-insensitive. `upperOrLower`: the number format of each digest byte, "x2" for
    // lower-case or "X2" for upper-case two-digit hex ("x" / "X" with any width 0..9).
    static std::string Encrypt(std::string_view content, std::string_view encode,
                               std::string_view upperOrLower);
    static std::string EncryptUTF8(std::string_view content, std::string_view upperOrLower);
};

}  // namespace TesselFrameWork
