// Index-based helpers behind the framework's binary records: little-endian
// primitives, counted and fixed-width strings and float arrays, read from and
// written into byte arrays at an explicit index. Every access is checked
// against the array: an index or length outside it raises std::out_of_range
// and touches nothing. Stateless; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TesselFrameWork {

using ByteArray = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

class DataUtil {
  public:
    static int32_t WriteUInt16(ByteArray& src, int32_t index, uint16_t value);
    static int32_t WriteInt16(ByteArray& src, int32_t index, int16_t value);
    static int32_t WriteUInt32(ByteArray& src, int32_t index, uint32_t value);
    static int32_t WriteInt32(ByteArray& src, int32_t index, int32_t value);
    static int32_t WriteUInt64(ByteArray& src, int32_t index, uint64_t value);
    static int32_t WriteInt64(ByteArray& src, int32_t index, int64_t value);
    static int32_t WriteFloat(ByteArray& src, int32_t index, float value);
    static int32_t WriteDouble(ByteArray& src, int32_t index, double value);
    static int32_t WriteFloatArray(ByteArray& src, int32_t index, const std::vector<float>& value);
    // Counted form when n <= 0 (uint32 byte length + 1, the bytes, one 0),
    // else exactly n bytes (cut or padded with 0). A missing text (null)
    // fails with std::invalid_argument.
    static int32_t WriteString(ByteArray& src, int32_t index, const char* value, int32_t n);
    static int32_t WriteString(ByteArray& src, int32_t index, std::string_view value, int32_t n);

    static uint16_t ReadUInt16(ByteView src, int32_t index);
    static int16_t ReadInt16(ByteView src, int32_t index);
    static uint32_t ReadUInt32(ByteView src, int32_t index);
    static int32_t ReadInt32(ByteView src, int32_t index);
    static uint64_t ReadUInt64(ByteView src, int32_t index);
    static int64_t ReadInt64(ByteView src, int32_t index);
    static float ReadFloat(ByteView src, int32_t index);
    static double ReadDouble(ByteView src, int32_t index);
    static uint16_t ReadUInt16(ByteView src, int32_t index, int32_t& pos);
    static int16_t ReadInt16(ByteView src, int32_t index, int32_t& pos);
    static uint32_t ReadUInt32(ByteView src, int32_t index, int32_t& pos);
    static int32_t ReadInt32(ByteView src, int32_t index, int32_t& pos);
    static uint64_t ReadUInt64(ByteView src, int32_t index, int32_t& pos);
    static int64_t ReadInt64(ByteView src, int32_t index, int32_t& pos);
    static float ReadFloat(ByteView src, int32_t index, int32_t& pos);
    static double ReadDouble(ByteView src, int32_t index, int32_t& pos);
    static std::vector<float> ReadFloatArray(ByteView src, int32_t index, int32_t& pos);
    static std::string ReadString(ByteView src, int32_t index, int32_t& pos, int32_t n);

    // len bytes from index as UTF-8, trailing 0 bytes dropped; malformed
    // sequences become U+FFFD. len <= 0 gives "".
    static std::string GetUTF8String(ByteView src, int32_t index, int32_t len);

    static void ClearArray(std::vector<int32_t>& values);
    static void ClearArray(std::vector<float>& values);
    static void CopyTo(ByteView src, int32_t srcindex, ByteArray& dst, int32_t dstindex, int32_t len);
    static ByteArray ReadUsedBytes(ByteView data, int32_t index, int32_t len);
    // Replaces (or creates) the file with exactly those bytes, atomically.
    // Returns false (file untouched) when it cannot be written.
    static bool SaveFileBytes(const std::filesystem::path& file, ByteView data, int32_t index, int32_t len);

    // Throws std::out_of_range unless 0 <= index, 0 <= len and index + len <= size.
    static void CheckRange(size_t size, int64_t index, int64_t len);
};

}  // namespace TesselFrameWork
