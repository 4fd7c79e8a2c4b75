// One hexadecimal digit, for the readers of hexadecimal texts (key files,
// sealed values, escaped settings). Shared by the engine layer and the framework.
#pragma once

namespace Engine {

// The digit's value (either case), -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace Engine
