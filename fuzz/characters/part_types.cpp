// "PART_TYPES" is a system value the server sends: whatever it holds, reading
// the mutex rules and custom slots never throws, keeps the three fixed rules
// first, and gives no empty, repeated or excluded-less rule and no empty or
// repeated slot.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "characters/components/PartTypes.h"
#include "platform/log/Logger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Engine::Logger::Instance().SetEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto mutexes = TesselFrameWork::PartTypes::ReadMutexes(value);
    const auto slots = TesselFrameWork::PartTypes::ReadSlots(value);
    if (mutexes.size() < 3 || mutexes[0].name != "xz-zj3-gg-s" || mutexes[1].name != "xz-zj3-pd-s")
        std::abort();
    std::set<std::string> names;
    for (const auto& rule : mutexes)
        if (rule.name.empty() || rule.excludes.empty() || !names.insert(rule.name).second)
            std::abort();
    std::set<std::string> seen;
    for (const auto& slot : slots)
        if (slot.empty() || !seen.insert(slot).second)
            std::abort();
    return 0;
}
