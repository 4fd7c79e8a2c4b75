/*
 * Models a sound clip and works out a sound file's frame count, rate and channels without keeping
 * its samples. The leading bytes pick the format: WAVE goes to a chunk walker that fetches bytes
 * through a callback, so memory and disk share one parser, while Ogg Vorbis and MPEG go to their
 * libraries over an in-memory cursor. Each reader creates a clip of zero length, then sets its
 * frame count, from which the seconds follow. A failure is a result with a null clip and a reason.
 * Samples enter a clip through SetDecoded; GetData and SetData then copy from and into that
 * buffer.
 */
#include "platform/audio/AudioClip.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>

namespace Engine {

// Unusable figures are replaced, not refused: a rate of 0 or less becomes 44100 and a channel
// count of 0 or less becomes 1, so later divisions by either never meet zero.
AudioClip::AudioClip(std::string name, float lengthSeconds, int frequency, int channels)
    : Object(std::move(name)),
      length_(std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0),
      frequency_(frequency > 0 ? frequency : 44100),
      channels_(channels > 0 ? channels : 1) {
    // Multiplied in double because a float carries only 24 significant bits; 0.5 s at 44100 Hz
    // gives 22050 frames.
    samples_ = static_cast<int64_t>(std::llround(static_cast<double>(length_) * frequency_));
}

std::shared_ptr<AudioClip> AudioClip::CreateWithSamples(std::string name, int64_t lengthSamples, int channels,
                                                        int frequency) {
    // The buffer below is sized from the clip's own channel count, which may differ from the
    // argument after clamping.
    auto clip = Create(std::move(name), 0, frequency, std::clamp(channels, 1, AudioLimits::kMaxChannels));
    const auto frames = static_cast<std::size_t>(std::max<int64_t>(lengthSamples, 0));
    // Dividing the limit avoids overflow in frames times channels; a stereo clip may hold up to
    // 67108864 frames.
    if (frames > AudioLimits::kMaxSamples / static_cast<std::size_t>(clip->channels()))
        return clip;  // too long to keep: a clip without samples
    clip->SetDecoded(std::vector<float>(frames * static_cast<std::size_t>(clip->channels()), 0.0f));
    return clip;
}

// Keeps frame count, rate and length in step: 66150 frames at 44100 Hz make 1.5 s. Bad figures
// leave the clip unchanged.
void AudioClip::SetSamples(int64_t samples, int frequency) {
    if (samples < 0 || frequency <= 0)
        return;
    samples_ = samples;
    frequency_ = frequency;
    length_ = static_cast<float>(static_cast<double>(samples) / frequency);
}

void AudioClip::SetDecoded(std::vector<float> interleaved) {
    const auto per = static_cast<std::size_t>(channels_);
    // Drops a trailing partial frame, so the buffer always divides evenly by the channels: 7
    // stereo values become 6, which is 3 frames.
    interleaved.resize(interleaved.size() - interleaved.size() % per);
    data_ = std::move(interleaved);
    SetSamples(static_cast<int64_t>(data_.size() / per), frequency_);
}

// The offset counts frames but the size of out counts single values: 4 values at offset 10 of a
// stereo clip are values 20 to 23. On failure out is left untouched.
bool AudioClip::GetData(std::vector<float>& out, int64_t offset) const {
    if (offset < 0 || data_.empty() || !IsAlive())
        return false;
    const auto start = static_cast<std::size_t>(offset) * static_cast<std::size_t>(channels_);
    // The first test must come first, as it keeps the subtraction in the second from wrapping
    // below zero.
    if (start > data_.size() || out.size() > data_.size() - start)
        return false;
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), out.size(), out.begin());
    return true;
}

