// A statistics event record: named values in the order they were added (the
// order the service receives them), and the JSON forms the service reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace TesselFrameWork {

using StatValue = std::variant<int64_t, double, std::string>;

struct StatEvent {
    std::vector<std::pair<std::string, StatValue>> fields;

    // Replaces the value of a key already present (keeping its place), else appends.
    void Set(std::string_view key, StatValue value);
    const StatValue* Get(std::string_view key) const;
};

using StatEventList = std::vector<StatEvent>;

// The JSON text of one record and of a list (an array of records), pure
// ASCII: characters outside 32..126 are written as \u escapes.
std::string StatEventJson(const StatEvent& event);
std::string StatEventsJson(const StatEventList& list);
// The request body before packing: {"list":"<events JSON>","ctime":N}.
std::string StatRequestJson(const StatEventList& list, int64_t ctime);

}  // namespace TesselFrameWork
