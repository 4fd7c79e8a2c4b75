/*
 * Checks CEncrypt (RC5 on 32-bit words), SimpleEnctypt (XOR) and AesEcb with known vectors, round
 * trips and refused input. A CEncrypt object must be keyed once before use, and encdec then
 * changes the buffer in place, enciphering on true and deciphering on false, so tests keep a copy
 * of the plain bytes to compare with. Tests that need stored keys first point KeyStore at the
 * content folder under TESSEL_SOURCE_DIR.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/config/KeyStore.h"
#include "resources/crypto/AesEcb.h"
#include "resources/crypto/CEncrypt.h"
#include "resources/crypto/SimpleEnctypt.h"

using namespace TesselFrameWork;

namespace {

// Reads two digits at a time, so "0f" becomes 15. An odd digit at the end is dropped, and
// std::stoi throws on a pair that does not start with a hex digit.
std::vector<uint8_t> Hex(std::string_view hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// Gives 3, 20, 37 and so on, modulo 256. As 17 is odd, no value repeats within 256 bytes, so the
// 8-byte blocks of the short buffers used here differ from one another.
std::vector<uint8_t> Sequence(size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = static_cast<uint8_t>(i * 17 + 3);
    }
    return out;
}

// Hex text for a 16-byte key and one 8-byte block before and after enciphering. From the second
// row on, the plain block is the cipher block of the row above.
struct Rc5Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// The published RC5-32/12/16 vectors.
const Rc5Vector kRc5Vectors[] = {
    {"00000000000000000000000000000000", "0000000000000000", "21a5dbee154b8f6d"},
    {"915f4619be41b2516355a50110a9ce91", "21a5dbee154b8f6d", "f7c013ac5b2b8952"},
    {"783348e75aeb0f2fd7b169bb8dc16787", "f7c013ac5b2b8952", "2f42b3b70369fc92"},
    {"dc49db1375a5584f6485b413b5f12baf", "2f42b3b70369fc92", "65c178b284d197cc"},
    {"5269f149d41ba0152497574d7f153125", "65c178b284d197cc", "eb44e415da319824"},
};

TEST(CEncryptTest, PublishedTwelveRoundVectors) {
    for (const auto& v : kRc5Vectors) {
        // A new object for each row, because a cipher that already has a key refuses another.
        CEncrypt cipher;
        ASSERT_TRUE(cipher.RC5_32_set_key(16, Hex(v.key), CEncrypt::RC5_12_ROUNDS));
        auto block = Hex(v.plain);
        ASSERT_TRUE(cipher.encdec(block, 8, true));
        EXPECT_EQ(block, Hex(v.cipher)) << v.key;
        ASSERT_TRUE(cipher.encdec(block, 8, false));
        EXPECT_EQ(block, Hex(v.plain)) << v.key;
    }
}

TEST(CEncryptTest, EightRoundsRoundTripAndDifferFromTwelve) {
    const auto key = Hex(kRc5Vectors[1].key);
    CEncrypt eight;
    CEncrypt twelve;
    ASSERT_TRUE(eight.RC5_32_set_key(16, key, CEncrypt::RC5_8_ROUNDS));
    ASSERT_TRUE(twelve.RC5_32_set_key(16, key, CEncrypt::RC5_12_ROUNDS));
    EXPECT_EQ(eight.key()->rounds, 8);
    const auto plain = Sequence(64);
    auto a = plain;
    auto b = plain;
    eight.encdec(a, 64, true);
    twelve.encdec(b, 64, true);
    // The first check rules out a cipher that leaves the data alone, the second one that ignores
    // the round count; a round trip by itself would pass in both cases.
    EXPECT_NE(a, plain);
    EXPECT_NE(a, b);
    eight.encdec(a, 64, false);
    EXPECT_EQ(a, plain);
}

TEST(CEncryptTest, OnlyWholeBlocksAreTouched) {
    CEncrypt cipher;
    ASSERT_TRUE(cipher.RC5_32_set_key(16, Sequence(16), CEncrypt::RC5_8_ROUNDS));
    const auto plain = Sequence(16);

    // A length of 13 holds one whole block, so bytes 0 to 7 change. Bytes 8 to 12 stay plain
    // although they lie inside the length.
    auto buf = plain;
    ASSERT_TRUE(cipher.encdec(buf, 13, true));
    EXPECT_NE(std::vector<uint8_t>(buf.begin(), buf.begin() + 8),
              std::vector<uint8_t>(plain.begin(), plain.begin() + 8));
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 8, buf.end()),
              std::vector<uint8_t>(plain.begin() + 8, plain.end()));
    ASSERT_TRUE(cipher.encdec(buf, 13, false));
    EXPECT_EQ(buf, plain);

    // Seven bytes hold no whole block: the call still reports success and changes nothing.
    buf = plain;
    ASSERT_TRUE(cipher.encdec(buf, 7, true));
    EXPECT_EQ(buf, plain);

    // Equal blocks at block-aligned offsets encipher alike: no chaining.
    std::vector<uint8_t> twice(16, 0x5a);
    cipher.encdec(twice, 16, true);
    EXPECT_TRUE(std::equal(twice.begin(), twice.begin() + 8, twice.begin() + 8));
}

TEST(CEncryptTest, ReducedFormRoundTripsAndDiffersFromFullRounds) {
    CEncrypt cipher;
    ASSERT_TRUE(cipher.RC5_32_set_key(16, Sequence(16), CEncrypt::RC5_8_ROUNDS));
    const auto plain = Sequence(24);
    // Both forms run under the same key and the same eight rounds, so a difference in output can
    // come only from the reduced form itself.
    auto reduced = plain;
    auto full = plain;
    ASSERT_TRUE(cipher.simple_encdec(reduced, 24, true));
    cipher.encdec(full, 24, true);
    EXPECT_NE(reduced, plain);
    EXPECT_NE(reduced, full);
    cipher.simple_encdec(reduced, 24, false);
    EXPECT_EQ(reduced, plain);
}

TEST(CEncryptTest, KeyRulesAndRefusals) {
    CEncrypt odd;
    // A round count of 10 is not refused: the key is set, but with 16 rounds.
    ASSERT_TRUE(odd.RC5_32_set_key(16, Sequence(16), 10));
    EXPECT_EQ(odd.key()->rounds, 16);

    // A second key is ignored: the first stays in force.
    CEncrypt first;
    ASSERT_TRUE(first.RC5_32_set_key(16, Hex(kRc5Vectors[1].key), CEncrypt::RC5_12_ROUNDS));
    EXPECT_FALSE(first.RC5_32_set_key(16, Hex(kRc5Vectors[2].key), CEncrypt::RC5_12_ROUNDS));
    // The known cipher block of the first key shows that the refused call left the key schedule as
    // it was.
    auto block = Hex(kRc5Vectors[1].plain);
    first.encdec(block, 8, true);
    EXPECT_EQ(block, Hex(kRc5Vectors[1].cipher));

    // A zero-length key is refused instead of dividing by zero.
    CEncrypt empty;
    EXPECT_FALSE(empty.RC5_32_set_key(0, std::vector<uint8_t>{}, 8));
    EXPECT_FALSE(empty.RC5_32_set_key(0, Sequence(16), 8));
    EXPECT_FALSE(empty.RC5_32_set_key(-1, Sequence(16), 8));
    EXPECT_FALSE(empty.RC5_32_set_key(17, Sequence(16), 8));    // beyond the data
    EXPECT_FALSE(empty.RC5_32_set_key(257, Sequence(300), 8));  // above 256 bytes
    EXPECT_FALSE(empty.HasKey());
    // A key of odd length pads its last word with zeros.
    EXPECT_TRUE(empty.RC5_32_set_key(5, Sequence(16), 8));

    // Without a key, or with a length past the buffer, nothing changes.
    CEncrypt none;
    auto buf = Sequence(16);
    EXPECT_FALSE(none.encdec(buf, 16, true));
    EXPECT_FALSE(none.simple_encdec(buf, 16, true));
    // The single-block call must also refuse without a key and leave both words alone.
    std::array<uint32_t, 2> d{1, 2};
    EXPECT_FALSE(none.RC5_32_encrypt(d));
    EXPECT_EQ(d[1], 2u);
    // This cipher does have a key, so the refusals come from the length alone: 17 runs past the
    // 16-byte buffer and -1 is negative.
    EXPECT_FALSE(first.encdec(buf, 17, true));
    EXPECT_FALSE(first.encdec(buf, -1, true));
    EXPECT_EQ(buf, Sequence(16));
}

TEST(CEncryptTest, WordHelpers) {
    std::vector<uint8_t> buf(8, 0);
    // The word is stored at offset 2 with its low byte first: 0x44 lands at index 2 and 0x11 at
    // index 5. Reading from the same offset restores it.
    CEncrypt::Memcpy(buf, 0x11223344u, 2);
    EXPECT_EQ(buf[2], 0x44);
    EXPECT_EQ(buf[5], 0x11);
    EXPECT_EQ(CEncrypt::Memcpy(std::span<const uint8_t>(buf), 2), 0x11223344u);
    // The top bit wraps round to bit 0 while the old bit 0 moves to bit 1, which gives 3.
    EXPECT_EQ(CEncrypt::RotL(0x80000001u, 1, 32), 0x00000003u);
    EXPECT_EQ(CEncrypt::RotR(0x00000003u, 1, 32), 0x80000001u);
    // Rotation counts wrap at the word size, so 32 acts as 0 and 36 as 4. A plain C++ shift of a
    // 32-bit value by 32 would be undefined.
    EXPECT_EQ(CEncrypt::RotL(0x12345678u, 32, 32), 0x12345678u);
    EXPECT_EQ(CEncrypt::RotL(0x12345678u, 36, 32), CEncrypt::RotL(0x12345678u, 4, 32));
}

TEST(CEncryptTest, AppKeyComesFromTheKeyStore) {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    // Must stop here when the variable is unset, because building a std::string from a null
    // pointer is undefined.
    ASSERT_NE(source, nullptr);
    KeyStore::Instance().SetPackageDir(std::string(source) + "/content");
    CEncrypt a;
    CEncrypt b;
    // The returned optional holds something only on failure, so nullopt means the key was set.
    ASSERT_EQ(a.SetAppKey(), std::nullopt);
    ASSERT_EQ(b.SetAppKey(), std::nullopt);
    EXPECT_EQ(a.key()->rounds, 8);
    // Two separate objects must end with the same key schedule, or data enciphered by one could
    // not be read by the other.
    EXPECT_EQ(a.key()->data, b.key()->data);
    EXPECT_TRUE(a.SetAppKey().has_value());  // already keyed
}

TEST(SimpleEnctyptTest, RepeatingKeyXorRestoresOnSecondPass) {
    const std::vector<uint8_t> key{0x0f, 0xf0, 0x55};
    const auto plain = Sequence(10);
    auto buf = plain;
    SimpleEnctypt::Enctypt(buf, key);
    // The key has three bytes, so indices 0, 3, 6 and 9 all meet its first byte, 0x0f.
    for (size_t i = 0; i < buf.size(); i += 3) {
        EXPECT_EQ(buf[i], plain[i] ^ 0x0f);
    }
    SimpleEnctypt::Decrypt(buf, key);
    EXPECT_EQ(buf, plain);
    // An empty key leaves the buffer alone, so there is no index taken modulo zero.
    SimpleEnctypt::Enctypt(buf, std::vector<uint8_t>{});
    EXPECT_EQ(buf, plain);
}

TEST(SimpleEnctyptTest, TableFormUsesOnlyTheFirstByte) {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    KeyStore::Instance().SetPackageDir(std::string(source) + "/content");
    ASSERT_EQ(SimpleEnctypt::keys().size(), 9u);
    // Twenty bytes are more than the nine table entries, so a version that walked through the
    // table would fail the comparison below.
    const auto plain = Sequence(20);
    auto buf = plain;
    ASSERT_TRUE(SimpleEnctypt::Enctypt(buf));
    for (size_t i = 0; i < buf.size(); ++i) {
        EXPECT_EQ(buf[i], plain[i] ^ SimpleEnctypt::keys()[0]);
    }
    SimpleEnctypt::Decrypt(buf);
    EXPECT_EQ(buf, plain);
}

TEST(AesEcbTest, KnownBlockAndPaddingRoundTrip) {
    const auto key = Hex("000102030405060708090a0b0c0d0e0f");
    const auto plain = Hex("00112233445566778899aabbccddeeff");
    auto cipher = AesEcb::Encrypt(plain, key);
    ASSERT_TRUE(cipher.has_value());
    ASSERT_EQ(cipher->size(), 32u);  // a whole pad block follows a full block
    EXPECT_EQ(std::vector<uint8_t>(cipher->begin(), cipher->begin() + 16),
              Hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    EXPECT_EQ(AesEcb::Decrypt(*cipher, key), plain);

    // A 32-byte key selects AES-256. Two bytes of text take 14 bytes of padding and fill one
    // 16-byte block.
    const std::vector<uint8_t> key32(32, 7);
    const std::vector<uint8_t> text{'h', 'i'};
    auto small = AesEcb::Encrypt(text, key32);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->size(), 16u);
    EXPECT_EQ(AesEcb::Decrypt(*small, key32), text);

    // 15 bytes is not an AES key length, so no cipher text comes back.
    EXPECT_FALSE(AesEcb::Encrypt(text, std::vector<uint8_t>(15, 1)).has_value());
    EXPECT_FALSE(AesEcb::Decrypt(Hex("0011"), key).has_value());  // not a whole block
    // A wrong key usually spoils the padding and gives no value, but the garbled end can look like
    // valid padding by chance. Either result passes as long as the plain text does not come back.
    auto wrongKey = AesEcb::Decrypt(*cipher, key32);
    EXPECT_TRUE(!wrongKey.has_value() || *wrongKey != plain);
}

}  // namespace

#include "platform/log/Logger.h"

namespace {

TEST(CEncryptTest, KeyBytesNeverReachTheLog) {
    // Counts messages of whatever content instead of searching them for key bytes, so a single log
    // line from debugKey, keying or enciphering fails the test.
    int messages = 0;
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string&, const std::string&, Engine::LogType) { ++messages; });
    const std::vector<uint8_t> key{1, 2, 3, 4};
    CEncrypt::debugKey(key);
    CEncrypt cipher;
    cipher.RC5_32_set_key(4, key, 8);
    std::vector<uint8_t> block(16, 0);
    cipher.encdec(block, 16, true);
    // Unsubscribes before the test ends, because the subscriber holds a reference to the local
    // counter.
    Engine::Logger::Instance().Unsubscribe(id);
    EXPECT_EQ(messages, 0);
}

}  // namespace
