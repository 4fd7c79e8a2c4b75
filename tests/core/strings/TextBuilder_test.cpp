#include "core/strings/TextBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using TesselFrameWork::TextBuilder;

namespace {

struct UnitsCase {
    const char* text;
    std::size_t units;
};

TEST(TextBuilderTest, CountsUtf16UnitsByTable) {
    const UnitsCase cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},                  // two bytes, one character
        {"\xE4\xB8\xAD\xE6\x96\x87", 2},  // two CJK characters
        {"\xF0\x9F\x98\x80", 2},          // outside the basic plane: a surrogate pair
        {"\xFF", 1},                      // a malformed byte counts as one
        {"\xE4"
         "a",
         2},              // a cut sequence followed by ASCII
        {"\x80\x80", 2},  // stray continuation bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextBuilder::Utf16Units(c.text), c.units) << c.text;
        TextBuilder sb;
        sb.Append(c.text);
        EXPECT_EQ(sb.Units(), c.units) << c.text;
    }
}

TEST(TextBuilderTest, ByteByByteAppendCountsTheFinishedCharacter) {
    TextBuilder sb(16, 2);
    const std::string text = "\xE4\xB8\xAD\xE6\x96\x87";  // exactly the ceiling
    for (char c : text)
        sb.Append(c);
    EXPECT_EQ(sb.Units(), 2u);
    EXPECT_EQ(sb.Text(), text);
    EXPECT_THROW(sb.Append('a'), std::out_of_range);
}

TEST(TextBuilderTest, RefusedAppendLeavesTheBuilderAsItWas) {
    TextBuilder sb(4, 5);
    sb.Append("abc");
    EXPECT_THROW(sb.Append("def"), std::out_of_range);
    EXPECT_THROW(sb.Append('x', 3), std::out_of_range);
    EXPECT_THROW(sb.Append(std::string(100000, 'x')), std::out_of_range);
    EXPECT_EQ(sb.Text(), "abc");
    EXPECT_EQ(sb.Units(), 3u);
    sb.Append("de");
    EXPECT_EQ(sb.Text(), "abcde");
}

TEST(TextBuilderTest, SetLengthCutsAndPads) {
    TextBuilder sb;
    sb.Append("a\xC3\xA9z");
    sb.SetLength(3);  // cuts after the two-byte character
    EXPECT_EQ(sb.Units(), 2u);
    sb.SetLength(5);
    EXPECT_EQ(sb.Text(), std::string("a\xC3\xA9\0\0", 5));
    sb.Clear();
    EXPECT_EQ(sb.Length(), 0u);
    EXPECT_EQ(sb.Units(), 0u);
}

}  // namespace
