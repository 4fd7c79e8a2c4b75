#include "net/root/NetRoot.h"

#include "core/root/RootSteps.h"
#include "net/StaticServer.h"

namespace TesselFrameWork {

void InstallNetIntoRoot() {
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Net.Statistics",
                       [](GameCenter&) { StaticServer::initData(); });
}

}  // namespace TesselFrameWork
