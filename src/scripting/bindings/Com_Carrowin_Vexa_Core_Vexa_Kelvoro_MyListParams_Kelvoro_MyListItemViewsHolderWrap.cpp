// The adapter base over the Kelvoro list's parameters and holders: the base of
// Kelvoro.ListAdapter.
#include "scripting/bindings/ListWraps.h"
#include "scripting/bindings/VexaAdapterWrap.h"
#include "widgets/lists/kelvoro/ListAdapter.h"

namespace TesselFrameWork {

void Com_Carrowin_Vexa_Core_Vexa_Kelvoro_MyListParams_Kelvoro_MyListItemViewsHolderWrap::Register(
    lua_State* L) {
    using Adapter = Com::Carrowin::Vexa::Core::Vexa<Kelvoro::MyListParams, Kelvoro::MyListItemViewsHolder>;
    ListBindings::VexaAdapterGlue<Adapter, Kelvoro::MyListParams, Kelvoro::MyListItemViewsHolder>::Register(
        L, "Vexa_Kelvoro_MyListParams_Kelvoro_MyListItemViewsHolder",
        "Com.Carrowin.Vexa.Core.Vexa<Kelvoro.MyListParams,Kelvoro.MyListItemViewsHolder>");
}

}  // namespace TesselFrameWork
