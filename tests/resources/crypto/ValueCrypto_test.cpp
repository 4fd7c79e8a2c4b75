/*
 * Checks the sealing of text and numbers that MakeValueCrypto provides to TesselTool, under a
 * fixed RC5 key. SetUp must key the cipher before passing it on, since an unkeyed one yields null,
 * and then installs the result in TesselTool. Decoding reports damage through onFail_, which the
 * tests count in failures_.
 */
#include "resources/crypto/ValueCrypto.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/settings/TesselTool.h"

using namespace TesselFrameWork;

namespace {

class ValueCryptoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<uint8_t> key(16);
        for (size_t i = 0; i < key.size(); ++i) {
            key[i] = static_cast<uint8_t>(0x10 + i);
        }
        ASSERT_TRUE(cipher_.RC5_32_set_key(16, key, CEncrypt::RC5_8_ROUNDS));
        TesselTool::SetCrypto(MakeValueCrypto(cipher_));
    }
    // The crypto is set through a static call, so it would carry over into later tests if it were
    // not taken out.
    void TearDown() override { TesselTool::SetCrypto(nullptr); }

    CEncrypt cipher_;
    int failures_ = 0;
    TesselTool::FailCallback onFail_ = [this] { ++failures_; };
};

TEST_F(ValueCryptoTest, SealedTextCarriesTheMd5CheckWordLittleEndian) {
    // 7 bytes in all stay plain: the check word of "abc" is 0x275FA452.
    EXPECT_EQ(TesselTool::EncodeStr("abc").value, "52A45F27616263");
    // One more letter makes 4 + 4 = 8 bytes, a whole RC5 block, so this text is enciphered and no
    // longer equals its plain form.
    const auto sealed = TesselTool::EncodeStr("abcd");
    EXPECT_NE(sealed.value, "52A45F2761626364");
    EXPECT_EQ(TesselTool::DecodeStr(sealed.value, onFail_).value, "abcd");
    EXPECT_EQ(failures_, 0);
}

TEST_F(ValueCryptoTest, HashedTextUsesLowerCaseMd5) {
    // The result is "232", then the 32 digest digits, then the text itself, so empty text still
    // gives 35 characters.
    EXPECT_EQ(TesselTool::EncodeBigStr(""), "232d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TesselTool::EncodeBigStr("abc"), "232900150983cd24fb0d6963f7d28e17f72abc");
    EXPECT_EQ(TesselTool::DecodeBigStr("232900150983CD24FB0D6963F7D28E17F72abc", onFail_),
              "");  // case-sensitive
    EXPECT_EQ(failures_, 1);
}

TEST_F(ValueCryptoTest, SealedNumbersRoundTripAndDetectAFlippedBit) {
    const auto sealed = TesselTool::EncodeI4(-5);
    ASSERT_TRUE(sealed.ok());
    EXPECT_EQ(TesselTool::DecodeI4(sealed.value, onFail_), -5);
    // Flipping the lowest bit of the sealed number breaks its check: the result is 0 and one
    // failure is reported, not a nearby number.
    EXPECT_EQ(TesselTool::DecodeI4(sealed.value ^ 1, onFail_), 0);
    EXPECT_EQ(failures_, 1);
}

TEST(ValueCryptoMakeTest, AnUnkeyedCipherGivesNone) {
    EXPECT_EQ(MakeValueCrypto(CEncrypt()), nullptr);
}

}  // namespace
