// A read-only view of a text that may be missing (a script's nil).
//
// The text helpers distinguish a missing text from an empty one: a missing part
// appends nothing, two missing texts compare equal, and some operations refuse a
// missing argument. A TextRef never owns its characters; it is valid only while
// the text it views lives.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace TesselFrameWork {

class TextRef {
  public:
    constexpr TextRef() = default;  // missing
    constexpr TextRef(std::nullptr_t) {}
    constexpr TextRef(const char* text)
        : present_(text != nullptr), view_(text ? std::string_view(text) : "") {}
    constexpr TextRef(std::string_view text) : present_(true), view_(text) {}
    TextRef(const std::string& text) : present_(true), view_(text) {}

    static constexpr TextRef Missing() { return TextRef(); }

    constexpr bool IsMissing() const { return !present_; }
    // The characters; empty for a missing text.
    constexpr std::string_view View() const { return view_; }
    constexpr std::size_t Size() const { return view_.size(); }

    // The characters, or std::invalid_argument naming `what` when missing.
    std::string_view Require(const char* what) const {
        if (!present_)
            throw std::invalid_argument(std::string(what) + " is missing");
        return view_;
    }

  private:
    bool present_ = false;
    std::string_view view_;
};

}  // namespace TesselFrameWork
