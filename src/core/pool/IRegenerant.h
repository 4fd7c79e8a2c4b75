// What a pool requires of the plain objects it holds. An object is in use from
// Show (hand-out) to Hide (return); Hide drops what the last user attached.
#pragma once

#include <optional>
#include <string>

namespace TesselFrameWork {

class IReg {
  public:
    virtual ~IReg() = default;
    // The id under which the object was made; absent for a pool made without one.
    virtual const std::optional<std::string>& GetRegId() const = 0;
};

template <typename T>
class IRegenerant : public virtual IReg {
  public:
    // Marks idle; true if it was in use, false (no change) if it was idle.
    virtual bool Hide() = 0;
    // Marks in use; true if it was idle, false (no change) if it was in use.
    virtual bool Show() = 0;
    virtual bool IsUsed() const = 0;
    virtual void SetRegId(const std::optional<std::string>& id) = 0;
};

}  // namespace TesselFrameWork
