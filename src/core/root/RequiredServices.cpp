/*
 * Each service is tested by a callback at the moment of asking, so an answer reflects what is
 * installed then and nothing is cached. Missing walks the built-in slots, then those Require
 * stored in a process-wide list, and Check joins the resulting names into one message. A slot
 * added after the question was put is not in that answer.
 */
#include "core/root/RequiredServices.h"

#include <utility>

#include "core/pool/PoolServices.h"
#include "core/root/NetServices.h"
#include "core/root/ResourceServices.h"
#include "core/script/PooledManagers.h"
#include "core/script/ScriptNotice.h"

namespace TesselFrameWork {

namespace {

struct Slot {
    std::string name;
    std::function<bool()> installed;
};

// Built on first use, so Require works even during another file's static initialisation.
std::vector<Slot>& Added() {
    static std::vector<Slot> slots;
    return slots;
}

std::vector<Slot> CoreSlots() {
    return {
        {"PoolServices", [] { return PoolServices::Installed() != nullptr; }},
        {"ResourceServices", [] { return ResourceServices::Installed() != nullptr; }},
        {"NetServices", [] { return NetServices::Installed() != nullptr; }},
        {"ScriptNotice.Sender", [] { return ScriptNotice::HasSender(); }},
        // The scene switcher's checks of the root's pooled managers.
        {"AudioManagerCheck", [] { return static_cast<bool>(AudioManagerCheck().poolCheck); }},
        {"SpineManagerCheck",
         [] { return SpineManagerCheck().poolCheck && SpineManagerCheck().clearExchange; }},
    };
}

}  // namespace

void RequiredServices::Require(const std::string& name, std::function<bool()> installed) {
    // A repeated install swaps the test in place, so the added name keeps its position and is
    // listed once.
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
    // An empty test counts as missing; calling it would throw std::bad_function_call.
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
