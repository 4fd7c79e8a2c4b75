// The scripts' local settings (over the engine's key-value settings) and the
// checksummed forms of values they keep locally:
//   sealed text   EncodeStr:    hex of RC5(checksum(C) + C), C the UTF-8 bytes
//   hashed text   EncodeBigStr: "2" "32" md5(T) T
//   sealed number EncodeI4:     RC5(checksum(C) + C) as a little-endian int64,
//                               C the 4 bytes of an int32 or a float
// Decoders report a failed check through the optional callback and return a
// neutral value ("" or 0); DecodeStr alone returns the decoded text even after
// its callback. Malformed input to DecodeStr is an error result (the script
// error), never a crash. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/settings/IValueCrypto.h"

namespace TesselFrameWork {

template <class T>
struct ValueResult {
    T value{};
    std::string error;  // empty on success; what the scripts see as a raised error
    bool ok() const { return error.empty(); }
};

class TesselTool {
  public:
    using FailCallback = std::function<void()>;

    // ---- Settings ----
    static void WriteStr(const std::string& key, const std::string& str);
    static void WriteInt(const std::string& key, int32_t val);
    static void WriteFloat(const std::string& key, float val);
    static std::string ReadStr(const std::string& key, const std::string& defaultVal);
    static int32_t ReadInt(const std::string& key, int32_t defaultVal);
    static float ReadFloat(const std::string& key, float defaultVal);
    static bool IsExsitKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Every key of the store, the framework's own ("uuid", "uid", ...) included.
    static void DeleteAll();

    // ---- Encodings ----
    // Installed once the root's cipher is keyed; none before.
    static void SetCrypto(std::shared_ptr<const IValueCrypto> crypto);
    static bool HasCrypto();

    static ValueResult<std::string> EncodeStr(std::string_view str);
    // Error (and no callback) for a pair that is not hexadecimal, fewer than 4
    // bytes, or no cipher; a failed check calls the callback and still returns the text.
    static ValueResult<std::string> DecodeStr(std::string_view str, const FailCallback& faildCallback = {});

    static std::string EncodeBigStr(std::string_view str);
    // The text inside a hashed text, or "" after calling the callback.
    static std::string DecodeBigStr(std::string_view str, const FailCallback& faildCallback = {});

    static ValueResult<int64_t> EncodeI4(int32_t val);
    static ValueResult<int64_t> EncodeI4(float val);
    // The int32 inside a sealed number, or 0 after calling the callback. A
    // sealed float gives its IEEE-754 bit pattern.
    static int32_t DecodeI4(int64_t val, const FailCallback& faildCallback = {});
};

}  // namespace TesselFrameWork
