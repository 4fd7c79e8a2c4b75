// TesselFrameWork.View.ViewComponent and TesselFrameWork.View.ViewMono: the
// layer-placing part and the view base (hooks, placement, parts, Unload) and
// its UI event binding (handlers, removals, switches, value controls and
// drop-downs). Left-out trailing arguments take the click sound
// "Art.Click_Clip.click" and a throttle of 0 frames; a nil sound key plays
// nothing, except in OnCustomScaleUI, where it is the click sound.
#include <cstdint>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "platform/render/Sprite.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "views/ViewComponent.h"
#include "views/ViewMono.h"

namespace TesselFrameWork {

namespace {

// The call is not qualified, so an override runs if OnCanvasRender is virtual. The Component
// wrappers that follow behave differently.
void CanvasRender(ViewComponent* c, Engine::Transform* parent) {
    c->OnCanvasRender(parent);
}
// The ViewComponent:: qualifier switches off virtual dispatch, so the component's own body runs
// even when the object is a ViewMono. ViewMono's binding reuses this wrapper as its OnStart
// without arguments; with a plain call an override could run instead.
void ComponentStart(ViewComponent* c) {
    c->ViewComponent::OnStart();
}
// Qualified for the same reason as ComponentStart; ViewReset is the counterpart that takes a name.
void ComponentReset(ViewComponent* c) {
    c->ViewComponent::OnReset();
}
// Reaches the two-argument SetDepth of the component itself. The form that places another object
// is SetDepthOf, which takes that GameObject first.
void ComponentSetDepth(ViewComponent* c, LayerType layer, int32_t depth) {
    c->ViewComponent::SetDepth(layer, depth);
}
void ComponentHighest(ViewComponent* c, LayerType layer) {
    c->ViewComponent::SetHighestDepth(layer);
}
void ComponentLowest(ViewComponent* c, LayerType layer) {
    c->ViewComponent::SetLowestDepth(layer);
}
// In C++ this is a function call, while scripts read fromParent like a field. SelfGet needs a free
// function for that, as it does for OwnTransform.
Engine::Transform* FromParent(ViewComponent* c) {
    return c->fromParent();
}
Engine::Transform* OwnTransform(ViewComponent* c) {
    return c->_transform();
}

// Here the call goes through the pointer without a qualifier, so a derived view's own
// OnStart(name) runs if the method is virtual. ViewReset works alike.
void ViewStart(ViewMono* v, const std::string& name) {
    v->OnStart(name);
}
void ViewReset(ViewMono* v, const std::string& name) {
    v->OnReset(name);
}
// Show has one version with a parent and one without. The address of an overloaded member does not
// say which is meant, so ShowPlain and ShowUnder give each version a name of its own for Form.
void ShowPlain(ViewMono* v) {
    v->Show();
}
void ShowUnder(ViewMono* v, Engine::Transform* parent) {
    v->Show(parent);
}
// The state is a uint8_t, so it ranges from 0 to 255. The parent can be left out by scripts and is
// then a null Transform.
void SetViewComponents(ViewMono* v, uint8_t state, Engine::Transform* parent) {
    v->SetViewComponents(state, parent);
}
// Takes the object to place as an explicit argument, which also tells it apart from
// ComponentSetDepth under the shared script name. HighestOf and LowestOf follow the same pattern.
void SetDepthOf(ViewMono* v, Engine::GameObject* go, LayerType layer, int32_t depth) {
    v->SetDepth(go, layer, depth);
}
void HighestOf(ViewMono* v, Engine::GameObject* go, LayerType layer) {
    v->SetHighestDepth(go, layer);
}
void LowestOf(ViewMono* v, Engine::GameObject* go, LayerType layer) {
    v->SetLowestDepth(go, layer);
}

using Kind = Engine::EventSystems::EventTriggerType;
using ViewInput::Action;
// Kept as a std::string, the type the sound parameters take, so that it can be handed to Form as a
// trailing default.
const std::string kSound = ViewInput::kClickSound;

// The action arrives by value and is moved on, which saves a second copy of the callable. The
// throttle comes before the sound here; OnScaleUIClick has them the other way round.
void OnUI(ViewMono* v, Kind kind, Engine::GameObject* caller, const std::string& name, Action action,
          int32_t intervalFrame, const std::string& soundKey) {
    v->OnUI(kind, caller, name, std::move(action), intervalFrame, soundKey);
}
// Same argument order as OnUI, but the bool result of the view is passed back to the script.
bool OnButtonUI(ViewMono* v, Kind kind, Engine::GameObject* caller, const std::string& name, Action action,
                int32_t intervalFrame, const std::string& soundKey) {
    return v->OnButtonUI(kind, caller, name, std::move(action), intervalFrame, soundKey);
}
// The sound is an optional, so a missing key stays distinct from a text on its way to the view. It
// is registered without defaults, so unlike OnScaleUIClick it has no values to fill in for the
// sound or minScale.
void OnCustomScaleUI(ViewMono* v, Engine::GameObject* caller, const std::string& name, Action action,
                     const std::optional<std::string>& soundKey, float minScale) {
    v->OnCustomScaleUI(caller, name, std::move(action), soundKey, minScale);
}
// The order is sound, throttle, scale. A call that copies the tail of an OnUI call, such as 5 and
// then a sound key, would put the number in the sound's place.
void OnScaleUIClick(ViewMono* v, Engine::GameObject* caller, const std::string& name, Action action,
                    const std::string& soundKey, int32_t intervalFrame, float minScale) {
    v->OnScaleUI_Click(caller, name, std::move(action), soundKey, intervalFrame, minScale);
}
// IsOverGameObject is called on the class and uses no view; the unnamed first parameter just takes
// up the object so that scripts can call it as a method.
bool IsOver(ViewMono*, Engine::GameObject* caller) {
    return ViewMono::IsOverGameObject(caller);
}

}  // namespace

void TesselFrameWork_View_ViewComponentWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The cast gives the null default the type Engine::Transform*; a bare nullptr would be deduced
    // as std::nullptr_t. fromParent and _transform get no setter, while layer and depth are bound
    // straight to their members.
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

// OnStart, OnReset, SetDepth, SetHighestDepth and SetLowestDepth are listed with ViewMono's own
// form and the component's form side by side, so both argument lists are reachable under one name
// on a view. When a form is added to one of these names, keep the component form in the list.
void TesselFrameWork_View_ViewMonoWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Defaults in a Form belong to the last parameters, in order. OnUI with four arguments after
    // the view gets throttle 0 and the click sound; with a fifth argument of 5 the throttle is 5
    // and the sound is still filled in. A changed parameter order in a wrapper or method therefore
    // needs the same change in its defaults here.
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
        .Overloads("OnUI", Form<&OnUI>(int32_t(0), kSound))
        .Overloads("OnButtonUI", Form<&OnButtonUI>(int32_t(0), kSound))
        .Overloads("OnDrag", Form<&ViewMono::OnDrag>(int32_t(0)))
        .Overloads("OnBackOrClose", Form<&ViewMono::OnBackOrClose>(int32_t(0), kSound))
        .Function<&ViewMono::OffBackOrClose>("OffBackOrClose")
        .Overloads("OnAnimUI", Form<&ViewMono::OnAnimUI>(kSound))
        .Overloads("OnScaleUI", Form<&ViewMono::OnScaleUI>(kSound))
        .Function<&ViewMono::OffScaleUI>("OffScaleUI")
        .Function<&OnCustomScaleUI>("OnCustomScaleUI")
        .Overloads("OnScaleUIExcludeDrag", Form<&ViewMono::OnScaleUIExcludeDrag>(kSound))
        .Overloads("OnScaleUI_Click", Form<&OnScaleUIClick>(kSound, int32_t(0), ViewInput::kDefaultMinScale))
        .Overloads("OnScaleEffectUI_Click", Form<&ViewMono::OnScaleEffectUI_Click>(kSound, int32_t(0)))
        .Overloads("OnLongPressOrClickUI", Form<&ViewMono::OnLongPressOrClickUI>(kSound, int32_t(0)))
        .Function<&ViewMono::OffLongPressOrClickUI>("OffLongPressOrClickUI")
        .Overloads("OnTextProUI", Form<&ViewMono::OnTextProUI>(int32_t(0), kSound))
        .Function<&IsOver>("IsOverGameObject")
        .Function<&ViewMono::OffUI>("OffUI")
        .Function<&ViewMono::OffUIType>("OffUIType")
        .Function<&ViewMono::OnUIAll>("OnUIAll")
        .Function<&ViewMono::OffUIAll>("OffUIAll")
        .Function<&ViewMono::OnUIAllView>("OnUIAllView")
        .Function<&ViewMono::OffUIAllView>("OffUIAllView")
        .Overloads("OnBox", Form<&ViewMono::OnBox>(int32_t(0), kSound))
        .Overloads("OnScaleBox", Form<&ViewMono::OnScaleBox>(kSound))
        .Function<&ViewMono::OffBox>("OffBox")
        .Function<&ViewMono::OffBoxType>("OffBoxType")
        .Function<&ViewMono::OnBoxAll>("OnBoxAll")
        .Function<&ViewMono::OffBoxAll>("OffBoxAll")
        .Function<&ViewMono::OnBoxAllView>("OnBoxAllView")
        .Function<&ViewMono::OffBoxAllView>("OffBoxAllView")
        .Function<&ViewMono::OnViewAll>("OnViewAll")
        .Function<&ViewMono::OffViewAll>("OffViewAll")
        .Function<&ViewMono::OnIptTMPChangeEvt>("OnIptTMPChangeEvt")
        .Function<&ViewMono::OnIptTMPEndEditEvt>("OnIptTMPEndEditEvt")
        .Function<&ViewMono::OnIptTMPSelectEvt>("OnIptTMPSelectEvt")
        .Function<&ViewMono::OnIptTMPDeselectEvt>("OnIptTMPDeselectEvt")
        .Function<&ViewMono::OffIptTMPChangeEvt>("OffIptTMPChangeEvt")
        .Function<&ViewMono::OffIptTMPEndEditEvt>("OffIptTMPEndEditEvt")
        .Function<&ViewMono::OffIptTMPOnSelectEvt>("OffIptTMPOnSelectEvt")
        .Function<&ViewMono::OffIptTMPOnDeselectEvt>("OffIptTMPOnDeselectEvt")
        .Function<&ViewMono::OnScrollRectValueChanged>("OnScrollRectValueChanged")
        .Function<&ViewMono::OffScrollRectValueChangedEvt>("OffScrollRectValueChangedEvt")
        .Function<&ViewMono::OnSliderValueChanged>("OnSliderValueChanged")
        .Function<&ViewMono::OffSliderValueChangedEvt>("OffSliderValueChangedEvt")
        .Function<&ViewMono::OnDropDownEvent>("OnDropDownEvent")
        .Function<&ViewMono::SetDropDownVal>("SetDropDownVal")
        .Overloads("AddDropDownVal", Form<&ViewMono::AddDropDownVal>(std::shared_ptr<Engine::Sprite>()))
        .Function<&ViewMono::AddDropDownVals>("AddDropDownVals")
        .Function<&ViewMono::OffDropDownEvent>("OffDropDownEvent")
        .Var<&ViewMono::isLuaStart>("isLuaStart")
        .Var<&ViewMono::isLuaAwake>("isLuaAwake")
        .Var<&ViewMono::isDispos>("isDispos");
}

}  // namespace TesselFrameWork
