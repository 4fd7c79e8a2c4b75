/*
 * Connects the view code to the rest of the program in two separate steps. One installs a root
 * step that sets up the tweening library when its stage is reached, not at the call itself. The
 * other enters the view component types, with their named fields, into the component registry,
 * partly here and partly through each component group's own function.
 */
#include "views/root/ViewsRoot.h"

#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "platform/archive/ComponentRegistry.h"
#include "views/AnimatorController.h"
#include "views/CircleView.h"
#include "views/CurveAnim.h"
#include "views/DropDownList.h"
#include "views/FeedbackView.h"
#include "views/LoadingView.h"
#include "views/PromptBoxView.h"
#include "views/RectHole.h"
#include "views/TipView.h"
#include "views/TouchReceiver.h"
#include "views/ViewAdapter.h"
#include "views/ViewComponent.h"
#include "views/ViewMono.h"
#include "views/WindowView.h"
#include "views/triggers/EventTriggers.h"
#include "views/tween/MavrelTool.h"

namespace TesselFrameWork {

void InstallViewsIntoRoot() {
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Views.TweenSettings",
                       [](GameCenter&) { MavrelTool::InitDT(false, true); });
}

// The strings are the registry's names and are independent of the C++ identifiers, so renaming a
// member does not rename its field.
void RegisterViewComponents() {
    Engine::ComponentType<ViewComponent>("ViewComponent")
        .Field("layer", &ViewComponent::layer)
        .Field("depth", &ViewComponent::depth);
    Engine::ComponentType<ViewMono>("ViewMono")
        .Field<LayerType>("layer", &ViewMono::layer)
        .Field<int32_t>("depth", &ViewMono::depth)
        .Field("forbibUnload", &ViewMono::forbibUnload);
    // WindowView declares neither field itself, so these member pointers belong to a base class;
    // the value type is therefore spelled out.
    Engine::ComponentType<WindowView>("WindowView")
        .Field<LayerType>("layer", &WindowView::layer)
        .Field<int32_t>("depth", &WindowView::depth);
    Engine::ComponentType<ViewAdapter>("ViewAdapter")
        .Field<EumAdapterType>("adapterType", &ViewAdapter::adapterType)
        .Field<EumAnchorType>("adapterAnchorType", &ViewAdapter::adapterAnchorType)
        .Link("adapterCamera", &ViewAdapter::adapterCamera)
        .Field("worldPosX", &ViewAdapter::worldPosX)
        .Field("worldPosY", &ViewAdapter::worldPosY);
    Engine::ComponentType<RectHole>("RectHole");
    // The standard pop-ups' views (their templates in Art.WindowView).
    Engine::ComponentType<View::CircleView>("CircleView").Link("juhuaGo", &View::CircleView::juhuaGo);
    Engine::ComponentType<View::PromptBoxView>("PromptBoxView");
    Engine::ComponentType<View::TipView>("TipView");
    // From here on each group registers its own types; a new event trigger, for example, belongs
    // in RegisterTriggerComponents.
    TesselEvent::RegisterTriggerComponents();
    RegisterTouchComponents();
    RegisterAnimatorComponents();
    RegisterCurveAnimComponent();
    RegisterLoadingComponents();
    RegisterFeedbackComponents();
    RegisterDropDownComponents();
}

}  // namespace TesselFrameWork
