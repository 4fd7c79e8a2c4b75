// Facts about the running app: where its persistent data and packaged content
// live (both set by the client's flags), the platform, the app version, the
// target frame rate, and quitting. Main thread, except IsQuitting.
#pragma once

#include <filesystem>
#include <string>

namespace Engine {

enum class RuntimePlatform { Linux = 0, Android = 1, IPhone = 2, Windows = 3, OSX = 4 };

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
