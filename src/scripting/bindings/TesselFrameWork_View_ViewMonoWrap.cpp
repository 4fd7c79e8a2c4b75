// TesselFrameWork.View.ViewComponent and TesselFrameWork.View.ViewMono: the
// layer-placing part and the view base (hooks, placement, parts, Unload). The
// input handlers of views join with the UI event binding.
#include <cstdint>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "views/ViewComponent.h"
#include "views/ViewMono.h"

namespace TesselFrameWork {

namespace {

void CanvasRender(ViewComponent* c, Engine::Transform* parent) {
    c->OnCanvasRender(parent);
}
void ComponentStart(ViewComponent* c) {
    c->ViewComponent::OnStart();
}
void ComponentReset(ViewComponent* c) {
    c->ViewComponent::OnReset();
}
void ComponentSetDepth(ViewComponent* c, LayerType layer, int32_t depth) {
    c->ViewComponent::SetDepth(layer, depth);
}
void ComponentHighest(ViewComponent* c, LayerType layer) {
    c->ViewComponent::SetHighestDepth(layer);
}
void ComponentLowest(ViewComponent* c, LayerType layer) {
    c->ViewComponent::SetLowestDepth(layer);
}
Engine::Transform* FromParent(ViewComponent* c) {
    return c->fromParent();
}
Engine::Transform* OwnTransform(ViewComponent* c) {
    return c->_transform();
}

void ViewStart(ViewMono* v, const std::string& name) {
    v->OnStart(name);
}
void ViewReset(ViewMono* v, const std::string& name) {
    v->OnReset(name);
}
void ShowPlain(ViewMono* v) {
    v->Show();
}
void ShowUnder(ViewMono* v, Engine::Transform* parent) {
    v->Show(parent);
}
void SetViewComponents(ViewMono* v, uint8_t state, Engine::Transform* parent) {
    v->SetViewComponents(state, parent);
}
void SetDepthOf(ViewMono* v, Engine::GameObject* go, LayerType layer, int32_t depth) {
    v->SetDepth(go, layer, depth);
}
void HighestOf(ViewMono* v, Engine::GameObject* go, LayerType layer) {
    v->SetHighestDepth(go, layer);
}
void LowestOf(ViewMono* v, Engine::GameObject* go, LayerType layer) {
    v->SetLowestDepth(go, layer);
}

}  // namespace

void TesselFrameWork_View_ViewComponentWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<ViewComponent, Engine::Component>(L, "ViewComponent")
        .Function<&ComponentStart>("OnStart")
        .Overloads("OnCanvasRender", Form<&CanvasRender>(static_cast<Engine::Transform*>(nullptr)))
        .Function<&ComponentReset>("OnReset")
        .Function<&ComponentSetDepth>("SetDepth")
        .Function<&ComponentHighest>("SetHighestDepth")
        .Function<&ComponentLowest>("SetLowestDepth")
        .Var<&ViewComponent::layer>("layer")
        .Var<&ViewComponent::depth>("depth")
        .VarGlue("fromParent", &SelfGet<ViewComponent, &FromParent>, nullptr)
        .VarGlue("_transform", &SelfGet<ViewComponent, &OwnTransform>, nullptr);
}

void TesselFrameWork_View_ViewMonoWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<ViewMono, ViewComponent>(L, "ViewMono")
        .Function<&ViewMono::OnAwake>("OnAwake")
        .Overloads("OnStart", Form<&ViewStart>(), Form<&ComponentStart>())
        .Function<&ViewMono::OnRefresh>("OnRefresh")
        .Overloads("OnReset", Form<&ViewReset>(), Form<&ComponentReset>())
        .Function<&ViewMono::OnFinish>("OnFinish")
        .Function<&ViewMono::OnHide>("OnHide")
        .Function<&ViewMono::OnShowback>("OnShowback")
        .Function<&ViewMono::Hide>("Hide")
        .Overloads("Show", Form<&ShowUnder>(), Form<&ShowPlain>())
        .Overloads("SetViewComponents", Form<&SetViewComponents>(static_cast<Engine::Transform*>(nullptr)))
        .Overloads("SetDepth", Form<&SetDepthOf>(), Form<&ComponentSetDepth>())
        .Overloads("SetHighestDepth", Form<&HighestOf>(), Form<&ComponentHighest>())
        .Overloads("SetLowestDepth", Form<&LowestOf>(), Form<&ComponentLowest>())
        .Function<&ViewMono::Unload>("Unload")
        .Var<&ViewMono::isLuaStart>("isLuaStart")
        .Var<&ViewMono::isLuaAwake>("isLuaAwake")
        .Var<&ViewMono::isDispos>("isDispos");
}

}  // namespace TesselFrameWork
