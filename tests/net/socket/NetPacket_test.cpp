/*
 * Checks the packet layout and the stream framing in memory, without a socket. Fields are appended
 * to a buffer that grows in steps, and PacketEnd trims it and puts a four-byte check word in
 * front; a second packet built on those bytes reads the fields back in the same order. While
 * writing, bodyLength counts the bytes added, and while reading it is the position reached. The
 * last test joins frames into streams and checks which bodies Split cuts out, what it leaves in
 * the buffer and when it reports a broken stream.
 */
#include "net/socket/NetPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/socket/SocketFrame.h"

namespace TesselFrameWork {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(NetPacketTest, FinishedPacketCarriesTheCheckWordAndReadsBack) {
    NetPacket packet;
    packet.PacketI2(1);
    packet.PacketStr("abc");
    // Two bytes of value 1, then a two-byte length of 3, then the text. Only the first seven bytes
    // are compared because the buffer is still longer than its contents.
    EXPECT_EQ(Bytes(packet.bytes->begin(), packet.bytes->begin() + 7),
              (Bytes{0x00, 0x01, 0x00, 0x03, 'a', 'b', 'c'}));
    packet.PacketEnd();
    EXPECT_EQ(*packet.bytes, (Bytes{0xB3, 0x5E, 0x2B, 0x9D, 0x00, 0x01, 0x00, 0x03, 'a', 'b', 'c'}));
    // The check word is not counted: the buffer now has 11 bytes, but bodyLength stays 7.
    EXPECT_EQ(packet.bodyLength, 7);

