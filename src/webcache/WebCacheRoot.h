// The web content cache's part of the root's start-up. The client's start
// code calls it once, after InstallResourcesIntoRoot; every root that wakes
// then runs its step (RootSteps.h):
//   wake-up   "WebCache.Components": the download scheduler (DownLoaderMgr)
//             and the web content cache (WebTextrueMgr) on the root's object,
//             handed to the resource manager as httpLoaderMgr / textrueMgr,
//             so that its tick and the scene switcher reach them
// It also installs the pools' services (PoolServices): keys load through the
// resource manager, and pooled instances are filed with the web content cache
// or the archive cache by their web flag.
#pragma once

namespace TesselFrameWork {

void InstallWebCacheIntoRoot();

}  // namespace TesselFrameWork
