// A cursor over a byte array the caller owns (the array must not change while
// a parse runs). Each read returns the value at the cursor and moves past it;
// a read that would pass the end raises std::out_of_range and reads nothing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/records/DataUtil.h"

namespace TesselFrameWork {

// "Bad data!": Init was given no data or a range outside it.
class BadDataError : public std::runtime_error {
  public:
    BadDataError() : std::runtime_error("Bad data!") {}
};

class DataReader {
  public:
    DataReader() = default;

    // Reads data from index on. Fails with BadDataError (reader unchanged)
    // for missing data, a negative index or len, or index + len past the end;
    // len serves only this check.
    void Init(const ByteArray* data, int32_t index, int32_t len);
    void Init(ByteView data, int32_t index, int32_t len);
    void Reset();

    bool ReadBool();
    int8_t ReadSByte();
    uint8_t ReadByte();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadFloat();
    double ReadDouble();
    ByteArray ReadBytes();
    std::vector<float> ReadFloatArray();
    // Counted form when n <= 0, fixed form of n bytes otherwise.
    std::string ReadString(int32_t n = 0);

    int32_t m_Index = 0;
    ByteView m_Data;
};

}  // namespace TesselFrameWork
