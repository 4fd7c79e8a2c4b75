// Clips read from WAVE and Ogg Vorbis bytes and files: their figures, and
// refusals of malformed or oversized files.
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace Engine {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff), Put16(out, v >> 16);
}

// A WAV file of `format` (1 PCM, 3 float) with the given raw sample bytes.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, uint32_t dataSize = UINT32_MAX) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    Put32(out, static_cast<uint32_t>(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16), Put16(out, format), Put16(out, channels), Put32(out, rate);
    Put32(out, rate * channels * bits / 8), Put16(out, uint16_t(channels * bits / 8)), Put16(out, bits);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataSize == UINT32_MAX ? static_cast<uint32_t>(data.size()) : dataSize);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Every sample format gives the same figures; the samples are not decoded.
TEST(AudioClip, WavFilesGiveTheirFiguresWithoutSamples) {
    struct Case {
        uint16_t format, bits;
        std::vector<uint8_t> data;  // samples 0, +0.5, -0.5
    };
    const Case cases[] = {
        {1, 8, {128, 192, 64}},
        {1, 16, {0, 0, 0, 0x40, 0, 0xc0}},
        {1, 24, {0, 0, 0, 0, 0, 0x40, 0, 0, 0xc0}},
        {1, 32, {0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0xc0}},
        {3, 32, {0, 0, 0, 0, 0, 0, 0, 0x3f, 0, 0, 0, 0xbf}},
    };
    for (const Case& c : cases) {
        auto read = ReadAudioClip(Wav(c.format, 1, 11025, c.bits, c.data), "v");
        ASSERT_TRUE(read.clip) << c.bits << ": " << read.error;
        const auto& clip = read.clip;
        EXPECT_EQ(clip->samples(), 3);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 11025);
        EXPECT_TRUE(clip->Data().empty()) << c.bits;
    }
}

// Ten minutes of CD-quality stereo (105,840,000 bytes of samples), as a
// sparse file: the file reader takes its length from the headers and never
// reads the samples; the same header on a short file counts what is there.
TEST(AudioClip, ALongWavFileReadsAsItsLengthFromItsHeaders) {
    const TesselTest::TempDir dir;
    constexpr uint32_t kDataBytes = 600u * 44100 * 4;
    const std::vector<uint8_t> header = Wav(1, 2, 44100, 16, {}, kDataBytes);
    const auto write = [&](const std::filesystem::path& path, uintmax_t size) {
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(header.data()),
                      static_cast<std::streamsize>(header.size()));
        }
        std::filesystem::resize_file(path, size);
    };
    write(dir / "long.wav", header.size() + kDataBytes);
    write(dir / "short.wav", header.size() + 4000);

    auto read = ReadAudioClipFile(dir / "long.wav", "long");
    ASSERT_TRUE(read.clip) << read.error;
    EXPECT_EQ(read.format, AudioFormat::Wav);
    EXPECT_EQ(read.clip->samples(), int64_t{600} * 44100);
    EXPECT_FLOAT_EQ(read.clip->length(), 600.0f);
    EXPECT_EQ(read.clip->channels(), 2);
    EXPECT_TRUE(read.clip->Data().empty());

    auto cut = ReadAudioClipFile(dir / "short.wav", "short");
    ASSERT_TRUE(cut.clip) << cut.error;
    EXPECT_EQ(cut.clip->samples(), 1000);

    EXPECT_EQ(ReadAudioClipFile(dir / "missing.wav", "missing").clip, nullptr);
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    {
        std::ofstream out(dir / "text.wav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size()));
    }
    auto refused = ReadAudioClipFile(dir / "text.wav", "text");
    EXPECT_EQ(refused.clip, nullptr);
    EXPECT_FALSE(refused.error.empty());
}

TEST(AudioClip, MalformedWavFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> pcm(8, 0);
    const std::vector<uint8_t> whole = Wav(1, 1, 8000, 16, pcm);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"no channels", Wav(1, 0, 8000, 16, pcm)},
        {"huge rate", Wav(1, 1, 100000000, 16, pcm)},
        {"nine channels", Wav(1, 9, 8000, 16, std::vector<uint8_t>(18, 0))},
        {"odd bits", Wav(1, 1, 8000, 12, pcm)},
        {"float of 16 bits", Wav(3, 1, 8000, 16, pcm)},
        {"truncated header", std::vector<uint8_t>(whole.begin(), whole.begin() + 30)},
        {"not audio", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (const auto& [name, bytes] : cases) {
        auto read = ReadAudioClip(bytes, "x");
        EXPECT_EQ(read.clip, nullptr) << name;
        EXPECT_FALSE(read.error.empty()) << name;
    }

    // A data chunk that claims more than the file holds keeps what is there.
    auto cut = ReadAudioClip(Wav(1, 1, 8000, 16, pcm, 4000000), "cut");
    ASSERT_TRUE(cut.clip) << cut.error;
    EXPECT_EQ(cut.clip->samples(), 4);

    // Another codec (IMA ADPCM): its length from the block size, no samples kept.
    auto adpcm = ReadAudioClip(Wav(0x11, 1, 8000, 8, std::vector<uint8_t>(256, 0)), "adpcm");
    ASSERT_TRUE(adpcm.clip) << adpcm.error;
    EXPECT_EQ(adpcm.clip->samples(), 256);
    EXPECT_TRUE(adpcm.clip->Data().empty());
}

