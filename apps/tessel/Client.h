// The client's start-up, apart from main() so that tests can run it: options,
// the app facts, the engine log file, the player with its root object, the
// Lua state and the start script.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace TesselClient {

// The start scene; loading it makes the root object.
inline constexpr const char* kStartScene = "Art.Scenes.Entrance";
inline constexpr const char* kRootName = "GameCenter";

struct Options {
    std::filesystem::path dataDir = "tessel-data";
    std::filesystem::path packageDir;
    long frames = -1;                // negative: no frame limit
    double seconds = -1;             // game time; negative: no limit
    double step = 0;                 // fixed frame step in seconds; 0: real time at the target frame rate
    std::string logFile;             // empty: no log file
    std::filesystem::path keysFile;  // empty: the key store's own lookup
    // "desktop" (the default) or "android" (the simulated native layer);
    // empty: TESSEL_PLATFORM, else desktop.
    std::string platform;
    std::filesystem::path nativeFile;  // the simulated native layer's answer table; empty: none
    std::filesystem::path screenshot;  // empty: none; else the screen after frame `screenshotFrame` as a PNG
    long screenshotFrame =
        -1;  // negative: the last frame of --frames (or the one the app quits on), else frame 1
    // The game server the start-up road races ("http://127.0.0.1:PORT");
    // empty: no start-up road, the start script runs at once.
    std::string server;
};

enum class ParseResult { Run, Help, Error };

// Reads argv into `options` (which holds the defaults). Errors go to standard error.
ParseResult ParseOptions(int argc, char** argv, Options& options);
void PrintHelp();

// The composition root: installs every subsystem above the core into the root
// object (their start-up steps), then registers and loads the start scene, so
// the root wakes. Needs a player.
void LoadStartScene();
// Installs every subsystem above the core into the root (LoadStartScene does
// it too; installing again keeps the order). `leaveOut` names one install to
// skip ("Resources", "WebCache", "Native", "Net", "Views", "Audio", ...): a
// seam for the test that the start names what is then missing.
void InstallSubsystems(const std::string& leaveOut = "");
// The client's script host: every root that wakes (a restart makes a new one)
// gets a host that reads its chunks through that root's archive manager,
// with the data and package folders; `onOpenFailed` gets the message of an
// opening that failed. Its wake-up step follows the subsystems' (install
// them first). RemoveScriptHost takes the step out again.
void InstallScriptHost(const std::filesystem::path& dataDir, const std::filesystem::path& packageDir,
                       std::function<void(const std::string&)> onOpenFailed);
void RemoveScriptHost();
// Whether the start scene's root runs the start-up road (it places a view
// manager); set by Run from --server.
void SetStartupRoad(bool on);

// Runs the client to its end and returns the process exit code: 0 when the
// frames ran, 1 when start-up failed (a service not installed, a missing or
// failing start script, a log file that cannot be opened, a missing key file,
// a screenshot that was not taken or not written) or when the run ended on the
// start-up road before the scripts (unless it ran its --frames), and
// kDataInUseExitCode when another client holds the data directory. Messages go
// to standard error.
int Run(const Options& options);
inline constexpr int kDataInUseExitCode = 75;

// The stack of the thread the program runs the client on (the thread that runs
// the scripts). The binding runtime bounds the framework's own re-entry into
// scripts; the interpreter's library callbacks (string.gsub calling a function
// that calls string.gsub, ...) end at its own stack limit, several thousand
// levels deep at about 8 KB each: this stack holds them.
inline constexpr size_t kScriptStackMegabytes = 128;

// Run on a thread of its own with kScriptStackMegabytes of stack.
int RunOnScriptThread(const Options& options);

}  // namespace TesselClient
