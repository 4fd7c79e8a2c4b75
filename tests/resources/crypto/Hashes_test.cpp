/*
 * Checks the MD5, SHA-1 and SHA-256 helpers against known digests, then checks that the MD5 file
 * readers agree with the digest of the same bytes in memory. Letter case is part of the contract:
 * the text form of md5, md5file and ComputeMD5ReadAll give lower case, ComputeMD5 and
 * getMD5ByHashAlgorithm upper case. The file calls return a value with an error text, and the two
 * that also report a size treat a missing file as success with an empty digest.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "resources/crypto/MD5Tool.h"
#include "resources/crypto/SHA1Tool.h"
#include "resources/crypto/SHA256Tool.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace TesselFrameWork;

namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Binary mode keeps line ends untranslated, so the file is exactly as long as `content`.
void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

TEST(MD5ToolTest, TextAndByteDigestsInTheirLetterCases) {
    EXPECT_EQ(MD5Tool::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5Tool::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    const auto abc = Bytes("abc");
    EXPECT_EQ(MD5Tool::ComputeMD5(abc), "900150983CD24FB0D6963F7D28E17F72");
    // The explicit span selects the overload that returns the 16 raw digest bytes instead of hex
    // text.
    const auto raw = MD5Tool::md5(std::span<const uint8_t>(abc));
    EXPECT_EQ(raw[0], 0x90);
    EXPECT_EQ(raw[15], 0x72);
    // Non-ASCII text is digested as its UTF-8 bytes.
    EXPECT_EQ(MD5Tool::md5("不存在").size(), 32u);
}

TEST(MD5ToolTest, CheckWordFoldsTheDigestAsLittleEndianWords) {
    // The digest is read as four little-endian words and these are XORed: 0x98500190 ^ 0xB04FD23C
    // ^ 0x7D3F96D6 ^ 0x727FE128 = 0x275FA452, which is 660579410 in decimal.
    EXPECT_EQ(MD5Tool::GetRC5MD5(std::string_view("abc")), 660579410);
    EXPECT_EQ(MD5Tool::GetRC5MD5(std::string_view("abc")), 0x275FA452);
    EXPECT_EQ(MD5Tool::GetRC5MD5(std::string_view("")), 997549406);
    EXPECT_EQ(MD5Tool::GetRC5MD5(std::span<const uint8_t>()), 0x3B75655E);
}

class MD5FileTest : public ::testing::Test {
  protected:
    TesselTest::TempDir dir_;
};

TEST_F(MD5FileTest, MissingFileGivesEmptyDigestAndZeroSizeOrTheSpecifiedErrors) {
    const fs::path missing = dir_ / "missing.bin";
    // 99 cannot be the right answer, so the later 0 proves that the call wrote the size even
    // though there was no file.
    int64_t size = 99;
    auto streamed = MD5Tool::ComputeMD5(missing, size);
    EXPECT_TRUE(streamed.ok());
    EXPECT_EQ(streamed.value, "");
    EXPECT_EQ(size, 0);
    size = 99;
    auto whole = MD5Tool::ComputeMD5ReadAll(missing, size);
    EXPECT_TRUE(whole.ok());
    EXPECT_EQ(whole.value, "");
    EXPECT_EQ(size, 0);

    // Unlike the two calls above, these report a missing file as an error.
    auto byHash = MD5Tool::getMD5ByHashAlgorithm(missing);
    EXPECT_FALSE(byHash.ok());
    EXPECT_EQ(byHash.error, "<" + missing.string() + ">, 不存在");

    auto md5file = MD5Tool::md5file(missing);
    EXPECT_FALSE(md5file.ok());
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(md5file.error.rfind("md5file() fail, error:", 0), 0u) << md5file.error;

    // A folder is not a file either.
    EXPECT_FALSE(MD5Tool::md5file(dir_.Path()).ok());
}

TEST_F(MD5FileTest, StreamedAndWholeReadsAgreeAcrossBlockBoundaries) {
    // Sizes around the 2048-byte read block.
    for (size_t length : {size_t{0}, size_t{1}, size_t{2047}, size_t{2048}, size_t{2049}, size_t{10000}}) {
        std::string content(length, '\0');
        for (size_t i = 0; i < length; ++i) {
            // 31 is odd, so the longer files contain each byte value, zero included. A reader that
            // stopped at a zero byte or changed bytes would give another digest.
            content[i] = static_cast<char>((i * 31 + 7) & 0xff);
        }
        const fs::path file = dir_ / ("f" + std::to_string(length));
        WriteFile(file, content);
        const std::string expectedLower = MD5Tool::md5(content);

        // Starts at -1 so that the empty file also proves the size was written.
        int64_t size = -1;
        auto streamed = MD5Tool::ComputeMD5(file, size);
        ASSERT_TRUE(streamed.ok()) << streamed.error;
        EXPECT_EQ(size, static_cast<int64_t>(length));
        int64_t wholeSize = -1;
        auto whole = MD5Tool::ComputeMD5ReadAll(file, wholeSize);
        EXPECT_EQ(wholeSize, static_cast<int64_t>(length));
        EXPECT_EQ(whole.value, expectedLower) << length;
        auto upper = expectedLower;
        for (char& c : upper) {
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(streamed.value, upper) << length;
        EXPECT_EQ(MD5Tool::getMD5ByHashAlgorithm(file).value, upper);
        EXPECT_EQ(MD5Tool::md5file(file).value, expectedLower);
    }
    // An empty file that exists has the real digest of no bytes, unlike a missing file, whose
    // digest text is "".
    EXPECT_EQ(MD5Tool::getMD5ByHashAlgorithm(dir_ / "f0").value, "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(SHA1ToolTest, FormatsEachByteByTheCallersFormat) {
    // The format applies to one byte at a time: "x2" gives two lower-case digits, "X2" two
    // upper-case ones. With plain "x" this digest comes out one digit short, at 39, because just
    // one of its 20 bytes is below 0x10.
    EXPECT_EQ(SHA1Tool::EncryptUTF8("abc", "x2"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(SHA1Tool::Encrypt("abc", "UTF-8", "X2"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(SHA1Tool::Encrypt("abc", "ascii", "x2"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // "x" without width drops leading zeros of each byte: 0x06 -> "6".
    EXPECT_EQ(SHA1Tool::EncryptUTF8("abc", "x"), "a9993e36476816aba3e25717850c26c9cd0d89d");
    // Any failure gives "".
    EXPECT_EQ(SHA1Tool::Encrypt("abc", "klingon", "x2"), "");
    EXPECT_EQ(SHA1Tool::EncryptUTF8("abc", "d2"), "");
}

TEST(SHA256ToolTest, HmacMatchesKnownValuesAndTreatsAbsentSecretAsEmpty) {
    // RFC 4231, test case 2.
    EXPECT_EQ(SHA256Tool::HmacSHA256("what do ya want for nothing?", "Jefe"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(SHA256Tool::HmacSHA256("", ""),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    // A default string_view has a null data pointer as well as zero length, and must give the same
    // result as "".
    EXPECT_EQ(SHA256Tool::HmacSHA256("msg", std::string_view()), SHA256Tool::HmacSHA256("msg", ""));
}

TEST(SHA256ToolTest, HexAndFirstSixteenBytes) {
    // 0x00 and 0x0a show that each byte keeps its leading zero.
    const std::vector<uint8_t> data{0x00, 0x0a, 0xff, 0x10};
    EXPECT_EQ(SHA256Tool::ByteArrayToHexString(data), "000aff10");

    // Of the 19 characters given, the first 16 are taken; the 15-character text below is too short
    // and gives no value.
    auto first = SHA256Tool::HexStringToFirst16ByteArray("0123456789abcdefXYZ");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::string(first->begin(), first->end()), "0123456789abcdef");  // characters, not hex
    EXPECT_FALSE(SHA256Tool::HexStringToFirst16ByteArray("0123456789abcde").has_value());
}

}  // namespace
