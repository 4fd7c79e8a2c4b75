#include "core/settings/TesselTool.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/log/Logger.h"
#include "platform/settings/Settings.h"
#include "support/TempDir.h"

using TesselFrameWork::IValueCrypto;
using TesselFrameWork::TesselTool;

namespace {

// A stand-in for the root's cipher: XOR of whole 8-byte blocks with a fixed
// pattern (its own inverse), and a simple check word. Enough to show the
// framing; the real RC5 and MD5 are tested with the resources layer.
class FakeCrypto final : public IValueCrypto {
  public:
    bool EncDec(std::span<uint8_t> buffer, bool) const override {
        for (size_t block = 0; block + 8 <= buffer.size(); block += 8) {
            for (size_t i = 0; i < 8; ++i) {
                buffer[block + i] ^= static_cast<uint8_t>(0xA5 + i);
            }
        }
        return true;
    }
    int32_t CheckWord(std::span<const uint8_t> bytes) const override {
        uint32_t h = 2166136261u;
        for (uint8_t b : bytes) {
            h = (h ^ b) * 16777619u;
        }
        return static_cast<int32_t>(h);
    }
    std::string Md5Text(std::string_view text) const override {
        // Fixed-width 32-character digest stand-in.
        char out[33];
        uint32_t h =
            static_cast<uint32_t>(CheckWord({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
        std::snprintf(out, sizeof(out), "%08x%08x%08x%08x", h, h ^ 1u, h ^ 2u, h ^ 3u);
        return out;
    }
};

class TesselToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Application::SetDataPath(dir_.Path());
        Engine::Settings::CloseShared();
        TesselTool::SetCrypto(std::make_shared<FakeCrypto>());
    }
    void TearDown() override {
        TesselTool::SetCrypto(nullptr);
        Engine::Settings::CloseShared();
        Engine::Application::Reset();
    }

    int failures_ = 0;
    TesselTool::FailCallback onFail_ = [this] { ++failures_; };
    TesselTest::TempDir dir_;
};

TEST_F(TesselToolTest, SettingsReadDefaultsAndDeleteAll) {
    EXPECT_EQ(TesselTool::ReadInt("missing", 17), 17);
    EXPECT_EQ(TesselTool::ReadStr("missing", "d"), "d");
    TesselTool::WriteInt("n", 5);
    TesselTool::WriteFloat("f", 2.5f);
    TesselTool::WriteStr("uuid", "device-1");
    TesselTool::WriteStr("uid", "user-9");
    EXPECT_EQ(TesselTool::ReadInt("n", 0), 5);
    EXPECT_EQ(TesselTool::ReadFloat("f", 0), 2.5f);
    EXPECT_TRUE(TesselTool::IsExsitKey("uid"));
    TesselTool::WriteInt("n", 6);  // replaces
    EXPECT_EQ(TesselTool::ReadInt("n", 0), 6);
    TesselTool::DeleteKey("n");
    EXPECT_FALSE(TesselTool::IsExsitKey("n"));
    TesselTool::DeleteAll();
    EXPECT_FALSE(TesselTool::IsExsitKey("uuid"));
    EXPECT_EQ(TesselTool::ReadStr("uid", ""), "");
}

TEST_F(TesselToolTest, SealedTextLayoutByLength) {
    // Empty text: 4 checksum bytes, never enciphered (fewer than 8).
    auto empty = TesselTool::EncodeStr("");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value.size(), 8u);
    auto decoded = TesselTool::DecodeStr(empty.value, onFail_);
    EXPECT_EQ(decoded.value, "");
    EXPECT_EQ(failures_, 0);

    // 3 bytes of text: 7 bytes in all, wholly plain; the text shows in the digits.
    auto three = TesselTool::EncodeStr("abc");
    EXPECT_EQ(three.value.size(), 14u);
    EXPECT_EQ(three.value.substr(8), "616263");
    // 4 bytes: one whole block, all enciphered.
    EXPECT_NE(TesselTool::EncodeStr("abcd").value.substr(8), "61626364");
    // 5 bytes: the ninth byte stays plain.
    EXPECT_EQ(TesselTool::EncodeStr("abcde").value.substr(16), "65");
    // Upper-case digits.
    for (char c : TesselTool::EncodeStr("hello, world").value) {
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));
    }
}

TEST_F(TesselToolTest, SealedTextRoundTripAndTamperStillReturnsText) {
    const std::string text = "数据 and more text";
    auto sealed = TesselTool::EncodeStr(text);
    ASSERT_TRUE(sealed.ok());
    auto lower = sealed.value;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(TesselTool::DecodeStr(lower, onFail_).value, text);               // either case
    EXPECT_EQ(TesselTool::DecodeStr(sealed.value + "F", onFail_).value, text);  // odd last digit ignored
    EXPECT_EQ(failures_, 0);

    std::string tampered = sealed.value;
    tampered[tampered.size() - 1] = tampered.back() == '0' ? '1' : '0';
    auto result = TesselTool::DecodeStr(tampered, onFail_);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(failures_, 1);
    EXPECT_FALSE(result.value.empty());  // the text still comes back after the callback
}

