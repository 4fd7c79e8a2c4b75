// Ordinal string tests shared by the runtime and the framework, and pose helpers.
#pragma once

#include <string_view>

namespace Spine {

class Skeleton;

struct SkeletonExtensions {
    // Every bone's offsets back to 0.
    static void ResetBoneOffset(Skeleton& skeleton);
    static bool FastEquals(std::string_view a, std::string_view b) { return a == b; }
    // A missing part (null) or one longer than text gives false.
    static bool FastStartsWith(const char* text, const char* part) {
        if (text == part)
            return true;
        if (part == nullptr || text == nullptr)
            return false;
        return FastStartsWith(std::string_view(text), std::string_view(part));
    }
    static bool FastStartsWith(std::string_view text, std::string_view part) {
        return part.size() <= text.size() && text.substr(0, part.size()) == part;
    }
    static bool FastEndsWith(const char* text, const char* part) {
        if (text == part)
            return true;
        if (part == nullptr || text == nullptr)
            return false;
        return FastEndsWith(std::string_view(text), std::string_view(part));
    }
    static bool FastEndsWith(std::string_view text, std::string_view part) {
        return part.size() <= text.size() && text.substr(text.size() - part.size()) == part;
    }
};

}  // namespace Spine
