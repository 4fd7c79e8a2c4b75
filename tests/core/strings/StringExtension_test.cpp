/*
 * Checks string helpers of three kinds: builders that join or format text, ordinal searches and
 * comparisons, and a split with a cache. Concat, Combine and Format share one builder across the
 * process, limited to 1000 UTF-16 units, so each call has to leave it empty and unlocked even
 * after an exception. A missing text is distinct from an empty one, and each helper has its own
 * answer to it: skip it, return false or throw. StrSplit hands out references into a cache keyed
 * by the source text, so results are shared between callers.
 */
#include "core/strings/StringExtension.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using TesselFrameWork::StringExtension;
using TesselFrameWork::TextRef;

namespace {

// Stands for a null string, as opposed to an empty one.
const TextRef kMissing = TextRef::Missing();

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(StringExtensionTest, ConcatAndCombine) {
    EXPECT_EQ(StringExtension::Concat("a", {"b", "c"}), "abc");
    // A missing piece adds nothing, and a missing first text is treated the same way.
    EXPECT_EQ(StringExtension::Concat("a", {kMissing, "c"}), "ac");
    EXPECT_EQ(StringExtension::Concat(kMissing, {"b"}), "b");
    // The array has no terminating zero, so the length has to come from the span.
    const char chars[] = {'x', 'y'};
    EXPECT_EQ(StringExtension::Concat("a", std::span<const char>(chars)), "axy");

    EXPECT_EQ(StringExtension::Combine("a", {"b", "c"}), "a/b/c");
    EXPECT_EQ(StringExtension::Combine("a", {}), "a");
    EXPECT_EQ(StringExtension::Combine("a/", {"b"}), "a//b");
    // Combine puts a slash before each further piece without looking at its content. An empty and
    // a missing piece each keep their slash, giving three in a row, and a slash already at the end
    // of the root is doubled.
    EXPECT_EQ(StringExtension::Combine("a", {"", kMissing, "d"}), "a///d");
}

TEST(StringExtensionTest, FormatFillsMissingArgumentsWithZero) {
    EXPECT_EQ(StringExtension::Format("{0}%", 57), "57%");
    EXPECT_EQ(StringExtension::Format("loading...{0}%", 100), "loading...100%");
    // An argument that was not passed is written as 0, not left blank.
    EXPECT_EQ(StringExtension::Format("{0}-{1}", 3), "3-0");
    EXPECT_EQ(StringExtension::Format("{1}%", 57), "0%");
}

TEST(StringExtensionTest, FailedBuildsReleaseTheSharedBuilder) {
    // Exactly the ceiling of the shared builder, so a single further character must fail.
    const std::string thousand(1000, 'a');
    EXPECT_EQ(StringExtension::Concat(thousand, {}).size(), 1000u);
    EXPECT_THROW(StringExtension::Concat(thousand, {"b"}), std::out_of_range);
    // Each good call after a failing one is the real check. Had the thousand characters stayed in
    // the builder, even two more would be refused, and a lock still held would block the call.
    EXPECT_EQ(StringExtension::Concat("a", {"b"}), "ab");
    // 999 characters and the slash make 1000, so the failure comes at the last piece, when the
    // builder is already full.
    EXPECT_THROW(StringExtension::Combine(std::string(999, 'a'), {"b"}), std::out_of_range);
    EXPECT_EQ(StringExtension::Combine("a", {"b"}), "a/b");
    // This failure comes from the format text and not from the ceiling, so it leaves the builder
    // by another route.
    EXPECT_THROW(StringExtension::Format("{0"), std::out_of_range);
    EXPECT_THROW(StringExtension::Format(std::string(1001, 'a')), std::out_of_range);
    EXPECT_EQ(StringExtension::Format("{0}%", 5), "5%");
}

TEST(StringExtensionTest, SharedBuilderCountsPlatformCharactersNotBytes) {
    const std::string han = "\xE4\xB8\xAD";         // one 16-bit character, three bytes
    const std::string astral = "\xF0\x9F\x98\x80";  // a surrogate pair on the platform
    EXPECT_EQ(StringExtension::Concat(Repeat(han, 1000), {}).size(), 3000u);
    EXPECT_THROW(StringExtension::Concat(Repeat(han, 1000), {"a"}), std::out_of_range);
    // 500 characters of two units each reach the limit of 1000 with 2000 bytes, while the 3000
    // bytes above also make 1000 units. Counting bytes would refuse both.
    EXPECT_EQ(StringExtension::Concat(Repeat(astral, 500), {}).size(), 2000u);
    EXPECT_THROW(StringExtension::Concat(Repeat(astral, 500), {"a"}), std::out_of_range);
}

TEST(StringExtensionTest, SharedBuilderIsSafeAcrossThreads) {
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the main thread reads them after the joins, so
    // the counters need no lock.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            const std::string root = "root" + std::to_string(t);
            for (int i = 0; i < 500; ++i) {
                const std::string leaf = std::to_string(i);
                // The root differs per thread and the leaf per round, so text mixed in from
                // another call would show up as a mismatch.
                if (StringExtension::Combine(root, {"dir", leaf}) != root + "/dir/" + leaf)
                    ++wrong[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

struct AffixCase {
    TextRef str;
    TextRef part;
    bool endsWith;
    bool startsWith;
};

TEST(StringExtensionTest, PrefixAndSuffixTestsByTable) {
    // Two missing texts match each other, but a missing part does not match a present text. An
    // empty part matches at both ends, and comparison is by byte with case respected.
    const AffixCase cases[] = {
        {"abc", "", true, true},
        {"abc", kMissing, false, false},
        {kMissing, kMissing, true, true},
        {"ab", "abc", false, false},
        {"abc", "bc", true, false},
        {"abc", "ab", false, true},
        {"abc", "abc", true, true},
        {"abc", "ABC", false, false},
        {"", "", true, true},
        {"a\xC3\xA9", "\xC3\xA9", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtension::StrEndsWith(c.str, c.part), c.endsWith)
            << c.str.View() << " / " << c.part.View();
        EXPECT_EQ(StringExtension::StrStartsWith(c.str, c.part), c.startsWith)
            << c.str.View() << " / " << c.part.View();
    }
    EXPECT_THROW(StringExtension::StrEndsWith(kMissing, "a"), std::invalid_argument);
    // A missing text throws for a part that is present, even an empty one.
    EXPECT_THROW(StringExtension::StrStartsWith(kMissing, ""), std::invalid_argument);
}

struct SubStringCase {
    TextRef str;
    int32_t index;
    TextRef part;
    bool expected;
};

TEST(StringExtensionTest, IsSubStringByTable) {
    // An index equal to the length is still a valid place for an empty part, so 3 in "abc" holds
    // and 4 does not. A missing text or part gives false here, where the prefix and suffix tests
    // throw for a missing text.
    const SubStringCase cases[] = {
        {"abc", 1, "bc", true}, {"abc", 2, "bc", false},   {"ab", 1, "ab", false},
        {"ab", 0, "ab", true},  {"abc", 3, "", true},      {"abc", 4, "", false},
        {"abc", 0, "a", true},  {kMissing, 0, "a", false}, {"abc", 0, kMissing, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtension::IsSubString(c.str, c.index, c.part), c.expected)
            << c.str.View() << " at " << c.index << " / " << c.part.View();
    }
    // Only a negative index is an error; one past the end just gives false.
    EXPECT_THROW(StringExtension::IsSubString("abc", -1, "a"), std::out_of_range);
}

TEST(StringExtensionTest, CharacterSearches) {
    // The result counts from the start of the text and not from the start index.
    EXPECT_EQ(StringExtension::FindChar("a.b.c", 2, '.'), 3);
    EXPECT_EQ(StringExtension::FindChar("a.b.c", 0, '.'), 1);
    EXPECT_EQ(StringExtension::FindChar("abc", 5, 'a'), -1);
    // Starting at or beyond the end is allowed and finds nothing.
    EXPECT_EQ(StringExtension::FindChar("abc", 3, 'c'), -1);
    EXPECT_THROW(StringExtension::FindChar(kMissing, 0, 'a'), std::invalid_argument);
    EXPECT_THROW(StringExtension::FindChar("abc", -1, 'a'), std::out_of_range);
    EXPECT_TRUE(StringExtension::ContainsChar("abc", 'b'));
    EXPECT_FALSE(StringExtension::ContainsChar("abc", 'B'));
    EXPECT_THROW(StringExtension::ContainsChar(kMissing, 'a'), std::invalid_argument);
}

TEST(StringExtensionTest, OrdinalSearchesAndEquality) {
    EXPECT_EQ(StringExtension::StrIndexOf("a.b.c", "."), 1);
    EXPECT_EQ(StringExtension::StrLastIndexOf("a.b.c", "."), 3);
    // The match may start anywhere: ".1" begins at index 3 of "1.2.10", inside ".10".
    EXPECT_EQ(StringExtension::StrLastIndexOf("1.2.10", ".1"), 3);
    EXPECT_EQ(StringExtension::StrIndexOf("abc", "B"), -1);
    EXPECT_EQ(StringExtension::StrIndexOf("abc", ""), 0);
    EXPECT_THROW(StringExtension::StrIndexOf(kMissing, "a"), std::invalid_argument);
    EXPECT_THROW(StringExtension::StrLastIndexOf("a", kMissing), std::invalid_argument);

    EXPECT_TRUE(StringExtension::StrEquals("abc", "abc"));
    EXPECT_FALSE(StringExtension::StrEquals("abc", "ABC"));
    EXPECT_FALSE(StringExtension::StrEquals("abc", "abc "));
    EXPECT_TRUE(StringExtension::StrEquals(kMissing, kMissing));
    EXPECT_FALSE(StringExtension::StrEquals(kMissing, ""));
}

struct SplitCase {
    const char* source;
    std::vector<std::string> pieces;
};

TEST(StringExtensionTest, SplitsAtTheSeparator) {
    // Sources unique to this test: the cache lives for the whole process.
    const SplitCase cases[] = {
        {"Art.WindowView.UI_TipView", {"Art", "WindowView", "UI_TipView"}},
        {"split.a..b", {"split", "a", "", "b"}},
        {"split-no-separator", {"split-no-separator"}},
        {"split.trailing.", {"split", "trailing"}},
        {".split.leading", {"", "split", "leading"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtension::StrSplit(c.source, ".", 1), c.pieces) << c.source;
    }
    // The last argument matches the length of the separator, two characters here.
    EXPECT_EQ(StringExtension::StrSplit("a::b::c", "::", 2), (std::vector<std::string>{"a", "b", "c"}));
    // An empty source gives no pieces at all, in line with the dropped empty piece at the end.
    EXPECT_TRUE(StringExtension::StrSplit("", ".", 1).empty());
    EXPECT_THROW(StringExtension::StrSplit("a.b", ".", 0), std::invalid_argument);
}

TEST(StringExtensionTest, SplitCacheIsSharedBySource) {
    // The cache lives for the whole process: each run splits a source no other test
    // (nor an earlier repeat of this one) has split.
    static int run = 0;
    const std::string source = "SplitCacheTest.Run" + std::to_string(++run) + ".AppMain";

    // Binding by reference matters: a copy would have its own address and the comparison below
    // could not show sharing.
    auto& first = StringExtension::StrSplit(source, ".", 1);
    auto& second = StringExtension::StrSplit(source, ".", 1);
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(first.size(), 3u);

    // Editing the result edits the cache entry, so later callers that split the same source
    // receive the changed piece.
    first[2] += ".lua.bytes";
    EXPECT_EQ(StringExtension::StrSplit(source, ".", 1)[2], "AppMain.lua.bytes");

    // The separator is not part of the key: a later split by "t" returns the first pieces.
    const auto& third = StringExtension::StrSplit(source, "t", 1);
    // The address is the telling check, since a real split at "t" would also give three pieces:
    // "Spli", "CacheTes" and the rest.
    EXPECT_EQ(&third, &first);
    EXPECT_EQ(third.size(), 3u);
}

}  // namespace
