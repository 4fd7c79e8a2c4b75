// The one exception type of the skeletal runtime: malformed skeleton, atlas
// and JSON documents fail with it; the asset objects turn it into a logged
// message and an empty result.
#pragma once

#include <stdexcept>
#include <string>

namespace Spine {

class SpineException : public std::runtime_error {
  public:
    explicit SpineException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Spine
