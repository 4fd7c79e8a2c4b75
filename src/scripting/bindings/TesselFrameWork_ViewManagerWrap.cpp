// TesselFrameWork.ViewManager: navigation between full-screen views, the
// input locks and the global UI event, with its enumerations ChangeType and
// LayerType in its class table, the open animations, the download message
// window's holder (mWindowView, read-only) and the loading-screen holders
// (mLoadingView and mStoryLoading load their screen when read and cannot be
// assigned). The windows and standard pop-ups are in ViewManagerPopups.cpp.
#include <functional>
#include <memory>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/ViewManagerPopups.h"
#include "scripting/bindings/Wraps.h"
#include "views/LoadingView.h"
#include "views/StoryLoading.h"
#include "views/ViewManager.h"
#include "views/ViewMono.h"
#include "views/ViewState.h"
#include "views/WindowView.h"

namespace TesselFrameWork {

namespace {

using Engine::EventSystems::EventTriggerType;
using ViewCb = std::function<void(ViewMono*)>;
using EventCb = std::function<void(Engine::EventSystems::BaseEventData*)>;

// The form with a name alone calls the manager's one-argument TransView, so any default behaviour
// stays defined there and not in the binding.
void TransViewPlain(ViewManager* m, const std::string& name) {
    m->TransView(name);
}
// Used when the script also passes a callback, which receives a ViewMono.
void TransViewWith(ViewManager* m, const std::string& name, ViewCb cb) {
    m->TransView(name, cb);
}
// Unlike TransView this has one form: when the script leaves the callback out, Register supplies
// an empty one and the same two-argument method runs.
void ForceTransView(ViewManager* m, const std::string& name, ViewCb cb) {
    m->ForceTransView(name, cb);
}
// With just a name the manager's own defaults for the callback and hideback apply.
void PopViewPlain(ViewManager* m, const std::string& name) {
    m->PopView(name);
}
// Needs the callback, while hideback may be left out and is then false. A call with a name and a
// callback therefore runs as (name, callback, false), and a call with a name alone goes to
// PopViewPlain.
void PopViewWith(ViewManager* m, const std::string& name, ViewCb cb, bool hideback) {
    m->PopView(name, cb, hideback);
}
// Both trailing arguments have defaults here, so a name alone runs as (name, empty callback,
// false).
void ForcePopView(ViewManager* m, const std::string& name, ViewCb cb, bool hideback) {
    m->ForcePopView(name, cb, hideback);
}
void BackView(ViewManager* m, ViewCb cb) {
    m->BackView(cb);
}
// Takes two strings, the view first and the node second. Swapped strings would still pass the type
// check. The callback has no default.
void PreLoadView(ViewManager* m, const std::string& view, const std::string& node, std::function<void()> cb) {
    m->PreLoadView(view, node, cb);
}
// The action receives the base event data type, so one signature serves every trigger type.
void OnUI(ViewManager* m, EventTriggerType kind, Engine::GameObject* caller, EventCb action) {
    m->OnUI(kind, caller, action);
}
void PlayAnim(ViewManager* m, Engine::GameObject* view, std::function<void()> cb) {
    m->PlayAnim(view, cb);
}
using BeforePlay = std::function<void(Engine::GameObject*)>;
// The before callback gets a GameObject and may be left out, in which case an empty function is
// passed on. The ranking and loading variants follow the same rule.
void AddBookAnim(ViewManager* m, Engine::Transform* book, BeforePlay before) {
    m->AddBookAnim(book, std::move(before));
}
void AddRankingAnim(ViewManager* m, Engine::Transform* ranking, BeforePlay before) {
    m->AddRankingAnim(ranking, std::move(before));
}
// Starts from a position and not from a transform as the book and ranking variants do. The
// position is required.
void AddLoadingAnim(ViewManager* m, Engine::Vector3 startPos, BeforePlay before) {
    m->AddLoadingAnim(startPos, std::move(before));
}
void LoadWindowView(ViewManager* m, std::function<void()> cb) {
    m->LoadWindowView(cb);
}
// In C++ this is a method call, but scripts read it as a field. Register gives it no setter, so
// assigning to it is not possible.
WindowView* MWindowView(ViewManager* m) {
    return m->mWindowView();
}
// The optional keeps having no state name apart from having an empty one, in both directions.
std::optional<std::string> ViewStateName(ViewManager* m) {
    return m->viewStateName;
}
void SetViewStateName(ViewManager* m, std::optional<std::string> name) {
    m->viewStateName = std::move(name);
}
bool IsTransView(ViewManager* m) {
    return m->isTransView;
}
void SetIsTransView(ViewManager* m, bool value) {
    m->isTransView = value;
}
// Hands over the engine reference as it is held, without testing whether its object still exists.
// The hall canvas and camera getters do the same.
Engine::Ref<Engine::Canvas> ViewCanvasUpper(ViewManager* m) {
    return m->viewCanvasUpper;
}
void SetViewCanvasUpper(ViewManager* m, Engine::Ref<Engine::Canvas> canvas) {
    m->viewCanvasUpper = canvas;
}
Engine::Ref<Engine::GameObject> HallCanvas(ViewManager* m) {
    return m->hallCanvas;
}
void SetHallCanvas(ViewManager* m, Engine::Ref<Engine::GameObject> hall) {
    m->hallCanvas = hall;
}
Engine::Ref<Engine::Camera> ViewCamera(ViewManager* m) {
    return m->viewCamera;
}
void SetViewCamera(ViewManager* m, Engine::Ref<Engine::Camera> camera) {
    m->viewCamera = camera;
}
// allViews as a fresh table of resource key -> view (live views only).
int GetAllViews(lua_State* L) {
    using namespace Engine::Binding;
    // This getter works on the Lua stack directly, so its body runs inside Protect, as the other
    // handwritten glue does. The manager is looked up at stack index 2.
    return Protect(L, [L] {
        return Detail::WithSelf<ViewManager>(L, 2, [L](ViewManager* m) {
            // The table is built again on each read. Changes a script makes to it do not reach
            // allViews, and views added later do not show up in it, so a script that loops over it
            // should read the field once and keep the result.
            lua_newtable(L);
            for (const auto& [key, view] : m->allViews) {
                // An entry whose reference is empty is left out, so its key reads as nil in the
                // script. With three entries and one of them empty, the table has two keys.
                if (!view)
                    continue;
                // The explicit length copies the key whole, even if it contains a zero byte.
                lua_pushlstring(L, key.data(), key.size());
                PushObject<ViewMono>(L, view.Get());
                // With key and value pushed, the table sits at -3. The call pops both, which
                // leaves the table on top again for the next turn of the loop and for the return.
                lua_rawset(L, -3);
            }
            // One result, the table left on top of the stack. With no live views it is an empty
            // table and not nil.
            return 1;
        });
    });
}

void InitLoadingView(ViewManager* m, LoadingView* view) {
    m->InitLoadingView(view);
}
void LoadLoadingView(ViewManager* m, std::function<void()> cb) {
    m->LoadLoadingView(cb);
}
// The callback is optional for scripts: Register fills in an empty one when it is left out.
void LoadStoryLoadingView(ViewManager* m, std::function<void()> cb) {
    m->LoadStoryLoadingView(cb);
}
// The callback has no default here, unlike in the two load functions above, so a script has to
// pass that argument.
void StartStoryLoading(ViewManager* m, std::function<void()> cb) {
    m->StartStoryLoading(cb);
}
// Backs the getter of loadingView. It asks LoadingScreen for the screen and, unlike MLoadingView,
// does not request a load first.
LoadingView* LoadingViewOf(ViewManager* m) {
    return m->LoadingScreen();
}
// Stores the pointer straight into the field and runs none of the setup in InitLoadingView; a
// script that needs that setup calls InitLoadingView itself.
void SetLoadingView(ViewManager* m, LoadingView* view) {
    m->loadingView = view;
}
// Reading this field has a side effect, since every read calls the load function. To look at the
// current screen without asking for a load, scripts read loadingView.
LoadingView* MLoadingView(ViewManager* m) {
    // The load has to come before the read below. The empty callback means nothing here waits for
    // a later completion: the result is whatever LoadingScreen gives once this call returns.
    m->LoadLoadingView({});
    return m->LoadingScreen();
}
// Works like MLoadingView for the story screen: each read requests the load first, then returns
// the raw pointer behind the manager's reference, which is null if that reference is empty.
StoryLoading* MStoryLoading(ViewManager* m) {
    m->LoadStoryLoadingView();
    return m->storyLoading.Get();
}

}  // namespace

void TesselFrameWork_ViewManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The binder is a named variable here, where the other classes use a temporary, because two
    // functions add members to the same class binding.
    ClassBinder<ViewManager, Engine::Component> binder(L, "ViewManager");
    // Adds the window and pop-up members to this binder before the navigation members follow. A
    // name bound in both places would clash, so check there before adding one here.
    BindViewManagerPopups(binder);
    // Plain fields are bound with Var. Those that need a function to read or write them use
    // VarGlue with a getter and a setter, and a null setter makes the field read-only, as for
    // mWindowView, mLoadingView, mStoryLoading and allViews. SelfSet also names the value type,
    // which has to match the parameter of the setter it wraps.
    binder.Function<&ViewManager::Init>("Init")
        .Function<&ViewManager::OnEvent>("OnEvent")
        .Function<&OnUI>("OnUI")
        .Function<&ViewManager::OffUI>("OffUI")
        .Function<&ViewManager::AddViewTransition>("AddViewTransition")
        .Function<&PreLoadView>("PreLoadView")
        .Function<&ViewManager::IsTransing>("IsTransing")
        .Overloads("TransView", Form<&TransViewWith>(), Form<&TransViewPlain>())
        .Overloads("ForceTransView", Form<&ForceTransView>(ViewCb{}))
        .Overloads("PopView", Form<&PopViewWith>(false), Form<&PopViewPlain>())
        .Overloads("ForcePopView", Form<&ForcePopView>(ViewCb{}, false))
        .Function<&ViewManager::IsNeedHideBack>("IsNeedHideBack")
        .Function<&ViewManager::SetViewNameHideBack>("SetViewNameHideBack")
        .Function<&ViewManager::PrepareBackView>("PrepareBackView")
        .Overloads("BackView", Form<&BackView>(ViewCb{}))
        .Function<&ViewManager::CanBackView>("CanBackView")
        .Function<&ViewManager::ChangeBackViewStack>("ChangeBackViewStack")
        .Function<&ViewManager::OffAllEvent>("OffAllEvent")
        .Function<&ViewManager::OffViewEvent>("OffViewEvent")
        .Function<&ViewManager::OnViewEvent>("OnViewEvent")
        .Function<&ViewManager::OffCanvasEvent>("OffCanvasEvent")
        .Function<&ViewManager::OnAllEvent>("OnAllEvent")
        .Function<&ViewManager::OnCanvasEvent>("OnCanvasEvent")
        .Function<&PlayAnim>("PlayAnim")
        .Overloads("AddBookAnim", Form<&AddBookAnim>(BeforePlay()))
        .Overloads("AddLoadingAnim", Form<&AddLoadingAnim>(BeforePlay()))
        .Overloads("AddRankingAnim", Form<&AddRankingAnim>(BeforePlay()))
        .Function<&ViewManager::RemoveBookAni>("RemoveBookAni")
        .Overloads("LoadWindowView", Form<&LoadWindowView>(std::function<void()>()))
        .Function<&ViewManager::DestroyWindowView>("DestroyWindowView")
        .Var<&ViewManager::anim>("anim")
        .VarGlue("mWindowView", &SelfGet<ViewManager, &MWindowView>, nullptr)
        .Function<&InitLoadingView>("InitLoadingView")
        .Overloads("LoadLoadingView", Form<&LoadLoadingView>(std::function<void()>{}))
        .Function<&StartStoryLoading>("StartStoryLoading")
        .Overloads("LoadStoryLoadingView", Form<&LoadStoryLoadingView>(std::function<void()>{}))
        .Function<&ViewManager::DestroyLoadingView>("DestroyLoadingView")
        .VarGlue("loadingView", &SelfGet<ViewManager, &LoadingViewOf>,
                 &SelfSet<ViewManager, LoadingView*, &SetLoadingView>)
        .VarGlue("mLoadingView", &SelfGet<ViewManager, &MLoadingView>, nullptr)
        .VarGlue("mStoryLoading", &SelfGet<ViewManager, &MStoryLoading>, nullptr)
        .Var<&ViewManager::task>("task")
        .VarGlue("hallCanvas", &SelfGet<ViewManager, &HallCanvas>,
                 &SelfSet<ViewManager, Engine::Ref<Engine::GameObject>, &SetHallCanvas>)
        .Var<&ViewManager::viewCanvas>("viewCanvas")
        .Var<&ViewManager::viewCanvasHighest>("viewCanvasHighest")
        .VarGlue("viewCanvasUpper", &SelfGet<ViewManager, &ViewCanvasUpper>,
                 &SelfSet<ViewManager, Engine::Ref<Engine::Canvas>, &SetViewCanvasUpper>)
        .Var<&ViewManager::highestRoot>("highestRoot")
        .Var<&ViewManager::upperRoot>("upperRoot")
        .Var<&ViewManager::viewHideRoot>("viewHideRoot")
        .VarGlue("viewCamera", &SelfGet<ViewManager, &ViewCamera>,
                 &SelfSet<ViewManager, Engine::Ref<Engine::Camera>, &SetViewCamera>)
        .Var<&ViewManager::scenceCanvas>("scenceCanvas")
        .Var<&ViewManager::blackImgTrans>("blackImgTrans")
        .Var<&ViewManager::viewRoot>("viewRoot")
        .Var<&ViewManager::changeType>("changeType")
        .Var<&ViewManager::viewState>("viewState")
        .VarGlue("viewStateName", &SelfGet<ViewManager, &ViewStateName>,
                 &SelfSet<ViewManager, std::optional<std::string>, &SetViewStateName>)
        .Var<&ViewManager::lastViewState>("lastViewState")
        .Var<&ViewManager::lastViewStateName>("lastViewStateName")
        .Var<&ViewManager::isRefresh>("isRefresh")
        .Var<&ViewManager::finishCallback>("finishCallback")
        .Var<&ViewManager::leaveCallback>("leaveCallback")
        .VarGlue("isTransView", &SelfGet<ViewManager, &IsTransView>,
                 &SelfSet<ViewManager, bool, &SetIsTransView>)
        .VarGlue("allViews", &GetAllViews, nullptr);
}

// TesselFrameWork.ViewManager.LayerType and .ChangeType, inside the class table.
void TesselFrameWork_ViewManager_LayerTypeWrap::Register(lua_State* L) {
    // Scripts see just the names listed here, so a new layer has to be added by hand.
    Engine::Binding::EnumBinder<LayerType>(L, "LayerType")
        .Value("Bottom", LayerType::Bottom)
        .Value("Upper", LayerType::Upper)
        .Value("Highest", LayerType::Highest);
}

// As with LayerType, each script name is tied to its enumerator by hand. The names are strings, so
// renaming an enumerator in C++ does not change what scripts use.
void TesselFrameWork_ViewManager_ChangeTypeWrap::Register(lua_State* L) {
    Engine::Binding::EnumBinder<ChangeType>(L, "ChangeType")
        .Value("Pop", ChangeType::Pop)
        .Value("PopWithBg", ChangeType::PopWithBg)
        .Value("Trans", ChangeType::Trans)
        .Value("Back", ChangeType::Back);
}

}  // namespace TesselFrameWork
