// Description texts of enumeration members.
//
// An enumeration takes part by specialising EnumInfo with its member table:
//
//   template <> struct TesselFrameWork::EnumInfo<Tier> {
//       static constexpr EnumMember<Tier> members[] = {
//           {Tier::Low, "Low", "low-end device"},
//           {Tier::High, "High", ""},  // no description: the name is used
//       };
//   };
//
// Without a specialisation GetEnumDescription does not compile.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace TesselFrameWork {

template <typename E>
struct EnumMember {
    E value;
    std::string_view name;
    std::string_view description;  // empty: none
};

template <typename E>
struct EnumInfo;

class EnumTool {
  public:
    // The description of the first member with that value, else its name; a
    // value that names no member gives its number.
    template <typename E>
    requires std::is_enum_v<E>
    static std::string GetEnumDescription(E enumValue) {
        for (const EnumMember<E>& member : EnumInfo<E>::members) {
            if (member.value != enumValue)
                continue;
            return std::string(member.description.empty() ? member.name : member.description);
        }
        return std::to_string(static_cast<std::underlying_type_t<E>>(enumValue));
    }
};

}  // namespace TesselFrameWork
