/*
 * Computes MD5 digests of byte ranges, strings and files and returns them as raw bytes, hex text
 * or a folded 32-bit number. In-memory data goes through Digest; files are read whole by
 * ComputeMD5ReadAll or block by block through StreamDigest, and ToHex makes the text. The methods
 * differ in letter case, so their texts can't be compared directly without regard to it. They also
 * differ on a missing file: some return an empty result without an error, others an error text.
 */
#include "resources/crypto/MD5Tool.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace TesselFrameWork {

namespace fs = std::filesystem;

namespace {

constexpr size_t kStreamBlock = 2048;
// md5file has no block size of its own to keep: it reads 64 KiB at a time.
constexpr size_t kFileBlock = 64 * 1024;

// unique_ptr calls this only for a non-null handle, so a failed fopen needs no extra care.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct DigestCtx {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestCtx() { EVP_MD_CTX_free(ctx); }
};

std::array<uint8_t, 16> Digest(std::span<const uint8_t> data) {
    std::array<uint8_t, 16> out{};
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_md5(), nullptr);
    return out;
}

// Anything other than a regular file counts as missing, folders included, and so does a path whose
// status can't be read.
bool IsMissing(const fs::path& path) {
    std::error_code ec;
    return !fs::is_regular_file(path, ec);
}

std::string ErrnoText(int err) {
    return std::generic_category().message(err);
}

// Feeds the file to MD5 in blocks of at most `blockBytes` (the file length
// when shorter), read straight from the file; at most one block is held.
// Error text on failure.
std::string StreamDigest(const fs::path& path, std::array<uint8_t, 16>& digest, int64_t& size,
                         size_t blockBytes = kStreamBlock) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return ErrnoText(errno);
    }
    // Unbuffered: each read goes straight to the block below.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    // The length only sizes the block, so failing to get it is no error and the full block size is
    // used. With the default block, a 500-byte file gets a block of 500, while one of 5000 bytes
    // is read as 2048, 2048 and 904.
    std::error_code ec;
    const auto length = fs::file_size(path, ec);
    const size_t blockSize = (!ec && length < blockBytes) ? static_cast<size_t>(length) : blockBytes;
    std::vector<uint8_t> block(blockSize);

    DigestCtx md;
    if (md.ctx == nullptr || EVP_DigestInit_ex(md.ctx, EVP_md5(), nullptr) != 1) {
        return "digest unavailable";
    }
    size = 0;
    // An empty file has a block of no bytes and skips the loop; the digest is then that of empty
    // input.
    if (blockSize > 0) {
        for (;;) {
            const size_t n = std::fread(block.data(), 1, blockSize, file.get());
            if (n == 0) {
                // fread returns 0 at the end of the file and on an error alike; only ferror tells
                // them apart.
                if (std::ferror(file.get())) {
                    return ErrnoText(errno);
                }
                break;
            }
            EVP_DigestUpdate(md.ctx, block.data(), n);
            size += static_cast<int64_t>(n);
        }
    }
    unsigned int len = 0;
    EVP_DigestFinal_ex(md.ctx, digest.data(), &len);
    return {};
}

}  // namespace

// Writes the high half of each byte first: 0xA5 becomes "a5", or "A5" with upper.
std::string ToHex(std::span<const uint8_t> bytes, bool upper) {
    static constexpr char kLower[] = "0123456789abcdef";
    static constexpr char kUpper[] = "0123456789ABCDEF";
    const char* digits = upper ? kUpper : kLower;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0f]);
    }
    return out;
}

// The map is created on the first call and lives as long as the program. Callers get the map
// itself by reference, so a change made by one is seen by all.
std::unordered_map<std::string, std::string>& MD5Tool::cacheMD5() {
    static std::unordered_map<std::string, std::string> cache;
    return cache;
}

std::string MD5Tool::ComputeMD5(std::span<const uint8_t> bytes) {
    return ToHex(Digest(bytes), true);
}

