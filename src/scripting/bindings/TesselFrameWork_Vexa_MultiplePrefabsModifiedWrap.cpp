// TesselFrameWork.Vexa.MultiplePrefabsModified: the multi-template list's
// adapter: parameters, refresh, counts, sizes, scrolling, locks, the drag
// handlers with the top pull, its callbacks and the record of its model store.
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/DataHelperRecord.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/MultiplePrefabsList.h"

namespace TesselFrameWork {

namespace {

using C = Vexa::MultiplePrefabsModified;
using Com::Carrowin::Vexa::Core::ItemCountChangeMode;
using Engine::EventSystems::PointerEventData;
using Drag = std::function<void(Engine::Vector2, double)>;
using TopPull = std::function<void(double, double)>;

// GetParas returns a reference, and its address is passed on, so no copy of the parameters is made
// here. The pointer is good only as long as that parameter object exists.
Vexa::MultiplePrefabsParams* GetParas(C* c) {
    return &c->GetParas();
}
void Init(C* c) {
    c->Init();
}
// Mode and count are required. The index defaults to -1 and both flags to false, so a call with a
// mode and 20 runs as (mode, 20, -1, false, false). To set keepVelocity a script has to spell out
// index and endEdge too.
void ChangeItemsCount(C* c, ItemCountChangeMode mode, int32_t count, int32_t index, bool endEdge,
                      bool keepVelocity) {
    c->ChangeItemsCount(mode, count, index, endEdge, keepVelocity);
}
// Offset and pivot default to 0, as in the content-sized adapter.
void ScrollToGroup(C* c, int32_t group, float offset, float pivot) {
    c->ScrollToGroup(group, offset, pivot);
}
// This and the next two drag handlers pass the event through Need first, so the adapter is handed
// its result and not the raw argument.
void OnBeginDrag(C* c, PointerEventData* e) {
    c->OnBeginDrag(ListBindings::Need(e));
}
void OnDrag(C* c, PointerEventData* e) {
    c->OnDrag(ListBindings::Need(e));
}
void OnEndDrag(C* c, PointerEventData* e) {
    c->OnEndDrag(ListBindings::Need(e));
}
// Progress receives two doubles and pull receives nothing. Both default to empty callbacks, so a
// call with progress alone passes an empty pull, and a call with no arguments passes two empty
// ones.
void InitPullAction(C* c, TopPull progress, std::function<void()> pull) {
    c->InitPullAction(std::move(progress), std::move(pull));
}
// The three callbacks share one type, a vector and a double, so swapping them raises no type
// error. Their order is begin, drag, end, and those left out at the end become empty.
void InitDragAction(C* c, Drag begin, Drag drag, Drag end) {
    c->InitDragAction(std::move(begin), std::move(drag), std::move(end));
}

}  // namespace

void TesselFrameWork_Vexa_MultiplePrefabsModifiedWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Done before the class is bound, as GetVisibleItems relies on the same helpers.
    ListBindings::PrepareVisibleItems(L);
    // The bound base is Component and not the package adapter, so scripts see just the adapter
    // members listed here. A member needed from the package adapter has to be added to this list.
    ClassBinder<C, Engine::Component>(L, "MultiplePrefabsModified")
        .Function<&ListBindings::VisibleItems<C>>("GetVisibleItems")
        .Function<&GetParas>("GetParas")
        .Function<&C::RefrushVexa>("RefrushVexa")
        .Function<&C::SetDragAndScrollEnabled>("SetDragAndScrollEnabled")
        .Function<&Init>("Init")
        .Overloads("ChangeItemsCount", Form<&ChangeItemsCount>(int32_t(-1), false, false))
        .Function<&C::HandleSizeChangeRequest>("HandleSizeChangeRequest")
        .Function<&C::HandleHeightChangeRequest>("HandleHeightChangeRequest")
        .Overloads("ScrollToGroup", Form<&ScrollToGroup>(0.0f, 0.0f))
        .Function<&C::OnExpandedStateChanged>("OnExpandedStateChanged")
        .Function<&C::UpdateAllActiveItem>("UpdateAllActiveItem")
        .Function<&OnBeginDrag>("OnBeginDrag")
        .Function<&OnDrag>("OnDrag")
        .Function<&C::LockOrUnlock>("LockOrUnlock")
        .Function<&C::SetLockDic>("SetLockDic")
        .Function<&OnEndDrag>("OnEndDrag")
        .Overloads("InitPullAction", Form<&InitPullAction>(TopPull(), std::function<void()>()))
        .Overloads("InitDragAction", Form<&InitDragAction>(Drag(), Drag(), Drag()))
        .Var<&C::onCreateViewsHolder>("onCreateViewsHolder")
        .Var<&C::onUpdateViewsHolder>("onUpdateViewsHolder")
        .Var<&C::onHideViewHodler>("onHideViewHodler")
        .Var<&C::onItemIndexChangedDueInsertOrRemove>("onItemIndexChangedDueInsertOrRemove")
        .Var<&C::onItemSizeChangeHodler>("onItemSizeChangeHodler")
        .Var<&C::onTopPullProgressCallback>("onTopPullProgressCallback")
        .Var<&C::onTopPullCallback>("onTopPullCallback")
        .Var<&C::onScrolledCallback>("onScrolledCallback")
        .Var<&C::onBeginDragEvent>("onBeginDragEvent")
        .Var<&C::onDragEvent>("onDragEvent")
        .Var<&C::onEndDragEvent>("onEndDragEvent")
        .ReadOnly<&C::Data>("Data");
    // The model store behind Data is a template instance, so it gets a record of its own. The name
    // is a plain string that the compiler does not compare with the template argument; if the
    // model type changes, both have to change together.
    ListBindings::DataHelperGlue<Vexa::MultiplePrefabsModel>::Register(
        L, "Com.Carrowin.Vexa.Util.SimpleDataHelper<TesselFrameWork.Vexa.MultiplePrefabsModel>");
}

}  // namespace TesselFrameWork
