// The web content cache's part of the root: the resource manager's Init makes
// the cache on the root object when none lives.
#pragma once

namespace TesselFrameWork {

void InstallWebCacheIntoRoot();

}  // namespace TesselFrameWork
