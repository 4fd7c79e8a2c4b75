// Field tables that let plain records be read from and written as JSON by
// member name, in declaration order. A record lists its fields once:
//
//   struct VersionInfo {
//       std::string version;
//       int32_t force_at = 0;
//       static constexpr auto JsonFields() {
//           return std::make_tuple(JsonField("version", &VersionInfo::version),
//                                  JsonField("force_at", &VersionInfo::force_at));
//       }
//   };
//
// Supported member types: bool, the integer types, float, double, std::string,
// JsonText (any JSON value kept as its text), std::vector of a supported type,
// std::map from std::string to a supported type, std::optional of a supported
// type, and records with their own JsonFields().
#pragma once

#include <string>
#include <tuple>
#include <utility>

namespace TesselFrameWork {

template <class Record, class Member>
struct JsonFieldRef {
    const char* name;
    Member Record::*member;
};

template <class Record, class Member>
constexpr JsonFieldRef<Record, Member> JsonField(const char* name, Member Record::*member) {
    return {name, member};
}

// A member that holds any JSON value as its compact JSON text; an absent or
// null member leaves it empty. Written back as the JSON it holds (null when empty).
struct JsonText {
    std::string json;
    bool operator==(const JsonText&) const = default;
};

template <class T>
concept JsonRecord = requires {
    T::JsonFields();
};

}  // namespace TesselFrameWork
