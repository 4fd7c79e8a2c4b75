// The engine's error for an object used while missing (a null or destroyed
// object, or a component the object does not have). Script calls report it
// as a script error.
#pragma once

#include <stdexcept>

namespace TesselFrameWork {

class NullReferenceException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace TesselFrameWork
