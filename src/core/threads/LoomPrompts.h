// The two calls the worker's error prompt makes into subsystems built later:
// the view manager's error prompt and the scene switcher's LoadMap. Each is a
// hook under the real operation's name; the view framework and the scene
// switcher install their handlers when they exist. Until then the default
// handler logs the call and keeps it, so the prompt's buttons can still be
// pressed (by tests, or the developer console). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TesselFrameWork {

// Kinds the view manager tells its prompts apart by.
enum class ErrorViewKind : int { NETWORK_TIMEOUT = 1 };
enum class ErrorCrashType : int { EXCEPTION = 3 };

struct PromptButton {
    std::string text;
    std::function<void()> callback;

    void Press() const {
        if (callback)
            callback();
    }
};

struct ErrorViewPrompt {
    std::string message;
    ErrorViewKind kind = ErrorViewKind::NETWORK_TIMEOUT;
    ErrorCrashType crashType = ErrorCrashType::EXCEPTION;
    bool reportServer = true;
    PromptButton first;
    PromptButton second;
};

class LoomPrompts {
  public:
    using ErrorViewHandler = std::function<void(const ErrorViewPrompt&)>;
    using LoadMapHandler = std::function<void(const std::string& sceneName)>;

    static constexpr const char* START_SCENE = "Art.Scenes.Entrance";

    // ViewManager.PopErrorViewAndReportServer.
    static void PopErrorViewAndReportServer(const ErrorViewPrompt& prompt);
    // MapManager.LoadMap with no progress view, no callbacks and no tag.
    static void LoadMap(const std::string& sceneName);

    // An empty handler restores the default (log and keep).
    static void SetErrorViewHandler(ErrorViewHandler handler);
    static void SetLoadMapHandler(LoadMapHandler handler);

    // What the default handlers kept, oldest first.
    static const std::vector<ErrorViewPrompt>& ShownPrompts();
    static const std::vector<std::string>& LoadedMaps();
    static void ClearRecords();
};

}  // namespace TesselFrameWork
