// Small sound files made in memory for tests: MPEG-1 layer III frames of
// silence (48 kHz, 128 kbit/s, 1152 samples = 24 ms per frame) and a PCM
// WAVE file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TesselTest {

// `frames` silent frames; an optional ID3v2 tag in front.
inline std::vector<uint8_t> SilentMp3(int frames, bool id3 = false) {
    std::vector<uint8_t> out;
    if (id3) {
        const uint8_t tag[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10};
        out.insert(out.end(), tag, tag + 10);
        out.insert(out.end(), 10, 0);
    }
    for (int i = 0; i < frames; ++i) {
        const std::size_t start = out.size();
        out.resize(start + 384, 0);
        out[start] = 0xFF;
        out[start + 1] = 0xFB;  // MPEG-1, layer III, no CRC
        out[start + 2] = 0x94;  // 128 kbit/s, 48 kHz, no padding
        out[start + 3] = 0xC0;  // mono
    }
    return out;
}

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// 16-bit PCM, `channels` channels, `rate` Hz, `frames` sample frames of silence.
inline std::vector<uint8_t> SilentWav(uint32_t frames, uint32_t rate = 8000, uint16_t channels = 1) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    const uint32_t data = frames * channels * 2;
    PutLe(out, 36 + data, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<uint8_t>(c));
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * channels * 2, 4);
    PutLe(out, channels * 2, 2);
    PutLe(out, 16, 2);
    for (char c : std::string("data"))
        out.push_back(static_cast<uint8_t>(c));
    PutLe(out, data, 4);
    out.resize(out.size() + data, 0);
    return out;
}

}  // namespace TesselTest
