// The unit of the socket protocol: a byte buffer with one position. Framework
// code fills it with big-endian fields, PacketEnd puts the 4-byte check word
// in front, and a received body is read back field by field.
//
// Layout of a finished packet: check word (int32, over everything after it),
// packet type (int16), then the type's fields. Integers are big-endian, two's
// complement; texts are UTF-8 after a count and carry no terminator.
//
// Writers refuse values their count cannot hold, and readers refuse to read
// past the end; both throw NetPacketError. Pooled under the id "NetPacket".
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/pool/Regenerant.h"

namespace TesselFrameWork {

class NetPacketError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class NetPacket : public Regenerant<NetPacket> {
  public:
    static constexpr int32_t INT16_LENGTH = 2;
    static constexpr int32_t INT32_LENGTH = 4;
    static constexpr int32_t INT64_lENGTH = 8;
    // A buffer starts at, and grows by, this many bytes.
    static constexpr int32_t kGrowStep = 255;
    // Largest counts of the short forms; longer values go to PacketStr2 / PacketBytes2.
    static constexpr size_t kMaxShortStr = 65535;
    static constexpr size_t kMaxShortBytes = 32767;

    NetPacket() = default;
    NetPacket(std::optional<std::string> regId, TesselAction<std::shared_ptr<NetPacket>> create);
    NetPacket(std::optional<std::string> regId, TesselAction<std::shared_ptr<NetPacket>> create,
              std::vector<uint8_t> bs);

    // While building: content plus spare room; after PacketEnd: check word plus
    // content; for a received packet: the deciphered body. May be absent.
    std::optional<std::vector<uint8_t>> bytes;
    // While building the content bytes written, while reading the read position.
    int32_t bodyLength = 0;
    // Set by the socket client when a packet arrives.
    int16_t packetType = 0;

    // Pool return: empties the packet, then marks it idle.
    bool Hide() override;

    // Building. Each writer appends at bodyLength and advances it.
    void AddBytes(int32_t length);
    void UpdateBodyLength(int32_t len);
    void PacketI1(uint8_t v);
    void PacketI2(int16_t v);
    void PacketUInt2(uint16_t v);
    void PacketI4(int32_t v);
    void PacketUInt4(uint32_t v);
    void PacketI8(int64_t v);
    void PacketUInt8(uint64_t v);
    // Count as uint16; over kMaxShortStr bytes throws.
    void PacketStr(std::string_view text);
    // Count as uint32.
    void PacketStr2(std::string_view text);
    // Count as int16; over kMaxShortBytes bytes throws.
    void PacketBytes(std::span<const uint8_t> data);
    // Count as int32; over the int32 range throws.
    void PacketBytes2(std::span<const uint8_t> data);
    // Cuts the buffer to the content and puts the check word in front;
    // bodyLength keeps the content length. Throws without a buffer.
    void PacketEnd();

    // Reading. Each reader reads at bodyLength and advances it.
    uint8_t UnpackInt1();
    int16_t UnpackInt2();
    uint16_t UnpackUInt2();
    int32_t UnpackInt4();
    uint32_t UnpackUInt4();
    int64_t UnpackInt8();
    uint64_t UnpackUInt8();
    std::string UnpackStr();
    std::string UnpackStr2();
    std::vector<uint8_t> UnpackBytes();
    std::vector<uint8_t> UnpackBytes2();

    // The check word of the bytes from the read position to the end.
    int32_t GetMD5() const;
    // The check word of the given bytes.
    static int32_t GetMD5(std::span<const uint8_t> md5Content);

  private:
    void WriteRaw(const uint8_t* data, size_t count);
    void WriteBig(uint64_t value, int width);
    uint64_t ReadBig(int width);
    std::span<const uint8_t> Take(size_t count);
};

using NetPacketPtr = std::shared_ptr<NetPacket>;

}  // namespace TesselFrameWork
