/*
 * Turns the text of a system value into a list of extra slot names and a list of exclusion rules.
 * The two readers parse the text independently but share the same array check, and add their
 * results through AddSlot and AddMutex, which keep out empty names and duplicates. An empty text
 * selects built-in content, and a malformed entry costs only itself. The rule table is constant,
 * so the readers keep no state between calls.
 */
#include "characters/components/PartTypes.h"

#include <algorithm>
#include <memory>

#include "characters/runtime/Json.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

struct FixedRule {
    const char* name;
    std::vector<std::string> excludes;
};

// Rules 1 to 3 always apply; 4 to 7 only without "PART_TYPES".
const std::vector<FixedRule>& FixedRules() {
    // The position in this table has meaning, because ReadMutexes takes rules from the top: one
    // inserted among the first three would push another out of the group that always applies.
    static const std::vector<FixedRule> rules = {
        {"xz-zj3-gg-s", {"zj3-pd", "yj3-pd", "wz-zj3-pd", "wz-yj3-pd"}},
        {"xz-zj3-pd-s", {"zj3-gg", "yj3-gg", "wz-zj3-gg", "wz-yj3-gg"}},
        {"zj3-pd", {"zj3-gg", "yj3-gg", "wz-zj3-gg", "wz-yj3-gg"}},
        {"qun-sy", {"sy0-x"}},
        {"xz-zj1-s", {"kzzj2-s", "kzyj2-s"}},
        {"sp-tk", {"toufa-shang", "toufa-zhong", "toufa-zhong-x", "toufa-xia"}},
        {"face_R_ear2", {"face_R_ear"}},
    };
    return rules;
}
// The number of rules taken from the top. With a value present only indexes 0 to 2 are added; with
// an empty one all seven are.
constexpr size_t kAlwaysRules = 3;

void Warn(const std::string& what) {
    Engine::Logger::Instance().Warning("PART_TYPES: " + what);
}

// The value's entries, or none (logged) when it is not a JSON array.
std::unique_ptr<Spine::JsonValue> Entries(std::string_view value) {
    std::unique_ptr<Spine::JsonValue> root = Spine::Json::Deserialize(value);
    if (!root || !root->IsArray()) {
        Warn("not a JSON array");
        return nullptr;
    }
    return root;
}

}  // namespace

void PartTypes::AddSlot(std::vector<std::string>& slots, const std::string& name) {
    if (!name.empty() && std::find(slots.begin(), slots.end(), name) == slots.end())
        slots.push_back(name);
}

void PartTypes::AddMutex(std::vector<SpineMutex>& mutexes, const std::string& name,
                         const std::vector<std::string>& excludes) {
    if (name.empty() || excludes.empty())
        return;
    for (SpineMutex& rule : mutexes) {
        if (rule.name == name) {
            // The list is replaced, not merged. A "zj3-pd" rule that excludes only "a" drops the
            // four built-in names but stays third in the order.
            rule.excludes = excludes;
            return;
        }
    }
    mutexes.push_back({name, excludes});
}

std::vector<std::string> PartTypes::ReadSlots(std::string_view value) {
    std::vector<std::string> slots;
    if (value.empty()) {
        // This slot stands in for a missing value only; a value that is present but names no slots
        // gives an empty list.
        slots.push_back("face_R_ear");
        return slots;
    }
    // The parsed tree owns everything that entry and names point into, so root has to live until
    // the loop ends.
    std::unique_ptr<Spine::JsonValue> root = Entries(value);
    if (!root)
        return slots;
    for (const Spine::JsonValue& entry : root->array) {
        if (!entry.IsObject()) {
            Warn("an entry that is not an object");
            continue;
        }
        const Spine::JsonValue* names = entry.Get("slots");
        // An entry may carry only "sub_mutex", so a missing "slots" is normal and not logged,
        // unlike one of the wrong type.
        if (!names)
            continue;
        if (!names->IsArray()) {
            Warn("\"slots\" that is not an array");
            continue;
        }
        for (const Spine::JsonValue& name : names->array) {
            if (name.IsString())
                AddSlot(slots, name.string);
            else
                Warn("a slot name that is not a string");
        }
    }
    return slots;
}

std::vector<SpineMutex> PartTypes::ReadMutexes(std::string_view value) {
    std::vector<SpineMutex> mutexes;
    const std::vector<FixedRule>& fixed = FixedRules();
    const size_t fixedCount = value.empty() ? fixed.size() : kAlwaysRules;
    // The fixed rules go in before the parsed ones, so that a parsed rule of the same name can
    // replace them.
    for (size_t i = 0; i < fixedCount; ++i)
        AddMutex(mutexes, fixed[i].name, fixed[i].excludes);
    if (value.empty())
        return mutexes;
    std::unique_ptr<Spine::JsonValue> root = Entries(value);
    if (!root)
        return mutexes;
    for (const Spine::JsonValue& entry : root->array) {
        if (!entry.IsObject()) {
            Warn("an entry that is not an object");
            continue;
        }
        const Spine::JsonValue* rules = entry.Get("sub_mutex");
        if (!rules)
            continue;
        if (!rules->IsObject()) {
            Warn("\"sub_mutex\" that is not an object");
            continue;
        }
        for (const Spine::JsonValue::Member& rule : rules->object) {
            // One name that is not a string rejects the whole rule, whereas a bad slot name is
            // dropped alone. An empty array passes this test and is then ignored by AddMutex, so
            // it cannot switch off a fixed rule.
            const bool wellFormed =
                rule.second.IsArray() && std::all_of(rule.second.array.begin(), rule.second.array.end(),
                                                     [](const Spine::JsonValue& v) { return v.IsString(); });
            if (!wellFormed) {
                Warn("the mutex \"" + rule.first + "\" is not a list of names");
                continue;
            }
            std::vector<std::string> excludes;
            for (const Spine::JsonValue& name : rule.second.array)
                excludes.push_back(name.string);
            AddMutex(mutexes, rule.first, excludes);
        }
    }
    return mutexes;
}

}  // namespace TesselFrameWork
