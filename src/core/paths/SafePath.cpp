#include "core/paths/SafePath.h"

#include <system_error>

namespace TesselFrameWork {

namespace fs = std::filesystem;

namespace {

bool IsDriveLetter(std::string_view segment) {
    if (segment.size() < 2 || segment[1] != ':') {
        return false;
    }
    const char c = segment[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Canonical form without throwing; empty on failure. The weak form first finds
// the longest existing prefix and then resolves it; a file that another thread
// removes in between (a worker deleting an unpacked pack) fails the second step
// with "no such file". A name that is gone has no link to follow, so the answer
// is then its folder's canonical form with the name appended, as for any name
// that does not exist.
fs::path Canonical(const fs::path& p) {
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    if (ec) {
        return {};
    }
    fs::path result = fs::weakly_canonical(absolute, ec);
    if (!ec) {
        return result.lexically_normal();
    }
    const fs::path normal = absolute.lexically_normal();
    if (ec != std::errc::no_such_file_or_directory || !normal.has_filename() ||
        normal.parent_path() == normal) {
        return {};
    }
    const fs::path folder = Canonical(normal.parent_path());
    return folder.empty() ? fs::path() : folder / normal.filename();
}

// Component-wise prefix test on canonical paths ("/a/bc" is not under "/a/b").
bool HasPrefix(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (r->empty() && std::next(r) == root.end()) {
            return true;  // trailing separator of the root
        }
        if (c == candidate.end() || *r != *c) {
            return false;
        }
    }
    return true;
}

// A dangling link below the root is not followed by the canonical form, yet a
// later write through it would land wherever it points; refuse it.
bool HasDanglingLink(const fs::path& root, const std::string& relative) {
    fs::path current = root;
    for (const auto& part : fs::path(relative)) {
        current /= part;
        std::error_code ec;
        const fs::file_status link = fs::symlink_status(current, ec);
        if (ec || link.type() == fs::file_type::not_found) {
            return false;
        }
        if (link.type() == fs::file_type::symlink && !fs::exists(fs::status(current, ec))) {
            return true;
        }
    }
    return false;
}

}  // namespace

const char* PathErrorText(PathError error) {
    switch (error) {
        case PathError::None:
            return "ok";
        case PathError::Absolute:
            return "absolute path refused";
        case PathError::ParentSegment:
            return "'..' segment refused";
        case PathError::BadCharacter:
            return "NUL byte in path refused";
        case PathError::EscapesRoot:
            return "path leaves its root";
        case PathError::BadRoot:
            return "root folder cannot be resolved";
    }
    return "unknown path error";
}

RelativePath SafePath::NormalizeRelative(std::string_view relative) {
    RelativePath result;
    if (relative.find('\0') != std::string_view::npos) {
        result.error = PathError::BadCharacter;
        return result;
    }
    if (!relative.empty() && (relative.front() == '/' || relative.front() == '\\')) {
        result.error = PathError::Absolute;
        return result;
    }
    std::string text;
    text.reserve(relative.size());
    bool first = true;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        const std::string_view segment = relative.substr(start, end - start);
        start = end + 1;
        if (first && IsDriveLetter(segment)) {
            result.error = PathError::Absolute;
            return result;
        }
        first = false;
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            result.error = PathError::ParentSegment;
            return result;
        }
        if (!text.empty()) {
            text.push_back('/');
        }
        text.append(segment);
    }
    result.text = std::move(text);
    return result;
}

ResolvedPath SafePath::ResolveUnder(const fs::path& root, std::string_view relative) {
    ResolvedPath result;
    RelativePath normal = NormalizeRelative(relative);
    if (!normal) {
        result.error = normal.error;
        return result;
    }
    result.relative = normal.text;
    if (root.empty()) {
        result.error = PathError::BadRoot;
        return result;
    }
    const fs::path canonicalRoot = Canonical(root);
    if (canonicalRoot.empty()) {
        result.error = PathError::BadRoot;
        return result;
    }
    const fs::path joined = normal.text.empty() ? canonicalRoot : canonicalRoot / fs::path(normal.text);
    const fs::path canonical = Canonical(joined);
    if (canonical.empty() || !HasPrefix(canonicalRoot, canonical) ||
        HasDanglingLink(canonicalRoot, normal.text)) {
        result.error = PathError::EscapesRoot;
        return result;
    }
    result.path = canonical;
    return result;
}

bool SafePath::IsUnder(const fs::path& root, const fs::path& candidate) {
    const fs::path canonicalRoot = Canonical(root);
    const fs::path canonical = Canonical(candidate);
    return !canonicalRoot.empty() && !canonical.empty() && HasPrefix(canonicalRoot, canonical);
}

}  // namespace TesselFrameWork
