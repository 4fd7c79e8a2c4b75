// Kelvoro.MyCellViewsHolder: the project grid's cell, with the scripts' own
// table of the cell's widgets; and the record (in no module) of the grid's
// row of cells, a row holder with its cells.
#include <memory>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/kelvoro/GridExample.h"

namespace TesselFrameWork {

namespace {

using C = Kelvoro::MyCellViewsHolder;

using Group = Com::Carrowin::Vexa::CustomAdapters::GridView::CellGroupViewsHolder<C>;

void CollectViews(C* c) {
    c->CollectViews();
}
std::vector<std::shared_ptr<C>> Cells(Group* g) {
    return g->ContainingCellViewsHolders;
}

}  // namespace

void Kelvoro_MyCellViewsHolderWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<C, Com::Carrowin::Vexa::CustomAdapters::GridView::CellViewsHolder>(L, "MyCellViewsHolder")
        .Constructor<>()
        .Function<&CollectViews>("CollectViews")
        .Var<&C::LuaTableView>("LuaTableView");
    ClassBinder<Group, Com::Carrowin::Vexa::Core::BaseItemViewsHolder>(
        L, Unlisted{},
        "Com.Carrowin.Vexa.CustomAdapters.GridView.CellGroupViewsHolder<Kelvoro.MyCellViewsHolder>")
        .VarGlue("ContainingCellViewsHolders", &SelfGet<Group, &Cells>, nullptr);
}

}  // namespace TesselFrameWork
