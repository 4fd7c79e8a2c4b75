/*
 * Builds and reads binary packets in one growing buffer, with bodyLength as the single cursor for
 * both directions. Writers end in WriteRaw, which makes room with AddBytes, copies at the cursor
 * and advances it; readers end in Take, which checks the bounds before it advances. PacketEnd
 * closes a written packet after its last field. Writing leaves the cursor at the end, so reading
 * the same bytes back needs bodyLength set to 0 first.
 */
#include "net/socket/NetPacket.h"

#include <cstring>
#include <limits>

#include "resources/crypto/MD5Tool.h"

namespace TesselFrameWork {

NetPacket::NetPacket(std::optional<std::string> regId, TesselAction<std::shared_ptr<NetPacket>> create)
    : Regenerant<NetPacket>(std::move(regId), std::move(create)) {}

NetPacket::NetPacket(std::optional<std::string> regId, TesselAction<std::shared_ptr<NetPacket>> create,
                     std::vector<uint8_t> bs)
    : Regenerant<NetPacket>(std::move(regId), std::move(create)), bytes(std::move(bs)) {}

// The buffer is released along with the cursor before the base class marks the packet idle, so the
// next user starts from nothing and cannot see old content.
bool NetPacket::Hide() {
    bodyLength = 0;
    bytes.reset();
    packetType = 0;
    return Regenerant<NetPacket>::Hide();
}

// ---- building ----------------------------------------------------------------

void NetPacket::AddBytes(int32_t length) {
    if (length < 0 || bodyLength < 0)
        throw NetPacketError("NetPacket: negative length");
    if (!bytes)
        bytes.emplace(kGrowStep);
    const int64_t needed = static_cast<int64_t>(bodyLength) + length;
    if (needed > std::numeric_limits<int32_t>::max())
        throw NetPacketError("NetPacket: packet too large");
    auto size = static_cast<int64_t>(bytes->size());
    // Room grows in whole steps and the cursor stays put: with 250 bytes written and 10 more
    // wanted, needed is 260, so a 255-byte buffer becomes 510.
    while (needed > size)
        size += kGrowStep;
    bytes->resize(static_cast<size_t>(size));
}

// Neither grows the buffer nor checks the range; code that fills bytes directly has to make room
// with AddBytes first.
void NetPacket::UpdateBodyLength(int32_t len) {
    bodyLength += len;
}

void NetPacket::WriteRaw(const uint8_t* data, size_t count) {
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw NetPacketError("NetPacket: packet too large");
    AddBytes(static_cast<int32_t>(count));
    if (count)
        std::memcpy(bytes->data() + bodyLength, data, count);
    bodyLength += static_cast<int32_t>(count);
}

void NetPacket::WriteBig(uint64_t value, int width) {
    uint8_t out[8];
    // Highest byte first, whatever the machine's byte order: 0x0102 with width 2 shifts by 8, then
    // by 0, and gives 01 02. Width may not exceed the 8 bytes of out.
    for (int i = 0; i < width; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    WriteRaw(out, static_cast<size_t>(width));
}

void NetPacket::PacketI1(uint8_t v) {
    WriteBig(v, 1);
}
void NetPacket::PacketI2(int16_t v) {
    WriteBig(static_cast<uint16_t>(v), INT16_LENGTH);
}
void NetPacket::PacketUInt2(uint16_t v) {
    WriteBig(v, INT16_LENGTH);
}
void NetPacket::PacketI4(int32_t v) {
    WriteBig(static_cast<uint32_t>(v), INT32_LENGTH);
}
void NetPacket::PacketUInt4(uint32_t v) {
    WriteBig(v, INT32_LENGTH);
}
void NetPacket::PacketI8(int64_t v) {
    WriteBig(static_cast<uint64_t>(v), INT64_lENGTH);
}
void NetPacket::PacketUInt8(uint64_t v) {
    WriteBig(v, INT64_lENGTH);
}

void NetPacket::PacketStr(std::string_view text) {
    if (text.size() > kMaxShortStr)
        throw NetPacketError("NetPacket: text of " + std::to_string(text.size()) +
                             " bytes is too long for PacketStr (at most 65535; use PacketStr2)");
    PacketUInt2(static_cast<uint16_t>(text.size()));
    WriteRaw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void NetPacket::PacketStr2(std::string_view text) {
    if (text.size() > std::numeric_limits<uint32_t>::max())
        throw NetPacketError("NetPacket: text too long");
    PacketUInt4(static_cast<uint32_t>(text.size()));
    WriteRaw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void NetPacket::PacketBytes(std::span<const uint8_t> data) {
    // The count is signed here, so the limit is about half that of PacketStr: a count of 40000
    // would come back from UnpackInt2 as -25536.
    if (data.size() > kMaxShortBytes)
        throw NetPacketError("NetPacket: " + std::to_string(data.size()) +
                             " bytes are too many for PacketBytes (at most 32767; use PacketBytes2)");
    PacketI2(static_cast<int16_t>(data.size()));
    WriteRaw(data.data(), data.size());
}

void NetPacket::PacketBytes2(std::span<const uint8_t> data) {
    if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw NetPacketError("NetPacket: too many bytes");
    PacketI4(static_cast<int32_t>(data.size()));
    WriteRaw(data.data(), data.size());
}

// Must run once per packet. With 6 content bytes the buffer becomes 10 long while bodyLength stays
// 6, so a second run would cut it back to 6 and lose the last 4 content bytes.
void NetPacket::PacketEnd() {
    if (!bytes)
        throw NetPacketError("NetPacket: PacketEnd on a packet without content");
    if (bodyLength < 0 || static_cast<size_t>(bodyLength) > bytes->size())
        throw NetPacketError("NetPacket: content length beyond the buffer");
    // The spare room has to go before hashing, or its bytes would enter the check word.
    bytes->resize(static_cast<size_t>(bodyLength));
    const auto word = static_cast<uint32_t>(GetMD5(*bytes));
    std::vector<uint8_t> finished(static_cast<size_t>(bodyLength) + INT32_LENGTH);
    for (int i = 0; i < INT32_LENGTH; ++i)
        finished[static_cast<size_t>(i)] = static_cast<uint8_t>(word >> (8 * (3 - i)));
    if (bodyLength)
        std::memcpy(finished.data() + INT32_LENGTH, bytes->data(), static_cast<size_t>(bodyLength));
    bytes = std::move(finished);
}

// ---- reading -----------------------------------------------------------------

std::span<const uint8_t> NetPacket::Take(size_t count) {
    // The position is compared with the size first so that the subtraction cannot wrap below zero.
    // On failure the cursor has not moved.
    if (!bytes || bodyLength < 0 || static_cast<size_t>(bodyLength) > bytes->size() ||
        count > bytes->size() - static_cast<size_t>(bodyLength))
        throw NetPacketError("NetPacket: read past the end of the packet");
    std::span<const uint8_t> out(bytes->data() + bodyLength, count);
    bodyLength += static_cast<int32_t>(count);
    return out;
}

uint64_t NetPacket::ReadBig(int width) {
    const auto in = Take(static_cast<size_t>(width));
    uint64_t value = 0;
    for (uint8_t b : in)
        value = (value << 8) | b;
    return value;
}

uint8_t NetPacket::UnpackInt1() {
    return static_cast<uint8_t>(ReadBig(1));
}
int16_t NetPacket::UnpackInt2() {
    // Narrowing to uint16 and then converting to signed restores negatives: FF FE is read as 65534
    // and becomes -2.
    return static_cast<int16_t>(static_cast<uint16_t>(ReadBig(INT16_LENGTH)));
}
uint16_t NetPacket::UnpackUInt2() {
    return static_cast<uint16_t>(ReadBig(INT16_LENGTH));
}
int32_t NetPacket::UnpackInt4() {
    return static_cast<int32_t>(static_cast<uint32_t>(ReadBig(INT32_LENGTH)));
}
uint32_t NetPacket::UnpackUInt4() {
    return static_cast<uint32_t>(ReadBig(INT32_LENGTH));
}
int64_t NetPacket::UnpackInt8() {
    return static_cast<int64_t>(ReadBig(INT64_lENGTH));
}
uint64_t NetPacket::UnpackUInt8() {
    return ReadBig(INT64_lENGTH);
}

std::string NetPacket::UnpackStr() {
    // The count is consumed before Take runs: 00 02 68 69 yields "hi" and leaves the cursor at 4.
    // If the text is cut short, the cursor is already past the count when Take throws.
    const auto in = Take(UnpackUInt2());
    return std::string(in.begin(), in.end());
}

std::string NetPacket::UnpackStr2() {
    const auto in = Take(UnpackUInt4());
    return std::string(in.begin(), in.end());
}

std::vector<uint8_t> NetPacket::UnpackBytes() {
    const int16_t count = UnpackInt2();
    if (count < 0)
        throw NetPacketError("NetPacket: negative byte count");
    const auto in = Take(static_cast<size_t>(count));
    return {in.begin(), in.end()};
}

std::vector<uint8_t> NetPacket::UnpackBytes2() {
    const int32_t count = UnpackInt4();
    if (count < 0)
        throw NetPacketError("NetPacket: negative byte count");
    const auto in = Take(static_cast<size_t>(count));
    return {in.begin(), in.end()};
}

int32_t NetPacket::GetMD5() const {
    if (!bytes)
        return GetMD5(std::span<const uint8_t>());
    // A cursor beyond the end is clamped and hashes nothing. Once UnpackInt4 has read the check
    // word of a finished packet from position 0, the cursor is 4 and this hashes the content,
    // giving the same word if the bytes are intact.
    const size_t from = bodyLength < 0 ? 0 : std::min(static_cast<size_t>(bodyLength), bytes->size());
    return GetMD5(std::span<const uint8_t>(bytes->data() + from, bytes->size() - from));
}

int32_t NetPacket::GetMD5(std::span<const uint8_t> md5Content) {
    return MD5Tool::GetRC5MD5(md5Content);
}

}  // namespace TesselFrameWork
