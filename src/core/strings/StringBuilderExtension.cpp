/*
 * Appends numbers and placeholder text to the end of a TextBuilder. The signed and float writers
 * reduce their value to a sign and unsigned magnitudes, and the unsigned Concat lays down the
 * digits for all of them. ConcatFormat walks the format once from left to right, copies plain runs
 * and passes a selected argument to ConcatFormatValue, which picks the writer by kind. Text
 * already appended stays in the builder when a later step throws.
 */
#include "core/strings/StringBuilderExtension.h"

#include <cmath>
#include <stdexcept>

namespace TesselFrameWork {

namespace {

// The limit keeps the scale in 32 bits: 10^9 fits a uint32_t, 10^10 does not.
constexpr uint32_t kMaxDecimalPlaces = 9;
constexpr float kTwoTo31 = 2147483648.0f;

// Writes the magnitude with the sign (if any) before the fill.
TextBuilder& WriteSigned(TextBuilder& sb, bool negative, uint32_t magnitude, uint32_t pad_amount,
                         char pad_char, uint32_t base_val) {
    // The sign is not counted in the width, and it stands before the padding: -5 in width 3 filled
    // with spaces gives "-", two spaces and "5".
    if (negative)
        sb.Append('-');
    return StringBuilderExtension::Concat(sb, magnitude, pad_amount, pad_char, base_val);
}

}  // namespace

TextBuilder& StringBuilderExtension::Concat(TextBuilder& string_builder, uint32_t uint_val,
                                            uint32_t pad_amount, char pad_char, uint32_t base_val) {
    // Base 0 would divide by zero, base 1 would never end the counting loop below, and a base
    // above 16 would read past the digit table.
    if (base_val < 2 || base_val > ms_digits.size()) {
        throw std::invalid_argument("number base must lie between 2 and 16, got " + std::to_string(base_val));
    }
    // Starts at 1 so that 0 still gets a digit.
    uint32_t length = 1;
    for (uint32_t rest = uint_val; rest >= base_val; rest /= base_val)
        ++length;

    string_builder.Append(pad_char, pad_amount > length ? pad_amount : length);

    // Digits come out lowest first, so they are written backwards from the end. 255 in base 16 and
    // width 4: length 2, fill "0000", then F at the last place and F before it, giving "00FF".
    std::size_t position = string_builder.Length();
    uint32_t rest = uint_val;
    for (uint32_t i = 0; i < length; ++i) {
        string_builder.SetAt(--position, ms_digits[rest % base_val]);
        rest /= base_val;
    }
    return string_builder;
}

TextBuilder& StringBuilderExtension::Concat(TextBuilder& string_builder, int32_t int_val, uint32_t pad_amount,
                                            char pad_char, uint32_t base_val) {
    const bool negative = int_val < 0;
    // Negating in unsigned arithmetic keeps the lowest value defined: -2147483648 becomes
    // 2147483648, which an int32_t cannot hold.
    const uint32_t magnitude =
        negative ? 0u - static_cast<uint32_t>(int_val) : static_cast<uint32_t>(int_val);
    return WriteSigned(string_builder, negative, magnitude, pad_amount, pad_char, base_val);
}

TextBuilder& StringBuilderExtension::Concat(TextBuilder& string_builder, float float_val,
                                            uint32_t decimal_places, uint32_t pad_amount, char pad_char) {
    // Written as a negated "less than" so that NaN, for which every comparison is false, is
    // refused too. The casts to int32_t below depend on this check.
    if (!(std::fabs(float_val) < kTwoTo31)) {
        throw std::out_of_range("float writer: value out of the 32-bit integer range");
    }
    if (decimal_places > kMaxDecimalPlaces) {
        throw std::out_of_range("float writer: at most 9 decimal places, got " +
                                std::to_string(decimal_places));
    }

    if (decimal_places == 0) {
        // The cast drops the fraction, so half a unit is added away from zero first: 2.5 becomes
        // 3.0 and gives "3", -2.5 becomes -3.0 and gives "-3". A value such as -0.3 becomes 0 and
        // loses its sign.
        const float rounded = float_val + (float_val < 0 ? -0.5f : 0.5f);
        if (!(std::fabs(rounded) < kTwoTo31)) {
            throw std::out_of_range("float writer: value out of the 32-bit integer range");
        }
        return Concat(string_builder, static_cast<int32_t>(rounded), pad_amount, pad_char, 10u);
    }

    // The integer part alone is padded; the fraction is rounded on its own and
    // a rounding that reaches a whole unit moves into the integer part.
    const int32_t integer_part = static_cast<int32_t>(float_val);
    float fraction = std::fabs(float_val - static_cast<float>(integer_part));
    uint32_t unit = 1;
    for (uint32_t i = 0; i < decimal_places; ++i) {
        fraction *= 10.0f;
        unit *= 10;
    }
    uint32_t fraction_digits = static_cast<uint32_t>(fraction + 0.5f);
    uint32_t magnitude =
        integer_part < 0 ? 0u - static_cast<uint32_t>(integer_part) : static_cast<uint32_t>(integer_part);
    // 0.996 to two places scales to 99.6 and rounds to 100, which equals the unit; the fraction
    // becomes 0 and the integer part 1, giving "1.00".
    if (fraction_digits >= unit) {
        fraction_digits -= unit;
        ++magnitude;  // below 2^31 + 1, so it still fits
    }

    // The sign is taken from the float because the integer part of -0.25 is 0 and has none.
    WriteSigned(string_builder, float_val < 0, magnitude, pad_amount, pad_char, 10u);
    string_builder.Append('.');
    // Zero fill keeps the leading zeros of the fraction: 1.05 to two places has the fraction
    // digits 5 and must come out as "05".
    return Concat(string_builder, fraction_digits, decimal_places, '0', 10u);
}

TextBuilder& StringBuilderExtension::ConcatFormatValue(TextBuilder& string_builder, const FormatArg& arg,
                                                       uint32_t padding, uint32_t base_value,
                                                       uint32_t decimal_places) {
    // Options that do not suit the kind are ignored: a base has no effect on a float, nor a width
    // on a text. A negative integer in base 16 keeps its sign, so -255 gives "-FF" rather than its
    // bit pattern.
    switch (arg.kind()) {
        case FormatArg::Kind::Int32:
            return Concat(string_builder, arg.AsInt32(), padding, '0', base_value);
        case FormatArg::Kind::UInt32:
            return Concat(string_builder, arg.AsUInt32(), padding, '0', base_value);
        case FormatArg::Kind::Float:
            return Concat(string_builder, arg.AsFloat(), decimal_places, padding, '0');
        case FormatArg::Kind::Text:
            return string_builder.Append(arg.AsText().Require("format argument"));
        case FormatArg::Kind::Other:
            break;
    }
    return string_builder;
}

TextBuilder& StringBuilderExtension::ConcatFormat(TextBuilder& string_builder, TextRef format_string,
                                                  const FormatArg& arg1, const FormatArg& arg2,
                                                  const FormatArg& arg3, const FormatArg& arg4) {
    const std::string_view format = format_string.Require("format text");
    const std::size_t size = format.size();
    auto unfinished = [] { throw std::out_of_range("format text ends inside a placeholder"); };
    // Reading past the end yields a zero character, which matches no option, so the scan below
    // needs no bounds checks of its own.
    auto at = [&](std::size_t i) { return i < size ? format[i] : '\0'; };

    std::size_t verbatim_start = 0;
    std::size_t i = 0;
    while (i < size) {
        // Only an opening brace is special; a "}" outside a placeholder is copied as plain text.
        if (format[i] != '{') {
            ++i;
            continue;
        }
        if (verbatim_start < i)
            string_builder.Append(format.substr(verbatim_start, i - verbatim_start));
        if (i + 1 >= size)
            unfinished();

        // Both braces are consumed, so what follows is plain text again: "{{0}" writes "{0}".
        if (format[i + 1] == '{') {
            string_builder.Append('{');
            i += 2;
            verbatim_start = i;
            continue;
        }

        const char selector = format[i + 1];
        uint32_t padding = 0;
        uint32_t base_value = 10;
        uint32_t decimal_places = ms_default_decimal_places;
        std::size_t scan = i + 2;
        if (selector != '}' && at(scan) == ':') {
            ++scan;
            // The number of zeros is the width. In ":0.00" the zero before the point counts as
            // well, giving width 1 and two decimal places.
            while (at(scan) == '0') {
                ++padding;
                ++scan;
            }
            if (at(scan) == 'X') {
                base_value = 16;
                ++scan;
                if (at(scan) >= '0' && at(scan) <= '9') {
                    // One digit is read, and it replaces the width counted from zeros before the
                    // "X". In ":X12" the width is 1 and the "2" is skipped.
                    padding = static_cast<uint32_t>(at(scan) - '0');
                    ++scan;
                }
            } else if (at(scan) == '.') {
                ++scan;
                // The point drops the default of 5 places, so ":0." rounds a float to a whole
                // number, while ":000" without a point writes 1.5 as "001.50000".
                decimal_places = 0;
                while (at(scan) == '0') {
                    ++decimal_places;
                    ++scan;
                }
            }
        }
        // "{}" closes at once; otherwise anything up to the next "}" is ignored.
        const std::size_t close = selector == '}' ? i + 1 : format.find('}', scan);
        if (close == std::string_view::npos)
            unfinished();

        // The selector is a single character: "{12}" selects by "1" and writes arg2, and "{4}" is
        // consumed without output.
        switch (selector) {
            case '0':
                ConcatFormatValue(string_builder, arg1, padding, base_value, decimal_places);
                break;
            case '1':
                ConcatFormatValue(string_builder, arg2, padding, base_value, decimal_places);
                break;
            case '2':
                ConcatFormatValue(string_builder, arg3, padding, base_value, decimal_places);
                break;
            case '3':
                ConcatFormatValue(string_builder, arg4, padding, base_value, decimal_places);
                break;
            default:
                break;
        }
        i = close + 1;
        verbatim_start = i;
    }
    // Plain text after the last placeholder, or the whole format when it has none.
    if (verbatim_start < size)
        string_builder.Append(format.substr(verbatim_start));
    return string_builder;
}

void StringBuilderExtension::GarbageFreeClear(TextBuilder& string_builder) {
    string_builder.Clear();
    // Filling to the full capacity writes to all of that storage once; the second Clear then drops
    // the blanks, so they never show in the text.
    string_builder.Append(' ', string_builder.Capacity());
    string_builder.Clear();
}

}  // namespace TesselFrameWork
