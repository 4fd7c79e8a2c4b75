// What the core needs from the HTTP stack above it, in one place: the
// start-up flow's requests, where its API errors go, and the busy indicator's
// default duration. The net install (InstallNetIntoRoot) fills it once; until
// then the start-up cannot reach a server, and the client's start names the
// missing service (RequiredServices). Requests answer on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/util/InstalledService.h"

namespace TesselFrameWork {

class NetServices : public InstalledService<NetServices> {
  public:
    using Reply = std::function<void(const std::string& text)>;
    using Failed = std::function<void(int32_t code, const std::string& message)>;

    virtual ~NetServices() = default;

    // Races `bases` with a GET of base + `ping`; `won` for each base reported.
    virtual void RaceServers(const std::vector<std::string>& bases, const std::string& ping,
                             std::function<void(const std::string& base)> won) = 0;
    // A signed GET of an API path with the query parameter "branch"; `reply`
    // gets the reply text, `failed` (code, message) when it is given up.
    virtual void StartupGet(const std::string& api, const std::string& branch, Reply reply,
                            Failed failed) = 0;
    // The explicit version check's GET ("/check_version/"): the HTTP client
    // shows its own errors and the request may be removed.
    virtual void VersionCheckGet(const std::string& api, const std::string& branch, Reply reply,
                                 Failed failed) = 0;
    // Reports a failed start-up API call to the statistics service.
    virtual void ReportApiError(const std::string& api, int32_t code, const std::string& message) = 0;
    // The busy indicator's default duration in seconds (the HTTP time-out).
    virtual float CircleDuration() = 0;
};

}  // namespace TesselFrameWork
