#include "views/root/ViewsRoot.h"

#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "platform/archive/ComponentRegistry.h"
#include "views/AnimatorController.h"
#include "views/CurveAnim.h"
#include "views/TouchReceiver.h"
#include "views/ViewComponent.h"
#include "views/ViewMono.h"
#include "views/triggers/EventTriggers.h"
#include "views/tween/MavrelTool.h"

namespace TesselFrameWork {

void InstallViewsIntoRoot() {
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Views.TweenSettings",
                       [](GameCenter&) { MavrelTool::InitDT(false, true); });
}

void RegisterViewComponents() {
    Engine::ComponentType<ViewComponent>("ViewComponent")
        .Field("layer", &ViewComponent::layer)
        .Field("depth", &ViewComponent::depth);
    Engine::ComponentType<ViewMono>("ViewMono")
        .Field<LayerType>("layer", &ViewMono::layer)
        .Field<int32_t>("depth", &ViewMono::depth)
        .Field("forbibUnload", &ViewMono::forbibUnload);
    TesselEvent::RegisterTriggerComponents();
    RegisterTouchComponents();
    RegisterAnimatorComponents();
    RegisterCurveAnimComponent();
}

}  // namespace TesselFrameWork
