// ASCII letter case for names of protocols, formats and files: A-Z and a-z
// only; every other byte is kept, and no locale is consulted. Any thread. (Text
// that readers search is folded with FoldCase, CaseFold.h.)
#pragma once

#include <string>
#include <string_view>

namespace Engine {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string AsciiLower(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace Engine
