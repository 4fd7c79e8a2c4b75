// TesselFrameWork.WindowView: the download message window, reached as the
// view manager's mWindowView. ShowBoxMessage takes 1 to 8 values (the object
// counted); left-out ones are "1.1.1.0", nil, 1, "0", "", nil and "0".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "views/WindowView.h"

namespace TesselFrameWork {

namespace {

// The callback is moved on, while the button names are passed as the wrapper's own list. With just
// a version given, downLoadFunc is an empty function and buttonNames an empty list when they reach
// the window.
void ShowBoxMessage(WindowView* w, const std::string& version, std::function<void()> downLoadFunc,
                    uint8_t showNotNet, const std::string& size, const std::string& contentTxt,
                    std::vector<std::string> buttonNames, const std::string& diskSize) {
    w->ShowBoxMessage(version, std::move(downLoadFunc), showNotNet, size, contentTxt, buttonNames, diskSize);
}
void OwnStart(WindowView* w, const std::string& name) {
    w->OnStart(name);
}
void OwnReset(WindowView* w, const std::string& name) {
    w->OnReset(name);
}
// The qualifier selects the version without arguments in ViewComponent and bypasses overrides in
// WindowView and ViewMono. OwnStart is the form with a name.
void ComponentStart(WindowView* w) {
    w->ViewComponent::OnStart();
}
void ComponentReset(WindowView* w) {
    w->ViewComponent::OnReset();
}
void OwnRefresh(WindowView* w, const std::string& name) {
    w->OnRefresh(name);
}
void OwnHide(WindowView* w) {
    w->Hide();
}

}  // namespace

void TesselFrameWork_WindowViewWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // OnStart, OnReset, OnRefresh and Hide are also registered for ViewMono; they are bound again
    // here with wrappers typed for WindowView. The defaults of ShowBoxMessage follow its parameter
    // order, so reordering one means reordering the other.
    ClassBinder<WindowView, ViewMono>(L, "WindowView")
        .Function<&WindowView::Init>("Init")
        .Overloads("OnReset", Form<&OwnReset>(), Form<&ComponentReset>())
        .Overloads("OnStart", Form<&OwnStart>(), Form<&ComponentStart>())
        .Function<&OwnRefresh>("OnRefresh")
        .Function<&OwnHide>("Hide")
        .Overloads("ShowBoxMessage", Form<&ShowBoxMessage>(std::string("1.1.1.0"), std::function<void()>(),
                                                           uint8_t(1), std::string("0"), std::string(),
                                                           std::vector<std::string>(), std::string("0")))
        .Var<&WindowView::isRender>("isRender");
}

}  // namespace TesselFrameWork
