// UTF-8 checks for text from outside. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

// The bytes as UTF-8 text, each ill-formed part replaced by U+FFFD (one
// replacement per maximal ill-formed part, as the platform's decoders do).
std::string ValidUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

}  // namespace Engine
