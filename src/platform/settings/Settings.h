// Key-value settings: ints, floats and strings by key, kept in one file under
// the data directory and reloaded on the next start. Keys and values may hold
// any bytes. A key holds one value of one type; reading it as another type
// gives the default.
//
// Saving is atomic (AtomicFile: a temporary file flushed to disk, renamed over
// the file, the folder flushed), so a crash leaves either the old or the new
// file, never a torn one; a temporary file left by a crash is never read. A
// main file that fails its check is set aside as "<file>.bad" (".bad.1", ...
// when that exists: an earlier copy is never overwritten) and the settings
// start empty. A file that cannot be read (an I/O error) is left in place: the
// next save reads it again first and, once that works, merges it (values set
// in this session win) before writing; while it cannot be read nothing is
// written. A failing save is logged once until a save succeeds again.
//
// The shared settings are saved off the main thread, from a copy, at most once
// a second while they change, and at once on pause, focus loss and quit.
// Main thread only (the background writer is internal).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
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
    // on first use. The player calls SaveSharedSoon at the end of every frame
    // and SaveSharedNow on pause, focus loss and when it shuts down.
    static Settings& Shared();
    // Saves and forgets the shared settings (the next Shared() opens them again).
    static void CloseShared();
    // Forgets the shared settings without saving (tests); a background save
    // already started still completes.
    static void DiscardShared();
    // When they changed and the last save began at least kSaveInterval ago (real
    // time), starts a background save of a copy.
    static void SaveSharedSoon();
    // Saves changed shared settings at once, on this thread (after any
    // background save).
    static void SaveSharedNow();
    static constexpr double kSaveInterval = 1.0;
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
    // Starts writing a copy of the values on the background writer and marks
    // them saved; a failure marks them changed again at the next call of
    // SaveInBackground, IsChanged or Save. False when there was nothing to write.
    bool SaveInBackground();
    // Blocks until the background writer is idle.
    void WaitForBackgroundSave();
    bool IsChanged();
    const std::filesystem::path& File() const { return file_; }

  private:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    struct Writer;
    enum class Parsed { Ok, Damaged };
    void Load();
    static Parsed Parse(const std::string& content, Values& out);
    void SetAside();
    // Reads an unread file again and merges it; false (logged once) when it still cannot be read.
    bool MergeUnread();
    // The file text of the current values, or nothing when no write may happen.
    bool Snapshot(std::string& text);
    void TakeBackgroundResult();
    bool WriteGeneration(uint64_t generation, const std::string& text);
    void Touch(std::string_view key);
    template <typename T>
    void Put(std::string_view key, T value);

    std::filesystem::path file_;
    Values values_;
    bool changed_ = false;
    bool unread_ = false;                         // the file exists but could not be read
    std::set<std::string, std::less<>> touched_;  // keys set or deleted in this session
    bool clearedAll_ = false;                     // DeleteAll ran in this session
    uint64_t generation_ = 0;                     // of the latest snapshot handed out
    uint64_t backgroundGeneration_ = 0;           // of the latest background snapshot
    double lastBackgroundStart_ = -1;             // real time of the last background save begun
    std::unique_ptr<Writer> writer_;
};

}  // namespace Engine
