// TesselFrameWork.Vexa.NormalModified: the normal list's adapter: its drag
// and scroll handlers, size changes, refreshes, scrolling and callbacks.
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/NormalList.h"

namespace TesselFrameWork {

namespace {

using C = Vexa::NormalModified;
using Engine::EventSystems::PointerEventData;

// The four pointer handlers from here to OnScroll pass their event through Need before the adapter
// sees it. A handler added later should do the same.
void OnBeginDrag(C* c, PointerEventData* e) {
    c->OnBeginDrag(ListBindings::Need(e));
}
void OnDrag(C* c, PointerEventData* e) {
    c->OnDrag(ListBindings::Need(e));
}
void OnEndDrag(C* c, PointerEventData* e) {
    c->OnEndDrag(ListBindings::Need(e));
}
void OnScroll(C* c, PointerEventData* e) {
    c->OnScroll(ListBindings::Need(e));
}
void Init(C* c) {
    c->Init();
}
// Handles the size change for a row named by its root transform, and returns the adapter's answer
// to the script.
bool SizeByRoot(C* c, Engine::RectTransform* rt, float size) {
    return c->HandleSizeChangeRequest(rt, size);
}
// Handles the size change for a row named by its holder. The adapter takes a raw pointer, so the
// shared pointer held by this parameter keeps the holder alive during the call. An empty shared
// pointer reaches the adapter as null.
bool SizeByHolder(C* c, std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder> vh, float size) {
    return c->HandleSizeChangeRequest(vh.get(), size);
}
// Offset and pivot default to 0, so a call with group 5 runs as (5, 0, 0).
void ScrollToGroup(C* c, int32_t group, float offset, float pivot) {
    c->ScrollToGroup(group, offset, pivot);
}

}  // namespace

void TesselFrameWork_Vexa_NormalModifiedWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // HandleSizeChangeRequest is one script name with two C++ targets, chosen by the type of the
    // first argument: a rect transform or a row holder. Component is the bound base, so adapter
    // members that scripts need have to be listed here.
    ClassBinder<C, Engine::Component>(L, "NormalModified")
        .Function<&Init>("Init")
        .Function<&OnBeginDrag>("OnBeginDrag")
        .Function<&OnDrag>("OnDrag")
        .Function<&OnEndDrag>("OnEndDrag")
        .Function<&OnScroll>("OnScroll")
        .Function<&C::CreateNormalItemModel>("CreateNormalItemModel")
        .Overloads("HandleSizeChangeRequest", Form<&SizeByRoot>(), Form<&SizeByHolder>())
        .Function<&C::RefreshViewHolderByIndex>("RefreshViewHolderByIndex")
        .Overloads("ScrollToGroup", Form<&ScrollToGroup>(0.0f, 0.0f))
        .Function<&C::ScrollToPage>("ScrollToPage")
        .Function<&C::RefreshVexa>("RefreshVexa")
        .Var<&C::vexaModified>("vexaModified")
        .Var<&C::snapper>("snapper")
        .Var<&C::parentScroll>("parentScroll")
        .Var<&C::onCreateViewsHolder>("onCreateViewsHolder")
        .Var<&C::onUpdateViewsHolder>("onUpdateViewsHolder")
        .Var<&C::onItemIndexChangedDueInsertOrRemove>("onItemIndexChangedDueInsertOrRemove")
        .Var<&C::onDragProgressCallback>("onDragProgressCallback")
        .Var<&C::onBeginDragCallback>("onBeginDragCallback")
        .Var<&C::onEndDragEvent>("onEndDragEvent")
        .Var<&C::onDragEvent>("onDragEvent")
        .ReadOnly<&C::LazyData>("LazyData");
}

}  // namespace TesselFrameWork
