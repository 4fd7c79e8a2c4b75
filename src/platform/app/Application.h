// Facts about the running app: where its persistent data and packaged content
// live (both set by the client's flags), the platform, the app version, the
// target frame rate, and quitting. Main thread, except IsQuitting.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine {

enum class RuntimePlatform { Linux = 0, Android = 1, IPhone = 2, Windows = 3, OSX = 4 };

// The device's language in the platform's numbering (English 10, French 14,
// German 15, Portuguese 28, Spanish 34, Unknown 42).
enum class SystemLanguage : int32_t {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};
// The name of a language value ("English"); "Unknown" for numbers outside the list.
const char* SystemLanguageName(SystemLanguage language);

class Application {
  public:
    // The app's persistent data directory (created on first write by its users).
    static const std::filesystem::path& DataPath();
    static void SetDataPath(std::filesystem::path path);
    // The directory of the content the app ships with (read only).
    static const std::filesystem::path& PackagePath();
    static void SetPackagePath(std::filesystem::path path);
    // The file a local location names: "file://" + path gives the path; a file
    // inside the installed package, "jar:file://" + package + "!/assets/" + name,
    // gives package + "/" + name (the headless engine keeps the package as a
    // folder); any other text is taken as a path. Empty for a malformed "jar:".
    static std::string LocalFilePath(const std::string& location);

    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);
    // "Linux", "Android", "IPhone", "Windows" or "OSX".
    static const char* PlatformName();
    static bool IsMobilePlatform();

    // The device's language (English unless set: tests, the client's options).
    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);

    // The app's version text, three numbers joined by dots.
    static const std::string& Version();
    static void SetVersion(std::string version);

    // Frames per second the real-time clock paces to; 0 or less: the platform default (30).
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static int EffectiveFrameRate();

    // Asks the running player to stop after the current frame: components then
    // get OnApplicationQuit and the scene is torn down. Quitting starts at once.
    // Any thread.
    static void Quit();
    // Set from Quit() on (or once the player shuts down); never cleared in a run. Any thread.
    static bool IsQuitting();
    static bool IsQuitRequested();
    // True while a player runs the app.
    static bool IsPlaying();
    static void SetPlaying(bool playing);

    static bool IsPaused();
    static bool IsFocused();
    static void SetPausedState(bool paused);
    static void SetFocusedState(bool focused);

    // Back to the facts of a fresh process (tests); runs the reset hooks.
    static void Reset();
    // Registers a hook that Reset runs: process-wide state kept outside the
    // engine (per-type singleton flags) goes back to its start with it.
    static void AddResetHook(void (*hook)());
};

}  // namespace Engine
