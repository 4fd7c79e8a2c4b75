/*
 * Appends typed values to a fixed buffer at a moving cursor. Apart from single bytes and byte
 * arrays, the encoding is left to DataUtil, which returns the index after the value; that index
 * becomes the new cursor. As the assignment happens only after the helper returns, a write that
 * throws leaves the cursor where it was.
 */
#include "characters/records/DataWriter.h"

#include <cstring>
#include <stdexcept>

namespace TesselFrameWork {

// The sign is tested before the cast to size_t, which would turn -1 into a huge allocation. Size 0
// is accepted.
DataWriter::DataWriter(int32_t size) {
    if (size < 0) {
        throw std::invalid_argument("writer size must not be negative");
    }
    m_Data.assign(static_cast<size_t>(size), 0);
}

void DataWriter::WriteBool(bool value) {
    WriteByte(value ? 1 : 0);
}

void DataWriter::WriteByte(uint8_t value) {
    DataUtil::CheckRange(m_Data.size(), m_Index, 1);
    m_Data[static_cast<size_t>(m_Index++)] = value;
}

// Keeps the bits: -1 is stored as 255.
void DataWriter::WriteSByte(int8_t value) {
    WriteByte(static_cast<uint8_t>(value));
}
void DataWriter::WriteInt16(int16_t value) {
    m_Index = DataUtil::WriteInt16(m_Data, m_Index, value);
}
void DataWriter::WriteUInt16(uint16_t value) {
    m_Index = DataUtil::WriteUInt16(m_Data, m_Index, value);
}
void DataWriter::WriteInt32(int32_t value) {
    m_Index = DataUtil::WriteInt32(m_Data, m_Index, value);
}
void DataWriter::WriteUInt32(uint32_t value) {
    m_Index = DataUtil::WriteUInt32(m_Data, m_Index, value);
}
void DataWriter::WriteInt64(int64_t value) {
    m_Index = DataUtil::WriteInt64(m_Data, m_Index, value);
}
void DataWriter::WriteUInt64(uint64_t value) {
    m_Index = DataUtil::WriteUInt64(m_Data, m_Index, value);
}
void DataWriter::WriteFloat(float value) {
    m_Index = DataUtil::WriteFloat(m_Data, m_Index, value);
}
void DataWriter::WriteDouble(double value) {
    m_Index = DataUtil::WriteDouble(m_Data, m_Index, value);
}

void DataWriter::WriteBytes(const ByteArray* value) {
    if (value == nullptr) {
        WriteUInt32(0);
        return;
    }
    WriteBytes(ByteView(*value));
}

// Writes a uint32 count and then the raw bytes, so 3 bytes take 7.
void DataWriter::WriteBytes(ByteView value) {
    // Count and content are checked as one block; otherwise an array that is too long would leave
    // its count behind and the cursor moved by 4.
    DataUtil::CheckRange(m_Data.size(), m_Index, 4 + static_cast<int64_t>(value.size()));
    WriteUInt32(static_cast<uint32_t>(value.size()));
    // An empty view may hold a null pointer, which memcpy must not be given even for 0 bytes.
    if (!value.empty()) {
        std::memcpy(m_Data.data() + m_Index, value.data(), value.size());
    }
    m_Index += static_cast<int32_t>(value.size());
}

void DataWriter::WriteFloatArray(const std::vector<float>& value) {
    m_Index = DataUtil::WriteFloatArray(m_Data, m_Index, value);
}

void DataWriter::WriteString(std::string_view value, int32_t n) {
    m_Index = DataUtil::WriteString(m_Data, m_Index, value, n);
}

void DataWriter::WriteString(const char* value, int32_t n) {
    m_Index = DataUtil::WriteString(m_Data, m_Index, value, n);
}

}  // namespace TesselFrameWork
