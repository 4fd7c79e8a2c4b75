// Bytes from the socket server are cut into frames and read as packets: the
// reader must hold any stream, split anywhere, without a crash, an unbounded
// buffer or a read outside a packet. The first byte picks the read sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/socket/NetPacket.h"
#include "net/socket/SocketFrame.h"

namespace {

constexpr int32_t kMaxBody = 4096;

void ReadPacket(std::vector<uint8_t> body, uint8_t plan) {
    TesselFrameWork::NetPacket packet("NetPacket", nullptr, std::move(body));
    try {
        const int32_t carried = packet.UnpackInt4();
        (void)(carried == packet.GetMD5());
        packet.packetType = packet.UnpackInt2();
        for (int i = 0; i < 8; ++i) {
            switch ((plan >> (i % 4)) % 6) {
                case 0:
                    (void)packet.UnpackStr();
                    break;
                case 1:
                    (void)packet.UnpackStr2();
                    break;
                case 2:
                    (void)packet.UnpackBytes();
                    break;
                case 3:
                    (void)packet.UnpackBytes2();
                    break;
                case 4:
                    (void)packet.UnpackInt8();
                    break;
                default:
                    (void)packet.UnpackUInt2();
                    break;
            }
        }
    } catch (const TesselFrameWork::NetPacketError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t step = 1 + data[0] % 64;
    std::vector<uint8_t> buffer;
    std::vector<std::vector<uint8_t>> bodies;
    for (size_t at = 1; at < size; at += step) {
        const size_t end = at + step < size ? at + step : size;
        buffer.insert(buffer.end(), data + at, data + end);
        const auto status = TesselFrameWork::SocketFrame::Split(buffer, bodies, kMaxBody);
        for (auto& body : bodies)
            ReadPacket(std::move(body), data[0]);
        if (status == TesselFrameWork::SocketFrame::SplitStatus::Broken)
            buffer.clear();  // the client drops the connection
        if (buffer.size() > static_cast<size_t>(kMaxBody) + TesselFrameWork::SocketFrame::kOverhead)
            std::abort();  // a waiting frame never outgrows the limit
    }
    return 0;
}
