/*
 * Decodes whole WAV and Ogg Vorbis files held in memory into interleaved floats from -1 to 1.
 * DecodeAudio looks at the first four bytes and hands over to DecodeWav, which walks the chunks
 * itself, or to DecodeOggVorbis, which pulls blocks from libvorbisfile through a memory cursor.
 * Both check channels and rate against AudioLimits and bound the sample count before growing the
 * output. A failure returns a fresh result with just its error set, so samples decoded up to then
 * are dropped.
 */
#include "platform/audio/AudioDecode.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

DecodedAudio Fail(std::string why) {
    DecodedAudio out;
    out.error = std::move(why);
    return out;
}

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

bool FiguresOk(int channels, long frequency) {
    return channels >= 1 && channels <= AudioLimits::kMaxChannels && frequency >= 1 &&
           frequency <= AudioLimits::kMaxFrequency;
}

}  // namespace

DecodedAudio DecodeWav(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail("not a WAV file");
    std::size_t pos = 12;
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        const uint32_t size = U32(chunk + 4);
        const std::size_t body = pos + 8;
        // The loop condition keeps body within the file, so the subtraction cannot wrap. Any
        // overrunning chunk is refused, a data chunk included, so the reads below need no further
        // bounds checks.
        if (size > bytes.size() - body)
            return Fail("WAV chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16)
                return Fail("WAV format chunk too short");
            const uint8_t* f = bytes.data() + body;
            format = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (format == 0xFFFE && size >= 26)  // extensible: the sub-format's first two bytes
                format = U16(f + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return Fail("WAV data before its format");
            if (!FiguresOk(channels, static_cast<long>(rate)))
                return Fail("WAV channels or frequency out of range");
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == 3 && (bits == 32 || bits == 64);
            if (!pcm && !flt)
                return Fail("unsupported WAV sample format");
            const std::size_t width = bits / 8u;
            // The loop below steps by width per value, which is right only for tightly packed
            // frames: 24-bit stereo needs 3 * 2 = 6 bytes.
            if (blockAlign != width * channels)
                return Fail("WAV block size does not match its format");
            const std::size_t count = size / width;
            if (count / channels > AudioLimits::kMaxSamples / channels || count > AudioLimits::kMaxSamples)
                return Fail("WAV file too long");
            DecodedAudio out;
            out.channels = channels;
            out.frequency = static_cast<int>(rate);
            // Cuts an incomplete last frame: 10 bytes of 16-bit stereo are 5 values, of which 4
            // are kept.
            out.samples.resize(count - count % channels);
            const uint8_t* s = bytes.data() + body;
            for (std::size_t i = 0; i < out.samples.size(); ++i, s += width) {
                float v = 0;
                if (flt && bits == 32) {
                    uint32_t u = U32(s);
                    std::memcpy(&v, &u, 4);
                } else if (flt) {
                    uint64_t u = uint64_t(U32(s)) | uint64_t(U32(s + 4)) << 32;
                    double d;
                    std::memcpy(&d, &u, 8);
                    v = static_cast<float>(d);
                } else if (bits == 8) {
                    // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255
                    // about 0.992.
                    v = (static_cast<int>(s[0]) - 128) / 128.0f;
                } else if (bits == 16) {
                    // The signed cast restores negative values: 0x8000 is -32768 and becomes -1.
                    v = static_cast<int16_t>(U16(s)) / 32768.0f;
                } else if (bits == 24) {
                    // Places the three bytes at the top of the word so that the shift back down
                    // spreads the sign: FF FF FF becomes 0xFFFFFF00, and then -1.
                    int32_t x =
                        int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8;
                    v = static_cast<float>(x) / 8388608.0f;
                } else {
                    v = static_cast<float>(static_cast<int32_t>(U32(s))) / 2147483648.0f;
                }
                // Must precede the clamp, which would let NaN through because its comparisons are
                // all false. Infinities need no such step, as they clamp to -1 or 1.
                if (!(v == v))  // NaN from a float file
                    v = 0;
                out.samples[i] = std::clamp(v, -1.0f, 1.0f);
            }
            return out;
        }
        // An odd-sized chunk is followed by one padding byte that its size does not count.
        pos = body + size + (size & 1u);
    }
    return Fail(haveFormat ? "WAV file has no data" : "WAV file has no format");
}

namespace {

struct MemoryReader {
    std::span<const uint8_t> bytes;
    // Never passes bytes.size(), as reads take only whole items that remain and seeks beyond
    // either end are refused; ReadMem's subtraction depends on it.
    std::size_t pos = 0;
};

size_t ReadMem(void* ptr, size_t size, size_t nmemb, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0)
        return 0;
    const std::size_t left = r->bytes.size() - r->pos;
    const std::size_t n = std::min(nmemb, left / size);
    std::memcpy(ptr, r->bytes.data() + r->pos, n * size);
    r->pos += n * size;
    return n;
}

// Returns 0 or -1 in the manner of fseek; a refused seek leaves pos where it was.
int SeekMem(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->pos)
                                            : static_cast<ogg_int64_t>(r->bytes.size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes.size()))
        return -1;
    r->pos = static_cast<std::size_t>(to);
    return 0;
}

long TellMem(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->pos);
}

}  // namespace

DecodedAudio DecodeOggVorbis(std::span<const uint8_t> bytes) {
    MemoryReader reader{bytes, 0};
    OggVorbis_File file;
    ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return Fail("not an Ogg Vorbis file");
    // Clears the decoder on every return below, including those from inside the loop.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&file};
    vorbis_info* info = ov_info(&file, -1);
    if (!info || !FiguresOk(info->channels, info->rate))
        return Fail("Ogg Vorbis channels or frequency out of range");
    DecodedAudio out;
    out.channels = info->channels;
    out.frequency = static_cast<int>(info->rate);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames == 0)
            break;
        if (frames < 0)
            return Fail("damaged Ogg Vorbis stream");
        // section names the chained stream this block came from. Such streams may differ in
        // format, but the output has a single rate and channel count.
        vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != out.channels || now->rate != out.frequency)
            return Fail("Ogg Vorbis stream changes its format");
        // Checked before each growth, so the stored size never exceeds the limit and the
        // subtraction cannot wrap.
        if (static_cast<std::size_t>(frames) * out.channels > AudioLimits::kMaxSamples - out.samples.size())
            return Fail("Ogg Vorbis file too long");
        const std::size_t at = out.samples.size();
        out.samples.resize(at + static_cast<std::size_t>(frames) * out.channels);
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < out.channels; ++c) {
                float v = pcm[c][i];
                // The library gives one array per channel, interleaved here: frame 3 of channel 1
                // in a stereo block lands at at + 7. NaN becomes silence.
                out.samples[at + static_cast<std::size_t>(i) * out.channels + c] =
                    v == v ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
            }
    }
    return out;
}

DecodedAudio DecodeAudio(std::span<const uint8_t> bytes) {
    // Matching RIFF alone is enough, as DecodeWav checks the rest of the header itself and gives
    // its own error.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return DecodeWav(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return DecodeOggVorbis(bytes);
    return Fail("unknown audio format (WAV and Ogg Vorbis are read)");
}

}  // namespace Engine
