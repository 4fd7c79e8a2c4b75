/*
 * Keeps the list of command components and turns a line of text into a call on one of them.
 * Commands add themselves in Start, so the root and its console must exist by then. ExecuteCommand
 * may be re-entered from a running command: the key flag leads to "query camera", whose command
 * runs "query story_model 8 1", which ends in a Lua call.
 */
#include "core/debug/DebugManager.h"

#include <charconv>

#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"

namespace TesselFrameWork {

namespace {

std::string RemoveAll(std::string text, const std::string& word) {
    // Searching for an empty word succeeds at every position, so without this exit the loop below
    // would never end.
    if (word.empty())
        return text;
    // The search resumes at the cut, so a word formed by joining the text around it can stay: "ab"
    // taken from "aabb" leaves "ab".
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at))
        text.erase(at, word.size());
    return text;
}

bool ParseInt(const std::string& text, int32_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The number must fill the whole text: "8" passes, while "8x", "+8", an empty text and a value
    // beyond 32 bits fail.
    return ec == std::errc() && ptr == end;
}

}  // namespace

void BaseCommand::Start() {
    GameCenter* root = GameCenter::Existing();
    if (root && root->mDebugManager)
        root->mDebugManager->Register(this);
}

void DebugManager::Register(BaseCommand* command) {
    // A command that is already listed is not added twice, so calling Register again is harmless.
    for (const auto& held : commands)
        if (held.Get() == command)
            return;
    commands.emplace_back(command);
}

bool DebugManager::ExecuteCommand(const std::string& input) {
    BaseCommand* choice = nullptr;
    std::string chosenOrder;
    for (const auto& held : commands) {
        BaseCommand* command = held.Get();
        // A reference that yields null is passed over but stays in the list.
        if (!command)
            continue;
        const std::string order = command->Order();
        // This is a plain prefix test with no word boundary, so "query cameras" also selects
        // "query camera", with "s" as its parameter.
        if (input.compare(0, order.size(), order) != 0)
            continue;
        if (!choice || order.size() > chosenOrder.size()) {
            choice = command;
            chosenOrder = order;
        }
    }
    if (!choice)
        return false;
    const std::string rest = RemoveAll(input, chosenOrder);
    std::vector<std::string> parameters;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t space = rest.find(' ', start);
        const std::size_t stop = space == std::string::npos ? rest.size() : space;
        if (stop > start)
            parameters.push_back(rest.substr(start, stop - start));
        // Runs of spaces give no empty parameters: " 8 1" becomes "8" and "1".
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return choice->Execute(parameters);
}

void DebugManager::Update() {
    if (!backQuoteDown)
        return;
    // Cleared before the command runs, so one key press gives one run.
    backQuoteDown = false;
    ExecuteCommand("query camera");
}

bool QueryCameraCommand::Execute(const std::vector<std::string>& parameters) {
    if (!parameters.empty())
        return false;
    GameCenter* root = GameCenter::Existing();
    if (!root || !root->mDebugManager)
        return false;
    return root->mDebugManager->ExecuteCommand("query story_model 8 1");
}

bool QueryStoryModelCommand::Execute(const std::vector<std::string>& parameters) {
    int32_t a = 0;
    int32_t b = 0;
    if (parameters.size() != 2 || !ParseInt(parameters[0], a) || !ParseInt(parameters[1], b))
        return false;
    GameCenter* root = GameCenter::Existing();
    if (LuaManager* host = root ? root->mLuaManager() : nullptr)
        host->InvokeFunction<std::string>("StoryTestTool.GetModelDebugInfo", nullptr, a, b);
    // True means the parameters were well formed, even when there was no Lua host to call; the
    // text Lua returns is dropped.
    return true;
}

}  // namespace TesselFrameWork
