// Quillmere.LoopListView2VexaProxy: a loop list view driven in the adapters'
// callback style, with the pull-over callbacks and page snapping.
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/loop/LoopListView2VexaProxy.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::LoopListView2VexaProxy;
using H = Quillmere::VexaItemViewHolderProxy;
using Pointer = Engine::EventSystems::PointerEventData;

void InitListView(C* c, int32_t count) {
    // The count defaults to -1 in Register and is passed on unchanged, so what a missing count
    // means is decided by the proxy.
    c->InitListView(count);
}
void Init(C* c, Quillmere::LoopListView2* list, int32_t count) {
    // Takes the list view to drive as well; a script calling Init with only the list sends -1 as
    // the count, like InitListView.
    c->Init(list, count);
}
void ChangeCount(C* c, int32_t count, bool resetPos) {
    // Here resetPos defaults to false, while SetListItemCount of the grid and list views defaults
    // to true. Scripts moved from one to the other should pass it explicitly.
    c->ChangeItemCountToSpecified(count, resetPos);
}
Quillmere::LoopListView2* ListView(C* c) {
    // Exposed for reading only; the list is handed over through Init.
    return c->ListView();
}

// Callback variables: what scripts assign becomes the proxy's callback.
#define TESSEL_PROXY_CALLBACK(Member, ...)                  \
    std::function<__VA_ARGS__> Get_##Member(C* c) {         \
        return c->Member;                                   \
    }                                                       \
    void Set_##Member(C* c, std::function<__VA_ARGS__> f) { \
        c->Member = std::move(f);                           \
    }
// Each line makes a getter and a setter named after the member, for example Get_onPullOverBegin
// and Set_onPullOverBegin, which Register then refers to. The getter returns a copy of the stored
// function and the setter replaces it, so assigning drops the earlier callback and does not add to
// it. A new callback needs a line here and a VarGlue entry below; the signature must match the
// member's.
TESSEL_PROXY_CALLBACK(onCreateViewsHolder, void(H))
TESSEL_PROXY_CALLBACK(onUpdateViewsHolder, void(H, H))
TESSEL_PROXY_CALLBACK(onRecycleViewsHolder, void(H))
TESSEL_PROXY_CALLBACK(onPullOverBegin, void(int32_t))
TESSEL_PROXY_CALLBACK(onPullOverContinue, void(int32_t, float, bool))
TESSEL_PROXY_CALLBACK(onPullOverRecycle, void(int32_t))
TESSEL_PROXY_CALLBACK(onBeginDrag, void(Pointer*))
TESSEL_PROXY_CALLBACK(onDraging, void(Pointer*))
TESSEL_PROXY_CALLBACK(onEndDrag, void(Pointer*))
#undef TESSEL_PROXY_CALLBACK

std::function<int32_t(int32_t)> GetPrefabIndex(C* c) {
    // This is the only callback of the proxy that returns a value: it takes one integer and
    // answers with another, where the rest return nothing.
    return c->getPrefabIndexFunc;
}
void SetPrefabIndex(C* c, std::function<int32_t(int32_t)> f) {
    // The parameter is already this function's own copy, so it is moved into the member and not
    // copied a second time.
    c->getPrefabIndexFunc = std::move(f);
}
std::function<void(int32_t, std::function<void()>)> GetRelease(C* c) {
    // The callback's second argument is itself a function without arguments. A script assigned
    // here receives it as a value beside the integer, so the binding has to convert functions in
    // both directions.
    return c->onPullOverRelease;
}
void SetRelease(C* c, std::function<void(int32_t, std::function<void()>)> f) {
    // Replaces the stored callback as a whole, as the macro's setters do.
    c->onPullOverRelease = std::move(f);
}
std::function<void(int32_t, std::function<void()>)> GetEnd(C* c) {
    // Has the same signature as the release callback, with a function as its second argument, but
    // is stored in a separate member, so setting one leaves the other alone.
    return c->onPullOverEnd;
}
void SetEnd(C* c, std::function<void(int32_t, std::function<void()>)> f) {
    // Only onPullOverEnd changes here; a script that wants the same handling on release has to
    // assign onPullOverRelease as well.
    c->onPullOverEnd = std::move(f);
}

}  // namespace