// Overwrites in place and never grows the buffer, so the frame count and length stay right.
bool AudioClip::SetData(std::span<const float> data, int64_t offset) {
    if (offset < 0 || data_.empty() || !IsAlive())
        return false;
    const auto start = static_cast<std::size_t>(offset) * static_cast<std::size_t>(channels_);
    if (start > data_.size() || data.size() > data_.size() - start)
        return false;
    std::copy(data.begin(), data.end(), data_.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

void AudioClip::OnAssetDestroyed() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Afterwards GetData and SetData return false, while length and rate remain readable.
    std::vector<float>().swap(data_);
}

namespace {

uint32_t Le32(const uint8_t* p) {
    // The top byte is widened to unsigned first, since 0x80 or more shifted by 24 does not fit an
    // int.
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

bool FiguresOk(int channels, long frequency) {
    return channels >= 1 && channels <= AudioLimits::kMaxChannels && frequency >= 1 &&
           frequency <= AudioLimits::kMaxFrequency;
}

// Reads up to `count` bytes at `offset` of a sound file into `out`; gives how many it read.
using ReadAt = std::function<std::size_t(uint64_t offset, uint8_t* out, std::size_t count)>;

// Chunks a WAVE file may hold before its data; real files have a handful.
constexpr int kMaxWavChunks = 1024;

// The figures of a WAVE file of `fileSize` bytes from its chunk headers
// alone: the samples are never read (playback is headless).
AudioClipReadResult ReadWav(uint64_t fileSize, const ReadAt& read, const std::string& name) {
    // RIFF header, then chunks; "fmt " must come before "data".
    uint64_t at = 12;
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    // The condition guarantees a whole 8-byte header, so body never passes the file's end and
    // available cannot wrap.
    for (int chunks = 0; at + 8 <= fileSize; ++chunks) {
        // An empty chunk advances the walk by only 8 bytes, so without this cap a large file could
        // cost an enormous number of reads.
        if (chunks == kMaxWavChunks)
            return Fail(AudioFormat::Wav, "WAVE file has too many chunks before its data");
        uint8_t chunk[8];
        if (read(at, chunk, 8) != 8)
            return Fail(AudioFormat::Wav, "WAVE file could not be read");
        const uint32_t size = Le32(chunk + 4);
        const uint64_t body = at + 8;
        const uint64_t available = fileSize - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16)
                return Fail(AudioFormat::Wav, "WAVE format chunk is too short");
            uint8_t f[26] = {};
            // The first 16 bytes hold the common fields, and 26 reaches the first two bytes of the
            // sub-format at offset 24. A shorter chunk is read as far as it goes.
            const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>({size, available, 26}));
            if (read(body, f, want) != want)
                return Fail(AudioFormat::Wav, "WAVE file could not be read");
            format = Le16(f);
            channels = Le16(f + 2);
            rate = Le32(f + 4);
            blockAlign = Le16(f + 12);
            bits = Le16(f + 14);
            if (format == 0xFFFE && want >= 26)  // extensible: the sub-format's first two bytes
                format = Le16(f + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A zero block size has to be refused here because the frame count below divides by
            // it.
            if (!haveFormat || blockAlign == 0)
                return Fail(AudioFormat::Wav, "WAVE data comes before a valid format chunk");
            // Where long has 32 bits, a rate above 2147483647 turns negative in the cast and still
            // fails the range check.
            if (!FiguresOk(channels, static_cast<long>(rate)))
                return Fail(AudioFormat::Wav, "WAVE channels or frequency out of range");
            const bool pcm = format == 1;
            const bool isFloat = format == 3;
            if ((pcm && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                (isFloat && bits != 32 && bits != 64))
                return Fail(AudioFormat::Wav, "unsupported WAVE sample size");
            // For 16-bit stereo the block must be 2 * 2 = 4 bytes. Other codecs skip this test, as
            // their blocks do not follow from the bit depth.
            if ((pcm || isFloat) && blockAlign != bits / 8u * channels)
                return Fail(AudioFormat::Wav, "WAVE block size does not match its format");
            // A data chunk longer than the file (streams written before their size) counts what is there.
            // Another codec's length comes from its block size just the same.
            const uint64_t dataBytes = std::min<uint64_t>(size, available);
            auto clip = AudioClip::Create(name, 0, static_cast<int>(rate), channels);
            // The division drops an incomplete last block: 176402 bytes in blocks of 4 give 44100
            // frames.
            clip->SetSamples(static_cast<int64_t>(dataBytes / blockAlign), clip->frequency());
            return {clip, AudioFormat::Wav, {}};
        }
        // The next header would lie outside the file. A format chunk that overruns has already
        // been accepted above, so the final message then speaks of missing data.
        if (size > available)
            break;
        // Chunks are padded to an even length: a body at 20 with size 5 puts the next header at
        // 26.
        at = body + size + (size & 1u);
    }
    return Fail(AudioFormat::Wav,
                haveFormat ? "WAVE file has no data chunk" : "WAVE file has no format chunk");
}

AudioClipReadResult ReadWav(std::span<const uint8_t> bytes, const std::string& name) {
    return ReadWav(
        bytes.size(),
        [bytes](uint64_t offset, uint8_t* out, std::size_t count) -> std::size_t {
            // Has to precede the subtraction below, which would wrap for an offset past the end.
            if (offset >= bytes.size())
                return 0;
            const std::size_t n =
                std::min<std::size_t>(count, bytes.size() - static_cast<std::size_t>(offset));
            std::memcpy(out, bytes.data() + offset, n);
            return n;
        },
        name);
}

// libmpg123 reads from memory through these.
struct MemoryReader {
    std::span<const uint8_t> bytes;
    // Stays between 0 and bytes.size(): reads advance by no more than what is left and seeks
    // outside are refused. The read callbacks subtract without checking because of this.
    std::size_t at = 0;
};

// Gives 0 once the bytes are used up, which libmpg123 takes as the end of the file.
mpg123_ssize_t MemoryRead(void* handle, void* buffer, size_t count) {
    auto* reader = static_cast<MemoryReader*>(handle);
    const std::size_t n = std::min(count, reader->bytes.size() - reader->at);
    std::memcpy(buffer, reader->bytes.data() + reader->at, n);
    reader->at += n;
    return static_cast<mpg123_ssize_t>(n);
}

// Follows lseek: returns the new position, or -1 with the cursor unmoved. A target equal to the
// size is allowed, since seeking to the end is how a stream's size is found.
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
    // Concurrent first callers wait here until ok is written. A failed start is remembered and not
    // tried again.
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
    // Starts as a failure, so any step that does not succeed below simply falls through to the
    // cleanup with this reason.
    AudioClipReadResult result = Fail(AudioFormat::Mpeg, "no MPEG audio frame found");
    // The callbacks must be installed before the handle is opened. No cleanup callback is given
    // because the reader lives on this stack frame.
    if (mpg123_replace_reader_handle(mh, MemoryRead, MemorySeek, nullptr) == MPG123_OK &&
        mpg123_open_handle(mh, &reader) == MPG123_OK) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        // The scan visits every frame so that mpg123_length gives a counted length instead of an
        // estimate from the first frames.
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
    // Works like fread: counts whole items of size bytes, hence the guard against a zero size
    // above.
    const std::size_t n = std::min(count, (reader->bytes.size() - reader->at) / size);
    std::memcpy(ptr, reader->bytes.data() + reader->at, n * size);
    reader->at += n * size;
    return n;
}
int OggSeek(void* handle, ogg_int64_t offset, int whence) {
    // vorbisfile expects 0 for success, as fseek gives, not the new position that MemorySeek
    // returns.
    return MemorySeek(handle, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}
long OggTell(void* handle) {
    return static_cast<long>(static_cast<MemoryReader*>(handle)->at);
}

AudioClipReadResult ReadOgg(std::span<const uint8_t> bytes, const std::string& name) {
    MemoryReader reader{bytes, 0};
    OggVorbis_File file;
    // The null entry is the close callback: the bytes belong to the caller, so ov_clear has
    // nothing to close.
    ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return Fail(AudioFormat::OggVorbis, "not a readable Ogg Vorbis stream");
    // Declared only after a successful open, so ov_clear runs on each return below but not for a
    // stream that failed to open.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&file};
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || !FiguresOk(info->channels, info->rate))
        return Fail(AudioFormat::OggVorbis, "Ogg Vorbis channels or frequency out of range");
    const int channels = info->channels;
    const long rate = info->rate;
    // The length comes from the stream's last granule position: nothing is
    // decoded into memory for it (playback is headless). The first packet is
    // decoded to see that the stream holds audio at all.
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (total == OV_EINVAL || total < 0)
        return Fail(AudioFormat::OggVorbis, "damaged Ogg Vorbis stream");
    float** pcm = nullptr;
    int section = 0;
    // The decoded block stays in the library's own memory; only the count matters here. A negative
    // count is an error code.
    const long frames = ov_read_float(&file, &pcm, 4096, &section);
    if (frames < 0)
        return Fail(AudioFormat::OggVorbis, "damaged Ogg Vorbis stream");
    if (frames == 0 || total == 0)
        return Fail(AudioFormat::OggVorbis, "Ogg Vorbis stream without audio");
    auto clip = AudioClip::Create(name, 0, static_cast<int>(rate), channels);
    clip->SetSamples(static_cast<int64_t>(total), static_cast<int>(rate));
    return {clip, AudioFormat::OggVorbis, {}};
}

}  // namespace

