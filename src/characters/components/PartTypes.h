// The part mutexes and custom slots that dressing consults, read from the
// system value "PART_TYPES" (server input: a JSON array of objects with
// "slots" and "sub_mutex") or built in when the value is empty.
//
// A value that is not a JSON array gives the three fixed rules and no custom
// slots; a malformed entry, slot name or "sub_mutex" key is logged and left
// out; the rest is read. Never throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TesselFrameWork {

struct SpineMutex {
    // A region name; while the composed costume holds it, the excludes are removed.
    std::string name;
    std::vector<std::string> excludes;
};

struct PartTypes {
    std::vector<std::string> customSlots;
    std::vector<SpineMutex> mutexes;

    // Adds a slot name unless it is empty or present.
    static void AddSlot(std::vector<std::string>& slots, const std::string& name);
    // Ignores an empty name or exclude list; replaces the excludes of a rule
    // of the same name in its place; appends otherwise.
    static void AddMutex(std::vector<SpineMutex>& mutexes, const std::string& name,
                         const std::vector<std::string>& excludes);

    // The custom slots and mutex rules of a "PART_TYPES" value.
    static std::vector<std::string> ReadSlots(std::string_view value);
    static std::vector<SpineMutex> ReadMutexes(std::string_view value);
};

}  // namespace TesselFrameWork
