/*
 * Checks text building on a caller's TextBuilder: integers in a given base and width, floats with
 * a fixed number of decimal places, and placeholders filled from up to four arguments. The cases
 * mostly sit in tables, one builder per row, and several start from a prefix to show that output
 * is appended. Number errors are raised before anything is written, whereas a broken format string
 * fails only when it is reached and leaves the earlier text in the builder. ConcatFormat reads the
 * layout from the placeholder: zeros give the width, digits after the point give the places, and
 * an upper-case X selects base 16.
 */
#include "core/strings/StringBuilderExtension.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

using TesselFrameWork::FormatArg;
using TesselFrameWork::StringBuilderExtension;
using TesselFrameWork::TextBuilder;
using TesselFrameWork::TextRef;

namespace {

struct UnsignedCase {
    uint32_t value;
    uint32_t pad;
    char fill;
    uint32_t base;
    const char* expected;
};

TEST(StringBuilderExtensionTest, WritesUnsignedRightAlignedInItsField) {
    // The pad is a minimum width. 255 in base 16 is 15 * 16 + 15, hence FF, and a pad of 4 puts
    // two fill characters in front; with a pad of 2, 123 keeps its three digits.
    const UnsignedCase cases[] = {
        {0, 0, '0', 10, "0"},      {4294967295u, 0, '0', 10, "4294967295"},
        {255, 4, '0', 16, "00FF"}, {255, 0, '0', 16, "FF"},
        {123, 2, '0', 10, "123"},  // a narrow field never cuts digits
        {7, 3, ' ', 10, "  7"},    {5, 0, '0', 2, "101"},
        {16, 0, '0', 16, "10"},    {15, 0, '0', 16, "F"},
    };
    for (const auto& c : cases) {
        TextBuilder sb;
        sb.Append("x=");
        StringBuilderExtension::Concat(sb, c.value, c.pad, c.fill, c.base);
        EXPECT_EQ(sb.Text(), std::string("x=") + c.expected) << c.value << " base " << c.base;
    }
}

TEST(StringBuilderExtensionTest, RefusesBasesOutsideTheDigitTable) {
    TextBuilder sb;
    // No positional notation exists for bases 0 and 1, and base 17 would need a digit after F.
    for (uint32_t base : {0u, 1u, 17u}) {
        EXPECT_THROW(StringBuilderExtension::Concat(sb, 10u, 0u, '0', base), std::invalid_argument) << base;
    }
}

struct SignedCase {
    int32_t value;
    uint32_t pad;
    const char* expected;
};

TEST(StringBuilderExtensionTest, WritesSignBeforeTheFill) {
    // The width counts digits and not the sign, so -5 with a pad of 3 becomes four characters. The
    // smallest int32_t is in the table because its magnitude, 2147483648, does not fit the signed
    // type and cannot be had by plain negation.
    const SignedCase cases[] = {
        {-5, 3, "-005"},
        {5, 3, "005"},
        {0, 0, "0"},
        {std::numeric_limits<int32_t>::min(), 0, "-2147483648"},
        {std::numeric_limits<int32_t>::max(), 0, "2147483647"},
        {-123, 2, "-123"},
    };
    for (const auto& c : cases) {
        TextBuilder sb;
        StringBuilderExtension::Concat(sb, c.value, c.pad);
        EXPECT_EQ(sb.Text(), c.expected) << c.value;
    }
}

struct FloatCase {
    float value;
    uint32_t places;
    uint32_t pad;
    const char* expected;
};

TEST(StringBuilderExtensionTest, WritesFloatsRoundedToTheirPlaces) {
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Zero places also drop the
    // point. The fraction keeps its leading zeros, as in 1.05, and 9.996 to two places rounds its
    // fraction to a full 100 hundredths, which turns 9 into 10.
    const FloatCase cases[] = {
        {2.5f, 0, 0, "3"},
        {-2.5f, 0, 0, "-3"},
        {7.6f, 0, 3, "008"},
        {3.14159f, 2, 0, "3.14"},
        {1.05f, 2, 0, "1.05"},
        {0.05f, 2, 0, "0.05"},
        {1.5f, 5, 0, "1.50000"},
        {-3.25f, 2, 0, "-3.25"},
        {12.5f, 1, 4, "0012.5"},  // the width applies to the integer part only
        // The sign survives an integer part of 0, and a fraction that rounds
        // up to a whole unit carries into the integer part.
        {-0.5f, 5, 0, "-0.50000"},
        {-0.25f, 2, 3, "-000.25"},
        {1.9999999f, 2, 0, "2.00"},
        {-1.9999999f, 2, 0, "-2.00"},
        {9.996f, 2, 0, "10.00"},
        {0.0f, 2, 0, "0.00"},
    };
    for (const auto& c : cases) {
        TextBuilder sb;
        StringBuilderExtension::Concat(sb, c.value, c.places, c.pad);
        EXPECT_EQ(sb.Text(), c.expected) << c.value << " to " << c.places << " places";
    }
}

TEST(StringBuilderExtensionTest, DefaultFloatFormIsFivePlaces) {
    TextBuilder sb;
    StringBuilderExtension::Concat(sb, 1.5f);
    EXPECT_EQ(sb.Text(), "1.50000");
}

TEST(StringBuilderExtensionTest, RefusesFloatsBeyondTheIntegerRange) {
    TextBuilder sb;
    // The integer part has to fit an int32_t, whose largest value is 2147483647.
    EXPECT_THROW(StringBuilderExtension::Concat(sb, 3.0e9f, 2u), std::out_of_range);
    // This value would fit an int32_t exactly, yet the lower end of the range is excluded.
    EXPECT_THROW(StringBuilderExtension::Concat(sb, -2147483648.0f, 0u), std::out_of_range);
    EXPECT_THROW(StringBuilderExtension::Concat(sb, std::numeric_limits<float>::quiet_NaN(), 2u),
                 std::out_of_range);
    // Here the value is fine and the number of places is refused, with the same exception type.
    EXPECT_THROW(StringBuilderExtension::Concat(sb, 1.0f, 10u), std::out_of_range);
    EXPECT_EQ(sb.Text(), "");
}

struct FormatCase {
    const char* format;
    FormatArg arg;
    const char* expected;
};

TEST(StringBuilderExtensionTest, ConcatFormatByTable) {
    // Argument numbers run from 0 to 3: one that was not passed writes 0, and a placeholder with
    // any other number writes nothing. A doubled opening brace shrinks to one but closing braces
    // outside a placeholder are copied as they are, so {{{0}}} with 1 gives {1}}. For hexadecimal,
    // digits after the X set the width and zeros before it do not.
    const FormatCase cases[] = {
        {"{0:000}", 7, "007"},
        {"{0:X4}", 255, "00FF"},
        {"{0:X}", 255, "FF"},
        {"{0:00X}", 255, "FF"},
        {"{0:0.00}", 3.14159f, "3.14"},
        {"{0:.0}", 2.5f, "2.5"},
        {"{0:.}", 2.5f, "3"},
        {"{0}", 1.5f, "1.50000"},
        {"{0:00.00}", 5, "05"},  // decimal places matter for floats only
        {"{0}", 4000000000u, "4000000000"},
        {"{0:x}", 255, "255"},  // only an upper-case X selects base 16
        {"{0,5}", 42, "42"},
        {"[{0}]", "text", "[text]"},
        {"a{{b", 0, "a{b"},
        {"{{{0}}}", 1, "{1}}"},
        {"x}y", 0, "x}y"},
        {"}}", 0, "}}"},
        {"{4}", 9, ""},
        {"<{}>", 9, "<>"},
        {"{12}", 9, "0"},  // one character selects: argument 2
        {"{1}%", 57, "0%"},
        {"", 1, ""},
        {"{0}", 5LL, ""},  // 64-bit integers, doubles, booleans and characters write nothing
        {"{0}", 2.5, ""},
        {"{0}", true, ""},
        {"{0}", 'c', ""},
    };
    for (const auto& c : cases) {
        TextBuilder sb;
        sb.Append(">");
        StringBuilderExtension::ConcatFormat(sb, c.format, c.arg);
        EXPECT_EQ(sb.Text(), std::string(">") + c.expected) << "format: " << c.format;
    }
}

TEST(StringBuilderExtensionTest, ConcatFormatSelectsAmongFourArguments) {
    TextBuilder sb;
    StringBuilderExtension::ConcatFormat(sb, "{3}{2}{1}{0}", 1, 2u, "three", 4.0f);
    // Reading backwards from argument 3: the float takes the default five places, then come the
    // text, the 2 and the 1.
    EXPECT_EQ(sb.Text(), "4.00000three21");
}

TEST(StringBuilderExtensionTest, UnfinishedPlaceholderFailsAfterTheTextBeforeIt) {
    for (const char* format : {"ab{0", "ab{", "ab{0:00", "ab{0:X"}) {
        TextBuilder sb;
        EXPECT_THROW(StringBuilderExtension::ConcatFormat(sb, format, 1), std::out_of_range) << format;
        // Text ahead of the bad placeholder has already been written, so a caller that catches the
        // error and reuses the builder must clear it first.
        EXPECT_EQ(sb.Text(), "ab") << format;
    }
}

TEST(StringBuilderExtensionTest, MissingTextsAreNullErrors) {
    TextBuilder sb;
    EXPECT_THROW(StringBuilderExtension::ConcatFormat(sb, TextRef::Missing(), 1), std::invalid_argument);
    // A null argument is an error only once a placeholder selects it, unlike an argument left out,
    // which writes 0.
    EXPECT_THROW(StringBuilderExtension::ConcatFormat(sb, "{0}", nullptr), std::invalid_argument);
    // A missing argument that no placeholder writes is never looked at.
    StringBuilderExtension::ConcatFormat(sb, "{1}", nullptr, 3);
    EXPECT_EQ(sb.Text(), "3");
}

TEST(StringBuilderExtensionTest, GarbageFreeClearReservesAndEmpties) {
    TextBuilder sb(64);
    sb.Append("abc");
    StringBuilderExtension::GarbageFreeClear(sb);
    EXPECT_EQ(sb.Length(), 0u);
    // Clearing keeps the reserved space, so the next text of this size needs no new allocation.
    EXPECT_GE(sb.Capacity(), 64u);
}

}  // namespace
