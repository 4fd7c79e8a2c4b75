/*
 * Checks the fallback order of GetEnumDescription: the description, the name if that is empty,
 * then the number for a value without an entry.
 */
#include "core/time/EnumTool.h"

#include <gtest/gtest.h>

namespace {

// Unlisted stays out of the members table, so the number fallback meets a declared enumerator too.
enum class Tier { Low = 0, Middle = 1, High = 2, Unlisted = 7 };

}  // namespace

template <>
struct TesselFrameWork::EnumInfo<Tier> {
    static constexpr EnumMember<Tier> members[] = {
        {Tier::Low, "Low", "low-end device"},
        {Tier::Middle, "Middle", ""},
        {Tier::High, "High", "high-end device"},
    };
};

namespace {

using TesselFrameWork::EnumTool;

TEST(EnumToolTest, DescriptionNameOrNumber) {
    EXPECT_EQ(EnumTool::GetEnumDescription(Tier::Low), "low-end device");
    EXPECT_EQ(EnumTool::GetEnumDescription(Tier::Middle), "Middle");
    EXPECT_EQ(EnumTool::GetEnumDescription(Tier::Unlisted), "7");
    EXPECT_EQ(EnumTool::GetEnumDescription(static_cast<Tier>(-1)), "-1");
}

}  // namespace
