#include "core/root/RequiredServices.h"

#include <utility>

#include "core/pool/PoolServices.h"
#include "core/root/GameCenter.h"
#include "core/script/ScriptNotice.h"
#include "core/startup/FSMManager.h"
#include "core/threads/LoomPrompts.h"

namespace TesselFrameWork {

namespace {

struct Slot {
    std::string name;
    std::function<bool()> installed;
};

std::vector<Slot>& Added() {
    static std::vector<Slot> slots;
    return slots;
}

std::vector<Slot> CoreSlots() {
    return {
        {"PoolServices", [] { return PoolServices::Installed() != nullptr; }},
        {"GameCenter.ResourceStarter", [] { return static_cast<bool>(GameCenter::ResourceStarter()); }},
        {"GameCenter.ResourceDisposer", [] { return static_cast<bool>(GameCenter::ResourceDisposer()); }},
        {"GameCenter.ArchivePreloader", [] { return static_cast<bool>(GameCenter::ArchivePreloader()); }},
        {"GameCenter.FrameTick", [] { return GameCenter::HasFrameTick(); }},
        {"GameCenter.ApiErrorReporter", [] { return static_cast<bool>(GameCenter::ApiErrorReporter()); }},
        {"FSMManager.Network", [] { return FSMManager::HasNetwork(); }},
        {"FSMManager.HotUpdateStarter", [] { return FSMManager::HasHotUpdateStarter(); }},
        {"FSMManager.LanguagePackFetcher", [] { return FSMManager::HasLanguagePackFetcher(); }},
        {"LoomPrompts.LoadMapHandler", [] { return LoomPrompts::HasLoadMapHandler(); }},
        {"ScriptNotice.Sender", [] { return ScriptNotice::HasSender(); }},
    };
}

}  // namespace

void RequiredServices::Require(const std::string& name, std::function<bool()> installed) {
    for (Slot& slot : Added()) {
        if (slot.name == name) {
            slot.installed = std::move(installed);
            return;
        }
    }
    Added().push_back({name, std::move(installed)});
}

std::vector<std::string> RequiredServices::Missing() {
    std::vector<std::string> missing;
    for (const Slot& slot : CoreSlots())
        if (!slot.installed())
            missing.push_back(slot.name);
    for (const Slot& slot : Added())
        if (!slot.installed || !slot.installed())
            missing.push_back(slot.name);
    return missing;
}

std::string RequiredServices::Check() {
    const std::vector<std::string> missing = Missing();
    if (missing.empty())
        return "";
    std::string text = "services not installed: ";
    for (size_t i = 0; i < missing.size(); ++i)
        text += (i ? ", " : "") + missing[i];
    return text;
}

}  // namespace TesselFrameWork
