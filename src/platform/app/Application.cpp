/*
 * Keeps the process-wide facts about the app in one lazily created AppState, which the static
 * accessors read and write directly. Setters store values and Quit raises flags; neither acts on
 * the change, so other code has to poll for it. Reset puts each field back to its default and then
 * runs the registered hooks, letting state kept elsewhere follow along. LocalFilePath stands
 * apart: it maps text to text and uses none of this state.
 */
#include "platform/app/Application.h"

#include <atomic>
#include <iterator>
#include <vector>

namespace Engine {

namespace {

constexpr int kDefaultFrameRate = 30;

// The defaults here are repeated in Application::Reset, so a new or changed field has to be edited
// in both places. Only the two quit flags are atomic; the other fields have no protection against
// use from several threads.
struct AppState {
    std::filesystem::path dataPath = "tessel-data";
    std::filesystem::path packagePath = "package";
    RuntimePlatform platform = RuntimePlatform::Linux;
    SystemLanguage language = SystemLanguage::English;
    std::string version = "1.181.1";
    int targetFrameRate = -1;
    std::atomic<bool> quitting{false};
    std::atomic<bool> quitRequested{false};
    bool playing = false;
    bool paused = false;
    bool focused = true;
};

AppState& State() {
    // Created on the first call, so it can be used while other files' static objects are still
    // being constructed.
    static AppState state;
    return state;
}

std::vector<void (*)()>& ResetHooks() {
    // Kept in a function for the same reason: a hook can be registered from a static initializer
    // whatever the order of initialization.
    static std::vector<void (*)()> hooks;
    return hooks;
}

}  // namespace

const std::filesystem::path& Application::DataPath() {
    // This is a reference to the live value, so a later SetDataPath changes what the holder sees;
    // copy it to keep the old path. PackagePath and Version behave alike.
    return State().dataPath;
}
void Application::SetDataPath(std::filesystem::path path) {
    State().dataPath = std::move(path);
}
const std::filesystem::path& Application::PackagePath() {
    return State().packagePath;
}
void Application::SetPackagePath(std::filesystem::path path) {
    State().packagePath = std::move(path);
}

RuntimePlatform Application::Platform() {
    return State().platform;
}
void Application::SetPlatform(RuntimePlatform platform) {
    State().platform = platform;
}

const char* Application::PlatformName() {
    switch (State().platform) {
        case RuntimePlatform::Linux:
            return "Linux";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhone:
            return "IPhone";
        case RuntimePlatform::Windows:
            return "Windows";
        case RuntimePlatform::OSX:
            return "OSX";
    }
    // Reached when the stored number is none of the listed platforms, for example after a cast.
    return "Linux";
}

bool Application::IsMobilePlatform() {
    return State().platform == RuntimePlatform::Android || State().platform == RuntimePlatform::IPhone;
}

const std::string& Application::Version() {
    return State().version;
}
void Application::SetVersion(std::string version) {
    State().version = std::move(version);
}

int Application::TargetFrameRate() {
    return State().targetFrameRate;
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    State().targetFrameRate = framesPerSecond;
}
int Application::EffectiveFrameRate() {
    // The raw setting is kept as given and resolved here: 60 gives 60, while 0 and -1 give 30.
    return State().targetFrameRate > 0 ? State().targetFrameRate : kDefaultFrameRate;
}

void Application::Quit() {
    // Set before quitting, so another thread that sees IsQuitting turn true through this call also
    // sees the request.
    State().quitRequested = true;
    State().quitting = true;
}

bool Application::IsQuitting() {
    return State().quitting.load();
}
bool Application::IsQuitRequested() {
    return State().quitRequested;
}
bool Application::IsPlaying() {
    return State().playing;
}
void Application::SetPlaying(bool playing) {
    State().playing = playing;
}

SystemLanguage Application::systemLanguage() {
    return State().language;
}
void Application::SetSystemLanguage(SystemLanguage language) {
    State().language = language;
}

const char* SystemLanguageName(SystemLanguage language) {
    // Indexed by the enum's value, so the order must match SystemLanguage exactly: entry 10 is
    // "English" and entry 42 is "Unknown". A language inserted in one list alone would shift the
    // names after it.
    static constexpr const char* kNames[] = {"Afrikaans",
                                             "Arabic",
                                             "Basque",
                                             "Belarusian",
                                             "Bulgarian",
                                             "Catalan",
                                             "Chinese",
                                             "Czech",
                                             "Danish",
                                             "Dutch",
                                             "English",
                                             "Estonian",
                                             "Faroese",
                                             "Finnish",
                                             "French",
                                             "German",
                                             "Greek",
                                             "Hebrew",
                                             "Hungarian",
                                             "Icelandic",
                                             "Indonesian",
                                             "Italian",
                                             "Japanese",
                                             "Korean",
                                             "Latvian",
                                             "Lithuanian",
                                             "Norwegian",
                                             "Polish",
                                             "Portuguese",
                                             "Romanian",
                                             "Russian",
                                             "SerboCroatian",
                                             "Slovak",
                                             "Slovenian",
                                             "Spanish",
                                             "Swedish",
                                             "Thai",
                                             "Turkish",
                                             "Ukrainian",
                                             "Vietnamese",
                                             "ChineseSimplified",
                                             "ChineseTraditional",
                                             "Unknown"};
    // The signed type lets the check below catch negative values before they are used as an index.
    const auto index = static_cast<int32_t>(language);
    if (index < 0 || index >= static_cast<int32_t>(std::size(kNames)))
        return "Unknown";
    return kNames[index];
}

bool Application::IsPaused() {
    return State().paused;
}
bool Application::IsFocused() {
    return State().focused;
}
void Application::SetPausedState(bool paused) {
    State().paused = paused;
}
void Application::SetFocusedState(bool focused) {
    State().focused = focused;
}

void Application::Reset() {
    // Fields are assigned one by one because the atomic members make AppState impossible to assign
    // as a whole.
    auto& s = State();
    s.dataPath = "tessel-data";
    s.packagePath = "package";
    s.platform = RuntimePlatform::Linux;
    s.language = SystemLanguage::English;
    s.version = "1.181.1";
    s.targetFrameRate = -1;
    s.quitting = false;
    s.quitRequested = false;
    s.playing = false;
    s.paused = false;
    s.focused = true;
    // Hooks run after the fields are back, so they see the defaults, and they stay registered for
    // the next Reset. A hook must not call AddResetHook, since growing the list would break this
    // loop.
    for (auto hook : ResetHooks())
        hook();
}

void Application::AddResetHook(void (*hook)()) {
    // Null is ignored. Duplicates are not looked for, so a hook added twice runs twice.
    if (hook)
        ResetHooks().push_back(hook);
}

std::string Application::LocalFilePath(const std::string& location) {
    if (location.rfind("file://", 0) == 0)
        return location.substr(7);
    if (location.rfind("jar:file://", 0) != 0)
        return location;
    const std::string rest = location.substr(11);
    // The first "!/" ends the package path; without one there is no inner file to name, and the
    // result is empty.
    const auto bang = rest.find("!/");
    if (bang == std::string::npos)
        return {};
    std::string inner = rest.substr(bang + 2);
    if (inner.rfind("assets/", 0) == 0)
        inner = inner.substr(7);
    return rest.substr(0, bang) + "/" + inner;
}

}  // namespace Engine