// Holds the whole file in memory while hashing, and returns lower-case text.
HashResult MD5Tool::ComputeMD5ReadAll(const fs::path& filePath, int64_t& size) {
    HashResult result;
    size = 0;
    // A missing file gives an empty value with no error, so ok() is true; the caller has to look
    // at the value to notice.
    if (IsMissing(filePath)) {
        return result;
    }
    FilePtr file(std::fopen(filePath.c_str(), "rb"));
    if (!file) {
        result.error = ErrnoText(errno);
        return result;
    }
    std::vector<uint8_t> content;
    std::array<uint8_t, 64 * 1024> chunk;
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0) {
        // Only the n bytes just read are appended, since the rest of the chunk may hold data from
        // an earlier read.
        content.insert(content.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (std::ferror(file.get())) {
        result.error = ErrnoText(errno);
        return result;
    }
    size = static_cast<int64_t>(content.size());
    result.value = ToHex(Digest(content), false);
    return result;
}

// Streams the file, so memory use doesn't grow with its size. The text is upper case, unlike that
// of ComputeMD5ReadAll.
HashResult MD5Tool::ComputeMD5(const fs::path& filePath, int64_t& size) {
    HashResult result;
    size = 0;
    if (IsMissing(filePath)) {
        return result;
    }
    std::array<uint8_t, 16> digest{};
    // StreamDigest may have counted some bytes before a read fails. Counting into a local leaves
    // the caller's size at 0 in that case.
    int64_t read = 0;
    if (std::string error = StreamDigest(filePath, digest, read); !error.empty()) {
        result.error = std::move(error);
        return result;
    }
    size = read;
    result.value = ToHex(digest, true);
    return result;
}

// Here a missing file is an error, where ComputeMD5 gives an empty result.
HashResult MD5Tool::getMD5ByHashAlgorithm(const fs::path& path) {
    HashResult result;
    if (IsMissing(path)) {
        result.error.append("<").append(path.string()).append(">, 不存在");
        return result;
    }
    std::array<uint8_t, 16> digest{};
    int64_t size = 0;
    if (std::string error = StreamDigest(path, digest, size); !error.empty()) {
        result.error = std::move(error);
        return result;
    }
    result.value = ToHex(digest, true);
    return result;
}

std::string MD5Tool::md5(std::string_view source) {
    const auto* data = reinterpret_cast<const uint8_t*>(source.data());
    // Two digits a byte always make 32 characters, so no further padding is needed.
    return ToHex(Digest({data, source.size()}), false);
}

std::array<uint8_t, 16> MD5Tool::md5(std::span<const uint8_t> data) {
    return Digest(data);
}

// Folds the digest to 32 bits by XOR of its four little-endian words. Empty input has the words
// D98C1DD4, 04B2008F, 980980E9 and 7E42F8EC, which give 3B75655E. A result with the top bit set
// comes back negative.
int32_t MD5Tool::GetRC5MD5(std::span<const uint8_t> md5Content) {
    const auto d = Digest(md5Content);
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t w = static_cast<uint32_t>(d[4 * k]) | (static_cast<uint32_t>(d[4 * k + 1]) << 8) |
                           (static_cast<uint32_t>(d[4 * k + 2]) << 16) |
                           (static_cast<uint32_t>(d[4 * k + 3]) << 24);
        word ^= w;
    }
    return static_cast<int32_t>(word);
}

int32_t MD5Tool::GetRC5MD5(std::string_view md5Content) {
    return GetRC5MD5(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(md5Content.data()), md5Content.size()));
}

// Gathers either failure, a missing file or a failed read, in cause, so both get the same prefix
// in the error text. The larger block changes only the number of reads, not the digest.
HashResult MD5Tool::md5file(const fs::path& file) {
    HashResult result;
    std::string cause;
    std::array<uint8_t, 16> digest{};
    int64_t size = 0;
    if (IsMissing(file)) {
        cause.append("Could not find file '").append(file.string()).append("'");
    } else {
        cause = StreamDigest(file, digest, size, kFileBlock);
    }
    if (!cause.empty()) {
        result.error.append("md5file() fail, error:").append(cause);
        return result;
    }
    result.value = ToHex(digest, false);
    return result;
}

}  // namespace TesselFrameWork
