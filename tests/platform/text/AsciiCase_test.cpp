// ASCII case for protocol and file names: only A-Z change, whatever the bytes
// around them, and no locale is read.
#include "platform/text/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AsciiCase, OnlyAsciiLettersChange) {
    struct Case {
        std::string in, lower;
    };
    const Case cases[] = {
        {"Content-Type", "content-type"},
        {"HTTPS", "https"},
        {"", ""},
        {"\xC3\x84"
         "B",
         "\xC3\x84"
         "b"},  // a UTF-8 capital keeps its bytes
        {std::string("A\0Z", 3), std::string("a\0z", 3)},
        {"@[`{", "@[`{"},  // the neighbours of the letter ranges
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Engine::AsciiLower(c.in), c.lower) << c.in;
        EXPECT_TRUE(Engine::EqualsIgnoringAsciiCase(c.in, c.lower)) << c.in;
    }
    EXPECT_FALSE(Engine::EqualsIgnoringAsciiCase("Content-Type", "content-typ"));
    EXPECT_FALSE(Engine::EqualsIgnoringAsciiCase("\xC3\x84", "\xC3\xA4")) << "no folding beyond ASCII";
    EXPECT_FALSE(Engine::EqualsIgnoringAsciiCase("@", "`"));
}

}  // namespace
