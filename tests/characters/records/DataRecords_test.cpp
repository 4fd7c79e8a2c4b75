/*
 * Pins down the byte layout and the failure rules of DataWriter, DataReader and the DataUtil index
 * helpers. Small helpers write a string and return the used bytes, which are compared with literal
 * arrays or read back. Reader and writer each keep a running position, so values must be read in
 * the order they were written. The failure tests check that a rejected call leaves position and
 * buffer as they were.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <stdexcept>

#include "characters/records/DataReader.h"
#include "characters/records/DataWriter.h"

using namespace TesselFrameWork;

namespace {

// Data() spans the whole fixed buffer, so only the first Length() bytes count as written.
ByteArray Written(const DataWriter& w) {
    return ByteArray(w.Data().begin(), w.Data().begin() + w.Length());
}

// The prefix counts the text plus one closing NUL: "abc" is stored as 4, the three letters and a
// 0, and an empty text as 1 and a 0.
ByteArray Counted(std::string_view text) {
    DataWriter w(64);
    w.WriteString(text);
    return Written(w);
}

// This form has no prefix. Text shorter than n is padded with zeros, and longer text is cut at n
// bytes, even inside a UTF-8 character.
ByteArray Fixed(std::string_view text, int32_t n) {
    DataWriter w(64);
    w.WriteString(text, n);
    return Written(w);
}

// An n of 0 selects the counted form; a positive n reads exactly that many bytes.
std::string ReadBack(const ByteArray& bytes, int32_t n = 0) {
    DataReader r;
    r.Init(&bytes, 0, 0);
    return r.ReadString(n);
}

}  // namespace

TEST(DataRecords, StringFormsMatchTheirBytes) {
    EXPECT_EQ(Counted(""), (ByteArray{1, 0, 0, 0, 0}));
    EXPECT_EQ(ReadBack(Counted("")), "");
    EXPECT_EQ(Counted("abc"), (ByteArray{4, 0, 0, 0, 'a', 'b', 'c', 0}));
    EXPECT_EQ(Fixed("abc", 5), (ByteArray{'a', 'b', 'c', 0, 0}));
    EXPECT_EQ(Fixed("abc", 2), (ByteArray{'a', 'b'}));
    EXPECT_EQ(ReadBack(Fixed("abc", 2), 2), "ab");
    // Trailing NUL characters go, inner ones stay.
    EXPECT_EQ(ReadBack(Counted(std::string_view("a\0b\0\0", 5))), std::string("a\0b", 3));
    // A fixed width that cuts a character in two reads back with U+FFFD.
    EXPECT_EQ(ReadBack(Fixed("x\xC3\xA9", 2), 2), "x\xEF\xBF\xBD");
    // A counted prefix of 0 is the empty string and takes only the prefix.
    const ByteArray zero{0, 0, 0, 0, 7};
    DataReader r;
    r.Init(&zero, 0, 5);
    EXPECT_EQ(r.ReadString(), "");
    // The trailing 7 stays unread, which shows that no closing NUL is expected after a zero
    // prefix.
    EXPECT_EQ(r.m_Index, 4);
    // A missing text cannot be written.
    DataWriter w(16);
    EXPECT_THROW(w.WriteString(static_cast<const char*>(nullptr)), std::invalid_argument);
    EXPECT_THROW(w.WriteString(static_cast<const char*>(nullptr), 4), std::invalid_argument);
}

TEST(DataRecords, ReaderPrimitivesAndArrays) {
    ByteArray bytes{2, 0, 0, 0};
    // Each float is appended low byte first, so the array takes 4 + 2 * 4 = 12 bytes, the index
    // expected after reading it.
    for (float f : {1.0f, -2.5f}) {
        const auto u = std::bit_cast<uint32_t>(f);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // A value other than 1 shows that a nonzero byte reads as true.
    bytes.push_back(0x02);
    DataReader r;
    r.Init(&bytes, 0, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(r.ReadFloatArray(), (std::vector<float>{1.0f, -2.5f}));
    EXPECT_EQ(r.m_Index, 12);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_THROW(r.ReadByte(), std::out_of_range);

    DataWriter w(64);
    // The comma operator evaluates left to right, so the byte order of the record is fixed. No
    // type tags are stored, and the reads below must repeat this sequence.
    w.WriteInt16(-2), w.WriteUInt32(0x01020304u), w.WriteInt64(-1), w.WriteDouble(0.5), w.WriteSByte(-3);
    const ByteArray out = Written(w);
    // -2 is 0xFFFE in 16 bits, stored as FE FF; the next value is also stored low byte first.
    EXPECT_EQ(ByteArray(out.begin(), out.begin() + 6), (ByteArray{0xFE, 0xFF, 4, 3, 2, 1}));
    DataReader back;
    back.Init(&out, 0, 0);
    EXPECT_EQ(back.ReadInt16(), -2);
    EXPECT_EQ(back.ReadUInt32(), 0x01020304u);
    EXPECT_EQ(back.ReadInt64(), -1);
    EXPECT_EQ(back.ReadDouble(), 0.5);
    EXPECT_EQ(back.ReadSByte(), -3);
}

TEST(DataRecords, InitChecksTheRange) {
    const ByteArray bytes(8, 0);
    DataReader r;
    // 3 + 5 = 8 ends exactly at the end of the data, the largest range allowed here.
    EXPECT_NO_THROW(r.Init(&bytes, 3, 5));
    // One case exceeds the end by a byte (3 + 6 = 9). The last would overflow a 32-bit sum of
    // index and length, so the check can't rely on adding them in that type.
    struct Case {
        const ByteArray* data;
        int32_t index, len;
    } cases[] = {
        {&bytes, 3, 6}, {nullptr, 0, 0}, {&bytes, -1, 1}, {&bytes, 0, -1}, {&bytes, INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        DataReader fresh;
        try {
            fresh.Init(c.data, c.index, c.len);
            ADD_FAILURE() << c.index << " " << c.len;
        } catch (const BadDataError& e) {
            EXPECT_STREQ(e.what(), "Bad data!");
        }
        EXPECT_EQ(fresh.m_Index, 0);
        EXPECT_TRUE(fresh.m_Data.empty());
    }
}

TEST(DataRecords, CountsLargerThanTheDataFailBeforeAllocating) {
    // The prefix is 0x7FFFFFFF with only two bytes behind it.
    const ByteArray huge{0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    DataReader r;
    r.Init(&huge, 0, 0);
    EXPECT_THROW(r.ReadBytes(), std::out_of_range);
    EXPECT_THROW(r.ReadFloatArray(), std::out_of_range);
    EXPECT_THROW(r.ReadString(), std::out_of_range);
    // A failed read puts the index back before the prefix, which is why each call above meets the
    // same count.
    EXPECT_EQ(r.m_Index, 0);
    EXPECT_THROW(r.ReadString(7), std::out_of_range);
}

TEST(DataRecords, WriterNeverGrows) {
    DataWriter w(16);
    w.WriteInt32(7);
    EXPECT_EQ(w.Length(), 4);
    EXPECT_EQ(w.Data().size(), 16u);
    w.Reset();
    w.WriteInt32(9);
    // Reset moves the position back to the start, so the 9 overwrites the earlier 7.
    EXPECT_EQ(w.Data()[0], 9);
    DataWriter small(3);
    EXPECT_THROW(small.WriteInt32(1), std::out_of_range);
    EXPECT_THROW(small.WriteString("abc"), std::out_of_range);
    EXPECT_EQ(small.Length(), 0);
    EXPECT_EQ(small.Data(), ByteArray(3, 0));
    DataWriter bytes(8);
    bytes.WriteBytes(static_cast<const ByteArray*>(nullptr));
    // A null array is written as a count of 0, which takes four bytes.
    EXPECT_EQ(Written(bytes), ByteArray(4, 0));
}

TEST(DataRecords, IndexHelpersCheckIndexAndLength) {
    ByteArray buffer(8, 0);
    const ByteArray src{1, 2, 3, 4};
    // 5 + 4 = 9 would pass the end of the 8-byte buffer by one.
    EXPECT_THROW(DataUtil::WriteInt32(buffer, 5, 1), std::out_of_range);
    EXPECT_THROW(DataUtil::WriteInt32(buffer, -1, 1), std::out_of_range);
    EXPECT_EQ(buffer, ByteArray(8, 0));
    EXPECT_THROW(DataUtil::ReadInt32(src, 1), std::out_of_range);
    EXPECT_THROW(DataUtil::CopyTo(src, 0, buffer, 6, 4), std::out_of_range);
    EXPECT_THROW(DataUtil::CopyTo(src, -1, buffer, 0, 1), std::out_of_range);
    EXPECT_THROW(DataUtil::CopyTo(src, 0, buffer, 0, -1), std::out_of_range);
    EXPECT_THROW(DataUtil::ReadUsedBytes(src, 2, 3), std::out_of_range);
    EXPECT_THROW(DataUtil::ReadUsedBytes(src, INT32_MAX, INT32_MAX), std::out_of_range);
    EXPECT_THROW(DataUtil::GetUTF8String(src, -2, 2), std::out_of_range);
    // A count of 0 gives an empty string even though index 9 lies outside the 4-byte source.
    EXPECT_EQ(DataUtil::GetUTF8String(src, 9, 0), "");
    DataUtil::CopyTo(src, 1, buffer, 0, 3);
    EXPECT_EQ(DataUtil::ReadUsedBytes(buffer, 0, 3), (ByteArray{2, 3, 4}));
    int32_t pos = 0;
    EXPECT_EQ(DataUtil::ReadUInt16(src, 2, pos), 0x0403);
    // The last argument receives the position after the value, 2 + 2 = 4.
    EXPECT_EQ(pos, 4);
    std::vector<int32_t> ints{1, 2};
    DataUtil::ClearArray(ints);
    // Clearing zeroes the elements and keeps the size.
    EXPECT_EQ(ints, (std::vector<int32_t>{0, 0}));
}
