/*
 * Loads a whole file into memory, keeping an empty file (an empty string) distinct from one that
 * cannot be opened (nullopt).
 */
#include "core/script/ScriptFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace TesselFrameWork {

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    // Binary mode keeps line endings and the byte count unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace TesselFrameWork
