#include "core/threads/LoomPrompts.h"

#include <utility>

#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

struct Hooks {
    LoomPrompts::ErrorViewHandler errorView;
    LoomPrompts::LoadMapHandler loadMap;
    std::vector<ErrorViewPrompt> shown;
    std::vector<std::string> loaded;
};

Hooks& State() {
    static Hooks hooks;
    return hooks;
}

}  // namespace

void LoomPrompts::PopErrorViewAndReportServer(const ErrorViewPrompt& prompt) {
    if (State().errorView) {
        State().errorView(prompt);
        return;
    }
    Engine::Logger::Instance().Error("PopErrorViewAndReportServer: " + prompt.message);
    State().shown.push_back(prompt);
}

void LoomPrompts::LoadMap(const std::string& sceneName) {
    if (State().loadMap) {
        State().loadMap(sceneName);
        return;
    }
    Engine::Logger::Instance().Error("LoadMap: " + sceneName);
    State().loaded.push_back(sceneName);
}

void LoomPrompts::SetErrorViewHandler(ErrorViewHandler handler) {
    State().errorView = std::move(handler);
}
void LoomPrompts::SetLoadMapHandler(LoadMapHandler handler) {
    State().loadMap = std::move(handler);
}
const std::vector<ErrorViewPrompt>& LoomPrompts::ShownPrompts() {
    return State().shown;
}
const std::vector<std::string>& LoomPrompts::LoadedMaps() {
    return State().loaded;
}

void LoomPrompts::ClearRecords() {
    State().shown.clear();
    State().loaded.clear();
}

}  // namespace TesselFrameWork
