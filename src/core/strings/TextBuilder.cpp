/*
 * Grows a UTF-8 text while keeping its length in UTF-16 units current, so that each append can be
 * held to a ceiling. Appends go through AppendChecked, which adds the bytes, recounts from the
 * start of the last character and rolls back when the ceiling is passed. Edits that can regroup
 * bytes into other characters recount the whole text instead. The three counters must match the
 * text after every change, because the next append resumes from them.
 */
#include "core/strings/TextBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace TesselFrameWork {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

struct Step {
    std::size_t bytes;
    std::size_t units;
};

// One character at `i`. A well-formed prefix cut off by the end of the text
// counts as the whole character, so appending a character byte by byte never
// counts more than the finished text.
Step DecodeOne(std::string_view s, std::size_t i) {
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    std::size_t trail;
    std::size_t units = 1;
    if (b0 < 0x80) {
        return {1, 1};
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        trail = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trail = 2;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trail = 3;
        // These characters lie above U+FFFF and take a surrogate pair in UTF-16.
        units = 2;
    } else {
        // A stray continuation byte, or one that cannot start a character (0xC0, 0xC1, 0xF5 to
        // 0xFF), counts alone as one unit.
        return {1, 1};
    }
    std::size_t k = 1;
    while (k <= trail && i + k < s.size()) {
        // Only the lead byte is given up: in E2 41 the E2 counts one unit and 41 is then read as
        // its own character.
        if (!IsContinuation(static_cast<unsigned char>(s[i + k])))
            return {1, 1};
        ++k;
    }
    return {k, units};
}

}  // namespace

TextBuilder::TextBuilder(std::size_t capacity, std::size_t maxCapacity) : maxCapacity_(maxCapacity) {
    text_.reserve(std::min(capacity, maxCapacity));
}

std::size_t TextBuilder::Capacity() const {
    return std::min(text_.capacity(), maxCapacity_);
}

std::size_t TextBuilder::Utf16Units(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Step step = DecodeOne(text, i);
        i += step.bytes;
        units += step.units;
    }
    return units;
}

// Leaves the start of the final character for the next append. After "a" and the bytes E2 82 there
// are 2 units, with the last start at 1; adding AC recounts from byte 1 and the total stays 2.
void TextBuilder::CountFrom(std::size_t from, std::size_t unitsBefore) {
    std::size_t units = unitsBefore;
    std::size_t lastStart = from;
    std::size_t unitsBeforeLast = unitsBefore;
    const std::string_view view(text_);
    for (std::size_t i = from; i < view.size();) {
        lastStart = i;
        unitsBeforeLast = units;
        const Step step = DecodeOne(view, i);
        i += step.bytes;
        units += step.units;
    }
    units_ = units;
    lastStart_ = lastStart;
    unitsBeforeLast_ = unitsBeforeLast;
}

[[noreturn]] void TextBuilder::ThrowCeiling() const {
    throw std::out_of_range("text builder: length would exceed the maximum capacity of " +
                            std::to_string(maxCapacity_) + " characters");
}

void TextBuilder::AppendChecked(std::string_view text, std::size_t fillCount, char fill) {
    const std::size_t bytesHint = text.size() + fillCount;
    // No text within the ceiling has more than three bytes per unit (plus an
    // unfinished character): refuse a hopeless append before copying it.
    if (maxCapacity_ != kUnlimited && bytesHint > 3 * maxCapacity_ + 4)
        ThrowCeiling();
    const std::size_t oldLength = text_.size();
    const std::size_t oldUnits = units_, oldLastStart = lastStart_, oldUnitsBeforeLast = unitsBeforeLast_;
    text_.append(text);
    text_.append(fillCount, fill);
    CountFrom(lastStart_, unitsBeforeLast_);
    if (units_ <= maxCapacity_)
        return;
    text_.resize(oldLength);
    units_ = oldUnits;
    lastStart_ = oldLastStart;
    unitsBeforeLast_ = oldUnitsBeforeLast;
    ThrowCeiling();
}

TextBuilder& TextBuilder::Append(std::string_view text) {
    if (!text.empty())
        AppendChecked(text, 0, '\0');
    return *this;
}

TextBuilder& TextBuilder::Append(char c, std::size_t count) {
    if (count != 0)
        AppendChecked({}, count, c);
    return *this;
}

void TextBuilder::SetLength(std::size_t length) {
    if (length == 0) {
        text_.clear();
        units_ = lastStart_ = unitsBeforeLast_ = 0;
        return;
    }
    if (length > text_.size()) {
        // Padding goes through Append, so each NUL counts one unit and the ceiling can throw.
        Append('\0', length - text_.size());
        return;
    }
    text_.resize(length);
    // The cut may fall inside a character, so the saved start of the last one no longer holds.
    CountFrom(0, 0);
}

void TextBuilder::SetAt(std::size_t position, char c) {
    const char old = text_.at(position);
    text_[position] = c;
    // Swapping one ASCII byte for another leaves each character's size unchanged; any other swap
    // can join or break up neighbouring bytes.
    if (static_cast<unsigned char>(old) >= 0x80 || static_cast<unsigned char>(c) >= 0x80)
        CountFrom(0, 0);
}

}  // namespace TesselFrameWork
