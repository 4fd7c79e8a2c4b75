/*
 * Reads typed values one after another from a block of bytes, with m_Index as the shared position
 * that each read starts from and moves on. Init must supply the bytes and the start before
 * anything is read, and Reset returns to an empty view at 0. The bytes are held as a view, so
 * their owner has to outlive the reading.
 */
#include "characters/records/DataReader.h"

namespace TesselFrameWork {

void DataReader::Init(const ByteArray* data, int32_t index, int32_t len) {
    if (data == nullptr) {
        throw BadDataError();
    }
    Init(ByteView(*data), index, len);
}

void DataReader::Init(ByteView data, int32_t index, int32_t len) {
    if (data.data() == nullptr && !data.empty()) {
        throw BadDataError();
    }
    // The sum is formed in 64 bits because two large int32 values would overflow before the
    // comparison. An index equal to the size is accepted when len is 0.
    if (index < 0 || len < 0 || static_cast<int64_t>(index) + len > static_cast<int64_t>(data.size())) {
        throw BadDataError();
    }
    m_Data = data;
    m_Index = index;
}

void DataReader::Reset() {
    m_Index = 0;
    m_Data = {};
}

bool DataReader::ReadBool() {
    return ReadByte() != 0;
}

int8_t DataReader::ReadSByte() {
    return static_cast<int8_t>(ReadByte());
}

uint8_t DataReader::ReadByte() {
    DataUtil::CheckRange(m_Data.size(), m_Index, 1);
    return m_Data[static_cast<size_t>(m_Index++)];
}

// m_Index is passed twice: as the position to read from and as the one to be moved past the value.
int16_t DataReader::ReadInt16() {
    return DataUtil::ReadInt16(m_Data, m_Index, m_Index);
}
uint16_t DataReader::ReadUInt16() {
    return DataUtil::ReadUInt16(m_Data, m_Index, m_Index);
}
int32_t DataReader::ReadInt32() {
    return DataUtil::ReadInt32(m_Data, m_Index, m_Index);
}
uint32_t DataReader::ReadUInt32() {
    return DataUtil::ReadUInt32(m_Data, m_Index, m_Index);
}
int64_t DataReader::ReadInt64() {
    return DataUtil::ReadInt64(m_Data, m_Index, m_Index);
}
uint64_t DataReader::ReadUInt64() {
    return DataUtil::ReadUInt64(m_Data, m_Index, m_Index);
}
float DataReader::ReadFloat() {
    return DataUtil::ReadFloat(m_Data, m_Index, m_Index);
}
double DataReader::ReadDouble() {
    return DataUtil::ReadDouble(m_Data, m_Index, m_Index);
}

ByteArray DataReader::ReadBytes() {
    const uint32_t count = DataUtil::ReadUInt32(m_Data, m_Index);
    // The stored count is checked against the data before anything is allocated. With m_Index 10
    // and a count of 3, bytes 14 to 16 are copied and m_Index becomes 17.
    DataUtil::CheckRange(m_Data.size(), static_cast<int64_t>(m_Index) + 4, count);
    const auto from = m_Data.begin() + m_Index + 4;
    ByteArray bytes(from, from + count);
    m_Index += 4 + static_cast<int32_t>(count);
    return bytes;
}

std::vector<float> DataReader::ReadFloatArray() {
    return DataUtil::ReadFloatArray(m_Data, m_Index, m_Index);
}

std::string DataReader::ReadString(int32_t n) {
    return DataUtil::ReadString(m_Data, m_Index, m_Index, n);
}

}  // namespace TesselFrameWork
