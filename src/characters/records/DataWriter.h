// A writer into a buffer allocated once, zero-filled and never grown: a write
// that does not fit raises std::out_of_range and writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "characters/records/DataUtil.h"

namespace TesselFrameWork {

class DataWriter {
  public:
    explicit DataWriter(int32_t size);

    // Cursor back to 0; the bytes already written stay in the buffer.
    void Reset() { m_Index = 0; }

    void WriteBool(bool value);
    void WriteByte(uint8_t value);
    void WriteSByte(int8_t value);
    void WriteInt16(int16_t value);
    void WriteUInt16(uint16_t value);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value);
    void WriteUInt64(uint64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    // A missing array (null) is written as count 0.
    void WriteBytes(const ByteArray* value);
    void WriteBytes(ByteView value);
    void WriteFloatArray(const std::vector<float>& value);
    void WriteString(std::string_view value, int32_t n = 0);
    // A missing text (null) fails with std::invalid_argument.
    void WriteString(const char* value, int32_t n = 0);

    int32_t Length() const { return m_Index; }
    // The whole buffer; only the first Length() bytes are the record.
    const ByteArray& Data() const { return m_Data; }

    int32_t m_Index = 0;
    ByteArray m_Data;
};

}  // namespace TesselFrameWork
