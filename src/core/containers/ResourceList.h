// A holder of one list, unset until someone assigns it.
#pragma once

#include <optional>
#include <vector>

namespace TesselFrameWork {

template <typename TResource>
struct ResourceList {
    std::optional<std::vector<TResource>> list;
};

}  // namespace TesselFrameWork
