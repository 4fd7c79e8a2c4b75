// Reading a script file whole from the script tree or a package.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace TesselFrameWork {

// The bytes of `path`; nothing when it is not a regular file or cannot be read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path);

}  // namespace TesselFrameWork
