// TesselFrameWork.Vexa.ContentSizeCommand: the command of the content-sized
// list (and the base of the multi-template command).
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/ContentSizeList.h"

namespace TesselFrameWork {

namespace {

using C = Vexa::ContentSizeCommand;
using Holder = std::shared_ptr<Com::Carrowin::Vexa::Core::BaseItemViewsHolder>;
using Model = std::shared_ptr<Vexa::ContentSizeItemModel>;
using RowFill = std::function<void(int32_t, Engine::Transform*)>;
using ModelFill = std::function<void(Holder, Model)>;

// The form without an argument leaves the count to the command. It needs its own function because
// a member pointer drops default arguments and cannot name one overload of several by itself.
void RequestBegin(C* c) {
    c->RequestChangeItemCountToSpecified();
}
// The script's count goes in as a plain int, which picks the counted version of the request.
void RequestCount(C* c, int32_t count) {
    c->RequestChangeItemCountToSpecified(static_cast<int>(count));
}
// A script that gives only the number of rows gets a null fill callback, passed explicitly.
void InitVexaCount(C* c, int32_t num) {
    c->InitVexa(num, nullptr);
}
void InitVexaFill(C* c, int32_t num, RowFill fill) {
    c->InitVexa(num, std::move(fill));
}
// Unlike InitVexa, whose callback gets a row index and a transform, this callback gets the shared
// row holder and its model.
void InitViewVexa(C* c, int32_t num, ModelFill fill) {
    c->InitViewVexa(num, std::move(fill));
}
void UpdateViewsHolder(C* c, Holder vh, Model model) {
    c->UpdateViewsHolder(vh, model);
}
// All five arguments have defaults in Register, filled in from the right: a call with index 4
// alone runs as (4, 0.1, 0, 0, empty callback).
void ScrollToGroup(C* c, int32_t index, float duration, float offset, float pivot,
                   std::function<void()> callback) {
    c->ScrollToGroup(index, duration, offset, pivot, std::move(callback));
}
double GetAllActiveItemHeight(C* c) {
    return c->GetAllActiveItemHeight();
}

}  // namespace

void TesselFrameWork_Vexa_ContentSizeCommandWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // BaseCommand is named as the base, so its own binding supplies the inherited members and only
    // this class's additions are listed.
    ClassBinder<C, Vexa::BaseCommand>(L, "ContentSizeCommand")
        .Overloads("RequestChangeItemCountToSpecified", Form<&RequestBegin>(), Form<&RequestCount>())
        .Overloads("InitVexa", Form<&InitVexaCount>(), Form<&InitVexaFill>())
        .Function<&GetAllActiveItemHeight>("GetAllActiveItemHeight")
        .Function<&InitViewVexa>("InitViewVexa")
        .Function<&UpdateViewsHolder>("UpdateViewsHolder")
        .Overloads("ScrollToGroup",
                   Form<&ScrollToGroup>(int32_t(0), 0.1f, 0.0f, 0.0f, std::function<void()>()))
        .Function<&C::SetItemHight>("SetItemHight")
        .Function<&C::RefreshItem>("RefreshItem")
        .Function<&C::RefreshItemModel>("RefreshItemModel")
        .Var<&C::freezeEndEdge>("freezeEndEdge")
        .Var<&C::beginCount>("beginCount")
        .Var<&C::modified>("modified")
        .Var<&C::entry>("entry");
}

}  // namespace TesselFrameWork
