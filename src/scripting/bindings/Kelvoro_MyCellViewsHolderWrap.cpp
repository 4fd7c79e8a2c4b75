// Kelvoro.MyCellViewsHolder: the project grid's cell, with the scripts' own
// table of the cell's widgets.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/kelvoro/GridExample.h"

namespace TesselFrameWork {

namespace {

using C = Kelvoro::MyCellViewsHolder;

void CollectViews(C* c) {
    c->CollectViews();
}

}  // namespace

void Kelvoro_MyCellViewsHolderWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<C, Com::Carrowin::Vexa::CustomAdapters::GridView::CellViewsHolder>(L, "MyCellViewsHolder")
        .Constructor<>()
        .Function<&CollectViews>("CollectViews")
        .Var<&C::LuaTableView>("LuaTableView");
}

}  // namespace TesselFrameWork
