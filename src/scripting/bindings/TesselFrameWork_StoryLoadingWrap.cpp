// TesselFrameWork.StoryLoading: the chapter loading screen.
#include <functional>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "platform/ui/Slider.h"
#include "scripting/bindings/Wraps.h"
#include "views/StoryLoading.h"

namespace TesselFrameWork {

namespace {

// Binds the chapter loading screen, whose OnStart, OnReset and Show each exist both in the
// screen's own form and in one from a base class. One small function per form lets Register offer
// both under a single script name, told apart by whether an argument is given.
void OwnStart(StoryLoading* v, const std::string& name) {
    v->OnStart(name);
}
void ComponentStart(StoryLoading* v) {
    // The qualified name runs ViewComponent's version itself, without virtual dispatch.
    v->ViewComponent::OnStart();
}
void OwnReset(StoryLoading* v, const std::string& name) {
    v->OnReset(name);
}
void ComponentReset(StoryLoading* v) {
    v->ViewComponent::OnReset();
}
void OwnShow(StoryLoading* v) {
    v->Show();
}
void ShowUnder(StoryLoading* v, Engine::Transform* parent) {
    // This goes straight to ViewMono's Show, so nothing that the screen's own Show() does is run
    // by this call.
    v->ViewMono::Show(parent);
}
void Hide(StoryLoading* v) {
    v->Hide();
}
// Register supplies an empty function when the script gives none. Calling an empty std::function
// throws, so code that receives it has to test it first.
void StartLoading(StoryLoading* v, std::function<void()> finish) {
    v->StartLoading(std::move(finish));
}
// The second value is optional for scripts and defaults to 0.0f.
void AddProgress(StoryLoading* v, float progress, float addValue) {
    v->AddProgress(progress, addValue);
}
void SetFinishedCallback(StoryLoading* v, std::function<void()> callback) {
    v->SetFinishedCallback(std::move(callback));
}

}  // namespace

void TesselFrameWork_StoryLoadingWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<StoryLoading, ViewMono>(L, "StoryLoading")
        .Function<&StoryLoading::Init>("Init")
        .Overloads("OnStart", Form<&OwnStart>(), Form<&ComponentStart>())
        .Overloads("OnReset", Form<&OwnReset>(), Form<&ComponentReset>())
        .Overloads("Show", Form<&ShowUnder>(), Form<&OwnShow>())
        .Function<&Hide>("Hide")
        .Overloads("StartLoading", Form<&StartLoading>(std::function<void()>{}))
        .Overloads("AddProgress", Form<&AddProgress>(0.0f))
        .Function<&StoryLoading::SetProgress>("SetProgress")
        .Function<&SetFinishedCallback>("SetFinishedCallback")
        .Function<&StoryLoading::ShowFeedbackBtn>("ShowFeedbackBtn")
        .Function<&StoryLoading::ShowLoadTips>("ShowLoadTips")
        .Function<&StoryLoading::ShowCloseBtn>("ShowCloseBtn")
        .Function<&StoryLoading::AddLoopTips>("AddLoopTips")
        .Var<&StoryLoading::isShow>("isShow")
        .Var<&StoryLoading::targetSlider>("targetSlider");
}

}  // namespace TesselFrameWork
