/*
 * Turns compiler type names into readable ones with the C++ ABI's demangler; the dotted form is
 * built from the readable one.
 */
#include "platform/text/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Engine {

std::string ReadableTypeName(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string ReadableTypeName(const std::type_info& type) {
    return ReadableTypeName(type.name());
}

std::string DottedTypeName(const std::type_info& type) {
    const std::string name = ReadableTypeName(type);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Only a pair of colons becomes a dot, and both are consumed; a single colon is kept.
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

}  // namespace Engine
