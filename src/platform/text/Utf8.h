// UTF-8 checks for text from outside. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

// The bytes as UTF-8 text, each ill-formed part replaced by U+FFFD (one
// replacement per maximal ill-formed part, as the platform's decoders do).
std::string ValidUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
// Appends the code point's UTF-8 bytes (1 to 4; the one encoder of the framework).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace Engine
