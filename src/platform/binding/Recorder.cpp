/*
 * Collects the registrations made in a Lua state while a recorder object lives, and renders each
 * as a line of text. The state's registry points at the innermost recorder, which alone receives
 * new entries. Each recorder remembers the one it displaced and puts it back when destroyed, so
 * nested recorders must end in reverse order of creation.
 */
#include "platform/binding/Recorder.h"

#include <unordered_map>
#include <utility>

namespace Engine::Binding {

namespace {
// Registry key of the state's recorder (a lightuserdata).
const char kRecorderKey = 0;

// Returns null when none is installed: the missing key reads as nil, for which lua_touserdata
// gives null.
RegistrationRecorder* Installed(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kRecorderKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* recorder = static_cast<RegistrationRecorder*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return recorder;
}

void Install(lua_State* L, RegistrationRecorder* recorder) {
    lua_pushlightuserdata(L, const_cast<char*>(&kRecorderKey));
    if (recorder)
        lua_pushlightuserdata(L, recorder);
    else
        lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

std::string Joined(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "." + name;
}
}  // namespace

// previous_ is read in the initializer list, before the body overwrites the registry entry.
RegistrationRecorder::RegistrationRecorder(lua_State* L) : L_(L), previous_(Installed(L)) {
    Install(L_, this);
}

RegistrationRecorder::~RegistrationRecorder() {
    Install(L_, previous_);
}

// Without an installed recorder the entry is simply dropped, so callers need not check first.
void RegistrationRecorder::Record(lua_State* L, Registration entry) {
    if (auto* recorder = Installed(L))
        recorder->entries_.push_back(std::move(entry));
}

std::vector<std::string> RegistrationRecorder::Lines() const {
    // A base registered while recording reads as its script path; one from
    // before (the base library's) as its full name.
    std::unordered_map<const ClassInfo*, std::string> paths;
    // All paths are gathered before a line is built, so a base is found wherever it stands among
    // the entries. emplace keeps the first path when a class was recorded twice.
    for (const auto& entry : entries_)
        if (entry.info)
            paths.emplace(entry.info, Joined(entry.path, entry.name));
    auto baseOf = [&paths](const ClassInfo& base) {
        if (auto it = paths.find(&base); it != paths.end())
            return it->second;
        return base.registered ? base.fullName : std::string("<unregistered>");
    };
    std::vector<std::string> lines;
    lines.reserve(entries_.size());
    for (const auto& entry : entries_) {
        const std::string full = Joined(entry.path, entry.name);
        switch (entry.kind) {
            case Registration::Kind::Module:
                // Only an entry with neither path nor name joins to an empty string; it stands for
                // the global table.
                lines.push_back("module " + (full.empty() ? std::string("_G") : full));
                break;
            case Registration::Kind::Class:
            case Registration::Kind::Value: {
                std::string line = (entry.kind == Registration::Kind::Class ? "class " : "value ") + full;
                // A class Button at path UI with the recorded base UI.Widget gives "class
                // UI.Button : UI.Widget".
                if (entry.info && entry.info->base)
                    line += " : " + baseOf(*entry.info->base);
                lines.push_back(std::move(line));
                break;
            }
            case Registration::Kind::Enum:
                lines.push_back("enum " + full);
                break;
            case Registration::Kind::StaticLibrary:
                lines.push_back("static " + full);
                break;
            case Registration::Kind::Constructor:
                lines.push_back("ctor " + full);
                break;
        }
    }
    return lines;
}

}  // namespace Engine::Binding
