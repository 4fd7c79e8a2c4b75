// MD5 digests of bytes, texts and files in the textual forms callers compare
// against, and the 32-bit check word that guards locally encoded values and
// socket packets. Stateless except for the script-visible cache.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "resources/crypto/HashResult.h"

namespace TesselFrameWork {

class MD5Tool {
  public:
    static constexpr int MAX_CACHE_NUMBER = 5000;
    // Script-visible cache; the framework itself never reads or fills it. Main thread only.
    static std::unordered_map<std::string, std::string>& cacheMD5();

    // 32 upper-case hex digits.
    static std::string ComputeMD5(std::span<const uint8_t> bytes);

    // Whole-file read, for small files: missing file gives "" with size 0;
    // otherwise 32 lower-case hex digits. Other I/O errors go to `error`.
    // (Script name: "_ComputeMD5".)
    static HashResult ComputeMD5ReadAll(const std::filesystem::path& filePath, int64_t& size);

    // Streamed: missing file gives "" with size 0; otherwise 32 upper-case hex
    // digits and the file length.
    static HashResult ComputeMD5(const std::filesystem::path& filePath, int64_t& size);

    // Streamed in blocks of at most 2048 bytes, 32 upper-case hex digits. A
    // missing file is the error "<path>, 不存在".
    static HashResult getMD5ByHashAlgorithm(const std::filesystem::path& path);

    // MD5 of the UTF-8 bytes of the text, 32 lower-case hex digits.
    static std::string md5(std::string_view source);
    // The 16 raw digest bytes.
    static std::array<uint8_t, 16> md5(std::span<const uint8_t> data);

    // XOR of the digest's four little-endian 32-bit words, as a signed number.
    static int32_t GetRC5MD5(std::span<const uint8_t> md5Content);
    static int32_t GetRC5MD5(std::string_view md5Content);

    // Streamed in 64 KiB reads, lower-case hex; any failure is "md5file() fail, error:" + cause.
    static HashResult md5file(const std::filesystem::path& file);
};

// Hex helpers shared by the digest classes.
std::string ToHex(std::span<const uint8_t> bytes, bool upper);

}  // namespace TesselFrameWork