    NetPacket received("NetPacket", nullptr, *packet.bytes);
    // The word 0xB35E2B9D has its top bit set, so it reads as a negative number when signed.
    EXPECT_EQ(received.UnpackInt4(), -1285674083);
    EXPECT_EQ(received.GetMD5(), -1285674083);
    EXPECT_EQ(received.UnpackInt2(), 1);
    EXPECT_EQ(received.UnpackStr(), "abc");
    EXPECT_EQ(received.bodyLength, 11);
    // All 11 bytes are used up, and a further read must throw and not run past the end.
    EXPECT_THROW(received.UnpackInt1(), NetPacketError);
}

TEST(NetPacketTest, FieldsRoundTripBigEndian) {
    NetPacket packet;
    packet.PacketI1(0xFE);
    packet.PacketI2(-2);
    packet.PacketUInt2(0xBEEF);
    packet.PacketI4(-123456789);
    packet.PacketUInt4(0xDEADBEEF);
    packet.PacketI8(-1234567890123LL);
    packet.PacketUInt8(0x0102030405060708ULL);
    packet.PacketStr2("long form");
    packet.PacketBytes(Bytes{1, 2, 3});
    packet.PacketBytes2(Bytes{});
    packet.PacketStr("");
    // One byte and a two-byte value come first, so this field starts at index 3. After PacketEnd
    // it would sit four bytes later.
    EXPECT_EQ((*packet.bytes)[3], 0xBE);  // PacketUInt2 lands high byte first
    packet.PacketEnd();

    NetPacket in("NetPacket", nullptr, *packet.bytes);
    // The check word has to be read off first, or every field after it would be read four bytes
    // too early.
    in.UnpackInt4();
    EXPECT_EQ(in.UnpackInt1(), 0xFE);
    EXPECT_EQ(in.UnpackInt2(), -2);
    EXPECT_EQ(in.UnpackUInt2(), 0xBEEF);
    EXPECT_EQ(in.UnpackInt4(), -123456789);
    EXPECT_EQ(in.UnpackUInt4(), 0xDEADBEEFu);
    EXPECT_EQ(in.UnpackInt8(), -1234567890123LL);
    EXPECT_EQ(in.UnpackUInt8(), 0x0102030405060708ULL);
    EXPECT_EQ(in.UnpackStr2(), "long form");
    EXPECT_EQ(in.UnpackBytes(), (Bytes{1, 2, 3}));
    EXPECT_EQ(in.UnpackBytes2(), Bytes{});
    EXPECT_EQ(in.UnpackStr(), "");
    EXPECT_EQ(static_cast<size_t>(in.bodyLength), in.bytes->size());
}

// The buffer grows in multiples of 255, and PacketStr2 adds a four-byte length. 296 characters
// need 300 bytes and get 510, 596 need 600 and get 765, and an empty text needs 4 and stays at
// 255.
TEST(NetPacketTest, BufferGrowsInSteps) {
    const struct {
        size_t textLength;
        size_t bufferLength;
    } cases[] = {{296, 510}, {596, 765}, {0, 255}};
    for (const auto& c : cases) {
        NetPacket packet;
        const std::string text(c.textLength, 'x');
        packet.PacketStr2(text);
        EXPECT_EQ(packet.bytes->size(), c.bufferLength) << c.textLength;
        EXPECT_EQ(packet.bodyLength, static_cast<int32_t>(c.textLength + 4));
    }
}

TEST(NetPacketTest, RefusesWhatItCannotWriteOrRead) {
    NetPacket packet;
    EXPECT_THROW(packet.PacketEnd(), NetPacketError) << "nothing written";
    // PacketStr stores its length in two unsigned bytes, so 65535 is the longest text, while the
    // count in PacketBytes is signed and stops at 32767.
    EXPECT_NO_THROW(packet.PacketStr(std::string(65535, 'a')));
    EXPECT_THROW(packet.PacketStr(std::string(65536, 'a')), NetPacketError);
    EXPECT_NO_THROW(packet.PacketBytes(Bytes(32767)));
    EXPECT_THROW(packet.PacketBytes(Bytes(32768)), NetPacketError);
    const int32_t written = packet.bodyLength;
    // The total is 98306, the two accepted writes alone, so the size check has to come before
    // anything is appended.
    EXPECT_EQ(written, 2 + 65535 + 2 + 32767) << "a refused write adds nothing";

    // Read as signed values, these are -1 in two bytes and the lowest 32-bit number in four.
    const Bytes negativeCounts[] = {{0xFF, 0xFF}, {0x80, 0x00, 0x00, 0x00}};
    NetPacket shortCount("NetPacket", nullptr, negativeCounts[0]);
    EXPECT_THROW(shortCount.UnpackBytes(), NetPacketError);
    NetPacket longCount("NetPacket", nullptr, negativeCounts[1]);
    EXPECT_THROW(longCount.UnpackBytes2(), NetPacketError);
    // The length promises five characters but only one follows.
    NetPacket truncated("NetPacket", nullptr, Bytes{0x00, 0x05, 'a'});
    EXPECT_THROW(truncated.UnpackStr(), NetPacketError);
}

TEST(NetPacketTest, HideEmptiesThePacket) {
    NetPacket packet;
    packet.Show();
    packet.PacketI4(7);
    EXPECT_TRUE(packet.Hide());
    EXPECT_EQ(packet.bodyLength, 0);
    // The optional itself is cleared, not just the vector in it, so bytes of a hidden packet must
    // not be dereferenced.
    EXPECT_FALSE(packet.bytes.has_value());
    EXPECT_FALSE(packet.IsUsed());
}

TEST(SocketFrameTest, CutsCompleteFramesAndRefusesBrokenStreams) {
    // A frame adds six bytes to its body: a is 9 bytes long, and b, with no body, is 6.
    const Bytes a = SocketFrame::Build(Bytes{1, 2, 3});
    const Bytes b = SocketFrame::Build(Bytes{});
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The column left is what stays in the buffer. An incomplete frame stays for the next read
    // with status Ok, while a bad length is refused as soon as its four bytes are there, without
    // waiting for a body. Bodies cut before the broken part are still handed over, as the last row
    // shows.
    const struct {
        const char* title;
        Bytes input;
        SocketFrame::SplitStatus status;
        size_t bodies;
        size_t left;
    } cases[] = {
        {"two frames at once", join({a, b}), SocketFrame::SplitStatus::Ok, 2, 0},
        {"a frame and half of one", join({a, Bytes(a.begin(), a.begin() + 6)}), SocketFrame::SplitStatus::Ok,
         1, 6},
        {"only the start byte", Bytes{0xAE}, SocketFrame::SplitStatus::Ok, 0, 1},
        {"bad start byte", Bytes{0x00, 0xAE}, SocketFrame::SplitStatus::Broken, 0, 2},
        {"bad end byte", Bytes{0xAE, 0, 0, 0, 1, 9, 0x00}, SocketFrame::SplitStatus::Broken, 0, 7},
        {"negative length", Bytes{0xAE, 0xFF, 0xFF, 0xFF, 0xFF}, SocketFrame::SplitStatus::Broken, 0, 5},
        {"length over the limit", Bytes{0xAE, 0x7F, 0, 0, 0}, SocketFrame::SplitStatus::Broken, 0, 5},
        {"good frame, then garbage", join({a, Bytes{0x41}}), SocketFrame::SplitStatus::Broken, 1, 1},
    };
    for (const auto& c : cases) {
        // Split removes what it has cut from the buffer, so each row works on a copy.
        Bytes buffer = c.input;
        std::vector<Bytes> bodies;
        EXPECT_EQ(SocketFrame::Split(buffer, bodies), c.status) << c.title;
        EXPECT_EQ(bodies.size(), c.bodies) << c.title;
        EXPECT_EQ(buffer.size(), c.left) << c.title;
    }
    Bytes buffer = join({a, b});
    std::vector<Bytes> bodies;
    SocketFrame::Split(buffer, bodies);
    EXPECT_EQ(bodies[0], (Bytes{1, 2, 3}));
    // A frame without a body still yields an entry, an empty one, and is not skipped.
    EXPECT_TRUE(bodies[1].empty());
}

}  // namespace
}  // namespace TesselFrameWork