void Quillmere_LoopListView2VexaProxyWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Callbacks are bound through getter and setter pairs, so a script reads and assigns them like
    // ordinary variables. The paging and pull thresholds are bound as plain fields, which means an
    // assignment only stores the number and triggers no update by itself. ListView has nullptr for
    // its setter. The three Overloads entries give defaults to the last argument: -1 for both
    // counts and false for resetPos.
    ClassBinder<C, Engine::Component>(L, "LoopListView2VexaProxy")
        .Overloads("Init", Form<&Init>(int32_t(-1)))
        .Overloads("InitListView", Form<&InitListView>(int32_t(-1)))
        .Function<&C::GetNormalizedPosition>("GetNormalizedPosition")
        .Function<&C::SetNormalizedPosition>("SetNormalizedPosition")
        .Overloads("ChangeItemCountToSpecified", Form<&ChangeCount>(false))
        .Function<&C::UpdateAllActiveItem>("UpdateAllActiveItem")
        .Function<&C::ResetPullOver>("ResetPullOver")
        .VarGlue("onCreateViewsHolder", &SelfGet<C, &Get_onCreateViewsHolder>,
                 &SelfSetOf<C, &Set_onCreateViewsHolder>)
        .VarGlue("onRecycleViewsHolder", &SelfGet<C, &Get_onRecycleViewsHolder>,
                 &SelfSetOf<C, &Set_onRecycleViewsHolder>)
        .VarGlue("onUpdateViewsHolder", &SelfGet<C, &Get_onUpdateViewsHolder>,
                 &SelfSetOf<C, &Set_onUpdateViewsHolder>)
        .VarGlue("getPrefabIndexFunc", &SelfGet<C, &GetPrefabIndex>, &SelfSetOf<C, &SetPrefabIndex>)
        .VarGlue("onPullOverBegin", &SelfGet<C, &Get_onPullOverBegin>, &SelfSetOf<C, &Set_onPullOverBegin>)
        .VarGlue("onPullOverContinue", &SelfGet<C, &Get_onPullOverContinue>,
                 &SelfSetOf<C, &Set_onPullOverContinue>)
        .VarGlue("onPullOverRelease", &SelfGet<C, &GetRelease>, &SelfSetOf<C, &SetRelease>)
        .VarGlue("onPullOverEnd", &SelfGet<C, &GetEnd>, &SelfSetOf<C, &SetEnd>)
        .VarGlue("onPullOverRecycle", &SelfGet<C, &Get_onPullOverRecycle>,
                 &SelfSetOf<C, &Set_onPullOverRecycle>)
        .VarGlue("onBeginDrag", &SelfGet<C, &Get_onBeginDrag>, &SelfSetOf<C, &Set_onBeginDrag>)
        .VarGlue("onDraging", &SelfGet<C, &Get_onDraging>, &SelfSetOf<C, &Set_onDraging>)
        .VarGlue("onEndDrag", &SelfGet<C, &Get_onEndDrag>, &SelfSetOf<C, &Set_onEndDrag>)
        .Var<&C::InfiniteLoop>("InfiniteLoop")
        .Var<&C::pageMode>("pageMode")
        .Var<&C::pageVelocityThreshold>("pageVelocityThreshold")
        .Var<&C::pageSmoothDumpRate>("pageSmoothDumpRate")
        .Var<&C::pageFinishThreshold>("pageFinishThreshold")
        .Var<&C::enablePullToRefresh>("enablePullToRefresh")
        .Var<&C::pullOverThreshold>("pullOverThreshold")
        .Var<&C::pullToRefreshDistance>("pullToRefreshDistance")
        .Var<&C::distanceForRecycle>("distanceForRecycle")
        .Var<&C::distanceForNew>("distanceForNew")
        .VarGlue("ListView", &SelfGet<C, &ListView>, nullptr);
}

}  // namespace TesselFrameWork
