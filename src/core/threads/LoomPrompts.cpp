#include "core/threads/LoomPrompts.h"

#include <utility>

#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

struct Records {
    LoomPrompts::LoadMapHandler loadMap;
    std::vector<ErrorViewPrompt> shown;
    std::vector<std::string> loaded;
};

Records& State() {
    static Records records;
    return records;
}

}  // namespace

void LoomPrompts::PopErrorViewAndReportServer(const ErrorViewPrompt& prompt) {
    ViewManagerFace::Current().PopErrorViewAndReportServer(
        prompt.message, prompt.kind, prompt.crashType, prompt.reportServer, prompt.first.text,
        prompt.first.callback, prompt.second.text, prompt.second.callback);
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

void LoomPrompts::SetLoadMapHandler(LoadMapHandler handler) {
    State().loadMap = std::move(handler);
}
bool LoomPrompts::HasLoadMapHandler() {
    return static_cast<bool>(State().loadMap);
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
