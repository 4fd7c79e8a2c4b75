/*
 * Passes error prompts to the current view manager and scene requests to the installed
 * ResourceServices, keeping records in one static without a lock. The records grow until
 * ClearRecords empties them.
 */
#include "core/threads/LoomPrompts.h"

#include <utility>

#include "core/root/ResourceServices.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

struct Records {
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
    // Stored after the view manager returns, so a call that throws leaves no record.
    State().shown.push_back(prompt);
}

void LoomPrompts::LoadMap(const std::string& sceneName) {
    if (ResourceServices* resources = ResourceServices::Installed()) {
        resources->LoadMap(sceneName);
        return;
    }
    Engine::Logger::Instance().Error("LoadMap: " + sceneName);
    State().loaded.push_back(sceneName);
}

// Refers to the live list: a later prompt may move its elements, and ClearRecords empties it.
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
