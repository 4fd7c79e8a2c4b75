// Conversions of the runtime's own values and of callback results.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "platform/math/Quaternion.h"

namespace {
using namespace Engine::Binding;
using BindingTest::FirstLine;

class ValuesTest : public BindingTest::BindingFixture {
  protected:
    // Runs `function` (a chunk returning a function) as a callback returning R.
    template <class R>
    R Callback(const std::string& chunk) {
        // The chunk is stored in the global fn, so each call replaces the previous function. A
        // failed load is only recorded here, because the ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(Rt().DoBuffer("fn = " + chunk, "=cb").ok);
        lua_getglobal(L(), "fn");
        ScriptFunction f = ScriptFunction::FromStack(L(), -1);
        // The stack slot goes before the call, so f must hold the function without it, and the
        // stack is balanced even if the call throws.
        lua_pop(L(), 1);
        return CallFunction<R>(f);
    }
};

TEST_F(ValuesTest, IntegerCallbackResultsTruncateAndSaturate) {
    struct Row {
        const char* value;
        // Fractions are dropped toward zero, so -2.9 gives -2. Values outside the range stop at
        // the nearest limit, NaN gives 0, and a numeric string is converted first, so '7.5' gives
        // 7.
        int expected;
    } rows[] = {{"2.9", 2}, {"-2.9", -2},        {"1e12", 2147483647}, {"-1e12", -2147483648},
                {"0/0", 0}, {"1/0", 2147483647}, {"'7.5'", 7},         {"2147483647.5", 2147483647}};
    for (const Row& r : rows)
        EXPECT_EQ(Callback<int>(std::string("function() return ") + r.value + " end"), r.expected) << r.value;
}

TEST_F(ValuesTest, CharResultsAreTheLowSixteenBits) {
    EXPECT_EQ(Callback<char16_t>("function() return 66.8 end"), u'B');
    // 65601 is 0x10041, whose low sixteen bits are 65, the code of 'A'.
    EXPECT_EQ(Callback<char16_t>("function() return 65536 + 65 end"), u'A');
}

TEST_F(ValuesTest, BoolResultsMustBeBooleans) {
    EXPECT_TRUE(Callback<bool>("function() return true end"));
    // The first entry makes the function return nothing at all. Unlike the integer results above,
    // nothing is converted here: neither 1 nor the string 'true' passes as a boolean.
    for (const char* value : {"", "nil", "1", "'true'"}) {
        try {
            Callback<bool>(std::string("function() return ") + value + " end");
            ADD_FAILURE() << value;
        } catch (const ScriptException& e) {
            EXPECT_NE(std::string(e.what()).find("boolean"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Callback<int>("function() end"), ScriptException);
    // The failed calls above must also leave the Lua stack as they found it.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ValuesTest, FloatResultsNarrow) {
    EXPECT_EQ(Callback<float>("function() return 0.1 end"), 0.1f);
    // 1e300 is beyond the largest float, about 3.4e38, and becomes infinity instead of stopping at
    // a limit as the integers do.
    EXPECT_TRUE(std::isinf(Callback<float>("function() return 1e300 end")));
}

TEST_F(ValuesTest, AFloatArgumentArrivesWidened) {
    // Seventeen digits tell any two doubles apart, so the text shows the widened float and not the
    // double 0.1.
    ASSERT_TRUE(Rt().DoBuffer("function show(v) return string.format('%.17g', v) end", "=f").ok);
    lua_getglobal(L(), "show");
    ScriptFunction f = ScriptFunction::FromStack(L(), -1);
    lua_pop(L(), 1);
    CallFrame frame(f);
    frame.Arg(0.1f);
    frame.Run(1);
    EXPECT_STREQ(lua_tostring(L(), frame.Result(1)), "0.10000000149011612");
}

TEST_F(ValuesTest, ParameterIntegersTruncateAndWrap) {
    EXPECT_EQ(Numeric::TruncateWrap<int32_t>(2.9), 2);
    EXPECT_EQ(Numeric::TruncateWrap<int32_t>(-2.9), -2);
    // 4294967298 is 2^32 + 2, so it wraps to 2 where a callback result would saturate. 1e30 does
    // not even fit in 64 bits and gives the maximum.
    EXPECT_EQ(Numeric::TruncateWrap<int32_t>(4294967298.0), 2);
    EXPECT_EQ(Numeric::TruncateWrap<uint8_t>(-1.0), 255);
    EXPECT_EQ(Numeric::TruncateWrap<int32_t>(std::nan("")), 0);
    EXPECT_EQ(Numeric::TruncateWrap<int64_t>(1e30), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Numeric::TruncateWrap<uint64_t>(1.8e19), 18000000000000000000ull);
}

// The largest value is passed as text so that no digit depends on a Lua number. Adding 1 wraps to
// the minimum, 7 / 2 drops the fraction, and -7 % 3 is -1 as in C++, where Lua's own operator
// gives 2.
TEST_F(ValuesTest, Int64Values) {
    struct Row {
        const char* code;
        const char* expected;
    } rows[] = {
        {"return int64.new('9223372036854775807')", "9223372036854775807"},
        {"return int64.new('9223372036854775807') + 1", "-9223372036854775808"},
        {"return int64.new(5) * 3 - 1", "14"},
        {"return int64.new(7) / 2", "3"},
        {"return int64.new(-7) % 3", "-1"},
        {"return int64.new(3) == int64.new(3)", "true"},
        {"return int64.new(2) < int64.new(3)", "true"},
        {"return int64.new(2):tonumber() + 1", "3"},
        {"return -int64.new(4)", "-4"},
        {"return 'n=' .. int64.new(12) .. '!'", "n=12!"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Eval(r.code), r.expected) << r.code;
    EXPECT_EQ(FirstLine(Eval("return int64.new(1) / 0")), "error: int64 division by zero");
    PushInt64(L(), -5);
    EXPECT_TRUE(IsInt64(L(), -1));
    EXPECT_EQ(Convert<int64_t>::Check(L(), -1), -5);
    lua_pop(L(), 1);
}

TEST_F(ValuesTest, VectorValuesAreTablesWithFields) {
    Engine::Binding::Push(L(), Engine::Vector3{1, 2, 3});
    lua_setglobal(L(), "v");
    EXPECT_EQ(Eval("return v.x + v.y + v.z"), "6");
    EXPECT_EQ(Eval("return tostring(v + Engine.Vector3.New(1, 1, 1))"), "(2.00000, 3.00000, 4.00000)");
    EXPECT_EQ(Eval("return getmetatable(v) == Engine.Vector3"), "true");
    // With three arguments w becomes 1, as the comparison below shows.
    ASSERT_EQ(Run("q = Engine.Quaternion.New(0, 0, 0.5)"), "");
    lua_getglobal(L(), "q");
    const auto q = Convert<Engine::Quaternion>::Check(L(), -1);
    lua_pop(L(), 1);
    EXPECT_EQ(q, (Engine::Quaternion{0, 0, 0.5f, 1}));
    lua_pushnumber(L(), 1);
    EXPECT_THROW(Convert<Engine::Vector2>::Check(L(), -1), ScriptError);
    lua_pop(L(), 1);
}

}  // namespace
