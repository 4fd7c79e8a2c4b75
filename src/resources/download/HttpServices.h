// What the resources layer needs from the HTTP stack above it: the download
// watchdog's pass over the HTTP requests, and dropping every request when the
// scene switcher restarts. The net install (InstallNetIntoRoot) fills it once;
// the client's start names it when missing (RequiredServices). Main thread.
#pragma once

#include <functional>
#include <vector>

#include "core/util/InstalledService.h"

namespace TesselFrameWork {

class HttpServices : public InstalledService<HttpServices> {
  public:
    virtual ~HttpServices() = default;

    // The watchdog's walk over the requests in flight with its clock `now`:
    // the stalled ones are aborted, the failed ones re-sent when none is in
    // flight. It returns the aborts, which run after the download jobs' aborts.
    virtual std::vector<std::function<void()>> WatchRequests(float now) = 0;
    // Drops every request in flight.
    virtual void DisposeAllRequests() = 0;
};

}  // namespace TesselFrameWork
