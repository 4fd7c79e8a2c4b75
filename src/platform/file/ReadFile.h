// Whole-file reads that tell a read error from the end of the file: a file
// whose read fails part-way (EIO, say) is a failure, never a shorter text.
// Any thread.
#pragma once

#include <filesystem>
#include <string>

namespace Engine {

enum class ReadStatus { Ok, Missing, Failed };

// Reads all of `path` into `out`. Missing: no such file, or a file where a
// folder of the path should be (out empty). Failed: it
// exists but could not be opened or read to its end, or is a folder; `error`
// (when given) says why and `out` is empty.
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

}  // namespace Engine
