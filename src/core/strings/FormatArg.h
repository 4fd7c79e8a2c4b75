// One argument of the placeholder formatter: a value that knows its kind.
//
// Only signed and unsigned 32-bit integers, 32-bit floats and texts are written;
// every other arithmetic kind (64-bit integers, doubles, booleans, characters)
// is accepted and writes nothing, as the formatter has always done.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/strings/TextRef.h"

namespace TesselFrameWork {

class FormatArg {
  public:
    enum class Kind { Int32, UInt32, Float, Text, Other };

    FormatArg(int32_t value) : kind_(Kind::Int32), int_(value) {}
    FormatArg(uint32_t value) : kind_(Kind::UInt32), uint_(value) {}
    FormatArg(float value) : kind_(Kind::Float), float_(value) {}
    FormatArg(TextRef text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const char* text) : FormatArg(TextRef(text)) {}
    FormatArg(std::string_view text) : FormatArg(TextRef(text)) {}
    FormatArg(const std::string& text) : FormatArg(TextRef(text)) {}
    FormatArg(std::nullptr_t) : FormatArg(TextRef()) {}  // a missing text

    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, int32_t> && !std::is_same_v<T, uint32_t> &&
             !std::is_same_v<T, float>) FormatArg(T)
        : kind_(Kind::Other) {}

    Kind kind() const { return kind_; }
    int32_t AsInt32() const { return int_; }
    uint32_t AsUInt32() const { return uint_; }
    float AsFloat() const { return float_; }
    TextRef AsText() const { return text_; }

  private:
    Kind kind_;
    union {
        int32_t int_;
        uint32_t uint_;
        float float_;
    };
    TextRef text_;
};

}  // namespace TesselFrameWork
