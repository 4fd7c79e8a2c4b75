// Number writers and the small placeholder formatter, on any TextBuilder.
//
// Numbers go straight into the builder: the field is first filled with the pad
// character, then the digits overwrite it from the right, so nothing but the
// builder's own storage is touched. Every writer returns the builder it was
// given. None of this takes a lock; the builder's owner serialises its use.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/strings/FormatArg.h"
#include "core/strings/TextBuilder.h"
#include "core/strings/TextRef.h"

namespace TesselFrameWork {

class StringBuilderExtension {
  public:
    // A digit's value is its position; bases 2 to 16 are accepted.
    static constexpr std::array<char, 16> ms_digits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                       '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    static constexpr uint32_t ms_default_decimal_places = 5;
    static constexpr char ms_default_pad_char = '0';

    // Unsigned: right-aligned in max(pad_amount, digits) characters filled with
    // pad_char on the left. A base outside 2..16 throws std::invalid_argument.
    static TextBuilder& Concat(TextBuilder& string_builder, uint32_t uint_val, uint32_t pad_amount,
                               char pad_char, uint32_t base_val);
    static TextBuilder& Concat(TextBuilder& string_builder, uint32_t uint_val, uint32_t pad_amount = 0,
                               char pad_char = ms_default_pad_char) {
        return Concat(string_builder, uint_val, pad_amount, pad_char, 10u);
    }

    // Signed: a "-" first, then the magnitude as above ("-005" for -5 in width 3).
    static TextBuilder& Concat(TextBuilder& string_builder, int32_t int_val, uint32_t pad_amount,
                               char pad_char, uint32_t base_val);
    static TextBuilder& Concat(TextBuilder& string_builder, int32_t int_val, uint32_t pad_amount = 0,
                               char pad_char = ms_default_pad_char) {
        return Concat(string_builder, int_val, pad_amount, pad_char, 10u);
    }

    // Float, in 32-bit arithmetic. With no decimal places: rounded half away
    // from zero. Otherwise the integer part (padded to pad_amount), ".", and the
    // fraction rounded to exactly decimal_places digits; a negative value keeps
    // its "-" even when its integer part is 0, and a fraction that rounds up to a
    // whole unit carries into the integer part (1.9999999 to two places is
    // "2.00"). A magnitude of 2^31 or more, a NaN, or more than 9 places throws
    // std::out_of_range.
    static TextBuilder& Concat(TextBuilder& string_builder, float float_val, uint32_t decimal_places,
                               uint32_t pad_amount, char pad_char);
    static TextBuilder& Concat(TextBuilder& string_builder, float float_val,
                               uint32_t decimal_places = ms_default_decimal_places, uint32_t pad_amount = 0) {
        return Concat(string_builder, float_val, decimal_places, pad_amount, ms_default_pad_char);
    }

    static void Empty(TextBuilder& string_builder) { string_builder.Clear(); }

    // Placeholders "{0}" to "{3}" select arg1 to arg4, with the options ":000"
    // (width), ":X" / ":X4" (base 16, width) and ":0.00" (decimal places); "{{"
    // writes "{". Another selector writes nothing. A "{" that is the last
    // character or has no "}" after it throws std::out_of_range once the text
    // before it is appended. A missing format text, or a missing text argument
    // that a placeholder writes, throws std::invalid_argument.
    static TextBuilder& ConcatFormat(TextBuilder& string_builder, TextRef format_string,
                                     const FormatArg& arg1, const FormatArg& arg2 = 0,
                                     const FormatArg& arg3 = 0, const FormatArg& arg4 = 0);

    // One argument by its kind, always filled with "0"; unknown kinds write nothing.
    static TextBuilder& ConcatFormatValue(TextBuilder& string_builder, const FormatArg& arg, uint32_t padding,
                                          uint32_t base_value, uint32_t decimal_places);

    // Reserves the builder's whole capacity and leaves it empty.
    static void GarbageFreeClear(TextBuilder& string_builder);

    // The builder's current text without a copy; valid until the builder changes.
    static std::string_view GetGarbageFreeString(const TextBuilder& string_builder) {
        return string_builder.Text();
    }
};

}  // namespace TesselFrameWork
