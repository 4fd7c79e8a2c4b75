// The one resolver for paths that come from outside: server replies, manifests,
// zip entries and script arguments that name a file inside a known folder.
//
// A relative path is first normalised as text ("\" becomes "/", empty and "."
// segments are dropped) and refused when it has a ".." segment or an absolute
// part (a leading "/" or "\", a drive letter such as "C:", a NUL byte). The
// joined result is then made canonical (symbolic links followed as far as they
// exist) and must still lie under the canonical root. Nothing here throws.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace TesselFrameWork {

enum class PathError {
    None = 0,
    Absolute,       // leading "/" or "\", or a drive letter
    ParentSegment,  // a ".." segment
    BadCharacter,   // a NUL byte
    EscapesRoot,    // the canonical result lies outside the root (for example through a link)
    BadRoot,        // the root is empty or cannot be made canonical
};

// Short English text for logs and error callbacks.
const char* PathErrorText(PathError error);

struct RelativePath {
    std::string text;  // segments joined by "/", no leading or trailing "/"; empty means the root itself
    PathError error = PathError::None;

    bool ok() const { return error == PathError::None; }
    explicit operator bool() const { return ok(); }
};

struct ResolvedPath {
    std::filesystem::path path;  // canonical absolute path; empty unless ok()
    std::string relative;        // the normalised relative text that was resolved
    PathError error = PathError::None;

    bool ok() const { return error == PathError::None; }
    explicit operator bool() const { return ok(); }
};

class SafePath {
  public:
    // Text-only normalisation; touches no file.
    static RelativePath NormalizeRelative(std::string_view relative);

    // Resolves `relative` under `root`. An empty relative path (or one made of
    // "." and "/" only) resolves to the root itself.
    static ResolvedPath ResolveUnder(const std::filesystem::path& root, std::string_view relative);

    // Whether `candidate`, made canonical, is `root` or lies below it.
    static bool IsUnder(const std::filesystem::path& root, const std::filesystem::path& candidate);
};

}  // namespace TesselFrameWork
