/*
 * Checks which reads of a two-level dictionary create entries, and that a resource list holds no
 * value until one is put in.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/containers/MultiKeyDictionary.h"
#include "core/containers/ResourceList.h"

using TesselFrameWork::MultiKeyDictionary;
using TesselFrameWork::ResourceList;

namespace {

TEST(MultiKeyDictionaryTest, ReadingAFirstKeyStoresAnEmptyInnerMap) {
    MultiKeyDictionary<std::string, int, std::string> dictionary;
    // Indexing with a missing first key inserts it, so even this read raises the size to 1.
    EXPECT_TRUE(dictionary["a"].empty());
    EXPECT_EQ(dictionary.size(), 1u);
    EXPECT_TRUE(dictionary.ContainsKey("a"));
}

TEST(MultiKeyDictionaryTest, ContainsKeyAddsNothing) {
    MultiKeyDictionary<std::string, int, std::string> dictionary;
    EXPECT_FALSE(dictionary.ContainsKey("a", 1));
    EXPECT_TRUE(dictionary.empty());

    dictionary["a"][1] = "one";
    EXPECT_TRUE(dictionary.ContainsKey("a", 1));
    EXPECT_FALSE(dictionary.ContainsKey("a", 2));
    EXPECT_FALSE(dictionary.ContainsKey("b", 1));
    EXPECT_EQ(dictionary.size(), 1u);
    // The failed lookups of 2 and "b" left one outer and one inner entry; code that merely probes
    // should use ContainsKey.
    EXPECT_EQ(dictionary["a"].size(), 1u);
}

TEST(ResourceListTest, StartsUnset) {
    ResourceList<int> holder;
    EXPECT_FALSE(holder.list.has_value());
    holder.list.emplace({1, 2});
    EXPECT_EQ(holder.list->size(), 2u);
}

}  // namespace
