// Readable names of C++ types, for messages and object names.
#pragma once

#include <string>
#include <typeinfo>

namespace Engine {

// The demangled name ("TesselFrameWork::IMessage"); the raw name when it
// cannot be demangled.
std::string ReadableTypeName(const std::type_info& type);
std::string ReadableTypeName(const char* mangled);
// The same with "::" as "." ("TesselFrameWork.IMessage", "Engine.Transform"),
// as scripts name types.
std::string DottedTypeName(const std::type_info& type);

}  // namespace Engine