AudioFormat SniffAudioFormat(std::span<const uint8_t> b) {
    // RIFF also wraps other kinds of content, so the type at offset 8 must match too.
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0)
        return AudioFormat::Wav;
    if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0)
        return AudioFormat::OggVorbis;
    if (b.size() >= 3 && std::memcmp(b.data(), "ID3", 3) == 0)
        return AudioFormat::Mpeg;
    // An MPEG frame starts with eleven set bits: FF FB matches, FF 1B does not.
    if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0)
        return AudioFormat::Mpeg;
    return AudioFormat::Unknown;
}

namespace {

AudioClipReadResult Unknown() {
    return Fail(AudioFormat::Unknown, "not a sound file this reader knows (MPEG, WAVE, Ogg Vorbis)");
}

AudioClipReadResult TooLarge(AudioFormat format) {
    return Fail(format, "sound file is larger than 64 MiB");
}

}  // namespace

AudioClipReadResult ReadAudioClip(std::span<const uint8_t> bytes, const std::string& name) {
    const AudioFormat format = SniffAudioFormat(bytes);
    if (format == AudioFormat::Wav)
        return ReadWav(bytes, name);
    // WAVE has already returned above, so the limit covers just the formats read whole. Oversized
    // bytes of an unknown format are reported as too large.
    if (bytes.size() > kMaxAudioFileBytes)
        return TooLarge(format);
    switch (format) {
        case AudioFormat::OggVorbis:
            return ReadOgg(bytes, name);
        case AudioFormat::Mpeg:
            return ReadMpeg(bytes, name);
        default:
            return Unknown();
    }
}

AudioClipReadResult ReadAudioClipFile(const std::filesystem::path& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (!in || ec || !std::filesystem::is_regular_file(path, ec))
        return Fail(AudioFormat::Unknown, "sound file " + path.string() + " could not be opened");
    const ReadAt read = [&in](uint64_t offset, uint8_t* out, std::size_t count) -> std::size_t {
        // A read that hit the end leaves the fail bit set, and seekg would then do nothing.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in)
            return 0;
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in.gcount());
    };
    uint8_t head[12] = {};
    const std::size_t got = read(0, head, sizeof head);
    const AudioFormat format = SniffAudioFormat(std::span<const uint8_t>(head, got));
    if (format == AudioFormat::Wav)
        return ReadWav(fileSize, read, name);
    if (format == AudioFormat::Unknown)
        return Unknown();
    if (fileSize > kMaxAudioFileBytes)
        return TooLarge(format);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(fileSize));
    // A file that shrank after its size was taken is refused here, not parsed with zeros at its
    // end.
    if (read(0, bytes.data(), bytes.size()) != bytes.size())
        return Fail(format, "sound file " + path.string() + " could not be read");
    return ReadAudioClip(bytes, name);
}

}  // namespace Engine
