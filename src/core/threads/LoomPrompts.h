// The worker's error prompt on its way to the view manager, and the scene
// switch its "Cancel" button asks for. The prompt goes to the current view
// manager (ViewManagerFace::Current); its pop-ups are still recorded, not
// drawn, and drop the buttons, so the prompt is also kept here, where the buttons can still
// be pressed (by tests, or the developer console). LoadMap goes to the scene
// switcher of the installed ResourceServices; without them it logs the request
// and keeps it. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "core/script/ViewManagerFace.h"

namespace TesselFrameWork {

struct ErrorViewPrompt {
    std::string message;
    ClientExceptionType kind = ClientExceptionType::NETWORK_TIMEOUT;
    CrashType crashType = CrashType::EXCEPTION;
    bool reportServer = true;
    PromptButton first;
    PromptButton second;
};

class LoomPrompts {
  public:
    static constexpr const char* START_SCENE = "Art.Scenes.Entrance";

    // ViewManager.PopErrorViewAndReportServer with the prompt's fields.
    static void PopErrorViewAndReportServer(const ErrorViewPrompt& prompt);
    // MapManager.LoadMap with no progress view, no callbacks and no tag.
    static void LoadMap(const std::string& sceneName);

    // Prompts shown and scene loads asked for by the default handler, oldest first.
    static const std::vector<ErrorViewPrompt>& ShownPrompts();
    static const std::vector<std::string>& LoadedMaps();
    static void ClearRecords();
};

}  // namespace TesselFrameWork
