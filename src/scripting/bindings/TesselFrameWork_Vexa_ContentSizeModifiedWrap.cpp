// TesselFrameWork.Vexa.ContentSizeModified: the content-sized list's adapter;
// the package adapter's members come from its base's binding.
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/ContentSizeList.h"

namespace TesselFrameWork {

namespace {

using C = Vexa::ContentSizeModified;
using Base = Com::Carrowin::Vexa::Core::Vexa<Vexa::ContentSizeParams, Vexa::ContentSizeItemViewHolder>;

void Init(C* c) {
    c->Init();
}
// Only the group is required. Offset and pivot both default to 0, so a call with group 3 runs as
// (3, 0, 0).
void ScrollToGroup(C* c, int32_t group, float offset, float pivot) {
    c->ScrollToGroup(group, offset, pivot);
}
// The adapter gets what Need returns and not the raw script argument, so the event is checked in
// the same place as in the other list adapters.
void OnEndDrag(C* c, Engine::EventSystems::PointerEventData* e) {
    c->OnEndDrag(ListBindings::Need(e));
}

}  // namespace

void TesselFrameWork_Vexa_ContentSizeModifiedWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // This runs ahead of the class binding because GetVisibleItems, bound just below, comes from
    // the same helper set.
    ListBindings::PrepareVisibleItems(L);
    // Base is one exact instantiation of the package adapter. Another pair of parameter and holder
    // types would be a different C++ type with a binding of its own, so the alias has to follow
    // the class's real base.
    ClassBinder<C, Base>(L, "ContentSizeModified")
        .Function<&ListBindings::VisibleItems<C>>("GetVisibleItems")
        .Function<&Init>("Init")
        .Function<&C::CreateContentSizeItemModel>("CreateContentSizeItemModel")
        .Function<&C::HandleSizeChangeRequest>("HandleSizeChangeRequest")
        .Function<&C::HandleHeightChangeRequest>("HandleHeightChangeRequest")
        .Function<&C::OnExpandedStateChanged>("OnExpandedStateChanged")
        .Overloads("ScrollToGroup", Form<&ScrollToGroup>(0.0f, 0.0f))
        .Function<&OnEndDrag>("OnEndDrag")
        .Var<&C::onCreateViewsHolder>("onCreateViewsHolder")
        .Var<&C::onUpdateViewsHolder>("onUpdateViewsHolder")
        .Var<&C::onItemIndexChangedDueInsertOrRemove>("onItemIndexChangedDueInsertOrRemove")
        .Var<&C::onEndDragEvent>("onEndDragEvent")
        .Var<&C::onScrolledCallback>("onScrolledCallback")
        .ReadOnly<&C::LazyData>("LazyData");
}

}  // namespace TesselFrameWork
