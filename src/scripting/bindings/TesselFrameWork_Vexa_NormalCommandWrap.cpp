// TesselFrameWork.Vexa.NormalCommand: the command of the normal list: its
// initialiser, count requests, scrolling and row refreshes.
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/NormalList.h"

namespace TesselFrameWork {

namespace {

using C = Vexa::NormalCommand;
using RowFill = std::function<void(int32_t, Engine::Transform*)>;

// Without a count the command decides how many rows to ask for. The free function stands in for a
// call that a member pointer could not express.
void RequestBegin(C* c) {
    c->RequestChangeItemCountToSpecified();
}
void RequestCount(C* c, int32_t count) {
    c->RequestChangeItemCountToSpecified(static_cast<int>(count));
}
// Bound as a single form without defaults, so a script passes both the count and the fill
// callback, unlike the content-sized command with its count-only form.
void InitVexa(C* c, int32_t num, RowFill fill) {
    c->InitVexa(num, std::move(fill));
}
// This list scrolls by index and time alone, with no offset or pivot. Time defaults to 0 here and
// not to 0.1 as in the other list commands, so a script that wants a timed scroll has to give it.
void ScrollToGroup(C* c, int32_t index, float durtime, std::function<void()> callback) {
    c->ScrollToGroup(index, durtime, std::move(callback));
}
// Holder and model arrive as shared pointers held by value, so both stay alive until the call
// returns, even if the refresh drops other references to them.
void UpdateViewsHolder(C* c, std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder> vh,
                       std::shared_ptr<Vexa::NormalModified::NormalItemModel> model) {
    c->UpdateViewsHolder(vh, model);
}

}  // namespace

void TesselFrameWork_Vexa_NormalCommandWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Both request forms share one script name and are told apart by whether a count is given.
    ClassBinder<C, Vexa::BaseCommand>(L, "NormalCommand")
        .Overloads("RequestChangeItemCountToSpecified", Form<&RequestBegin>(), Form<&RequestCount>())
        .Function<&C::AddItemRequest>("AddItemRequest")
        .Function<&C::InsertItemRequest>("InsertItemRequest")
        .Function<&C::RemoveItemRequest>("RemoveItemRequest")
        .Function<&C::StopMovement>("StopMovement")
        .Overloads("ScrollToGroup", Form<&ScrollToGroup>(int32_t(0), 0.0f, std::function<void()>()))
        .Function<&InitVexa>("InitVexa")
        .Function<&UpdateViewsHolder>("UpdateViewsHolder")
        .Function<&C::RefreshOneItem>("RefreshOneItem")
        .Function<&C::UptateAllItem>("UptateAllItem")
        .Function<&C::GetItemIndexInViewHolder>("GetItemIndexInViewHolder")
        .Function<&C::GetViewHolderByItemIndex>("GetViewHolderByItemIndex")
        .Var<&C::freezeEndEdge>("freezeEndEdge")
        .Var<&C::beginCount>("beginCount")
        .Var<&C::modified>("modified")
        .Var<&C::entry>("entry");
}

}  // namespace TesselFrameWork
