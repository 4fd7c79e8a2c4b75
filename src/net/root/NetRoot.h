// The HTTP stack's start-up step: every root that wakes gets a fresh request
// manager and older upload manager, HTTP traffic is allowed again, and the engine's HTTP client hands
// its completions to the main-thread queue.
#pragma once

namespace TesselFrameWork {

void InstallNetIntoRoot();

}  // namespace TesselFrameWork
