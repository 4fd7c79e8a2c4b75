// TesselFrameWork.LoadingView: the start loading screen (any of its three
// kinds; Init, Setting and the raises dispatch on the object's class).
#include <functional>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Slider.h"
#include "scripting/bindings/Wraps.h"
#include "views/AnimComponent.h"
#include "views/LoadingView.h"

namespace TesselFrameWork {

namespace {

// OnStart and OnReset each exist in two forms, one with a name and one without arguments. Giving
// each form its own function spares Register the casts that overloaded methods would need.
void OwnStart(LoadingView* v, const std::string& name) {
    v->OnStart(name);
}
void ComponentStart(LoadingView* v) {
    // The qualified call bypasses virtual dispatch: ViewComponent's own version runs even if the
    // object's class overrides it.
    v->ViewComponent::OnStart();
}
void OwnReset(LoadingView* v, const std::string& name) {
    v->OnReset(name);
}
void ComponentReset(LoadingView* v) {
    // Qualified for the same reason as in ComponentStart.
    v->ViewComponent::OnReset();
}
void OwnShow(LoadingView* v) {
    v->Show();
}
void ShowUnder(LoadingView* v, Engine::Transform* parent) {
    // Names ViewMono explicitly, so its version with a parent is called and not the Show of
    // LoadingView, which takes no argument.
    v->ViewMono::Show(parent);
}
void Init(LoadingView* v) {
    v->Init();
}
void Hide(LoadingView* v) {
    v->Hide();
}
// The callback is moved into the view, so it must not be used here after the call.
void Setting(LoadingView* v, std::function<void()> finish, float all) {
    v->Setting(std::move(finish), all);
}
void UpdateSlider(LoadingView* v, float value) {
    v->UpdateSlider(value);
}
void AddSlider(LoadingView* v, float value) {
    v->AddSlider(value);
}
Engine::Transform* GetProgressTrans(LoadingView* v) {
    return v->GetProgressTrans();
}

}  // namespace

void TesselFrameWork_LoadingViewWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The arguments choose between the forms: OnStart with a string reaches OwnStart, and without
    // one ComponentStart; OnReset works alike. Show with a Transform reaches ViewMono's version,
    // and a bare Show reaches LoadingView's own.
    ClassBinder<LoadingView, ViewMono>(L, "LoadingView")
        .Function<&Init>("Init")
        .Overloads("OnStart", Form<&OwnStart>(), Form<&ComponentStart>())
        .Overloads("OnReset", Form<&OwnReset>(), Form<&ComponentReset>())
        .Function<&Hide>("Hide")
        .Overloads("Show", Form<&ShowUnder>(), Form<&OwnShow>())
        .Function<&Setting>("Setting")
        .Function<&UpdateSlider>("UpdateSlider")
        .Function<&AddSlider>("AddSlider")
        .Function<&GetProgressTrans>("GetProgressTrans")
        .Var<&LoadingView::animComponent>("animComponent")
        .Var<&LoadingView::slider>("slider")
        .Var<&LoadingView::sliderText>("sliderText")
        .Var<&LoadingView::isShow>("isShow")
        .Var<&LoadingView::feedbackBtnAni>("feedbackBtnAni");
}

}  // namespace TesselFrameWork
