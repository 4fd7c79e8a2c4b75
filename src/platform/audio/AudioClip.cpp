#include "platform/audio/AudioClip.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Engine {

AudioClip::AudioClip(std::string name, float lengthSeconds, int frequency, int channels)
    : Object(std::move(name)),
      length_(std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0),
      frequency_(frequency > 0 ? frequency : 44100),
      channels_(channels > 0 ? channels : 1) {
    samples_ = static_cast<int64_t>(std::llround(static_cast<double>(length_) * frequency_));
}

void AudioClip::SetSamples(int64_t samples, int frequency) {
    if (samples < 0 || frequency <= 0)
        return;
    samples_ = samples;
    frequency_ = frequency;
    length_ = static_cast<float>(static_cast<double>(samples) / frequency);
}

namespace {

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

AudioClipReadResult Fail(AudioFormat format, std::string why) {
    AudioClipReadResult r;
    r.format = format;
    r.error = std::move(why);
    return r;
}

AudioClipReadResult ReadWav(std::span<const uint8_t> bytes, const std::string& name) {
    // RIFF header, then chunks; "fmt " must come before "data".
    std::size_t at = 12;
    int channels = 0;
    uint32_t rate = 0;
    uint32_t blockAlign = 0;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = Le32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16)
                return Fail(AudioFormat::Wav, "WAVE format chunk is too short");
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            blockAlign = Le16(chunk + 20);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (channels <= 0 || rate == 0 || blockAlign == 0)
                return Fail(AudioFormat::Wav, "WAVE data comes before a valid format chunk");
            // A data chunk longer than the file (streams written before their size) counts what is there.
            const std::size_t dataBytes = std::min<std::size_t>(size, available);
            auto clip =
                AudioClip::Create(name, 0, static_cast<int>(std::min<uint32_t>(rate, 1u << 30)), channels);
            clip->SetSamples(static_cast<int64_t>(dataBytes / blockAlign), clip->frequency());
            return {clip, AudioFormat::Wav, {}};
        }
        if (size > available)
            break;
        at = body + size + (size & 1u);
    }
    return Fail(AudioFormat::Wav, "WAVE file has no data chunk");
}

// libmpg123 reads from memory through these.
struct MemoryReader {
    std::span<const uint8_t> bytes;
    std::size_t at = 0;
};

mpg123_ssize_t MemoryRead(void* handle, void* buffer, size_t count) {
    auto* reader = static_cast<MemoryReader*>(handle);
    const std::size_t n = std::min(count, reader->bytes.size() - reader->at);
    std::memcpy(buffer, reader->bytes.data() + reader->at, n);
    reader->at += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t MemorySeek(void* handle, off_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(handle);
    const auto size = static_cast<off_t>(reader->bytes.size());
    off_t target = whence == SEEK_SET   ? offset
                   : whence == SEEK_CUR ? static_cast<off_t>(reader->at) + offset
                                        : size + offset;
    if (target < 0 || target > size)
        return -1;
    reader->at = static_cast<std::size_t>(target);
    return target;
}

bool InitMpg123() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
    return ok;
}

AudioClipReadResult ReadMpeg(std::span<const uint8_t> bytes, const std::string& name) {
    if (!InitMpg123())
        return Fail(AudioFormat::Mpeg, "the MPEG decoder could not start");
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh)
        return Fail(AudioFormat::Mpeg, "the MPEG decoder could not start");
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    MemoryReader reader{bytes, 0};
    AudioClipReadResult result = Fail(AudioFormat::Mpeg, "no MPEG audio frame found");
    if (mpg123_replace_reader_handle(mh, MemoryRead, MemorySeek, nullptr) == MPG123_OK &&
        mpg123_open_handle(mh, &reader) == MPG123_OK) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
            mpg123_scan(mh) == MPG123_OK) {
            const off_t samples = mpg123_length(mh);
            if (samples > 0) {
                auto clip = AudioClip::Create(name, 0, static_cast<int>(rate), channels);
                clip->SetSamples(static_cast<int64_t>(samples), static_cast<int>(rate));
                result = {clip, AudioFormat::Mpeg, {}};
            }
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return result;
}

size_t OggRead(void* ptr, size_t size, size_t count, void* handle) {
    auto* reader = static_cast<MemoryReader*>(handle);
    if (size == 0)
        return 0;
    const std::size_t n = std::min(count, (reader->bytes.size() - reader->at) / size);
    std::memcpy(ptr, reader->bytes.data() + reader->at, n * size);
    reader->at += n * size;
    return n;
}
int OggSeek(void* handle, ogg_int64_t offset, int whence) {
    return MemorySeek(handle, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}
long OggTell(void* handle) {
    return static_cast<long>(static_cast<MemoryReader*>(handle)->at);
}

AudioClipReadResult ReadOgg(std::span<const uint8_t> bytes, const std::string& name) {
    MemoryReader reader{bytes, 0};
    OggVorbis_File file;
    ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return Fail(AudioFormat::OggVorbis, "not a readable Ogg Vorbis stream");
    AudioClipReadResult result = Fail(AudioFormat::OggVorbis, "Ogg Vorbis stream without audio");
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t samples = ov_pcm_total(&file, -1);
    if (info && info->rate > 0 && samples > 0) {
        auto clip = AudioClip::Create(name, 0, static_cast<int>(info->rate), info->channels);
        clip->SetSamples(static_cast<int64_t>(samples), static_cast<int>(info->rate));
        result = {clip, AudioFormat::OggVorbis, {}};
    }
    ov_clear(&file);
    return result;
}

}  // namespace

AudioFormat SniffAudioFormat(std::span<const uint8_t> b) {
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0)
        return AudioFormat::Wav;
    if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0)
        return AudioFormat::OggVorbis;
    if (b.size() >= 3 && std::memcmp(b.data(), "ID3", 3) == 0)
        return AudioFormat::Mpeg;
    if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0)
        return AudioFormat::Mpeg;
    return AudioFormat::Unknown;
}

AudioClipReadResult ReadAudioClip(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() > kMaxAudioFileBytes)
        return Fail(AudioFormat::Unknown, "sound file is larger than 64 MiB");
    switch (SniffAudioFormat(bytes)) {
        case AudioFormat::Wav:
            return ReadWav(bytes, name);
        case AudioFormat::OggVorbis:
            return ReadOgg(bytes, name);
        case AudioFormat::Mpeg:
            return ReadMpeg(bytes, name);
        case AudioFormat::Unknown:
            break;
    }
    return Fail(AudioFormat::Unknown, "not a sound file this reader knows (MPEG, WAVE, Ogg Vorbis)");
}

}  // namespace Engine
