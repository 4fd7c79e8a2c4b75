// The socket protocol's frame, both directions: 0xAE, the body length N as a
// big-endian int32, N body bytes (an enciphered packet), 0xAF.
//
// The reader accepts only lengths from 0 to a limit. A buffer that starts
// with anything but 0xAE, a length outside that range or a frame whose last
// byte is not 0xAF is a broken stream: nothing after it can be trusted, so the
// reader reports it and the caller drops the connection. Shared by the client
// and the local test server.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace TesselFrameWork::SocketFrame {

inline constexpr uint8_t kStartByte = 0xAE;
inline constexpr uint8_t kEndByte = 0xAF;
inline constexpr int32_t START_BYTE_SIZE = 1;
inline constexpr int32_t BODY_BUFFER_LENGTH_SIZE = 4;
inline constexpr int32_t END_BYTE_SIZE = 1;
inline constexpr int32_t kOverhead = START_BYTE_SIZE + BODY_BUFFER_LENGTH_SIZE + END_BYTE_SIZE;
// Default largest body; a peer announcing more is treated as broken.
inline constexpr int32_t kDefaultMaxBody = 1 << 20;

// The whole frame around `body`.
std::vector<uint8_t> Build(std::span<const uint8_t> body);

enum class SplitStatus {
    Ok,      // every complete frame was cut; what is left is the start of a frame
    Broken,  // bad start byte, length or end byte; frames before it were cut
};

// Cuts the complete frames at the front of `buffer` into `bodies` (emptied
// first) and removes them from `buffer`. On Broken the buffer is left with the
// bad bytes at its front; the caller clears it with the connection.
SplitStatus Split(std::vector<uint8_t>& buffer, std::vector<std::vector<uint8_t>>& bodies,
                  int32_t maxBody = kDefaultMaxBody);

}  // namespace TesselFrameWork::SocketFrame
