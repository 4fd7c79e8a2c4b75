// A growable text (UTF-8) with an optional ceiling on its length.
//
// Lengths and positions are in bytes, as everywhere else in the framework. The
// ceiling alone is counted in UTF-16 code units, the characters of the platform
// the texts come from, so that a text of 1000 such characters fits a builder of
// maximum capacity 1000 whatever its script (a character outside the basic
// plane counts two, a malformed byte one). An append that would pass the
// ceiling throws std::out_of_range and leaves the builder as it was.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace TesselFrameWork {

class TextBuilder {
  public:
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

    explicit TextBuilder(std::size_t capacity = 16, std::size_t maxCapacity = kUnlimited);

    // Bytes held.
    std::size_t Length() const { return text_.size(); }
    // UTF-16 code units the text would have on the platform (what the ceiling counts).
    std::size_t Units() const { return units_; }
    std::size_t Capacity() const;
    std::size_t MaxCapacity() const { return maxCapacity_; }

    // Cuts the text to `length` bytes, or pads it with NUL bytes up to it.
    void SetLength(std::size_t length);
    void Clear() { SetLength(0); }

    TextBuilder& Append(std::string_view text);
    TextBuilder& Append(char c, std::size_t count = 1);

    char At(std::size_t position) const { return text_[position]; }
    // Overwrites one byte in place; `position` < Length().
    void SetAt(std::size_t position, char c);

    // The text without a copy; valid until the builder changes.
    const std::string& Text() const { return text_; }
    std::string ToString() const { return text_; }

    // UTF-16 code units of a UTF-8 text, counted as the builder counts them.
    static std::size_t Utf16Units(std::string_view text);

  private:
    // Re-counts from byte `from`, which starts a character preceded by `unitsBefore` units.
    void CountFrom(std::size_t from, std::size_t unitsBefore);
    // Appends `text` then `fillCount` times `fill`, re-counts, and undoes it
    // (throwing) when the ceiling is passed.
    void AppendChecked(std::string_view text, std::size_t fillCount, char fill);
    [[noreturn]] void ThrowCeiling() const;

    std::string text_;
    std::size_t maxCapacity_;
    std::size_t units_ = 0;
    // The last character may still be incomplete; counting resumes from its start.
    std::size_t lastStart_ = 0;
    std::size_t unitsBeforeLast_ = 0;
};

}  // namespace TesselFrameWork
