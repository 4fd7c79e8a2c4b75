/*
 * Builds and cuts the frames that carry message bodies over a byte stream. Build wraps one body;
 * Split works on a buffer that may hold several frames and a partial one, moving an offset past
 * each frame it accepts. Because bytes of an unfinished frame stay in the buffer, the caller
 * appends newly received data to it and calls Split again.
 */
#include "net/socket/SocketFrame.h"

#include <cstddef>

namespace TesselFrameWork::SocketFrame {

std::vector<uint8_t> Build(std::span<const uint8_t> body) {
    std::vector<uint8_t> frame;
    frame.reserve(body.size() + kOverhead);
    frame.push_back(kStartByte);
    const auto n = static_cast<uint32_t>(body.size());
    // Most significant byte first: a body of 300 bytes is written as 00 00 01 2C.
    for (int i = 3; i >= 0; --i)
        frame.push_back(static_cast<uint8_t>(n >> (8 * i)));
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(kEndByte);
    return frame;
}

SplitStatus Split(std::vector<uint8_t>& buffer, std::vector<std::vector<uint8_t>>& bodies, int32_t maxBody) {
    bodies.clear();
    size_t p = 0;
    SplitStatus status = SplitStatus::Ok;
    while (p < buffer.size()) {
        const size_t left = buffer.size() - p;
        if (buffer[p] != kStartByte) {
            status = SplitStatus::Broken;
            break;
        }
        if (left < static_cast<size_t>(START_BYTE_SIZE + BODY_BUFFER_LENGTH_SIZE))
            break;  // the length has not arrived yet
        const uint32_t raw =
            (static_cast<uint32_t>(buffer[p + 1]) << 24) | (static_cast<uint32_t>(buffer[p + 2]) << 16) |
            (static_cast<uint32_t>(buffer[p + 3]) << 8) | static_cast<uint32_t>(buffer[p + 4]);
        const auto n = static_cast<int32_t>(raw);
        // A length with its top bit set turns negative in the cast and is refused here, before it
        // is used as a size.
        if (n < 0 || n > maxBody) {
            status = SplitStatus::Broken;
            break;
        }
        // With n = 3 a frame takes 9 bytes, so its end byte is at p + 8.
        const size_t whole = static_cast<size_t>(n) + kOverhead;
        if (left < whole)
            break;  // incomplete: wait for more
        if (buffer[p + whole - 1] != kEndByte) {
            status = SplitStatus::Broken;
            break;
        }
        const auto bodyStart =
            buffer.begin() + static_cast<std::ptrdiff_t>(p + START_BYTE_SIZE + BODY_BUFFER_LENGTH_SIZE);
        bodies.emplace_back(bodyStart, bodyStart + n);
        p += whole;
    }
    // One erase for all the frames cut; p still points at the first byte not accepted, on every
    // way out of the loop.
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(p));
    return status;
}

}  // namespace TesselFrameWork::SocketFrame
