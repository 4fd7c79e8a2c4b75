// The services the core and the lower subsystems reach above themselves, each
// by name with a test of whether it is installed. The core's own are built in
// (PoolServices, ResourceServices, NetServices, the notice sender, the scene
// switcher's pooled manager checks); a lower subsystem adds the slots it
// declares from its install (Require: the resources' HttpServices, the web
// cache's character clearing). The client's
// composition root asks once everything is installed: a service left empty is
// a start-up error that names it, never a silent no-op. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace TesselFrameWork {

class RequiredServices {
  public:
    // Adds a slot, or replaces the test of one of that name.
    static void Require(const std::string& name, std::function<bool()> installed);
    // The names of the slots not installed, the core's first, in order.
    static std::vector<std::string> Missing();
    // "" when everything is installed, else "services not installed: A, B".
    static std::string Check();
};

}  // namespace TesselFrameWork
