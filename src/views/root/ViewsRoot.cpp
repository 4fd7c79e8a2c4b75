#include "views/root/ViewsRoot.h"

#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "views/tween/MavrelTool.h"

namespace TesselFrameWork {

void InstallViewsIntoRoot() {
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Views.TweenSettings",
                       [](GameCenter&) { MavrelTool::InitDT(false, true); });
}

}  // namespace TesselFrameWork
