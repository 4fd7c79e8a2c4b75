// The server layer's part of the root's start-up. The client's start code
// calls it once before the start scene loads; every root that wakes then runs
// (RootSteps.h):
//   wake-up                 "Net.HttpManagers": a fresh request manager and older
//                           upload manager, HTTP
//                           traffic allowed again, and the engine's HTTP client
//                           handing its completions to the main-thread queue
//   after the first frame   "Net.Statistics": the install record is loaded or
//                           made, the first-start and app-start events are
//                           sent and the record saved (StaticServer::initData);
//                           installed after the resources layer, so the device
//                           facts and the cipher are ready
#pragma once

namespace TesselFrameWork {

void InstallNetIntoRoot();

}  // namespace TesselFrameWork
