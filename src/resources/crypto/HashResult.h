// Result of a digest operation that can fail: the digest text, or an error text
// for the caller (what the scripts see as a raised error).
#pragma once

#include <string>

namespace TesselFrameWork {

struct HashResult {
    std::string value;
    std::string error;  // empty on success

    bool ok() const { return error.empty(); }
};

}  // namespace TesselFrameWork
