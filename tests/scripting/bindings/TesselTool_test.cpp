/*
 * Drives the settings store and the value encodings from Lua and compares the text of each result,
 * so the bindings' argument checks, defaults and error paths are exercised along with the C++
 * behind them. The fixture keys a cipher and installs it in a static slot of the tool, and the
 * tests then call through the global T. Two kinds of failure are kept apart: a script error caught
 * by pcall, and a normal return accompanied by the failure callback. The helper function outcome
 * folds both into one string, such as "ok [0] fails 1".
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "BindingFixture.h"
#include "core/settings/TesselTool.h"
#include "platform/log/Logger.h"
#include "resources/crypto/CEncrypt.h"
#include "resources/crypto/ValueCrypto.h"

namespace TesselTest {
namespace {

using TesselFrameWork::CEncrypt;
using TesselFrameWork::TesselTool;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The library on a state whose root cipher is keyed (as at start-up), with a
// script helper that runs a call under pcall and tells its outcome and how
// often the failure callback ran.
class TesselToolBindingTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        std::vector<uint8_t> key(16);
        // The largest value is 0x30 + 7 * 15 = 153, so no key byte wraps in the cast.
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = static_cast<uint8_t>(0x30 + 7 * i);
        // The key must be set before MakeValueCrypto receives the cipher. An assertion failure
        // here ends SetUp, so no crypto is installed from an unkeyed cipher.
        ASSERT_TRUE(cipher.RC5_32_set_key(16, key, CEncrypt::RC5_8_ROUNDS));
        TesselTool::SetCrypto(TesselFrameWork::MakeValueCrypto(cipher));
        // The counter is cleared at the start of each outcome call, so a count belongs to that
        // call alone. An error is cut at its first line break, which keeps a stack trace out of
        // the compared text.
        Run("T = TesselFrameWork.TesselTool\n"
            "fails = 0\n"
            "onFail = System.Action(function() fails = fails + 1 end)\n"
            "function outcome(f, ...)\n"
            "  fails = 0\n"
            "  local ok, r = pcall(f, ...)\n"
            "  if ok then return 'ok [' .. tostring(r) .. '] fails ' .. fails end\n"
            "  return 'error [' .. tostring(r):match('^[^\\n]*') .. '] fails ' .. fails\n"
            "end");
    }
    void TearDown() override {
        // The crypto is held statically and would outlive this fixture, so it is cleared before
        // the base class tears down.
        TesselTool::SetCrypto(nullptr);
        BindingFixture::TearDown();
    }

    CEncrypt cipher;
};

TEST_F(TesselToolBindingTest, SettingsRoundTripWithTheirDefaults) {
    Run("T.WriteStr('name', 'Ada')\nT.WriteInt('level', -7)\nT.WriteFloat('volume', 0.25)");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // An absent key without a default reads as empty text or 0, and a second argument replaces
    // that. A default never overrides a stored value, as the second case shows.
    const Case cases[] = {
        {"T.ReadStr('name')", "Ada"},      {"T.ReadStr('name', 'x')", "Ada"},
        {"T.ReadStr('absent')", ""},       {"T.ReadStr('absent', 'fallback')", "fallback"},
        {"T.ReadInt('level')", "-7"},      {"T.ReadInt('absent')", "0"},
        {"T.ReadInt('absent', 3)", "3"},   {"T.ReadFloat('volume')", "0.25"},
        {"T.ReadFloat('absent')", "0"},    {"T.ReadFloat('absent', 1.5)", "1.5"},
        {"T.IsExsitKey('level')", "true"}, {"T.IsExsitKey('absent')", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

    Run("T.DeleteKey('level')");
    EXPECT_EQ(Eval("T.IsExsitKey('level')"), "false");
    EXPECT_EQ(Eval("T.IsExsitKey('name')"), "true");
    Run("T.DeleteAll()");
    EXPECT_EQ(Eval("T.IsExsitKey('name') or T.IsExsitKey('volume')"), "false");

    EXPECT_THAT(ErrorOf("T.ReadInt('a', 1, 2)"),
                HasSubstr("invalid arguments to method: TesselFrameWork.TesselTool.ReadInt"));
}

TEST_F(TesselToolBindingTest, EncodingsRoundTrip) {
    // With the 4 bytes that sealing adds, these lengths give 4 bytes, 7 bytes, exactly one 8-byte
    // block, and several blocks with a remainder. The texts are pasted into a single-quoted Lua
    // literal, so they must hold no quote, backslash or line break.
    const char* const texts[] = {"", "abc", "abcd", "a text longer than one block, with \xC3\xA9 in it"};
    for (const char* text : texts) {
        Run(std::string("text = '") + text + "'");
        EXPECT_EQ(Eval("outcome(T.DecodeStr, T.EncodeStr(text), onFail)"),
                  std::string("ok [") + text + "] fails 0")
            << text;
        EXPECT_EQ(Eval("outcome(T.DecodeStr, T.EncodeStr(text))"), std::string("ok [") + text + "] fails 0");
        EXPECT_EQ(Eval("outcome(T.DecodeBigStr, T.EncodeBigStr(text), onFail)"),
                  std::string("ok [") + text + "] fails 0")
            << text;
        // Sealed text is hexadecimal, two digits per byte: "abc" gives 2 * (4 + 3) = 14 digits.
        EXPECT_EQ(Eval("#T.EncodeStr(text)"), std::to_string(2 * (4 + std::string(text).size())));
    }
    // The hashed form is one digit telling how many digits the length has, then the length, the
    // digest and the text. Here "2" announces "32", the 32 digits of the MD5 of empty text follow,
    // and nothing comes after them.
    EXPECT_EQ(Eval("T.EncodeBigStr('')"), "232d41d8cd98f00b204e9800998ecf8427e");

    // Only the single-precision encoder is reachable: the decoder gives the
    // float's bit pattern, never the number itself.
    struct Case {
        const char* value;
        const char* bits;
    };
    // 5 as a float is 0x40A00000, which read as an integer is 1084227584. For -5 the sign bit is
    // set as well, so the signed reading is negative.
    for (const Case c :
         {Case{"5", "1084227584"}, Case{"-5", "-1063256064"}, Case{"1.5", "1069547520"}, Case{"0", "0"}}) {
        EXPECT_EQ(Eval(std::string("outcome(T.DecodeI4, T.EncodeI4(") + c.value + "), onFail)"),
                  std::string("ok [") + c.bits + "] fails 0")
            << c.value;
    }
    EXPECT_EQ(Eval("T.DecodeI4(T.EncodeI4(5))"), "1084227584");
}

TEST_F(TesselToolBindingTest, MalformedSealedTextIsAScriptErrorAndTheScriptGoesOn) {
    struct Case {
        const char* argument;
        const char* error;
    };
    // These inputs are refused before any check of the content can run, so they raise and the
    // callback count stays 0. The last case has seven digits, which make three whole bytes, one
    // short of the minimum.
    const Case cases[] = {
        {"nil", "DecodeStr: the text is null"},
        {"'ZZ00000000'", "DecodeStr: not a hexadecimal text"},
        {"'0x12345678'", "DecodeStr: not a hexadecimal text"},
        {"''", "DecodeStr: fewer than 4 bytes"},
        {"'ABCDEF'", "DecodeStr: fewer than 4 bytes"},
        {"'ABCDEF0'", "DecodeStr: fewer than 4 bytes"},  // an odd last digit is ignored
    };
    for (const Case& c : cases) {
        const std::string result = Eval(std::string("outcome(T.DecodeStr, ") + c.argument + ", onFail)");
        EXPECT_THAT(result, StartsWith("error [")) << c.argument;
        EXPECT_THAT(result, HasSubstr(c.error)) << c.argument;
        EXPECT_THAT(result, HasSubstr("] fails 0")) << c.argument;
    }
    // The state is intact afterwards.
    EXPECT_EQ(Eval("T.DecodeStr(T.EncodeStr('still here'))"), "still here");
}

TEST_F(TesselToolBindingTest, TamperedSealedTextCallsBackAndStillReturnsTheText) {
    // "hello" is 9 bytes sealed: the ninth stays plain, so changing its last
    // digit turns the text into "helln" and breaks the check.
    Run("sealed = T.EncodeStr('hello')\n"
        "assert(sealed:sub(-2) == '6F')\n"
        "tampered = sealed:sub(1, -2) .. 'E'\n"
        "order = {}\n"
        "noted = System.Action(function() order[#order + 1] = 'callback' end)\n"
        "local text = T.DecodeStr(tampered, noted)\n"
        "order[#order + 1] = text");
    // The callback runs inside DecodeStr, before it returns, so its entry precedes the text.
    EXPECT_EQ(Eval("table.concat(order, ' ')"), "callback helln");
    // Lower-case digits decode too, although the encoder writes upper case.
    EXPECT_EQ(Eval("outcome(T.DecodeStr, tampered:lower(), onFail)"), "ok [helln] fails 1");
    // Without a callback the failed check goes unnoticed.
    EXPECT_EQ(Eval("outcome(T.DecodeStr, tampered)"), "ok [helln] fails 0");
}

TEST_F(TesselToolBindingTest, MalformedHashedTextGivesEmptyTextThroughTheCallback) {
    // The payload has 32 digest digits before it and "232" before those, so positions 4 to 35 are
    // exactly the digest. The cases below rebuild the text around it with one part spoiled.
    Run("good = T.EncodeBigStr('payload-7f3a')\n"
        "md5 = good:sub(4, 35)");
    const char* const arguments[] = {
        "nil",
        "''",
        "'x32' .. md5 .. 'payload-7f3a'",          // the digit count is not a digit
        "'9ab'",                                   // more digits declared than there are characters
        "'2zz' .. md5 .. 'payload-7f3a'",          // the length is not a number
        "'2-1' .. md5 .. 'payload-7f3a'",          // a negative length
        "'299' .. md5",                            // the declared lengths run past the end
        "good:sub(1, -2) .. 'b'",                  // one character of the text changed
        "'232' .. md5:upper() .. 'payload-7f3a'",  // the digest is compared case-sensitively
    };
    std::vector<std::string> logged;
    // The messages logged during the bad calls are collected to show that the payload does not
    // leak into them.
    const int id = Engine::Logger::Instance().Subscribe(
        [&logged](const std::string& condition, const std::string& trace, Engine::LogType) {
            logged.push_back(condition + trace);
        });
    for (const char* argument : arguments) {
        EXPECT_EQ(Eval(std::string("outcome(T.DecodeBigStr, ") + argument + ", onFail)"), "ok [] fails 1")
            << argument;
        EXPECT_EQ(Eval(std::string("outcome(T.DecodeBigStr, ") + argument + ")"), "ok [] fails 0")
            << argument;
    }
    // The handler refers to the local vector, so it must be removed before that vector goes out of
    // scope.
    Engine::Logger::Instance().Unsubscribe(id);
    // The searched text stops before the last character, so it matches both the original payload
    // and the variant ending in "b".
    for (const std::string& line : logged)
        EXPECT_THAT(line, ::testing::Not(HasSubstr("payload-7f3"))) << line;
    EXPECT_EQ(Eval("outcome(T.DecodeBigStr, good, onFail)"), "ok [payload-7f3a] fails 0");
}

TEST_F(TesselToolBindingTest, TamperedSealedNumberGivesZeroThroughTheCallback) {
    Run("sealed = T.EncodeI4(-5)");
    // Subtracting 4294967296, which is 2 to the power 32, leaves the low 32 bits alone and changes
    // only the upper half, so the check has to cover both halves.
    for (const char* tampered : {"sealed + int64.new(1)", "sealed - int64.new(4294967296)", "-sealed"}) {
        EXPECT_EQ(Eval(std::string("outcome(T.DecodeI4, ") + tampered + ", onFail)"), "ok [0] fails 1")
            << tampered;
        EXPECT_EQ(Eval(std::string("outcome(T.DecodeI4, ") + tampered + ")"), "ok [0] fails 0") << tampered;
    }
    // A plain number is not an int64: the argument check refuses it.
    EXPECT_THAT(Eval("outcome(T.DecodeI4, 5, onFail)"), HasSubstr("(int64 expected, got number)] fails 0"));
}

// Without crypto the two text calls and EncodeI4 raise, while DecodeI4 reports through the
// callback and returns 0. A caller that guards only against errors would miss the second case.
TEST_F(TesselToolBindingTest, BeforeTheCipherIsKeyedTheEncodersRaise) {
    TesselTool::SetCrypto(nullptr);
    // The ten digits are valid hexadecimal and make five bytes, enough for DecodeStr, so the error
    // comes from the absent cipher and not from the form of the text.
    for (const char* call : {"outcome(T.EncodeStr, 'a')", "outcome(T.EncodeI4, 5)",
                             "outcome(T.DecodeStr, '0000000000', onFail)"}) {
        EXPECT_EQ(Eval(call), "error [value encodings are not ready: the root cipher is not keyed] fails 0")
            << call;
    }
    EXPECT_EQ(Eval("outcome(T.DecodeI4, int64.new(1), onFail)"), "ok [0] fails 1");
}

}  // namespace
}  // namespace TesselTest
