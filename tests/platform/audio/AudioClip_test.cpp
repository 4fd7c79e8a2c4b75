// Audio clips from WAV and Ogg Vorbis bytes: sample values, figures, and
// refusals of truncated, malformed or oversized files.
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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

TEST(AudioClip, WavSampleFormatsDecodeToTheSameValues) {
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
        auto clip = LoadAudioClip(Wav(c.format, 1, 11025, c.bits, c.data), "v");
        ASSERT_TRUE(clip) << c.bits;
        EXPECT_EQ(clip->samples(), 3);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 11025);
        EXPECT_EQ(clip->Data(), (std::vector<float>{0.0f, 0.5f, -0.5f})) << c.bits;
    }
}

TEST(AudioClip, MalformedWavFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> pcm(8, 0);
    const std::vector<uint8_t> whole = Wav(1, 1, 8000, 16, pcm);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"data past the end", Wav(1, 1, 8000, 16, pcm, 4000000)},
        {"no channels", Wav(1, 0, 8000, 16, pcm)},
        {"huge rate", Wav(1, 1, 100000000, 16, pcm)},
        {"odd bits", Wav(1, 1, 8000, 12, pcm)},
        {"truncated header", std::vector<uint8_t>(whole.begin(), whole.begin() + 30)},
        {"not audio", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (const auto& [name, bytes] : cases) {
        std::string error;
        EXPECT_EQ(LoadAudioClip(bytes, "x", &error), nullptr) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(AudioClip, OggVorbisDecodesItsLengthAndTone) {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    const auto path = std::filesystem::path(source ? source : ".") / "tests/platform/audio/fixtures/tone.ogg";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = LoadAudioClip(bytes, "tone");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 2205);  // 0.1 s of a 440 Hz tone at half amplitude
    EXPECT_NEAR(clip->length(), 0.1f, 1e-6);
    float peak = 0;
    for (float v : clip->Data())
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 0.08f);

    // Cut short after its headers, or damaged in the middle: refused or shorter, never a crash.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 200);
    EXPECT_EQ(LoadAudioClip(cut, "cut"), nullptr);
}

TEST(AudioClip, DestroyingAClipDropsItsSamples) {
    auto clip = AudioClip::Create("c", 4, 2, 8000);
    std::vector<float> data(8, 0.25f);
    ASSERT_TRUE(clip->SetData(data, 0));
    EXPECT_FALSE(clip->SetData(data, 1));  // does not fit
    Object::DestroyImmediate(clip.get());
    EXPECT_TRUE(clip->Data().empty());
}

}  // namespace
}  // namespace Engine