TEST_F(TesselToolTest, MalformedSealedTextIsAnErrorNotACrash) {
    for (const char* bad : {"zz00000000", "0000000", "", "12345G78"}) {
        auto result = TesselTool::DecodeStr(bad, onFail_);
        EXPECT_FALSE(result.ok()) << bad;
        EXPECT_EQ(result.value, "") << bad;
    }
    EXPECT_EQ(failures_, 0);
    // Deciphered bytes that are not UTF-8 come back as they are.
    auto odd = TesselTool::DecodeStr("00000000FF", onFail_);
    EXPECT_TRUE(odd.ok());
    EXPECT_EQ(odd.value.size(), 1u);
}

TEST_F(TesselToolTest, BothTextFormsKeepTheBytesAsGiven) {
    for (const std::string& text : {std::string("a\xFF"
                                                "b"),
                                    std::string("\xC3"), std::string("ok \xE4\xB8\xAD")}) {
        auto sealed = TesselTool::EncodeStr(text);
        ASSERT_TRUE(sealed.ok());
        EXPECT_EQ(TesselTool::DecodeStr(sealed.value, onFail_).value, text);
        EXPECT_EQ(TesselTool::DecodeBigStr(TesselTool::EncodeBigStr(text), onFail_), text);
    }
    EXPECT_EQ(failures_, 0) << "the digest is over the raw bytes, so they verify";
}

TEST_F(TesselToolTest, HashedTextForms) {
    auto emptyHashed = TesselTool::EncodeBigStr("");
    EXPECT_EQ(emptyHashed.substr(0, 3), "232");
    EXPECT_EQ(emptyHashed.size(), 35u);
    EXPECT_EQ(TesselTool::DecodeBigStr(emptyHashed, onFail_), "");
    EXPECT_EQ(failures_, 0);

    const std::string hashed = TesselTool::EncodeBigStr("story progress 42");
    EXPECT_EQ(TesselTool::DecodeBigStr(hashed, onFail_), "story progress 42");
    EXPECT_EQ(failures_, 0);

    std::string changed = hashed;
    changed.back() = '3';
    // The payload is the user's data: a failed check keeps it out of the log.
    std::vector<std::string> logged;
    Engine::Logger& logger = Engine::Logger::Instance();
    const int id = logger.Subscribe([&](const std::string& text, const std::string& trace, Engine::LogType) {
        logged.push_back(text + "\n" + trace);
    });
    EXPECT_EQ(TesselTool::DecodeBigStr(changed, onFail_), "");
    logger.Unsubscribe(id);
    EXPECT_EQ(failures_, 1);
    for (const std::string& text : logged)
        EXPECT_EQ(text.find("story progress"), std::string::npos) << text;
}

TEST_F(TesselToolTest, MalformedHashedTextFailsThroughTheCallback) {
    const char* bad[] = {
        "",          // empty
        "x32abc",    // first character not a digit
        "9",         // n not below the length
        "2ab",       // L not a number
        "0abc",      // no length digits
        "2-1abc",    // negative length
        "299short",  // declared lengths run past the end
        "3999",      // n past the end
    };
    for (const char* text : bad) {
        failures_ = 0;
        EXPECT_EQ(TesselTool::DecodeBigStr(text, onFail_), "") << text;
        EXPECT_EQ(failures_, 1) << text;
    }
    EXPECT_EQ(TesselTool::DecodeBigStr("", nullptr), "");  // no callback: still no crash
}

TEST_F(TesselToolTest, SealedNumbers) {
    for (int32_t v : {-5, 0, 1, INT32_MAX, INT32_MIN}) {
        auto sealed = TesselTool::EncodeI4(v);
        ASSERT_TRUE(sealed.ok());
        EXPECT_EQ(TesselTool::DecodeI4(sealed.value, onFail_), v);
    }
    EXPECT_EQ(failures_, 0);

    auto sealed = TesselTool::EncodeI4(-5);
    EXPECT_EQ(TesselTool::DecodeI4(sealed.value ^ (int64_t{1} << 40), onFail_), 0);
    EXPECT_EQ(failures_, 1);

    // No float decoder: a sealed float reads back as its bit pattern.
    auto sealedFloat = TesselTool::EncodeI4(1.5f);
    EXPECT_EQ(TesselTool::DecodeI4(sealedFloat.value, onFail_), std::bit_cast<int32_t>(1.5f));
}

TEST_F(TesselToolTest, WithoutTheRootCipherEncodingsReportInsteadOfCrashing) {
    TesselTool::SetCrypto(nullptr);
    EXPECT_FALSE(TesselTool::EncodeStr("x").ok());
    EXPECT_FALSE(TesselTool::DecodeStr("0000000000", onFail_).ok());
    EXPECT_FALSE(TesselTool::EncodeI4(3).ok());
    EXPECT_EQ(TesselTool::DecodeI4(123, onFail_), 0);
    EXPECT_EQ(TesselTool::DecodeBigStr("232", onFail_), "");
    EXPECT_EQ(failures_, 2);
}

}  // namespace
