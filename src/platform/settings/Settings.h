// Key-value settings: ints, floats and strings by key, kept in one file under
// the data directory and reloaded on the next start. Keys and values may hold
// any bytes. A key holds one value of one type; reading it as another type
// gives the default.
//
// Saving is atomic: the new content goes to "<file>.tmp", is flushed to disk,
// then renamed over the file, so a crash leaves either the old or the new file,
// never a torn one. A leftover temporary file is ignored (and removed) on load;
// a main file that fails its check is set aside as "<file>.bad" and the
// settings start empty. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

class Settings {
  public:
    // Opens the settings stored in `file` (missing: empty).
    explicit Settings(std::filesystem::path file);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The app's settings, in "settings.kv" under Application::DataPath(), opened
    // on first use. The player saves them at the end of each frame in which they
    // changed, and when it shuts down.
    static Settings& Shared();
    // Saves and forgets the shared settings (the next Shared() opens them again).
    static void CloseShared();
    // Forgets the shared settings without saving (tests).
    static void DiscardShared();
    static void SaveSharedIfChanged();
    static constexpr const char* kFileName = "settings.kv";

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Writes the file now (atomically). False, with an error logged, when it
    // cannot be written; the values stay in memory and stay marked changed.
    bool Save();
    bool IsChanged() const { return changed_; }
    const std::filesystem::path& File() const { return file_; }

  private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    template <typename T>
    void Put(std::string_view key, T value);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool changed_ = false;
};

}  // namespace Engine
