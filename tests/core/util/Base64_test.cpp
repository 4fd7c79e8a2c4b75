/*
 * Checks Base64 in both directions, with padding and skipped white space, and that malformed text
 * is refused with a reason.
 */
#include "core/util/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace TesselFrameWork {
namespace {

TEST(Base64Test, EncodesAndDecodesTheStandardForm) {
    const struct {
        std::string plain;
        std::string encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xFF\xFE", "//4="}};
    // One byte ends in two "=", two bytes in one, three in none. FF FE starts with two groups of
    // value 63, written "/".
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::Encode(c.plain), c.encoded);
        const auto back = Base64::Decode(c.encoded);
        ASSERT_TRUE(back) << c.encoded;
        EXPECT_EQ(std::string(back->begin(), back->end()), c.plain);
    }
    const auto spaced = Base64::Decode(" Zm9v\r\nYg== ");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(std::string(spaced->begin(), spaced->end()), "foob") << "white space is skipped";
}

TEST(Base64Test, RefusesMalformedText) {
    // In order: wrong length, foreign character, too few bits for a byte, data after padding,
    // leading padding, and the URL-safe alphabet.
    for (const char* bad : {"Zm9", "Zm9v!===", "Z===", "Zg=a", "=Zg=", "Zm-_"}) {
        std::string error;
        EXPECT_FALSE(Base64::Decode(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace TesselFrameWork
