/*
 * Turns numbers, strings and float arrays into bytes and back by shifting, so the byte order in
 * the array does not depend on the machine. The typed scalar functions convert to an unsigned
 * value of the same width and meet in StoreLE and LoadLE. Writers return the index just past what
 * they wrote, so that the result can feed the next call; the readers with pos hand the same index
 * back through that argument. Arrays and strings check their full extent before the first byte
 * moves, which is what keeps a failed call free of partial writes.
 */
#include "characters/records/DataUtil.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "core/util/AtomicFile.h"
#include "platform/text/Utf8.h"

namespace TesselFrameWork {

namespace {

// Writes the lowest byte first: 0x1234 at index 6 puts 0x34 at 6 and 0x12 at 7, and returns 8. U
// must be unsigned, so callers cast or bit_cast signed and floating values first.
template <class U>
int32_t StoreLE(ByteArray& dst, int32_t index, U value) {
    // Checked once for the full width, before the loop, so a value that only half fits changes
    // nothing.
    DataUtil::CheckRange(dst.size(), index, sizeof(U));
    for (size_t i = 0; i < sizeof(U); ++i) {
        dst[static_cast<size_t>(index) + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return index + static_cast<int32_t>(sizeof(U));
}

// The inverse of StoreLE: byte i is shifted up by 8 * i bits and merged, so 0x34, 0x12 gives
// 0x1234.
template <class U>
U LoadLE(ByteView src, int32_t index) {
    DataUtil::CheckRange(src.size(), index, sizeof(U));
    U value = 0;
    for (size_t i = 0; i < sizeof(U); ++i) {
        // The inner cast widens the byte to U before the shift; without it a 64-bit value would
        // shift a 32-bit int by 32 or more, which is undefined.
        value |= static_cast<U>(static_cast<U>(src[static_cast<size_t>(index) + i]) << (8 * i));
    }
    return value;
}

}  // namespace

// Takes 64-bit index and len so that the sum of two int32 values cannot wrap: 2147483647 + 4 is
// compared as 2147483651 and rejected. An empty range at the very end, index == size with len 0,
// passes.
void DataUtil::CheckRange(size_t size, int64_t index, int64_t len) {
    if (index < 0 || len < 0 || index + len > static_cast<int64_t>(size)) {
        throw std::out_of_range("index " + std::to_string(index) + " + " + std::to_string(len) +
                                " is outside the array of " + std::to_string(size) + " bytes");
    }
}

int32_t DataUtil::WriteUInt16(ByteArray& src, int32_t index, uint16_t value) {
    return StoreLE(src, index, value);
}
// The cast to unsigned keeps the two's-complement bits, so -2 is stored as 0xFE, 0xFF and
// ReadInt16 casts it back to -2.
int32_t DataUtil::WriteInt16(ByteArray& src, int32_t index, int16_t value) {
    return StoreLE(src, index, static_cast<uint16_t>(value));
}
int32_t DataUtil::WriteUInt32(ByteArray& src, int32_t index, uint32_t value) {
    return StoreLE(src, index, value);
}
int32_t DataUtil::WriteInt32(ByteArray& src, int32_t index, int32_t value) {
    return StoreLE(src, index, static_cast<uint32_t>(value));
}
int32_t DataUtil::WriteUInt64(ByteArray& src, int32_t index, uint64_t value) {
    return StoreLE(src, index, value);
}
int32_t DataUtil::WriteInt64(ByteArray& src, int32_t index, int64_t value) {
    return StoreLE(src, index, static_cast<uint64_t>(value));
}
// Stores the exact bit pattern, not a converted number: 1.0f is 0x3F800000 and becomes 00 00 80
// 3F. ReadFloat therefore returns the same bits.
int32_t DataUtil::WriteFloat(ByteArray& src, int32_t index, float value) {
    return StoreLE(src, index, std::bit_cast<uint32_t>(value));
}
int32_t DataUtil::WriteDouble(ByteArray& src, int32_t index, double value) {
    return StoreLE(src, index, std::bit_cast<uint64_t>(value));
}

// Writes a uint32 element count, then 4 bytes per float. Two floats at index 0 need 4 + 8 = 12
// bytes and the call returns 12; an empty vector takes just the 4 bytes of its count.
int32_t DataUtil::WriteFloatArray(ByteArray& src, int32_t index, const std::vector<float>& value) {
    // Covers count and elements together; the checks inside WriteFloat alone would come too late,
    // after the count had been stored.
    CheckRange(src.size(), index, 4 + 4 * static_cast<int64_t>(value.size()));
    int32_t pos = WriteUInt32(src, index, static_cast<uint32_t>(value.size()));
    for (float f : value) {
        pos = WriteFloat(src, pos, f);
    }
    return pos;
}

// The null test has to come before the string_view is built, since that constructor measures the
// text by reading it.
int32_t DataUtil::WriteString(ByteArray& src, int32_t index, const char* value, int32_t n) {
    if (value == nullptr) {
        throw std::invalid_argument("a missing string cannot be written");
    }
    return WriteString(src, index, std::string_view(value), n);
}

// The counted form of "abc" at index 0 is the length 4, the three bytes and a 0, and returns 8.
// With n = 5 the fixed form is "abc" plus two zeros and returns 5; with n = 2 it is "ab" with no
// closing 0. The cut counts bytes, not characters.
int32_t DataUtil::WriteString(ByteArray& src, int32_t index, std::string_view value, int32_t n) {
    const int64_t bytes = static_cast<int64_t>(value.size());
    if (n <= 0) {
        CheckRange(src.size(), index, 4 + bytes + 1);
        // The stored length includes the closing 0, so a reader can step over the string with that
        // number alone. ReadString relies on this.
        int32_t pos = WriteUInt32(src, index, static_cast<uint32_t>(bytes + 1));
        std::memcpy(src.data() + pos, value.data(), value.size());
        pos += static_cast<int32_t>(bytes);
        src[static_cast<size_t>(pos)] = 0;
        return pos + 1;
    }
    CheckRange(src.size(), index, n);
    const size_t copied = std::min<size_t>(value.size(), static_cast<size_t>(n));
    std::memcpy(src.data() + index, value.data(), copied);
    std::memset(src.data() + index + copied, 0, static_cast<size_t>(n) - copied);
    return index + n;
}

uint16_t DataUtil::ReadUInt16(ByteView src, int32_t index) {
    return LoadLE<uint16_t>(src, index);
}
int16_t DataUtil::ReadInt16(ByteView src, int32_t index) {
    return static_cast<int16_t>(LoadLE<uint16_t>(src, index));
}
uint32_t DataUtil::ReadUInt32(ByteView src, int32_t index) {
    return LoadLE<uint32_t>(src, index);
}
int32_t DataUtil::ReadInt32(ByteView src, int32_t index) {
    return static_cast<int32_t>(LoadLE<uint32_t>(src, index));
}
uint64_t DataUtil::ReadUInt64(ByteView src, int32_t index) {
    return LoadLE<uint64_t>(src, index);
}
int64_t DataUtil::ReadInt64(ByteView src, int32_t index) {
    return static_cast<int64_t>(LoadLE<uint64_t>(src, index));
}
float DataUtil::ReadFloat(ByteView src, int32_t index) {
    return std::bit_cast<float>(LoadLE<uint32_t>(src, index));
}
double DataUtil::ReadDouble(ByteView src, int32_t index) {
    return std::bit_cast<double>(LoadLE<uint64_t>(src, index));
}

// Generates the overloads that also report the next index. The inner call has two arguments and so
// picks the plain reader. pos is set only after that read succeeds, and index is a copy, so a
// caller may pass one variable as both.
#define TESSEL_READ_WITH_POS(Type, Name, Width)                      \
    Type DataUtil::Name(ByteView src, int32_t index, int32_t& pos) { \
        Type value = Name(src, index);                               \
        pos = index + (Width);                                       \
        return value;                                                \
    }
TESSEL_READ_WITH_POS(uint16_t, ReadUInt16, 2)
TESSEL_READ_WITH_POS(int16_t, ReadInt16, 2)
TESSEL_READ_WITH_POS(uint32_t, ReadUInt32, 4)
TESSEL_READ_WITH_POS(int32_t, ReadInt32, 4)
TESSEL_READ_WITH_POS(uint64_t, ReadUInt64, 8)
TESSEL_READ_WITH_POS(int64_t, ReadInt64, 8)
TESSEL_READ_WITH_POS(float, ReadFloat, 4)
TESSEL_READ_WITH_POS(double, ReadDouble, 8)
#undef TESSEL_READ_WITH_POS

std::vector<float> DataUtil::ReadFloatArray(ByteView src, int32_t index, int32_t& pos) {
    const uint32_t count = ReadUInt32(src, index);
    // Done in 64 bits and before the vector is allocated, so a corrupt count such as 0xFFFFFFFF
    // raises std::out_of_range instead of asking for gigabytes.
    CheckRange(src.size(), static_cast<int64_t>(index) + 4, 4 * static_cast<int64_t>(count));
    std::vector<float> values(count);
    int32_t at = index + 4;
    for (uint32_t i = 0; i < count; ++i) {
        values[i] = ReadFloat(src, at);
        at += 4;
    }
    pos = at;
    return values;
}

// Reads both forms of WriteString; n must be the one used for writing, as the bytes do not tell
// which form they hold. For the counted "abc" at index 0 it reads length 4, drops the closing 0
// and sets pos to 8. pos moves by the stored width, not by the length of the returned text.
std::string DataUtil::ReadString(ByteView src, int32_t index, int32_t& pos, int32_t n) {
    if (n <= 0) {
        const uint32_t length = ReadUInt32(src, index);
        CheckRange(src.size(), static_cast<int64_t>(index) + 4, length);
        std::string text = GetUTF8String(src, index + 4, static_cast<int32_t>(length));
        pos = index + 4 + static_cast<int32_t>(length);
        return text;
    }
    CheckRange(src.size(), index, n);
    std::string text = GetUTF8String(src, index, n);
    pos = index + n;
    return text;
}

std::string DataUtil::GetUTF8String(ByteView src, int32_t index, int32_t len) {
    if (len <= 0) {
        return {};
    }
    CheckRange(src.size(), index, len);
    size_t end = static_cast<size_t>(index) + static_cast<size_t>(len);
    // Removes the closing 0 of the counted form and the padding of the fixed form alike. Zeros
    // between other bytes stay, and a field of zeros only stops at index and gives "".
    while (end > static_cast<size_t>(index) && src[end - 1] == 0) {
        --end;
    }
    return Engine::ValidUtf8(
        std::string_view(reinterpret_cast<const char*>(src.data()) + index, end - index));
}

// Sets the elements to zero and keeps the size of the vector.
void DataUtil::ClearArray(std::vector<int32_t>& values) {
    std::fill(values.begin(), values.end(), 0);
}
void DataUtil::ClearArray(std::vector<float>& values) {
    std::fill(values.begin(), values.end(), 0.0f);
}

// Both ranges are checked before a byte moves, and memmove allows src to be a view of dst itself
// with overlapping ranges.
void DataUtil::CopyTo(ByteView src, int32_t srcindex, ByteArray& dst, int32_t dstindex, int32_t len) {
    CheckRange(src.size(), srcindex, len);
    CheckRange(dst.size(), dstindex, len);
    std::memmove(dst.data() + dstindex, src.data() + srcindex, static_cast<size_t>(len));
}

// Returns an owned copy of the range, which stays valid after the viewed array changes or goes
// away.
ByteArray DataUtil::ReadUsedBytes(ByteView data, int32_t index, int32_t len) {
    CheckRange(data.size(), index, len);
    return ByteArray(data.begin() + index, data.begin() + index + len);
}

// The range check runs before the file is touched, so a bad range throws, while a failed write is
// reported as false.
bool DataUtil::SaveFileBytes(const std::filesystem::path& file, ByteView data, int32_t index, int32_t len) {
    CheckRange(data.size(), index, len);
    return AtomicFile::Write(
        file, std::string_view(reinterpret_cast<const char*>(data.data()) + index, static_cast<size_t>(len)),
        true);
}

}  // namespace TesselFrameWork
