// The app's built-in keys (cipher key, scramble table, request-signing keys,
// offer-wall key, local-archive key), read from a configuration file instead of
// being written in code.
//
// The file is a flat JSON object of text values. It is looked up in this order:
// the file given on the command line (SetOverrideFile), the file named by the
// environment variable TESSEL_KEYS_FILE, then "config/keys.json" under the
// packaged content folder (SetPackageDir, by default the engine's package
// path). It is read once, on first use.
//
// Key values are never logged or put into error texts; errors name the key and
// the file only. Thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace TesselFrameWork {

// Names of the keys the framework asks for.
namespace KeyNames {
inline constexpr const char* kRc5Key = "RC5_KEY";                  // 16 bytes, hexadecimal
inline constexpr const char* kScrambleTable = "SCRAMBLE_TABLE";    // 9 bytes, hexadecimal
inline constexpr const char* kHttpPubKey = "HTTP_PUB_KEY";         // 8 hexadecimal characters
inline constexpr const char* kHttpSpmPubKey = "HTTP_SPM_PUB_KEY";  // 32 letters and digits
inline constexpr const char* kTapjoyKey = "TAPJOY_KEY";            // 60 characters
inline constexpr const char* kLocalArchiveKey = "CHA20_KEY";       // 32 characters (AES-256 key bytes)
inline constexpr const char* kStatSignKey = "STAT_SKEY";           // 21 characters, statistics signing
}  // namespace KeyNames

struct KeyText {
    std::string value;
    std::string error;  // empty on success; never holds key material
    bool ok() const { return error.empty(); }
};

struct KeyBytes {
    std::vector<uint8_t> value;
    std::string error;
    bool ok() const { return error.empty(); }
};

class KeyStore {
  public:
    static constexpr const char* kEnvVariable = "TESSEL_KEYS_FILE";
    static constexpr const char* kPackagedFile = "config/keys.json";

    // The process-wide store.
    static KeyStore& Instance();

    KeyStore() = default;
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    // Packaged content folder; its "config/keys.json" is the default file.
    // Unset: Engine::Application::PackagePath().
    void SetPackageDir(const std::filesystem::path& dir);
    // A file named on the command line; wins over the environment and the packaged file.
    // An empty path removes the override.
    void SetOverrideFile(const std::filesystem::path& file);

    // The file that is (or will be) read; empty when none is configured.
    std::filesystem::path ResolveFile() const;

    // The key's text value.
    KeyText GetText(std::string_view name);
    // The key's value decoded from hexadecimal (either case, even length).
    KeyBytes GetBytes(std::string_view name);

    // Forgets what was read, so the next request reads the file again.
    void Reload();

  private:
    std::filesystem::path ResolveFileLocked() const;
    // Reads the file when not yet read; returns the load error, empty when fine.
    std::string EnsureLoadedLocked();

    mutable std::mutex mutex_;
    std::filesystem::path packageDir_;
    std::filesystem::path overrideFile_;
    bool loaded_ = false;
    std::string loadError_;
    std::filesystem::path loadedFrom_;
    std::map<std::string, std::string, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> badValues_;  // name -> why it is unusable
};

}  // namespace TesselFrameWork
