/*
 * Checks a map from keys to lists of distinct values, first through its editing calls and then
 * through its text form. In that text a key stands on its own line, its values follow on lines led
 * by a dash, and an empty line closes the block. The reading tests feed in this layout and looser
 * variants of it, then compare the parsed data. Every test builds its own lists, so the order in
 * which the tests run does not matter.
 */
#include "core/containers/KeyValueList.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using TesselFrameWork::KeyValueList;

namespace {

using Strings = std::vector<std::string>;
using TextList = KeyValueList<std::string, std::string>;

TEST(KeyValueListTest, KeepsValuesDistinctPerKey) {
    TextList list;
    list.AddValue("a", "1");
    list.AddValue("a", "1");
    list.AddValue("a", "2");
    // The second "1" is dropped because that key already holds it; the remaining values keep the
    // order in which they were added.
    EXPECT_EQ(*list.GetValues("a"), (Strings{"1", "2"}));
    EXPECT_TRUE(list.CheckValue("a", "2"));
    EXPECT_FALSE(list.CheckValue("a", "3"));
    EXPECT_FALSE(list.CheckValue("b", "1"));
    // An absent key gives a null pointer, not an empty list, so a caller has to test the result
    // before dereferencing it.
    EXPECT_EQ(list.GetValues("b"), nullptr);

    list.GetValues("a")->push_back("9");  // the stored list itself
    EXPECT_TRUE(list.CheckValue("a", "9"));
}

TEST(KeyValueListTest, RemovingAndClearing) {
    TextList list;
    list.AddValue("a", "1");
    list.AddValue("b", "2");
    list.RemoveValue("a", "1");
    list.RemoveValue("missing", "1");
    // Removing the last value leaves the key behind with an empty list, which is why the pointer
    // is not null here.
    ASSERT_NE(list.GetValues("a"), nullptr);
    EXPECT_TRUE(list.GetValues("a")->empty());

    // With true the key stays and its list is emptied; with false the key itself goes.
    list.ClearValue("b", true);
    ASSERT_NE(list.GetValues("b"), nullptr);
    EXPECT_TRUE(list.GetValues("b")->empty());
    list.ClearValue("b", false);
    EXPECT_EQ(list.GetValues("b"), nullptr);
    list.ClearValue("missing", true);
    EXPECT_EQ(list.GetValues("missing"), nullptr);

    list.AddValue("c", "3");
    list.ClearAll(true);
    // "b" was erased above, so the two keys left are "a" and "c", both now empty.
    EXPECT_EQ(list.Data().size(), 2u);
    EXPECT_TRUE(list.GetValues("c")->empty());
    list.ClearAll(false);
    EXPECT_TRUE(list.Data().empty());
}

TEST(KeyValueListTest, SerializeWritesEmptyKeysOnlyWhenAsked) {
    TextList list;
    list.AddValue("a", "1");
    list.AddValue("a", "2");
    list.AddValue("b", "x");
    list.RemoveValue("b", "x");
    EXPECT_EQ(list.Serialize(false), "a\n-1\n-2\n\n");
    EXPECT_EQ(list.Serialize(true), "a\n-1\n-2\n\nb\n\n");
    EXPECT_EQ(TextList().Serialize(true), "");
}

struct ReadCase {
    const char* text;
    std::vector<std::pair<std::string, Strings>> expected;
};

TEST(KeyValueListTest, DeserializeByTable) {
    const ReadCase cases[] = {
        {"a\r\n-1\r\n-1\r\n\r\nb\n-2", {{"a", {"1"}}, {"b", {"2"}}}},
        {"a\n-1\n\nb\n-2\n\na\n-3\n-1\n", {{"a", {"1", "3"}}, {"b", {"2"}}}},  // a repeated key continues
        {"-0\nk\n-1", {{"k", {"1"}}}},  // values before any key are dropped
        {"k\n--x\n-\n", {{"k", {"-x", ""}}}},
        {" k \n- v ", {{" k ", {" v "}}}},  // nothing is trimmed
        {"k\r\n", {{"k", {}}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const TextList list = TextList::DeserializeForString(c.text);
        // Copied into a vector of pairs so that the comparison covers the order of the keys as
        // well as their values.
        std::vector<std::pair<std::string, Strings>> actual(list.Data().begin(), list.Data().end());
        EXPECT_EQ(actual, c.expected) << c.text;
    }
}

TEST(KeyValueListTest, RoundTripWithConverters) {
    KeyValueList<int, float> list;
    list.AddValue(2, 0.5f);
    list.AddValue(10, 1.25f);
    list.AddValue(10, 3.0f);
    const std::string text = list.Serialize(false);
    // Keys sort as integers, so 2 comes before 10; sorted as text, "10" would come first.
    EXPECT_EQ(text, "2\n-0.5\n\n10\n-1.25\n-3\n\n");
    const auto back = KeyValueList<int, float>::Deserialize(
        text, [](const std::string& s) { return std::stoi(s); },
        [](const std::string& s) { return std::stof(s); });
    EXPECT_EQ(back.Data(), list.Data());
}

TEST(KeyValueListTest, KeyStartingWithDashReadsBackAsValue) {
    TextList list;
    list.AddValue("+k", "1");
    list.AddValue("-odd", "2");  // written after "+k" in key order
    // The text is "+k", "-1", an empty line, "-odd", "-2" and an empty line. The empty line does
    // not end the current key, so "-odd" is read as the value "odd" of "+k", and "2" follows it
    // there.
    const TextList back = TextList::DeserializeForString(list.Serialize(false));
    EXPECT_EQ(back.GetValues("-odd"), nullptr);
    EXPECT_EQ(*back.GetValues("+k"), (Strings{"1", "odd", "2"}));
}

TEST(KeyValueListTest, SerializeFromSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Each thread counts in its own slot and the vector is never resized while they run, so no
    // lock is needed.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            TextList list;
            list.AddValue("k" + std::to_string(t), std::to_string(t));
            const std::string expected = "k" + std::to_string(t) + "\n-" + std::to_string(t) + "\n\n";
            for (int i = 0; i < 300; ++i) {
                if (list.Serialize(false) != expected)
                    ++wrong[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
