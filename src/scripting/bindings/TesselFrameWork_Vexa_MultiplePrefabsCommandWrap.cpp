// TesselFrameWork.Vexa.MultiplePrefabsCommand: the multi-template list's
// command: its links, initialiser, range requests, refreshes and scrolling.
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/MultiplePrefabsList.h"

namespace TesselFrameWork {

namespace {

using C = Vexa::MultiplePrefabsCommand;
using RowFill = std::function<void(int32_t, int32_t, Engine::Transform*)>;

// This callback takes two integers before the transform, where the base command's InitVexa
// callback takes one, so a script function written for one does not fit the other.
void InitMultipleVexa(C* c, int32_t num, RowFill fill) {
    c->InitMultipleVexa(num, std::move(fill));
}
// Shares the callback shape of InitMultipleVexa, two integers and a transform. The callback has no
// default, so a script has to pass this argument.
void SetItemSizeChangedAction(C* c, RowFill fill) {
    c->SetItemSizeChangedAction(std::move(fill));
}
// The base command binds the same name. Binding it again with C as this class makes the call
// resolve to this class's own version where it has one, even if that version is not virtual. The
// defaults match the base's: 0, 0.1, 0, 0 and an empty callback.
void ScrollToGroup(C* c, int32_t index, float duration, float offset, float pivot,
                   std::function<void()> callback) {
    c->ScrollToGroup(index, duration, offset, pivot, std::move(callback));
}
// Bound again for the same reason as ScrollToGroup, and returned to the script as a double.
double GetAllActiveItemHeight(C* c) {
    return c->GetAllActiveItemHeight();
}
// A call without a value sets position 0.0, the default given in Register.
void SetNormalizedPosition(C* c, double value) {
    c->SetNormalizedPosition(value);
}

}  // namespace

void TesselFrameWork_Vexa_MultiplePrefabsCommandWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // ContentSizeCommand is the bound base, so InitVexa and InitViewVexa stay reachable on this
    // command next to InitMultipleVexa.
    ClassBinder<C, Vexa::ContentSizeCommand>(L, "MultiplePrefabsCommand")
        .Function<&C::InitCommand>("InitCommand")
        .Function<&InitMultipleVexa>("InitMultipleVexa")
        .Function<&SetItemSizeChangedAction>("SetItemSizeChangedAction")
        .Function<&C::OnInsertItemsRequest>("OnInsertItemsRequest")
        .Function<&C::OnRemoveItemsRequest>("OnRemoveItemsRequest")
        .Function<&C::RefreshOneItem>("RefreshOneItem")
        .Function<&C::UpdateAllActiveItem>("UpdateAllActiveItem")
        .Function<&C::ChangeItemCountToSpecified>("ChangeItemCountToSpecified")
        .Function<&GetAllActiveItemHeight>("GetAllActiveItemHeight")
        .Overloads("ScrollToGroup",
                   Form<&ScrollToGroup>(int32_t(0), 0.1f, 0.0f, 0.0f, std::function<void()>()))
        .Function<&C::GetNormalizedPosition>("GetNormalizedPosition")
        .Overloads("SetNormalizedPosition", Form<&SetNormalizedPosition>(0.0))
        .Function<&C::GetItemSizeCumulative>("GetItemSizeCumulative")
        .Var<&C::multipleModified>("multipleModified")
        .Var<&C::multipleEntry>("multipleEntry")
        .Var<&C::updateViewsHolderAction>("updateViewsHolderAction")
        .Var<&C::isClickStopScroll>("isClickStopScroll")
        .ReadOnly<&C::ContentSize>("ContentSize");
}

}  // namespace TesselFrameWork
