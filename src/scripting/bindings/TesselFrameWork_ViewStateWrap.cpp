// TesselFrameWork.ViewState: a full-screen view as a state of the start-up
// machine, with its back stack (read as fresh tables, top last).
#include <functional>
#include <memory>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "views/ViewManager.h"
#include "views/ViewMono.h"
#include "views/ViewState.h"

namespace TesselFrameWork {

namespace {

using Ptr = std::shared_ptr<ViewState>;
using NodePtr = std::shared_ptr<NodeState>;
using Cb = std::function<void()>;

// The three constructor wrappers differ in argument count or in the type of the second argument,
// and each names one factory overload so that Form can take its address. This one and
// NewKeyNodeName go through CreateEntry.
Ptr NewKeyNode(const std::string& key, const NodePtr& node) {
    return ViewState::CreateEntry(key, node);
}
Ptr NewKeyNodeName(const std::string& key, const NodePtr& node, const std::string& name) {
    return ViewState::CreateEntry(key, node, name);
}
// With the name before the node the state comes from Create instead of CreateEntry, so swapping
// the last two arguments changes the factory and not just the order.
Ptr NewKeyNameNode(const std::string& key, const std::string& name, const NodePtr& node) {
    return ViewState::Create(key, name, node);
}

void FadeIn(ViewState* s, Cb cb) {
    s->FadeIn(cb);
}
void FadeOut(ViewState* s, Cb cb) {
    s->FadeOut(cb);
}
void LoadViewMono(ViewState* s, Cb cb) {
    s->LoadViewMono(cb);
}
void PreLoadViewMono(ViewState* s, Cb cb) {
    s->PreLoadViewMono(cb);
}
void FadeInStateView(ViewState* s, Cb cb) {
    s->FadeInStateView(cb);
}
void FadeOutStateView(ViewState* s, Cb cb) {
    s->FadeOutStateView(cb);
}
void FadeOutSubStateViews(ViewState* s, Cb cb) {
    s->FadeOutSubStateViews(cb);
}
void OnStateEnter(ViewState* s, const std::shared_ptr<State>& last, Cb cb) {
    s->OnStateEnter(last, cb);
}
void OnStateLeave(ViewState* s, const std::shared_ptr<State>& next, Cb cb) {
    s->OnStateLeave(next, cb);
}
// Turns the member call into a free function that takes the object, the shape in which SelfGet
// receives its getter.
Ptr BackViewState(ViewState* s) {
    return s->GetBackViewState();
}

// Locks each weak entry and pushes the live ones in their order. Expired entries leave no hole: A,
// expired, C becomes 1 = A, 2 = C, so a script position can be lower than the C++ one. Returns 1
// because the table is the single Lua result.
int PushStates(lua_State* L, const std::vector<std::weak_ptr<ViewState>>& states) {
    using namespace Engine::Binding;
    lua_newtable(L);
    int index = 0;
    for (const auto& held : states) {
        if (const Ptr state = held.lock()) {
            Push(L, state);
            // The pushed state lies above the table, hence -2. lua_rawseti pops the state and
            // leaves the table on top for the next round; index grows only here, which keeps the
            // positions gapless from 1.
            lua_rawseti(L, -2, ++index);
        }
    }
    return 1;
}
int GetViewStack(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        return Detail::WithSelf<ViewState>(L, 2, [L](ViewState* s) { return PushStates(L, s->viewStack); });
    });
}
int GetAllView(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        return Detail::WithSelf<ViewState>(L, 2, [L](ViewState* s) { return PushStates(L, s->allView); });
    });
}

}  // namespace

void TesselFrameWork_ViewStateWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // FadeOutStateView and FadeOutSubStateViews can be called without a callback and then pass on
    // an empty Cb. viewStack, allView and backViewState have no setter, and editing a table got
    // from the first two leaves the C++ list as it was.
    ClassBinder<ViewState, State>(L, "ViewState")
        .Constructors(Form<&NewKeyNode>(), Form<&NewKeyNodeName>(), Form<&NewKeyNameNode>())
        .Function<&FadeIn>("FadeIn")
        .Function<&FadeOut>("FadeOut")
        .Function<&LoadViewMono>("LoadViewMono")
        .Function<&PreLoadViewMono>("PreLoadViewMono")
        .Function<&FadeInStateView>("FadeInStateView")
        .Function<&ViewState::ShowBack>("ShowBack")
        .Function<&ViewState::HideBack>("HideBack")
        .Overloads("FadeOutStateView", Form<&FadeOutStateView>(Cb{}))
        .Overloads("FadeOutSubStateViews", Form<&FadeOutSubStateViews>(Cb{}))
        .Function<&OnStateEnter>("OnStateEnter")
        .Function<&ViewState::Finish>("Finish")
        .Function<&OnStateLeave>("OnStateLeave")
        .Function<&ViewState::OnReset>("OnReset")
        .Var<&ViewState::view>("view")
        .Var<&ViewState::popHideBack>("popHideBack")
        .Var<&ViewState::s_isBacking>("s_isBacking")
        .Var<&ViewState::changeType>("changeType")
        .VarGlue("viewStack", &GetViewStack, nullptr)
        .VarGlue("allView", &GetAllView, nullptr)
        .VarGlue("backViewState", &SelfGet<ViewState, &BackViewState>, nullptr);
}

}  // namespace TesselFrameWork