// The fixture tone.ogg: 0.1 s of a 440 Hz tone, mono at 22050 Hz, its
// headers on two pages and its sound on a third. Empty when it is missing.
std::vector<uint8_t> ToneOgg() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "tests/platform/audio/fixtures/tone.ogg",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Its length comes from the stream; no samples are decoded into memory for it.
TEST(AudioClip, OggVorbisReadsItsLengthWithoutKeepingSamples) {
    const std::vector<uint8_t> bytes = ToneOgg();
    ASSERT_FALSE(bytes.empty()) << "tests/platform/audio/fixtures/tone.ogg";
    auto read = ReadAudioClip(bytes, "tone");
    ASSERT_TRUE(read.clip) << read.error;
    EXPECT_EQ(read.format, AudioFormat::OggVorbis);
    const auto& clip = read.clip;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 2205);  // 0.1 s of a 440 Hz tone at half amplitude
    EXPECT_NEAR(clip->length(), 0.1f, 1e-6);
    EXPECT_TRUE(clip->Data().empty());

    // Cut short after its headers, or damaged in the middle: refused or shorter, never a crash.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 200);
    EXPECT_EQ(ReadAudioClip(cut, "cut").clip, nullptr);
}

// The Ogg page checksum (polynomial 0x04c11db7, no reflection), taken with
// the checksum field zeroed.
uint32_t OggPageCrc(const uint8_t* page, std::size_t size) {
    uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(i >= 22 && i < 26 ? 0 : page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Writes `value` little-endian into `size` bytes at `at`.
void PutLe(std::vector<uint8_t>& bytes, std::size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The stream with its last (audio) page sent twice: the first copy as it was
// but no longer the end, the second one the end of the stream with the
// granule position `granule` (the stream's length in sample frames). Each
// page's checksum is made right again. Empty when the bytes are not pages.
std::vector<uint8_t> WithLastPageTwice(const std::vector<uint8_t>& bytes, int64_t granule) {
    std::size_t last = std::string::npos;
    for (std::size_t at = 0; at + 27 <= bytes.size();) {
        if (std::memcmp(bytes.data() + at, "OggS", 4) != 0)
            return {};
        const std::size_t segments = bytes[at + 26];
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            size += bytes[at + 27 + i];
        last = at;
        at += size;
    }
    if (last == std::string::npos)
        return {};
    std::vector<uint8_t> page(bytes.begin() + static_cast<std::ptrdiff_t>(last), bytes.end());
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(last));
    const auto seal = [&](std::vector<uint8_t> copy) {
        PutLe(copy, 22, OggPageCrc(copy.data(), copy.size()), 4);
        out.insert(out.end(), copy.begin(), copy.end());
    };
    std::vector<uint8_t> first = page;
    first[5] &= static_cast<uint8_t>(~0x04);  // not the end of the stream
    seal(first);
    std::vector<uint8_t> second = page;
    second[5] |= 0x04;
    PutLe(second, 6, static_cast<uint64_t>(granule), 8);
    const uint32_t sequence =
        page[18] | page[19] << 8 | page[20] << 16 | static_cast<uint32_t>(page[21]) << 24;
    PutLe(second, 18, sequence + 1, 4);
    seal(second);
    return out;
}

// A stream whose last page declares ten years of sound (made from the tone by
// sending its audio page again with that end): the clip tells that length and
// keeps no samples (decoding it whole would ask for terabytes). A negative
// end is refused.
TEST(AudioClip, AnOggStreamDeclaringAHugeLengthKeepsNoSamples) {
    const std::vector<uint8_t> bytes = ToneOgg();
    ASSERT_FALSE(bytes.empty()) << "tests/platform/audio/fixtures/tone.ogg";

    const int64_t tenYears = int64_t{22050} * 3600 * 24 * 365 * 10;
    const auto huge = WithLastPageTwice(bytes, tenYears);
    ASSERT_FALSE(huge.empty());
    auto read = ReadAudioClip(huge, "huge");
    ASSERT_TRUE(read.clip) << read.error;
    EXPECT_EQ(read.clip->samples(), tenYears);
    EXPECT_NEAR(read.clip->length(), 3600.0 * 24 * 365 * 10, 3600.0 * 24);
    EXPECT_TRUE(read.clip->Data().empty());
    std::vector<float> one(1);
    EXPECT_FALSE(read.clip->GetData(one, 0)) << "a declared length holds no samples to read";

    // The made stream itself is sound: with a plain end it reads that length.
    auto plain = ReadAudioClip(WithLastPageTwice(bytes, 4410), "plain");
    ASSERT_TRUE(plain.clip) << plain.error;
    EXPECT_EQ(plain.clip->samples(), 4410);

    EXPECT_EQ(ReadAudioClip(WithLastPageTwice(bytes, -5), "negative").clip, nullptr);
}

TEST(AudioClip, DestroyingAClipDropsItsSamples) {
    auto clip = AudioClip::CreateWithSamples("c", 4, 2, 8000);
    EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000);
    std::vector<float> data(8, 0.25f);
    ASSERT_TRUE(clip->SetData(data, 0));
    EXPECT_FALSE(clip->SetData(data, 1));  // does not fit
    std::vector<float> back(2);
    ASSERT_TRUE(clip->GetData(back, 3));
    EXPECT_EQ(back, (std::vector<float>{0.25f, 0.25f}));
    EXPECT_FALSE(AudioClip::Create("declared", 1.0f)->SetData(data, 0)) << "a clip without samples";
    Object::DestroyImmediate(clip.get());
    EXPECT_TRUE(clip->Data().empty());
}

}  // namespace
}  // namespace Engine
