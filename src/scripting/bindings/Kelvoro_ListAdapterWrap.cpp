// Kelvoro.ListAdapter: the Kelvoro fixed-template list: its count change and
// its model store (its record in no module) of Kelvoro.MyListItemModel, an
// empty model scripts make with New. The package adapter's members come from its base's record.
#include <memory>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/DataHelperRecord.h"
#include "scripting/bindings/ListWraps.h"
#include "scripting/bindings/SelfVar.h"
#include "widgets/lists/kelvoro/ListAdapter.h"

namespace TesselFrameWork {

namespace {

using C = Kelvoro::ListAdapter;
using Base = Com::Carrowin::Vexa::Core::Vexa<Kelvoro::MyListParams, Kelvoro::MyListItemViewsHolder>;
using Com::Carrowin::Vexa::Core::ItemCountChangeMode;
using Models = std::vector<std::shared_ptr<Kelvoro::MyListItemModel>>;

void ChangeItemsCount(C* c, ItemCountChangeMode mode, int32_t count, int32_t index, bool endEdge,
                      bool keepVelocity) {
    c->ChangeItemsCount(mode, count, index, endEdge, keepVelocity);
}
void AddItemsAt(C* c, int32_t index, Models models) {
    c->AddItemsAt(index, std::move(models));
}
void RemoveItemsFrom(C* c, int32_t index, int32_t count) {
    c->RemoveItemsFrom(index, count);
}
void SetItems(C* c, Models models) {
    c->SetItems(std::move(models));
}
std::shared_ptr<Com::Carrowin::Vexa::Util::SimpleDataHelper<Kelvoro::MyListItemModel>> Data(C* c) {
    return c->Data;
}

}  // namespace

void Kelvoro_ListAdapterWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<C, Base>(L, "ListAdapter")
        .Overloads("ChangeItemsCount", Form<&ChangeItemsCount>(-1, false, false))
        .Function<&AddItemsAt>("AddItemsAt")
        .Function<&RemoveItemsFrom>("RemoveItemsFrom")
        .Function<&SetItems>("SetItems")
        .VarGlue("Data", &SelfGet<C, &Data>, nullptr);
    ClassBinder<Kelvoro::MyListItemModel>(L, "MyListItemModel").Constructor<>();
    ListBindings::DataHelperGlue<Kelvoro::MyListItemModel>::Register(
        L, "Com.Carrowin.Vexa.Util.SimpleDataHelper<Kelvoro.MyListItemModel>");
}

}  // namespace TesselFrameWork
